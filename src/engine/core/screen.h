#pragma once
// The play area every scene is laid out for, and the screen around it.

namespace eng {

// The play area: a phone held upright. Every scene is laid out for it; the
// canvas of a screen of another shape holds it whole, centred.
constexpr int kCanvasWidth = 1080;
constexpr int kCanvasHeight = 1920;

// The screen the canvas fills, in canvas pixels (origin at its centre, y up):
// its size, never smaller than the play area in either direction, and the
// safe-area insets at its edges (a notch, rounded corners, a home bar), where
// no control may sit.
struct Screen {
  int width = kCanvasWidth, height = kCanvasHeight;
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Screen&) const = default;
  // The canvas for an output of w x h pixels (any unit): the output's shape,
  // just large enough to hold the play area. Insets are in the output's units.
  static Screen Fill(float w, float h, float insetLeft = 0, float insetTop = 0, float insetRight = 0,
                     float insetBottom = 0);
  // Canvas pixels per output unit for an output of that width.
  float PerOutputUnit(float outputWidth) const { return outputWidth > 0 ? float(width) / outputWidth : 1; }
  bool IsPlayArea() const { return width == kCanvasWidth && height == kCanvasHeight; }
};

}  // namespace eng
