// The input delay during a match: the host's probes, the agreed frame of a
// change, and the same inputs stepped on both devices across it. Two
// Locksteps talk through a simulated network whose one-way latency the test
// sets tick by tick; time is the simulation's own (no sleeping).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "net/lockstep.h"

namespace {

using namespace online;

constexpr double kTickMs = 1000.0 / 60.0;

struct Stepped {
  int64_t frame;
  std::pair<uint8_t, uint8_t> inputs;
  int delay;
  bool operator==(const Stepped&) const = default;
};

// Two devices, one display tick at a time, as the online run drives them:
// deliver what has arrived (the joiner echoes probes), send the lockstep's
// own messages and the sampled input, step a frame when both inputs are known.
struct Match {
  struct Wire {
    double due;
    std::string data;
  };
  double now = 0;
  Lockstep host, joiner;
  std::deque<Wire> toHost, toJoiner;
  std::function<double(int64_t tick)> oneWayMs;
  std::vector<Stepped> hostSteps, joinerSteps;
  int presses[2] = {0, 0};  // Grab presses sampled by host, joiner
  int stalls = 0;
  int64_t tick = 0;
  std::mt19937 rng{7};
  uint64_t fold[2] = {1, 1};

  explicit Match(int delay)
      : host(true, delay, [this] { return now; }), joiner(false, delay, [this] { return now; }) {}

  void Send(std::deque<Wire>& q, std::string m) {
    if (m.empty()) return;
    // A WebSocket keeps order: nothing arrives before what was sent ahead of it.
    double due = now + oneWayMs(tick);
    if (!q.empty()) due = std::max(due, q.back().due);
    q.push_back({due, std::move(m)});
  }

  void Device(bool isHost) {
    Lockstep& me = isHost ? host : joiner;
    std::deque<Wire>& in = isHost ? toHost : toJoiner;
    std::deque<Wire>& out = isHost ? toJoiner : toHost;
    while (!in.empty() && in.front().due <= now) {
      std::optional<GameMsg> m = DecodeGameMsg(in.front().data);
      in.pop_front();
      ASSERT_TRUE(m);
      if (m->kind == MsgKind::Probe) {
        Send(out, EncodeProbe(m->token, true));
        continue;
      }
      std::string why;
      ASSERT_TRUE(me.Receive(*m, &why)) << why;
    }
    for (std::string m; !(m = me.TakeMessage()).empty();) Send(out, m);
    if (me.WantsLocal()) {
      uint8_t bits = uint8_t(rng() % 16);
      if (bits & kGrab) ++presses[isHost ? 0 : 1];
      Send(out, me.SampleLocal(bits));
    }
    if (!me.Ready()) {
      ++stalls;
      return;
    }
    Stepped s{me.Frame(), me.Inputs(), me.delay()};
    (isHost ? hostSteps : joinerSteps).push_back(s);
    uint64_t& f = fold[isHost ? 0 : 1];
    f = f * 1099511628211ull + s.inputs.first * 31u + s.inputs.second;
    std::optional<uint64_t> hash;
    if (me.HashDue()) hash = f;
    Send(out, me.Stepped(hash));
  }

