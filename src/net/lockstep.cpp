/*
 * Keeps two devices stepping the same frames on the same inputs, and packs and unpacks the
 * messages they trade. SampleLocal and Receive append to the two input queues, whose fronts both
 * belong to frame_; once Ready holds, the caller takes Inputs, steps the game and calls Stepped,
 * which pops both. localSent_ and remoteNext_ are the frame numbers just past the ends of the
 * queues, so each must move with its queue. A delay change waits in changes_ until Stepped retires
 * it, and hashes wait in two maps until Compare finds a pair.
 */
#include "net/lockstep.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace online {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kJitterMarginMs = 10;

// The lowest byte goes first whatever the machine's own order: 258 becomes 02 01 00 00, which
// GetLE reads back.
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
}
uint64_t GetLE(std::string_view d, size_t at, int bytes) {
  uint64_t v = 0;
  // The cast through uint8_t keeps a byte of 0x80 or more from spreading its sign over the higher
  // bits. Bounds are not checked here; DecodeGameMsg tests the length first.
  for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(d[at + size_t(i)])) << (8 * i);
  return v;
}
std::string Kind(MsgKind k) { return std::string(1, char(k)); }

// Frames fit 32 bits: over two years of play at 60 a second.
constexpr size_t kReadySize = 1 + 1 + 8 + 1, kInputSize = 1 + 4 + 1, kHashSize = 1 + 4 + 8,
                 kProbeSize = 1 + 4, kRematchSize = 1, kDelaySize = 1 + 4 + 1;
// At most this many delay changes wait for their frame (the host sends the next only after one is done).
constexpr size_t kMaxChangesAhead = 4;
// Lobby probes count from 0; the match's own are told apart by this bit.
constexpr uint32_t kMatchProbe = 0x80000000u;

double SteadyMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
constexpr int kMaxSkin = 127;

}  // namespace

int DelayForRoundTrip(double roundTripMs) {
  // Written as a negation so that NaN also becomes 0. A round trip of 60 ms gives (30 + 10) /
  // 16.67 = 2.4, rounded up to 3 frames; 0 ms gives 1, raised to the minimum of 2.
  if (!(roundTripMs >= 0)) roundTripMs = 0;
  int d = int(std::ceil((roundTripMs / 2 + kJitterMarginMs) / kFrameMs));
  return std::clamp(d, kMinDelay, kMaxDelay);
}

std::string EncodeReady(const ReadyMsg& r) {
  std::string s = Kind(MsgKind::Ready);
  s.push_back(char(uint8_t(r.skin)));
  PutU64(s, r.seed);
  s.push_back(char(uint8_t(r.delay)));
  return s;
}

std::string EncodeInput(int64_t frame, uint8_t bits) {
  std::string s = Kind(MsgKind::Input);
  PutU32(s, uint32_t(frame));
  s.push_back(char(bits));
  return s;
}

std::string EncodeHash(int64_t frame, uint64_t hash) {
  std::string s = Kind(MsgKind::Hash);
  PutU32(s, uint32_t(frame));
  PutU64(s, hash);
  return s;
}

std::string EncodeProbe(uint32_t token, bool echo) {
  std::string s = Kind(echo ? MsgKind::ProbeEcho : MsgKind::Probe);
  PutU32(s, token);
  return s;
}

std::string EncodeRematch() { return Kind(MsgKind::Rematch); }

std::string EncodeDelay(int64_t frame, int delay) {
  std::string s = Kind(MsgKind::Delay);
  PutU32(s, uint32_t(frame));
  s.push_back(char(uint8_t(delay)));
  return s;
}

std::optional<GameMsg> DecodeGameMsg(std::string_view d) {
  if (d.empty()) return std::nullopt;
  GameMsg m;
  // An unknown byte matches no case and falls out of the switch to the empty result.
  m.kind = MsgKind(uint8_t(d[0]));
  switch (m.kind) {
    case MsgKind::Ready:
      if (d.size() != kReadySize) return std::nullopt;
      m.ready.skin = int(uint8_t(d[1]));
      m.ready.seed = GetLE(d, 2, 8);
      m.ready.delay = int(uint8_t(d[10]));
      if (m.ready.skin > kMaxSkin) return std::nullopt;
      // The joiner sends no delay; the host one in range.
      if (m.ready.delay != 0 && (m.ready.delay < kMinDelay || m.ready.delay > kMaxDelay)) return std::nullopt;
      return m;
    case MsgKind::Input:
      if (d.size() != kInputSize) return std::nullopt;
      m.frame = int64_t(GetLE(d, 1, 4));
      m.bits = uint8_t(d[5]);
      if (m.bits & ~kAllBits) return std::nullopt;
      return m;
    case MsgKind::Hash:
      if (d.size() != kHashSize) return std::nullopt;
      m.frame = int64_t(GetLE(d, 1, 4));
      m.hash = GetLE(d, 5, 8);
      return m;
    case MsgKind::Probe:
    case MsgKind::ProbeEcho:
      if (d.size() != kProbeSize) return std::nullopt;
      m.token = uint32_t(GetLE(d, 1, 4));
      return m;
    case MsgKind::Rematch:
      if (d.size() != kRematchSize) return std::nullopt;
      return m;
    case MsgKind::Delay:
      if (d.size() != kDelaySize) return std::nullopt;
      m.frame = int64_t(GetLE(d, 1, 4));
      m.delay = int(uint8_t(d[5]));
      if (m.delay < kMinDelay || m.delay > kMaxDelay) return std::nullopt;
      return m;
  }
  return std::nullopt;
}

