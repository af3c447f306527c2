#pragma once
// A screenshot read back from its PNG as 32-bit ARGB pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Shot {
  SDL_Surface* s = nullptr;  // null when the file could not be read
  explicit Shot(const std::string& path) {
    if (SDL_Surface* raw = IMG_Load(path.c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Shot() {
    if (s) SDL_FreeSurface(s);
  }
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;

  uint32_t At(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
  }
  // The colour with alpha forced opaque, for comparing pictures by colour only.
  uint32_t Rgb(int x, int y) const { return At(x, y) | 0xFF000000u; }
  // Pixels in the rectangle (pixel layout) whose red, green, blue pass the test.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F f) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = At(x, y);
        if (f(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255))) ++n;
      }
    return n;
  }
};

}  // namespace test_support

namespace test_support {

// Grey levels on an 8-pixel grid: enough to tell screens apart.
inline std::vector<float> GreyGrid(const Shot& shot) {
  std::vector<float> g;
  if (!shot.s) return g;
  for (int y = 0; y < shot.s->h; y += 8)
    for (int x = 0; x < shot.s->w; x += 8) {
      uint32_t p = shot.At(x, y);
      g.push_back(0.299f * float((p >> 16) & 255) + 0.587f * float((p >> 8) & 255) + 0.114f * float(p & 255));
    }
  return g;
}
// How far the grey levels spread: near 0 for a blank picture.
inline double GreySpread(const std::vector<float>& g) {
  if (g.empty()) return 0;
  double m = 0, v = 0;
  for (float x : g) m += x;
  m /= double(g.size());
  for (float x : g) v += (x - m) * (x - m);
  return std::sqrt(v / double(g.size()));
}
// Mean grey difference of two grids of the same picture size.
inline double GreyMeanDiff(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
  return d / double(a.size());
}

}  // namespace test_support
