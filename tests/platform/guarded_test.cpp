/*
 * Checks that guarded numbers behave like plain ones until their stored form is changed from
 * outside, and that such a change is then reported. Reports go through TamperDetector, which
 * counts them and calls its listeners. The fixture registers one listener and notes the count at
 * the start, so each test can compare the calls it heard with the reports it caused. A change is
 * noticed when the value is read, so the corruption tests call Get() before they look at the
 * counts.
 */
#include "platform/guarded.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/trace.h"

namespace {

class PlatformGuarded : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogQuiet(true);
    // The callback holds a pointer to this fixture, so TearDown must remove it before the fixture
    // is destroyed.
    id_ = plat::TamperDetector::AddListener([this] { ++heard_; });
    before_ = plat::TamperDetector::Reports();
  }
  void TearDown() override {
    plat::TamperDetector::RemoveListener(id_);
    eng::SetLogQuiet(false);
  }
  // The detector's count is shared by the whole process and carries over between tests, so only
  // the difference from the start counts.
  int NewReports() const { return plat::TamperDetector::Reports() - before_; }
  int id_ = 0, heard_ = 0, before_ = 0;
};

TEST_F(PlatformGuarded, IntReadsBackWhatWasWritten) {
  const std::vector<int32_t> values = {0, 1, -1, 42, 1000000,
                                       std::numeric_limits<int32_t>::max(),
                                       std::numeric_limits<int32_t>::min()};
  for (int32_t v : values) {
    plat::GuardedInt g = v;
    EXPECT_EQ(g.Get(), v);
    EXPECT_EQ(int32_t(g), v);
    plat::GuardedInt copy = g;
    EXPECT_EQ(copy.Get(), v);
    plat::GuardedInt assigned;
    assigned = v;
    EXPECT_EQ(assigned.Get(), v);
  }
  EXPECT_EQ(NewReports(), 0);
  EXPECT_EQ(heard_, 0);
}

TEST_F(PlatformGuarded, IntArithmeticKeepsTheCheck) {
  plat::GuardedInt g;
  EXPECT_EQ(g.Get(), 0);
  // Starting from 0: +10, -3, +1, -1, -1 leaves 6.
  g += 10;
  g -= 3;
  ++g;
  --g;
  --g;
  EXPECT_EQ(g.Get(), 6);
  plat::GuardedInt wrap = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(wrap.Get(), std::numeric_limits<int32_t>::max());
  wrap += 1;  // wraps like a 32-bit register, no overflow trap
  EXPECT_EQ(wrap.Get(), std::numeric_limits<int32_t>::min());
  wrap -= 1;
  EXPECT_EQ(wrap.Get(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(NewReports(), 0);
}

TEST_F(PlatformGuarded, FloatReadsBackBitForBit) {
  const std::vector<float> values = {0.0f, -0.0f, 1.5f, -30.25f, 1e-30f, 3.4e38f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::denorm_min()};
  for (float v : values) {
    plat::GuardedFloat g = v;
    // Compared as bits because -0.0f == 0.0f holds for floats, so a lost sign would go unnoticed.
    EXPECT_EQ(std::bit_cast<uint32_t>(g.Get()), std::bit_cast<uint32_t>(v)) << v;
  }
  plat::GuardedFloat nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(nan.Get()));
  plat::GuardedFloat t = 60.0f;
  t -= 0.5f;
  t += 0.25f;
  EXPECT_FLOAT_EQ(t.Get(), 59.75f);
  EXPECT_EQ(NewReports(), 0);
}

TEST_F(PlatformGuarded, CorruptedIntIsReportedOnceAndReadsTheDamagedValue) {
  plat::GuardedInt gold = 500;
  gold.CorruptForTest();
  // This read finds the damage, sends the one report and still returns the damaged number, not 500
  // or a default.
  int32_t seen = gold.Get();
  EXPECT_NE(seen, 500);
  EXPECT_EQ(NewReports(), 1);
  EXPECT_EQ(heard_, 1);
  // The same edit is not reported again on later reads.
  EXPECT_EQ(gold.Get(), seen);
  EXPECT_EQ(NewReports(), 1);
  // A fresh write is trusted again; a new edit is a new report.
  gold = 7;
  EXPECT_EQ(gold.Get(), 7);
  gold.CorruptForTest();
  // The result is not needed; the read is what triggers the second report.
  gold.Get();
  EXPECT_EQ(NewReports(), 2);
  EXPECT_EQ(heard_, 2);
}

TEST_F(PlatformGuarded, CorruptedFloatIsReported) {
  plat::GuardedFloat clock = 90.0f;
  clock.CorruptForTest();
  EXPECT_NE(clock.Get(), 90.0f);
  EXPECT_EQ(NewReports(), 1);
  EXPECT_EQ(heard_, 1);
}

TEST_F(PlatformGuarded, ListenersCanBeRemovedEvenWhileBeingCalled) {
  int second = 0;
  int secondId = 0;
  // The id is known only after AddListener returns, so the callback captures the variable by
  // reference and reads it when called. It then removes itself in the middle of the notification.
  secondId = plat::TamperDetector::AddListener([&] {
    ++second;
    plat::TamperDetector::RemoveListener(secondId);
  });
  plat::TamperDetector::Report("test");
  plat::TamperDetector::Report("test");
  EXPECT_EQ(second, 1);
  EXPECT_EQ(heard_, 2);
  // With no listener of this test left, a report is still counted: three reports, of which the
  // fixture heard two.
  plat::TamperDetector::RemoveListener(id_);
  plat::TamperDetector::Report("test");
  EXPECT_EQ(heard_, 2);
  EXPECT_EQ(NewReports(), 3);
}

}  // namespace
