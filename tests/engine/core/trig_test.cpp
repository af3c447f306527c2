// The game's own sine and cosine: as close as float holds to the true value
// (the C library's double functions stand for it), signs of zero kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/math.h"

namespace {

// Float steps between two floats of the same sign.
int Ulps(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  return std::abs(ia - ib);
}

TEST(Trig, WithinOneFloatStepOfTheTrueValueOverManyTurns) {
  int exact = 0, n = 0;
  for (float x = -400.0f; x <= 400.0f; x += 0.0137f, ++n) {
    const float s = float(std::sin(double(x))), c = float(std::cos(double(x)));
    ASSERT_LE(std::fabs(eng::Sin(x) - s), std::fabs(std::nextafter(s, 2.0f) - s)) << x;
    ASSERT_LE(std::fabs(eng::Cos(x) - c), std::fabs(std::nextafter(c, 2.0f) - c)) << x;
    exact += (eng::Sin(x) == s) + (eng::Cos(x) == c);
  }
  EXPECT_GT(exact, 2 * n * 999 / 1000);  // rounded as the true value all but rarely
  EXPECT_LE(Ulps(eng::Sin(10000.5f), float(std::sin(10000.5))), 1);
}

TEST(Trig, KnownPointsAndEdges) {
  EXPECT_EQ(eng::Sin(0.0f), 0.0f);
  EXPECT_TRUE(std::signbit(eng::Sin(-0.0f)));
  EXPECT_EQ(eng::Cos(0.0f), 1.0f);
  EXPECT_EQ(eng::Sin(eng::kPi / 2), 1.0f);
  EXPECT_EQ(eng::Cos(eng::kPi), -1.0f);
  EXPECT_NEAR(eng::Sin(eng::DegToRad(30)), 0.5f, 1e-7f);
  EXPECT_TRUE(std::isnan(eng::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(eng::Cos(NAN)));
  EXPECT_LE(std::fabs(eng::Sin(3e9f)), 1.0f);
}

}  // namespace