// Both devices must start with the same delay. With 3, frames 0 to 2 are empty on both sides and
// the first input sent is for frame 3. The counters are initialised from the clamped delay_, which
// must stay declared before them.
Lockstep::Lockstep(bool host, int delay, Clock clock)
    : host_(host), clock_(clock ? std::move(clock) : Clock(SteadyMs)), delay_(std::clamp(delay, kMinDelay, kMaxDelay)),
      localSent_(delay_), remoteNext_(delay_) {
  // The first frames of the delay pass with nobody pressing anything.
  local_.assign(size_t(delay_), 0);
  remote_.assign(size_t(delay_), 0);
}

int Lockstep::DelayAt(int64_t frame) const {
  int d = delay_;
  // The changes are in frame order, so the last one already begun wins.
  for (const Change& c : changes_)
    if (frame >= c.at) d = c.to;
  return d;
}

void Lockstep::Fill(std::deque<uint8_t>& inputs, int64_t* next, uint8_t last) {
  for (const Change& c : changes_) {
    // A change from 3 to 5 at frame 100 acts when the queue's end stands at exactly 103: it adds
    // 103 and 104, and the next real input is for 105. Having moved past 103, it cannot fill
    // twice.
    if (c.to <= c.from || *next != c.at + c.from) continue;
    for (; *next < c.at + c.to; ++*next) inputs.push_back(last & kHeldBits);
  }
}

std::string Lockstep::SampleLocal(uint8_t bits) {
  // This also makes the pause of a shrinking delay. Going from 5 to 3 at frame 100, inputs up to
  // 104 are already sent, so frames 100 and 101 sample nothing and frame 102 samples 105.
  if (localSent_ > frame_ + DelayAt(frame_)) return {};
  // Must come before the input is numbered: the partner fills the same frames by itself and would
  // refuse an input sent for one of them.
  Fill(local_, &localSent_, lastLocal_);
  bits &= kAllBits;
  local_.push_back(bits);
  lastLocal_ = bits;
  return EncodeInput(localSent_++, bits);
}

std::string Lockstep::TakeMessage() {
  // Only one probe is in flight at a time; the next waits for the echo that clears probeSentMs_.
  if (host_ && !probeSentMs_) {
    double now = clock_();
    if (now >= nextProbeMs_) {
      probeSentMs_ = now;
      nextProbeMs_ = now + kProbeEveryMs;
      outbox_.push_back(EncodeProbe(kMatchProbe | ++probeToken_, false));
    }
  }
  if (outbox_.empty()) return {};
  std::string m = std::move(outbox_.front());
  outbox_.pop_front();
  return m;
}

double Lockstep::roundTripMs() const {
  return roundTrips_.empty() ? 0 : *std::max_element(roundTrips_.begin(), roundTrips_.end());
}

void Lockstep::ProposeDelay() {
  // One change at a time; a longer delay at once, a shorter one only when a whole window asks for it.
  if (!changes_.empty()) return;
  int target = DelayForRoundTrip(roundTripMs());
  // A single slow probe therefore holds the longer delay until eight newer round trips have pushed
  // it out of the window.
  if (target == delay_ || (target < delay_ && roundTrips_.size() < kProbeWindow)) return;
  Change c{frame_ + kChangeLead, delay_, target};
  changes_.push_back(c);
  outbox_.push_back(EncodeDelay(c.at, c.to));
}

