#pragma once
// The still layer's texture and what it shows (private to the SDL renderer's
// files).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/draw/render_sdl.h"

namespace eng {

// The world's still bottom as the output shows it, kept in a texture of the
// output's size and copied each frame pixel for pixel: a software GPU spends
// most of a frame smoothing a canvas-sized picture, a plain copy costs little.
struct SdlRenderer::StillLayer {
  struct Part {
    const Drawable* drawable = nullptr;
    Affine at;
    Sprite sprite;
    Color color;
    Vec2 size, pivot;
    bool operator==(const Part&) const = default;
  };
  // What the texture shows, and for which output.
  struct Key {
    std::vector<Part> parts;
    Affine view;
    Color background;
    float scaleX = 0, scaleY = 0;
    SDL_Rect viewport{};
    SDL_Texture* target = nullptr;
    uint64_t scene = 0;
    bool operator==(const Key& o) const {
      return scene == o.scene && parts == o.parts && view == o.view && background == o.background && scaleX == o.scaleX &&
             scaleY == o.scaleY && viewport.x == o.viewport.x && viewport.y == o.viewport.y &&
             viewport.w == o.viewport.w && viewport.h == o.viewport.h && target == o.target;
    }
  };
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  Key key;
  ~StillLayer() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

}  // namespace eng
