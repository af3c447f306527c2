#include "engine/core/math.h"

#include <cmath>
#include <cstdint>

namespace eng {

namespace {

// pi/2 in two parts: the first has 33 bits, so k times it is exact for any
// angle the game meets; the second is the rest.
constexpr double kHalfPiHi = 1.57079632673412561417e+00;
constexpr double kHalfPiLo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series on [-pi/4, pi/4], in double: far past float's precision.
double SinNear(double x) {
  const double x2 = x * x;
  double p = 1.0 / 355687428096000.0;  // 1/17!
  p = -1.0 / 1307674368000.0 + x2 * p;  // 1/15!
  p = 1.0 / 6227020800.0 + x2 * p;  // 1/13!
  p = -1.0 / 39916800.0 + x2 * p;  // 1/11!
  p = 1.0 / 362880.0 + x2 * p;  // 1/9!
  p = -1.0 / 5040.0 + x2 * p;  // 1/7!
  p = 1.0 / 120.0 + x2 * p;  // 1/5!
  p = -1.0 / 6.0 + x2 * p;  // 1/3!
  return x + x * x2 * p;
}

double CosNear(double x) {
  const double x2 = x * x;
  double p = -1.0 / 6402373705728000.0;  // 1/18!
  p = 1.0 / 20922789888000.0 + x2 * p;  // 1/16!
  p = -1.0 / 87178291200.0 + x2 * p;  // 1/14!
  p = 1.0 / 479001600.0 + x2 * p;  // 1/12!
  p = -1.0 / 3628800.0 + x2 * p;  // 1/10!
  p = 1.0 / 40320.0 + x2 * p;  // 1/8!
  p = -1.0 / 720.0 + x2 * p;  // 1/6!
  p = 1.0 / 24.0 + x2 * p;  // 1/4!
  return 1.0 - 0.5 * x2 + x2 * x2 * p;
}

// The angle less the nearest whole number of quarter turns, and that number mod 4.
double Reduce(float rad, int* quarter) {
  const double x = rad;
  const double k = std::floor(x * kTwoOverPi + 0.5);
  *quarter = int(int64_t(k) & 3);
  return (x - k * kHalfPiHi) - k * kHalfPiLo;
}

}  // namespace

float Sin(float rad) {
  if (rad == 0) return rad;  // keeps the sign of zero
  if (!std::isfinite(rad)) return rad - rad;
  if (std::fabs(rad) > 1e9f) rad = std::fmod(rad, 2 * kPi);  // keeps k in range
  int q = 0;
  const double r = Reduce(rad, &q);
  switch (q) {
    case 0: return float(SinNear(r));
    case 1: return float(CosNear(r));
    case 2: return float(-SinNear(r));
    default: return float(-CosNear(r));
  }
}

float Cos(float rad) {
  if (!std::isfinite(rad)) return rad - rad;
  if (std::fabs(rad) > 1e9f) rad = std::fmod(rad, 2 * kPi);
  int q = 0;
  const double r = Reduce(rad, &q);
  switch (q) {
    case 0: return float(CosNear(r));
    case 1: return float(-SinNear(r));
    case 2: return float(-CosNear(r));
    default: return float(SinNear(r));
  }
}

}  // namespace eng
