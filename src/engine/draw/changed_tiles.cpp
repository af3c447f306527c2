// Changes-only frames: the tiles each drawing call touches, and the still
// layer put back only under them.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/draw/render_sdl.h"
#include "engine/draw/still_layer.h"

namespace eng {

// On an output that keeps its pixels, a frame puts the still layer back only
// under what the last frame and this one draw over it, in tiles of kTile
// output pixels, and draws those again. A first pass through the drawables
// draws nothing and only marks the tiles each drawing call would touch.
void SdlRenderer::DrawChanges(Engine& e, const World& w, bool remade) {
  int ow = still_->width, oh = still_->height;
  tilesX_ = (ow + kTile - 1) / kTile;
  int tilesY = (oh + kTile - 1) / kTile;
  bool whole = remade || lastTiles_.size() != size_t(tilesX_) * size_t(tilesY);
  tiles_.assign(size_t(tilesX_) * size_t(tilesY), 0);
  const StillLayer::Key& k = still_->key;
  // Where drawing lands: the viewport in output pixels, which also clips it.
  markScaleX_ = k.scaleX;
  markScaleY_ = k.scaleY;
  markLeft_ = float(k.viewport.x) * k.scaleX;
  markTop_ = float(k.viewport.y) * k.scaleY;
  markClip_ = SDL_Rect{int(std::floor(markLeft_)), int(std::floor(markTop_)),
                       int(std::ceil(float(k.viewport.w) * k.scaleX)) + 1,
                       int(std::ceil(float(k.viewport.h) * k.scaleY)) + 1};
  SDL_Rect output{0, 0, ow, oh};
  SDL_IntersectRect(&markClip_, &output, &markClip_);

  marking_ = true;
  DrawFrom(e, w, w.still);
  marking_ = false;

  if (whole) {
    CopyStill(nullptr);
  } else {
    std::vector<SDL_Rect> parts;
    for (int ty = 0; ty < tilesY; ++ty)
      for (int tx = 0; tx < tilesX_;) {
        auto dirty = [&](int x) {
          size_t i = size_t(ty) * size_t(tilesX_) + size_t(x);
          return tiles_[i] || lastTiles_[i];
        };
        if (!dirty(tx)) {
          ++tx;
          continue;
        }
        int end = tx;
        while (end < tilesX_ && dirty(end)) ++end;
        SDL_Rect r{tx * kTile, ty * kTile, (end - tx) * kTile, kTile};
        SDL_IntersectRect(&r, &output, &r);
        // A run just like the one above it makes that one taller.
        if (!parts.empty() && parts.back().x == r.x && parts.back().w == r.w &&
            parts.back().y + parts.back().h == r.y)
          parts.back().h += r.h;
        else
          parts.push_back(r);
        tx = end;
      }
    CopyStill(&parts);
  }
  DrawFrom(e, w, w.still);
  lastTiles_.swap(tiles_);
}

void SdlRenderer::Mark(float x0, float y0, float x1, float y1) {
  // Smoothing reaches a pixel past a picture's edge: two of margin.
  constexpr float kMargin = 2;
  float left = markLeft_ + x0 * markScaleX_ - kMargin, right = markLeft_ + x1 * markScaleX_ + kMargin;
  float top = markTop_ + y0 * markScaleY_ - kMargin, bottom = markTop_ + y1 * markScaleY_ + kMargin;
  const SDL_Rect& c = markClip_;
  if (c.w <= 0 || c.h <= 0) return;  // the viewport lies off the output
  if (!(right > float(c.x) && bottom > float(c.y) && left < float(c.x + c.w) && top < float(c.y + c.h)))
    return;  // nothing of it shows (or not a number)
  // Clipped before turning into ints: a broken transform reaches far past them.
  int ax = int(std::max(float(c.x), std::floor(left))), ay = int(std::max(float(c.y), std::floor(top)));
  int bx = int(std::min(float(c.x + c.w), std::ceil(right)));
  int by = int(std::min(float(c.y + c.h), std::ceil(bottom)));
  for (int ty = ay / kTile; ty <= (by - 1) / kTile; ++ty)
    for (int tx = ax / kTile; tx <= (bx - 1) / kTile; ++tx) tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)] = 1;
}

void SdlRenderer::Mark(const std::vector<SDL_Vertex>& v) {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (const SDL_Vertex& p : v) {
    x0 = std::min(x0, p.position.x);
    x1 = std::max(x1, p.position.x);
    y0 = std::min(y0, p.position.y);
    y1 = std::max(y1, p.position.y);
  }
  Mark(x0, y0, x1, y1);
}

}  // namespace eng
