#pragma once
// Deterministic lockstep of an online match, with no network code: each
// device sends its own input for every game frame, `delay` frames ahead, and
// a frame is stepped only when both inputs for it are known. Every second
// both send a hash of the game state; a mismatch is a desync.
//   Lockstep ls(/*host=*/true, delay);
//   ls.SampleLocal(bits) -> the game message to send (or empty)
//   ls.Receive(message) -> false when malformed (ends the match)
//   ls.TakeMessage() -> probes and delay changes to send, until empty
//   if (ls.Ready()) { auto [p1, p2] = ls.Inputs(); step; ls.Stepped(hash?) }
//
// The delay follows the round trip during the match: the host probes it
// through the partner and, when it calls for another delay, proposes the new
// one from a frame far enough ahead that the joiner hears of it before
// reaching it (messages keep their order). From that frame both use it:
// growing by k, each player's k frames after its last input of the old delay
// repeat that input's held buttons (no new press), filled in alike on both
// devices, so nobody sends them; shrinking by k, each device samples nothing
// for k frames while the frames it already sent are stepped. Every frame's
// two inputs are thus the same on both devices, and no frame waits for it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace online {

// One device's input for one game frame.
enum InputBit : uint8_t { kLeft = 1, kRight = 2, kGrab = 4, kFlash = 8, kAllBits = 15 };
// The buttons that stay down from frame to frame (the others are presses).
constexpr uint8_t kHeldBits = kLeft | kRight;

// The frames between two state hashes (one second of game frames).
constexpr int64_t kHashEvery = 60;
constexpr int kMinDelay = 2, kMaxDelay = 8;

// The input delay for a measured round trip to the partner: half of it is
// the way there, plus a little for jitter, in 60 Hz frames, 2 to 8.
int DelayForRoundTrip(double roundTripMs);

// Game messages, inside the relay's binary messages. The first byte is the kind.
enum class MsgKind : uint8_t { Ready = 1, Input = 2, Hash = 3, Probe = 4, ProbeEcho = 5, Rematch = 6, Delay = 7 };

struct ReadyMsg {
  int skin = 0;
  uint64_t seed = 0;  // the host's; 0 from the joiner
  int delay = 0;      // the host's; 0 from the joiner
};

struct GameMsg {
  MsgKind kind = MsgKind::Input;
  ReadyMsg ready;
  int64_t frame = 0;   // Input, Hash, Delay (the frame the new delay starts at)
  uint8_t bits = 0;    // Input
  int delay = 0;       // Delay, kMinDelay to kMaxDelay
  uint64_t hash = 0;   // Hash
  uint32_t token = 0;  // Probe, ProbeEcho
};

std::string EncodeReady(const ReadyMsg& r);
std::string EncodeInput(int64_t frame, uint8_t bits);
std::string EncodeHash(int64_t frame, uint64_t hash);
std::string EncodeProbe(uint32_t token, bool echo);
std::string EncodeRematch();
std::string EncodeDelay(int64_t frame, int delay);
// Strict: the exact length of its kind, known bits only, sane numbers.
std::optional<GameMsg> DecodeGameMsg(std::string_view data);

class Lockstep {
 public:
  // Milliseconds of some steady clock; the round trip is measured with it.
  using Clock = std::function<double()>;

  Lockstep(bool host, int delay, Clock clock = {});

  // The device's input for the next frame it has not yet sent, when that
  // frame is within the delay of the frame to step: the message to send for
  // it, else empty. Call once a display tick, before Ready().
  std::string SampleLocal(uint8_t bits);
  // An Input, Hash, Delay or ProbeEcho message from the partner. False with a
  // reason when it breaks the lockstep (a frame out of order, a delay change
  // from the joiner, for a frame gone by or out of range).
  bool Receive(const GameMsg& m, std::string* why);
  // The next message of the lockstep's own to send (the host's round-trip
  // probes and delay changes), or empty. The joiner answers probes itself.
  std::string TakeMessage();

  bool WantsLocal() const { return localSent_ <= frame_ + DelayAt(frame_); }
  bool Ready() const;              // both inputs of Frame() are known
  int64_t Frame() const { return frame_; }  // the next frame to step
  // Player 1's (the host's) and player 2's input for Frame().
  std::pair<uint8_t, uint8_t> Inputs() const;
  // Frame() has been stepped. Every kHashEvery frames the caller passes the
  // state's hash: the message to send comes back.
  std::string Stepped(std::optional<uint64_t> hash);
  bool HashDue() const { return (frame_ + 1) % kHashEvery == 0; }
  // The first frame whose two hashes differ, if any.
  std::optional<int64_t> Desync() const { return desync_; }
  int delay() const { return DelayAt(frame_); }  // the delay of Frame()
  double roundTripMs() const;                     // the worst of the recent probes (host)

  // The host's probes: one every half second, the worst of the last eight
  // picks the delay; a change starts this many frames ahead.
  static constexpr double kProbeEveryMs = 500;
  static constexpr size_t kProbeWindow = 8;
  static constexpr int64_t kChangeLead = 2 * kMaxDelay + 4;

 private:
  struct Change {
    int64_t at;    // the first frame stepped with the new delay
    int from, to;  // growing: frames [at + from, at + to) repeat the held buttons
  };
  int DelayAt(int64_t frame) const;
  void Fill(std::deque<uint8_t>& inputs, int64_t* next, uint8_t last);
  void ProposeDelay();
  void Compare(int64_t frame);
  bool host_;
  Clock clock_;
  int delay_;                  // before the first scheduled change
  std::deque<Change> changes_;  // in order of frame, each from the one before's delay
  std::deque<std::string> outbox_;
  uint8_t lastLocal_ = 0, lastRemote_ = 0;
  uint32_t probeToken_ = 0;
  std::optional<double> probeSentMs_;
  double nextProbeMs_ = 0;
  std::deque<double> roundTrips_;
  int64_t frame_ = 0;
  int64_t localSent_;   // frames below this have the local input
  int64_t remoteNext_;  // the next frame the partner sends
  std::deque<uint8_t> local_, remote_;  // inputs from frame_ on
  std::map<int64_t, uint64_t> ownHash_, theirHash_;
  std::optional<int64_t> desync_;
};

}  // namespace online