  void Run(int64_t ticks) {
    for (int64_t end = tick + ticks; tick < end; ++tick) {
      now = double(tick) * kTickMs;
      Device(true);
      Device(false);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

  // Both devices stepped the same frames with the same inputs and delays, and agree on every hash.
  void ExpectAgree() {
    size_t n = std::min(hostSteps.size(), joinerSteps.size());
    ASSERT_GT(n, 0u);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(hostSteps[i].frame, int64_t(i));
      ASSERT_EQ(hostSteps[i], joinerSteps[i]) << "frame " << i;
    }
    EXPECT_FALSE(host.Desync());
    EXPECT_FALSE(joiner.Desync());
  }

  int StepsWithDelay(const std::vector<Stepped>& steps, int d) const {
    return int(std::count_if(steps.begin(), steps.end(), [d](const Stepped& s) { return s.delay == d; }));
  }
};

TEST(LockstepDelay, SettlesOnTheDelayOfTheRoundTripFromEitherSide) {
  // The round trip is measured in whole display ticks (a message is read on a tick),
  // so a one-way 20 ms comes back as four ticks, 66.7 ms.
  struct Case { double oneWayMs; int startDelay, settled; } cases[] = {
      {1, 2, 2},  {1, 8, 2},  {20, 2, 3},   {55, 2, 5},   {55, 8, 5},
      {80, 2, 6}, {80, 8, 6}, {125, 2, 8}, {125, 8, 8}, {400, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.oneWayMs << " ms one way from delay " << c.startDelay);
    Match m(c.startDelay);
    m.oneWayMs = [&](int64_t) { return c.oneWayMs; };
    m.Run(60 * 10);
    m.ExpectAgree();
    EXPECT_EQ(m.host.delay(), c.settled);
    EXPECT_EQ(m.joiner.delay(), c.settled);
    // Settled, nothing waits any more: the last three seconds stepped a frame every tick.
    int before = m.stalls;
    size_t steps = m.hostSteps.size();
    m.Run(180);
    if (c.oneWayMs <= 125) {
      EXPECT_EQ(m.stalls, before);
      EXPECT_EQ(m.hostSteps.size(), steps + 180);
    }
  }
}

TEST(LockstepDelay, BothDevicesStepTheSameInputsAcrossARiseAndAFallOfLatency) {
  Match m(2);
  // A LAN, then 100 ms each way for fifteen seconds, then the LAN again.
  m.oneWayMs = [](int64_t tick) { return tick >= 60 * 5 && tick < 60 * 20 ? 100.0 : 2.0; };
  m.Run(60 * 35);
  m.ExpectAgree();
  if (HasFatalFailure()) return;
  // The delay rose to what 200 ms asks for and came back down, switching at the same frames on both.
  EXPECT_GT(m.StepsWithDelay(m.hostSteps, 7), 60 * 10);
  EXPECT_GT(m.StepsWithDelay(m.hostSteps, 2), 60 * 15);
  EXPECT_EQ(m.host.delay(), 2);
  std::vector<int64_t> switches;
  for (size_t i = 1; i < m.hostSteps.size(); ++i)
    if (m.hostSteps[i].delay != m.hostSteps[i - 1].delay) switches.push_back(m.hostSteps[i].frame);
  EXPECT_GE(switches.size(), 2u);
  // No press was dropped or doubled by a change: each one sampled is stepped exactly once.
  // (frames filled in while growing repeat only the held walk buttons)
  m.Run(60);  // the last inputs in flight arrive; neither device samples less than it stepped
  size_t n = std::min(m.hostSteps.size(), m.joinerSteps.size());
  int stepped[2] = {0, 0};
  for (size_t i = 0; i < n; ++i) {
    stepped[0] += (m.hostSteps[i].inputs.first & kGrab) ? 1 : 0;
    stepped[1] += (m.hostSteps[i].inputs.second & kGrab) ? 1 : 0;
  }
  // Inputs sampled but not yet stepped are at most one delay's worth.
  EXPECT_LE(m.presses[0] - stepped[0], kMaxDelay + 1);
  EXPECT_GE(m.presses[0] - stepped[0], 0);
  EXPECT_LE(m.presses[1] - stepped[1], kMaxDelay + 1);
  EXPECT_GE(m.presses[1] - stepped[1], 0);
  EXPECT_GT(stepped[0], 500);
}

TEST(LockstepDelay, AGrowingDelayFillsWithTheHeldButtonsOnly) {
  Match m(2);
  m.oneWayMs = [](int64_t tick) { return tick < 60 ? 2.0 : 60.0; };
  m.rng.seed(3);
  m.Run(60 * 4);
  m.ExpectAgree();
  // Find the switch and the frames each player never sampled: they carry no press.
  int64_t at = -1;
  for (size_t i = 1; i < m.hostSteps.size(); ++i)
    if (m.hostSteps[i].delay > m.hostSteps[i - 1].delay && at < 0) at = m.hostSteps[i].frame;
  ASSERT_GT(at, 0);
  int from = m.hostSteps[size_t(at) - 1].delay, to = m.hostSteps[size_t(at)].delay;
  for (int64_t f = at + from; f < at + to; ++f) {
    auto [p1, p2] = m.hostSteps[size_t(f)].inputs;
    auto [last1, last2] = m.hostSteps[size_t(at + from - 1)].inputs;
    EXPECT_EQ(p1, last1 & kHeldBits) << f;
    EXPECT_EQ(p2, last2 & kHeldBits) << f;
  }
}

TEST(LockstepDelay, ABadDelayChangeBreaksTheLockstep) {
  // Decoding is strict: the length of its kind, a delay in range.
  auto ok = DecodeGameMsg(EncodeDelay(40, 6));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->kind, MsgKind::Delay);
  EXPECT_EQ(ok->frame, 40);
  EXPECT_EQ(ok->delay, 6);
  for (const std::string& bad : {EncodeDelay(40, kMaxDelay + 1), EncodeDelay(40, kMinDelay - 1), EncodeDelay(40, 0),
                                 EncodeDelay(40, 6) + "x", EncodeDelay(40, 6).substr(0, 5)})
    EXPECT_FALSE(DecodeGameMsg(bad)) << bad.size();

  // What the joiner refuses, at frame 0 with delay 3 (its inputs sent up to frame 2).
  struct Case { bool toHost; int64_t frame; int delay; const char* says; } cases[] = {
      {true, 30, 5, "only the host"},
      {false, 30, 3, "already in use"},
      {false, 0, 5, "too late"},
      {false, 200, 5, "too far ahead"},
  };
  for (const Case& c : cases) {
    Lockstep l(c.toHost, 3, [] { return 0.0; });
    std::string why;
    EXPECT_FALSE(l.Receive(*DecodeGameMsg(EncodeDelay(c.frame, c.delay)), &why)) << c.frame;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find("delay"), std::string::npos) << why;
  }
  // A second change before the first one's frames are through.
  Lockstep j(false, 3, [] { return 0.0; });
  std::string why;
  ASSERT_TRUE(j.Receive(*DecodeGameMsg(EncodeDelay(30, 6)), &why)) << why;
  EXPECT_FALSE(j.Receive(*DecodeGameMsg(EncodeDelay(33, 2)), &why));
  EXPECT_NE(why.find("too late"), std::string::npos) << why;
  // An echo of a probe the host never sent.
  Lockstep h(true, 3, [] { return 0.0; });
  EXPECT_FALSE(h.Receive(*DecodeGameMsg(EncodeProbe(0x80000005u, true)), &why));
  EXPECT_NE(why.find("probe"), std::string::npos) << why;
}

}  // namespace
