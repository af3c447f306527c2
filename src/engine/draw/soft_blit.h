#pragma once
// Drawing pictures straight into a 32-bit ARGB surface: any affine placement
// (turned, stretched, mirrored), tinted, alpha blended, optionally cut to a
// radial wedge. Used for the offscreen canvas, where SDL's own software
// renderer is many times slower on turned and scaled pictures.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

struct SDL_Surface;

namespace eng::soft {

struct Tint {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A picture in ARGB8888 with smaller copies (each half the last) for drawing
// it small without shimmer.
class Picture {
 public:
  // Takes a copy of the surface's pixels in ARGB8888; nullptr on failure.
  static std::unique_ptr<Picture> FromSurface(SDL_Surface* s);
  int Width() const { return levels_[0].w; }
  int Height() const { return levels_[0].h; }

  struct Level {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // row-major, no padding
  };
  // The level to sample when one pixel on screen covers `texelsPerPixel` texels.
  const Level& LevelFor(float texelsPerPixel) const;
  const Level& Base() const { return levels_[0]; }
  // The part with any ink, in texture coordinates (0..1): drawing skips the rest.
  float inkU0 = 0, inkV0 = 0, inkU1 = 1, inkV1 = 1;

  // The texels of the last large untinted placement, kept by DrawPicture: a
  // picture drawn in the same place frame after frame (the floor, a
  // background) is then copied row by row instead of sampled anew.
  struct Placement {
    struct Run {
      int y, x0, x1;  // pixels [x0, x1) of row y
      uint32_t at;    // first texel in `texels`
      bool opaque;
    };
    float corners[6] = {};
    int clip[4] = {};
    int levelW = 0, levelH = 0;
    bool valid = false;  // runs and texels are filled in
    std::vector<Run> runs;
    std::vector<uint32_t> texels;
  };
  mutable Placement placed;

 private:
  mutable std::vector<Level> levels_;
};

// Draws the picture over the parallelogram p0 (its top-left), p1 (top-right),
// p2 (bottom-left), in dst's pixel coordinates. radialStart in [0, 1): only the
// wedge from that share of a turn (clockwise from the top) round to the top
// shows; negative: all of it.
void DrawPicture(SDL_Surface* dst, const Picture& pic, Vec2 p0, Vec2 p1, Vec2 p2, Tint tint,
                 float radialStart = -1);

// Fills the triangle (dst's pixel coordinates) with one colour, alpha blended.
// Pixels whose centres lie inside are covered; on a shared edge exactly one of
// the two triangles takes them, so a mesh blends every pixel once. False (and
// nothing drawn) when a corner lies beyond the fixed-point range (about a
// million pixels off).
bool FillTriangle(SDL_Surface* dst, Vec2 a, Vec2 b, Vec2 c, Tint color);

}  // namespace eng::soft
