// Changes-only frames: per tile, the drawing calls over it; the still layer
// put back, and the calls drawn again, only where those changed.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/draw/render_sdl.h"
#include "engine/draw/still_layer.h"

namespace eng {

// On an output that keeps its pixels, a first pass through the drawables
// draws nothing: it notes the tiles (kTile output pixels) each drawing call
// would touch and folds what the call draws into each tile's hash. A tile
// whose hash is the last frame's shows what it showed. The others are drawn
// again: the still layer is put back under them and every call over them is
// drawn whole, so the tiles of those calls are drawn again too (they would
// be drawn over twice otherwise), until no call over a redrawn tile has a
// tile left out. A frame where nothing changed draws nothing.
void SdlRenderer::DrawChanges(Engine& e, const World& w, bool remade) {
  int ow = still_->width, oh = still_->height;
  tilesX_ = (ow + kTile - 1) / kTile;
  int tilesY = (oh + kTile - 1) / kTile;
  const size_t count = size_t(tilesX_) * size_t(tilesY);
  bool whole = remade || lastTiles_.size() != count;
  tiles_.assign(count, 0);
  calls_.clear();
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
  drewWhole_ = whole;
  drewNothing_ = false;

  if (whole) {
    CopyStill(nullptr);
    DrawFrom(e, w, w.still);
    lastTiles_.swap(tiles_);
    return;
  }
  redraw_.assign(count, 0);
  bool any = false;
  for (size_t i = 0; i < count; ++i)
    if (tiles_[i] != lastTiles_[i]) redraw_[i] = 1, any = true;
  lastTiles_.swap(tiles_);
  if (!any) {
    drewNothing_ = true;
    return;
  }
  auto covers = [&](const CallTiles& c, bool mark) {
    bool hit = false;
    for (int ty = c.y0; ty <= c.y1; ++ty)
      for (int tx = c.x0; tx <= c.x1; ++tx) {
        uint8_t& r = redraw_[size_t(ty) * size_t(tilesX_) + size_t(tx)];
        if (mark) r = 1;
        hit = hit || r;
      }
    return hit;
  };
  std::vector<uint8_t> drawn(calls_.size(), 0);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < calls_.size(); ++i)
      if (!drawn[i] && calls_[i].x1 >= calls_[i].x0 && covers(calls_[i], false)) {
        covers(calls_[i], true);
        drawn[i] = 1;
        grew = true;
      }
  }

  std::vector<SDL_Rect> parts;
  for (int ty = 0; ty < tilesY; ++ty)
    for (int tx = 0; tx < tilesX_;) {
      auto dirty = [&](int x) { return redraw_[size_t(ty) * size_t(tilesX_) + size_t(x)] != 0; };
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
  skipping_ = true;
  nextCall_ = 0;
  DrawFrom(e, w, w.still);
  skipping_ = false;
}

bool SdlRenderer::SkipCall() {
  const size_t i = nextCall_++;
  if (i >= calls_.size()) return false;  // not seen when marking: drawn
  const CallTiles& c = calls_[i];
  for (int ty = c.y0; ty <= c.y1; ++ty)
    for (int tx = c.x0; tx <= c.x1; ++tx)
      if (redraw_[size_t(ty) * size_t(tilesX_) + size_t(tx)]) return false;
  return true;
}

uint64_t SdlRenderer::HashCall(const void* a, size_t aBytes, const void* b, size_t bBytes) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (const void* part : {a, b}) {
    const auto* p = static_cast<const unsigned char*>(part);
    for (size_t i = 0, n = part == a ? aBytes : bBytes; p && i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  }
  return h | 1;  // never the hash of no call
}

void SdlRenderer::Mark(float x0, float y0, float x1, float y1, uint64_t hash) {
  CallTiles call;  // none until it shows
  // Smoothing reaches a pixel past a picture's edge: two of margin.
  constexpr float kMargin = 2;
  float left = markLeft_ + x0 * markScaleX_ - kMargin, right = markLeft_ + x1 * markScaleX_ + kMargin;
  float top = markTop_ + y0 * markScaleY_ - kMargin, bottom = markTop_ + y1 * markScaleY_ + kMargin;
  const SDL_Rect& c = markClip_;
  // Off the viewport or not a number: nothing of it shows.
  if (c.w > 0 && c.h > 0 && right > float(c.x) && bottom > float(c.y) && left < float(c.x + c.w) &&
      top < float(c.y + c.h)) {
    // Clipped before turning into ints: a broken transform reaches far past them.
    int ax = int(std::max(float(c.x), std::floor(left))), ay = int(std::max(float(c.y), std::floor(top)));
    int bx = int(std::min(float(c.x + c.w), std::ceil(right)));
    int by = int(std::min(float(c.y + c.h), std::ceil(bottom)));
    call = CallTiles{ax / kTile, ay / kTile, (bx - 1) / kTile, (by - 1) / kTile};
    for (int ty = call.y0; ty <= call.y1; ++ty)
      for (int tx = call.x0; tx <= call.x1; ++tx) {
        uint64_t& t = tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)];
        t = (t ^ hash) * 0x9e3779b97f4a7c15ULL + 1;  // in order: the same calls swapped differ
      }
  }
  calls_.push_back(call);
}

void SdlRenderer::Mark(const std::vector<SDL_Vertex>& v, const std::vector<int>* idx, SDL_Texture* t) {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (const SDL_Vertex& p : v) {
    x0 = std::min(x0, p.position.x);
    x1 = std::max(x1, p.position.x);
    y0 = std::min(y0, p.position.y);
    y1 = std::max(y1, p.position.y);
  }
  const uint64_t what[] = {t ? drawSerial_ : 0, uint64_t(uintptr_t(t)),
                           HashCall(idx ? idx->data() : nullptr, idx ? idx->size() * sizeof(int) : 0, nullptr, 0)};
  Mark(x0, y0, x1, y1, HashCall(what, sizeof what, v.data(), v.size() * sizeof(SDL_Vertex)));
}

}  // namespace eng
