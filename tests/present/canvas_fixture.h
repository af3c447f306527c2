#pragma once
// A 1080x1920 software canvas with our renderer on it, and pixel reads in
// canvas coordinates (origin at the centre, y up).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/asset_dir.h"
#include "engine/draw/render_sdl.h"

namespace present_test {

// The asset set has that file (a build may come without the art).
inline bool HasAsset(const std::string& path) {
  SDL_RWops* f = SDL_RWFromFile(eng::AssetPath(path).c_str(), "rb");
  if (f) SDL_RWclose(f);
  return f != nullptr;
}

// The window SDL made for the test (the only one).
inline SDL_Window* OurWindow() {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// A 32-bit surface's pixels, row after row, without the pitch's padding.
inline std::vector<uint32_t> SurfacePixels(SDL_Surface* s) {
  std::vector<uint32_t> px(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&px[size_t(y) * size_t(s->w)], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                size_t(s->w) * 4);
  return px;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

class SoftCanvas {
 public:
  // direct: pictures blitted straight into the surface (the offscreen
  // window's way); otherwise everything goes through SDL's software renderer.
  explicit SoftCanvas(bool direct = true) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, eng::kCanvasWidth, eng::kCanvasHeight, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_) draw_ = std::make_unique<eng::SdlRenderer>(renderer_, direct ? surface_ : nullptr);
  }
  ~SoftCanvas() {
    draw_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return draw_ != nullptr; }
  eng::SdlRenderer& r() { return *draw_; }
  SDL_Renderer* sdl() { return renderer_; }
  // The pixels drawn so far, ARGB8888.
  SDL_Surface* surface() {
    SDL_RenderFlush(renderer_);
    return surface_;
  }

  // A solid texture of that colour, registered under `path`.
  void MakeTexture(const std::string& path, SDL_Color c, int w = 64, int h = 64) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    draw_->textures().Adopt(path, s);
    SDL_FreeSurface(s);
  }

  Rgb At(float cx, float cy) {
    eng::Vec2 p = eng::CanvasToPixels({cx, cy});
    return Pixel(int(p.x), int(p.y));
  }

  // A pixel of the surface, top-left origin.
  Rgb Pixel(int x, int y) {
    SDL_RenderFlush(renderer_);
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1};
    auto* px = static_cast<const uint32_t*>(surface_->pixels) + y * (surface_->pitch / 4) + x;
    uint8_t r, g, b;
    SDL_GetRGB(*px, surface_->format, &r, &g, &b);
    return {r, g, b};
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<eng::SdlRenderer> draw_;
};

}  // namespace present_test
