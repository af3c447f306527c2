#pragma once
// A screenshot read back from its PNG as 32-bit ARGB pixels.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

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
