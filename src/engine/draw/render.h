#pragma once
// What the drawing layer draws. World drawables are placed by the world camera;
// UI widgets (ui.h) by the canvas. Headless runs keep all of it without drawing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/screen.h"

namespace eng {

class Renderer;

// An image from assets/, by path relative to the asset folder ("ui/hook.svg").
// An empty path means no picture.
struct Sprite {
  std::string path;
  bool operator==(const Sprite&) const = default;
};

// A picture made in code, pixel by pixel, rather than read from a file (a
// code to scan, a chart). Its pixels stay as made: a changed picture is a
// new object, and the drawing layer keeps one texture per picture while a
// holder of it lives.
struct PixelPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // width * height, row by row from the top left, 0xAARRGGBB
  bool smooth = false;         // false: scaled nearest-neighbour, every pixel a sharp square
};

// Base of everything drawn in the world. Lower order draws first. The drawing
// layer draws the engine's own kinds by type; game code may override Draw.
class Drawable : public Component {
 public:
  int order = 0;
  bool visible = true;
  // Draws the same pixels every frame while its node stays put and its
  // picture, colour and size stay the same. Drawables like that at the bottom
  // of the world may be drawn once and kept: worth it for a big backdrop.
  bool still = false;
  // Called by the drawing layer with the node's world transform set up.
  virtual void Draw(Renderer& r) { (void)r; }
};

// A picture centred on its node, size in world units (before the node's scale).
class SpriteRenderer : public Drawable {
 public:
  Sprite sprite;
  Color color{};
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};  // 0,0 bottom left; 1,1 top right
};

// Procedural drawing in the node's local space (shapes drawn in code).
class ShapeRenderer : public Drawable {
 public:
  std::function<void(Renderer&, const Node&)> paint;
  void Draw(Renderer& r) override { if (paint) paint(r, *node()); }
};

// The world camera: which world rectangle fills the canvas.
class Camera : public Component {
 public:
  Vec2 center{};
  float viewHeight = 32;  // world units shown from the canvas's bottom to its top
  Color background = Color::FromBytes(20, 24, 36);
  // The view turned half round: the far side of the world at the bottom.
  bool halfTurn = false;
  // World point to canvas pixels (origin at the canvas centre, y up).
  Vec2 WorldToCanvas(Vec2 w) const { return (w - center) * (halfTurn ? -PixelsPerUnit() : PixelsPerUnit()); }
  float PixelsPerUnit() const { return kCanvasHeight / viewHeight; }
};

// Drawing primitives; implemented by the SDL drawing layer. Coordinates are in
// the space of the transform passed (a node's world matrix mapped by the camera,
// or canvas pixels for UI).
class Renderer {
 public:
  virtual ~Renderer() = default;
  // The transform from the current drawing space to canvas pixels.
  virtual void SetTransform(const Affine& toCanvas) = 0;
  virtual const Affine& Transform() const = 0;
  virtual void Image(const Sprite& s, Vec2 center, Vec2 size, Color tint) = 0;
  // Image clipped to a radial fill: `fill` of 1 shows all, 0 nothing; the
  // hidden share is cut clockwise from the top.
  virtual void ImageRadial(const Sprite& s, Vec2 center, Vec2 size, Color tint, float fill) = 0;
  // A picture made in code over the rectangle.
  virtual void Pixels(const std::shared_ptr<const PixelPicture>& p, Vec2 center, Vec2 size, Color tint) = 0;
  virtual void FillRect(Vec2 center, Vec2 size, Color c) = 0;
  virtual void FillCircle(Vec2 center, float radius, Color c) = 0;
  // A band `width` wide centred on the circle of `radius`.
  virtual void Ring(Vec2 center, float radius, float width, Color c) = 0;
  virtual void FillPolygon(const Vec2* pts, int n, Color c) = 0;
  virtual void Line(Vec2 a, Vec2 b, float width, Color c) = 0;
  // Text laid out in the current space; pixelSize and boxWidth are in that
  // space's units (canvas pixels for widgets); align -1 left, 0 centre,
  // 1 right; box is the width the alignment refers to. A text wider than the
  // box is drawn narrower, down to `condense` of its width (1: never), and
  // then, with fit, smaller until it fits.
  virtual void Text(const std::string& utf8, Vec2 center, float boxWidth, int pixelSize,
                    Color c, int align, bool bold, bool fit = false, float condense = 1) = 0;
  // Rectangle with rounded corners (buttons without a picture).
  virtual void FillRoundedRect(Vec2 center, Vec2 size, float radius, Color c) {
    (void)radius;
    FillRect(center, size, c);
  }
};

}  // namespace eng
