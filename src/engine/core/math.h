#pragma once
// Small 2D/3D value types. Rotation is about the depth axis only, in degrees;
// a positive angle turns +x toward +y.
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
// The game's own sine and cosine, in radians: plain IEEE arithmetic only, so
// the desktop's and the browser's C libraries cannot round them differently
// (online devices must step the same world). Sqrt and fmod are exact anywhere.
float Sin(float rad);
float Cos(float rad);
inline float DegToRad(float d) { return d * kPi / 180.0f; }
inline float RadToDeg(float r) { return r * 180.0f / kPi; }
// Angle in [0, 360).
inline float WrapAngle360(float deg) {
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  float Dot(Vec2 o) const { return x * o.x + y * o.y; }
  float Length() const { return std::sqrt(x * x + y * y); }
  Vec2 Normalized() const { float l = Length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  bool operator==(const Vec3&) const = default;
};

// Colour with float channels in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  bool operator==(const Color&) const = default;
};

// 2D affine transform: [a c tx; b d ty]. Maps local points to parent space.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Affine&) const = default;
  static Affine TRS(Vec2 t, float rotDeg, Vec2 s) {
    float r = DegToRad(rotDeg);
    return TRS(t, Cos(r), Sin(r), s);
  }
  // The same with the turn given by its cosine and sine.
  static Affine TRS(Vec2 t, float cs, float sn, Vec2 s) {
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }
  Affine operator*(const Affine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyDir(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine Inverse() const {
    float det = a * d - b * c;
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

}  // namespace eng