bool Lockstep::Receive(const GameMsg& m, std::string* why) {
  // The longest delay in use or scheduled sets the limit. With delay 3 at frame 100, this device's
  // inputs reach 103, so the partner can be at frame 104 and send for 107; the limit is 108.
  int most = delay_;
  for (const Change& c : changes_) most = std::max(most, c.to);
  // The partner cannot be further ahead than both delays allow.
  const int64_t horizon = frame_ + 2 * int64_t(most) + 2;
  if (m.kind == MsgKind::Input) {
    // Duplicates and gaps are refused rather than repaired, so messages must arrive in the order
    // sent.
    if (m.frame != remoteNext_) {
      *why = "input for frame " + std::to_string(m.frame) + " where " + std::to_string(remoteNext_) + " was due";
      return false;
    }
    if (m.frame > horizon) {
      *why = "input for frame " + std::to_string(m.frame) + ", too far ahead";
      return false;
    }
    remote_.push_back(m.bits);
    lastRemote_ = m.bits;
    ++remoteNext_;
    Fill(remote_, &remoteNext_, lastRemote_);
    return true;
  }
  if (m.kind == MsgKind::Hash) {
    // Hashes belong to frames 59, 119 and so on. One may arrive before this device has stepped its
    // frame, and then waits in the map for Stepped.
    if ((m.frame + 1) % kHashEvery != 0 || m.frame > horizon || theirHash_.count(m.frame) ||
        (!theirHash_.empty() && m.frame <= theirHash_.rbegin()->first)) {
      *why = "a state hash for frame " + std::to_string(m.frame) + " out of turn";
      return false;
    }
    theirHash_[m.frame] = m.hash;
    Compare(m.frame);
    return true;
  }
  if (m.kind == MsgKind::Delay) {
    const std::string what = "a change to delay " + std::to_string(m.delay) + " from frame " + std::to_string(m.frame);
    // A further change starts from the last scheduled delay. With delay 3, frame_ at 100,
    // localSent_ at 104 and remoteNext_ at 106, the earliest frame is 103; at 102 Fill would wait
    // for 105, which has already passed.
    const int from = changes_.empty() ? delay_ : changes_.back().to;
    // Both must reach the frame under the old delay, this device's inputs of the old one not yet past it.
    const int64_t earliest = std::max({frame_ + 1, localSent_ - from, remoteNext_ - from,
                                       changes_.empty() ? 0 : changes_.back().at + std::max(changes_.back().from, changes_.back().to)});
    if (host_) *why = what + ", but only the host changes the delay";
    else if (m.delay == from) *why = what + ", the delay already in use";
    else if (m.frame < earliest) *why = what + ", a frame too late for this device (" + std::to_string(earliest) + " at the earliest)";
    else if (m.frame > frame_ + kChangeLead + 2 * kMaxDelay + 2) *why = what + ", too far ahead";
    else if (changes_.size() >= kMaxChangesAhead) *why = what + ", too many changes at once";
    else {
      changes_.push_back({m.frame, from, m.delay});
      // The earliest frame allows remoteNext_ to stand exactly at the fill point already, so
      // filling cannot wait for the next input.
      Fill(remote_, &remoteNext_, lastRemote_);
      return true;
    }
    return false;
  }
  // The match bit in the token keeps a lobby echo from matching.
  if (m.kind == MsgKind::ProbeEcho && host_ && probeSentMs_ && m.token == (kMatchProbe | probeToken_)) {
    roundTrips_.push_back(std::max(0.0, clock_() - *probeSentMs_));
    if (roundTrips_.size() > kProbeWindow) roundTrips_.pop_front();
    probeSentMs_.reset();
    ProposeDelay();
    return true;
  }
  if (m.kind == MsgKind::ProbeEcho) {
    *why = "an echo of a probe it was not sent";
    return false;
  }
  *why = "a message of kind " + std::to_string(int(m.kind)) + " during the match";
  return false;
}

bool Lockstep::Ready() const { return !local_.empty() && !remote_.empty(); }

// Call only while Ready() holds, as for Stepped: both use the queue fronts without a check. The
// pair is ordered by seat, so both devices step with the same order.
std::pair<uint8_t, uint8_t> Lockstep::Inputs() const {
  uint8_t mine = local_.front(), theirs = remote_.front();
  return host_ ? std::pair{mine, theirs} : std::pair{theirs, mine};
}

std::string Lockstep::Stepped(std::optional<uint64_t> hash) {
  local_.pop_front();
  remote_.pop_front();
  // HashDue() looks at the frame about to be stepped, so it must be asked before this increment.
  const int64_t f = frame_++;
  // A change is done once both players' frames of it have been stepped.
  while (!changes_.empty() && frame_ >= changes_.front().at + std::max(changes_.front().from, changes_.front().to)) {
    // A change between 3 and 5 at frame 100 ends when frame_ reaches 105, in either direction.
    // Until then it stays listed for DelayAt and Fill, and keeps ProposeDelay from starting
    // another.
    delay_ = changes_.front().to;
    changes_.pop_front();
  }
  if (!hash) return {};
  ownHash_[f] = *hash;
  Compare(f);
  return EncodeHash(f, *hash);
}

// Called after either hash is stored, so whichever comes second does the comparison. The first
// mismatch is kept, and compared pairs are erased so the maps do not grow.
void Lockstep::Compare(int64_t frame) {
  auto a = ownHash_.find(frame), b = theirHash_.find(frame);
  if (a == ownHash_.end() || b == theirHash_.end()) return;
  if (a->second != b->second && !desync_) desync_ = frame;
  ownHash_.erase(a);
  theirHash_.erase(b);
}

}  // namespace online
