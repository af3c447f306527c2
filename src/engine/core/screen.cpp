#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"

namespace eng {

Screen Screen::Fill(float w, float h, float insetLeft, float insetTop, float insetRight, float insetBottom) {
  Screen s;
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return s;
  // Output units per canvas pixel: the play area just fits.
  float k = std::min(w / float(kCanvasWidth), h / float(kCanvasHeight));
  s.width = std::max(kCanvasWidth, int(std::lround(w / k)));
  s.height = std::max(kCanvasHeight, int(std::lround(h / k)));
  // A window sized to the phone's shape in whole pixels misses it by a few
  // canvas pixels: that is the play area itself (the sliver is left as bars).
  constexpr int kSnap = 10;
  if (s.width - kCanvasWidth < kSnap && s.height - kCanvasHeight < kSnap) {
    s.width = kCanvasWidth;
    s.height = kCanvasHeight;
  }
  // An inset past half the screen is a broken report: at most a quarter each.
  auto inset = [k](float v, int side) {
    return std::isfinite(v) && v > 0 ? std::min(v / k, float(side) * 0.25f) : 0.0f;
  };
  s.left = inset(insetLeft, s.width);
  s.right = inset(insetRight, s.width);
  s.top = inset(insetTop, s.height);
  s.bottom = inset(insetBottom, s.height);
  return s;
}

}  // namespace eng
