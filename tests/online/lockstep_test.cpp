// The lockstep without a network: two devices' Locksteps wired to each other.
#include <gtest/gtest.h>

#include <string>

#include "net/lockstep.h"

namespace {

using namespace online;

TEST(Lockstep, DelayFollowsTheRoundTrip) {
  // The results stay between 2 and 8: round trips of 0, 1 and even -5 ms give 2, and both 250 and
  // 1000 ms give 8.
  struct Case { double rttMs; int delay; } cases[] = {
      {0, 2}, {1, 2}, {40, 2}, {100, 4}, {160, 6}, {250, 8}, {1000, 8}, {-5, 2}};
  for (auto c : cases) EXPECT_EQ(DelayForRoundTrip(c.rttMs), c.delay) << c.rttMs;
}

TEST(Lockstep, MessagesReadBackAndMalformedOnesAreRefused) {
  auto in = DecodeGameMsg(EncodeInput(1234, kLeft | kGrab));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->frame, 1234);
  EXPECT_EQ(in->bits, kLeft | kGrab);
  auto r = DecodeGameMsg(EncodeReady({5, 0xdeadbeefcafe, 6}));
  ASSERT_TRUE(r);
  // The seed needs 48 bits, so a message that carried only 32 of them would fail here.
  EXPECT_EQ(r->ready.seed, 0xdeadbeefcafeull);
  EXPECT_EQ(r->ready.delay, 6);
  auto h = DecodeGameMsg(EncodeHash(59, 77));
  ASSERT_TRUE(h && h->hash == 77 && h->frame == 59);

  // Covers empty, overlong and cut messages as well as fields out of range. Strings with zero
  // bytes are given their length, because a plain literal would end at the first zero.
  std::string bad[] = {"", std::string(1, '\x09'), EncodeInput(1, 0) + "x", EncodeInput(1, 0).substr(0, 3),
                       std::string("\x02\x01\x00\x00\x00\x10", 6),  // an unknown bit
                       EncodeReady({200, 0, 0}), EncodeReady({1, 0, 9}), EncodeRematch() + "!"};
  for (const std::string& b : bad) EXPECT_FALSE(DecodeGameMsg(b)) << b.size();
}

// Two devices step the same frames with the same two inputs.
TEST(Lockstep, BothDevicesStepTheSameInputsAndWaitForLateOnes) {
  Lockstep host(true, 3), joiner(false, 3);
  std::string why;
  std::vector<std::pair<uint8_t, uint8_t>> hostSaw, joinerSaw;
  for (int tick = 0; tick < 200; ++tick) {
    // The host's bits run through all sixteen values. The joiner samples only on ticks divisible
    // by four, so its bits go 0, 12, 8, 4 and round again.
    uint8_t hb = uint8_t(tick % 16), jb = uint8_t((tick * 7) % 16);
    if (host.WantsLocal()) {
      ASSERT_TRUE(joiner.Receive(*DecodeGameMsg(host.SampleLocal(hb)), &why)) << why;
    }
    // The joiner's messages reach the host only every fourth tick: the host waits.
    if (joiner.WantsLocal() && tick % 4 == 0) {
      ASSERT_TRUE(host.Receive(*DecodeGameMsg(joiner.SampleLocal(jb)), &why)) << why;
    }
    for (Lockstep* l : {&host, &joiner})
      if (l->Ready()) {
        (l == &host ? hostSaw : joinerSaw).push_back(l->Inputs());
        l->Stepped(std::nullopt);
      }
  }
  ASSERT_GT(hostSaw.size(), 40u);
  // One device may have stepped further than the other, so only the frames both have reached are
  // compared.
  size_t n = std::min(hostSaw.size(), joinerSaw.size());
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(hostSaw[i], joinerSaw[i]) << "frame " << i;
  EXPECT_EQ(hostSaw[0], std::make_pair(uint8_t(0), uint8_t(0)));  // the delay's frames are empty
}

TEST(Lockstep, AHashThatDiffersIsADesyncAtItsFrame) {
  Lockstep a(true, 2), b(false, 2);
  std::string why;
  // 180 frames are three seconds at 60 a second.
  for (int f = 0; f < 180; ++f) {
    while (a.WantsLocal()) ASSERT_TRUE(b.Receive(*DecodeGameMsg(a.SampleLocal(0)), &why));
    while (b.WantsLocal()) ASSERT_TRUE(a.Receive(*DecodeGameMsg(b.SampleLocal(0)), &why));
    ASSERT_TRUE(a.Ready() && b.Ready());
    std::optional<uint64_t> ha, hb;
    if (a.HashDue()) ha = hb = uint64_t(f);
    if (f == 119) hb = 1;  // the second second differs
    // Both sides step before either message is handed over, so each has stepped the frame itself
    // when the other's hash for it arrives.
    std::string ma = a.Stepped(ha), mb = b.Stepped(hb);
    if (!ma.empty()) {
      ASSERT_TRUE(b.Receive(*DecodeGameMsg(ma), &why)) << why;
    }
    if (!mb.empty()) {
      ASSERT_TRUE(a.Receive(*DecodeGameMsg(mb), &why)) << why;
    }
  }
  ASSERT_TRUE(a.Desync() && b.Desync());
  // The hashes given at frame 179 would be equal again, yet the reported frame stays the one that
  // differed.
  EXPECT_EQ(*a.Desync(), 119);
  EXPECT_EQ(*b.Desync(), 119);
}

TEST(Lockstep, InputsOutOfTurnBreakTheLockstep) {
  Lockstep l(true, 2);
  std::string why;
  EXPECT_FALSE(l.Receive(*DecodeGameMsg(EncodeInput(5, 0)), &why));  // frame 2 was due
  EXPECT_FALSE(why.empty());
  // The refusal above left the expected frame where it was, so frame 2 is still accepted.
  EXPECT_TRUE(l.Receive(*DecodeGameMsg(EncodeInput(2, 0)), &why));
  EXPECT_FALSE(l.Receive(*DecodeGameMsg(EncodeInput(2, 0)), &why));  // twice
  EXPECT_FALSE(l.Receive(*DecodeGameMsg(EncodeHash(30, 1)), &why));  // not a second's end
  // A new lockstep, since the first has already taken frame 2. With nothing stepped it accepts the
  // five inputs for frames 2 to 6 and refuses the sixth.
  Lockstep far(true, 2);
  for (int f = 2; f < 7; ++f) EXPECT_TRUE(far.Receive(*DecodeGameMsg(EncodeInput(f, 0)), &why)) << f;
  EXPECT_FALSE(far.Receive(*DecodeGameMsg(EncodeInput(7, 0)), &why));  // further ahead than two delays
}

}  // namespace
