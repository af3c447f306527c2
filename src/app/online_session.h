#pragma once
// The online session: the link to the relay and the lockstep of the shared
// match, living across the Online scene and the matches it leads to. It is
// the game's OnlineService (what the screens ask) and the engine's frame
// gate (a shared match's game frame runs only once both devices' inputs for
// it are in). The display loop calls Poll once a drawn frame; window,
// headless runner and browser drive it alike.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "matches/online_service.h"
#include "net/lockstep.h"

class PVPGameController;

namespace online {
class OnlineLink;
}

class OnlineSession : public OnlineService, public eng::FrameGate {
 public:
  struct Config {
    std::string relay;    // ws:// URL
    std::string pageUrl;  // the browser build's page, for the join link
    uint64_t seed = 1;    // the host's first match
    bool autoConfirm = false;  // headless: the ready panel confirms itself
    bool printRoom = false;    // headless: "room CODE" on stdout
  };
  OnlineSession(eng::Engine& e, Config c);
  ~OnlineSession() override;

  // Network work and the session's clocks; once a drawn frame, outside the game frames.
  void Poll();
  // Leaves any room and lets go of the engine (before the engine goes).
  void Detach();

  // OnlineService
  void Host() override;
  void Join(const std::string& code) override;
  void Cancel() override;
  void Confirm(int skin) override;
  void Rematch() override;
  Stage stage() const override { return stage_; }
  bool IsHost() const override { return host_; }
  const std::string& Code() const override { return code_; }
  std::string JoinLink() const override;
  Failure failure() const override { return failure_; }
  bool Confirmed() const override { return confirmed_; }
  bool RematchAsked() const override { return rematchOwn_; }
  bool PartnerRematch() const override { return rematchTheirs_; }
  bool AutoConfirm() const override { return config_.autoConfirm; }
  void Hold(Button b, bool down) override;
  void Press(Button b) override;

  // FrameGate
  bool Open(eng::Engine& e) override;
  void BeforeFrame(eng::Engine& e) override;
  void AfterFrame(eng::Engine& e) override;

  // For the headless runner: whether a shared match has begun, and how the
  // session ended, in words and as an exit code (0 when nothing failed or
  // the partner left).
  bool MatchBegun() const { return firstStart_ >= 0; }
  const std::string& EndWhy() const { return endWhy_; }
  int ExitCode() const { return exitCode_; }
  // Display seconds since Host or Join.
  double SinceAsked() const { return engine_.DisplayTime() - asked_; }

 private:
  void Reset();
  void Fail(Failure f, const std::string& why, int exitCode);
  void OnGame(std::string_view data);
  void OnEnd(const std::string& why, bool partnerLeft);
  void Send(std::string data);
  void StartMatch();
  void Malformed(const std::string& why);
  void FailMalformed();  // a malformed message ends the session with words

  eng::Engine& engine_;
  Config config_;
  std::unique_ptr<online::OnlineLink> link_;

  Stage stage_ = Stage::Idle;
  Failure failure_ = Failure::None;
  std::string endWhy_;
  int exitCode_ = 0;
  bool host_ = false;
  std::string code_;
  double asked_ = 0;

  // The ready exchange: the host probes the round trip, then sends seed,
  // delay and its skin; the joiner sends its skin.
  bool confirmed_ = false, sentReady_ = false, gotReady_ = false;
  int mySkin_ = 0;
  online::ReadyMsg theirs_;
  int probesBack_ = 0;
  double worstRoundTripMs_ = 0;
  std::chrono::steady_clock::time_point probeClock_;
  uint64_t seed_ = 0;
  int delay_ = online::kMinDelay;

  // The match.
  std::optional<online::Lockstep> ls_;
  bool locked_ = false;  // the lockstep holds the frames (until the result card)
  std::deque<online::GameMsg> early_;  // the partner's inputs before our first frame
  PVPGameController* ctrl_ = nullptr;
  eng::Node* ctrlNode_ = nullptr;
  PVPGameController* Ctrl() const { return ctrl_ && engine_.IsAlive(ctrlNode_) ? ctrl_ : nullptr; }
  std::pair<uint8_t, uint8_t> inputs_{0, 0};
  uint8_t held1_ = 0, held2_ = 0;
  double heard_ = 0, lastStep_ = 0;
  double firstStart_ = -1;  // display time of the first match's start
  bool rematchOwn_ = false, rematchTheirs_ = false;
  bool startTraced_ = false;
  bool partnerGone_ = false;    // the link ended while the match ran
  std::string partnerLeftWhy_;  // empty: the partner left; else what ended the link
  std::string malformed_;

  // The own buttons between two samples.
  uint8_t heldBits_ = 0, pressedBits_ = 0;
};
