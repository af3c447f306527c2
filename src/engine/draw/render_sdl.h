#pragma once
// eng::Renderer on an SDL_Renderer: the primitives (render_sdl.cpp), a whole
// engine frame, world drawables through the camera then the UI canvas
// (render_frame.cpp), the still layer (still_layer.cpp) and changes-only
// frames (changed_tiles.cpp).
// Everything is drawn into the current render target in canvas pixel layout
// (1080x1920, top-left origin); canvas coordinates (origin at the centre, y up)
// are mapped there.
#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/draw/render.h"
#include "engine/draw/soft_blit.h"
#include "engine/draw/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Color;
struct SDL_Surface;

namespace eng {

class Engine;
class TextCache;

// Canvas point (origin at the centre, y up) to canvas pixel layout (top-left, y down).
// The canvas is w x h canvas pixels (the screen's size).
inline Vec2 CanvasToPixels(Vec2 c, int w = kCanvasWidth, int h = kCanvasHeight) {
  return {c.x + float(w) * 0.5f, float(h) * 0.5f - c.y};
}
inline Vec2 PixelsToCanvas(Vec2 p, int w = kCanvasWidth, int h = kCanvasHeight) {
  return {p.x - float(w) * 0.5f, float(h) * 0.5f - p.y};
}

class SdlRenderer : public Renderer {
 public:
  // direct: the renderer's target surface. Pictures are then blitted straight
  // into it (SDL's software renderer is slow on turned and scaled pictures).
  explicit SdlRenderer(SDL_Renderer* r, SDL_Surface* direct = nullptr);
  ~SdlRenderer() override;

  void SetTransform(const Affine& toCanvas) override { xf_ = toCanvas; }
  const Affine& Transform() const override { return xf_; }
  void Image(const Sprite& s, Vec2 center, Vec2 size, Color tint) override;
  void ImageRadial(const Sprite& s, Vec2 center, Vec2 size, Color tint, float fill) override;
  void Pixels(const std::shared_ptr<const PixelPicture>& p, Vec2 center, Vec2 size, Color tint) override;
  void FillRect(Vec2 center, Vec2 size, Color c) override;
  void FillCircle(Vec2 center, float radius, Color c) override;
  void Ring(Vec2 center, float radius, float width, Color c) override;
  void FillPolygon(const Vec2* pts, int n, Color c) override;
  void Line(Vec2 a, Vec2 b, float width, Color c) override;
  void Text(const std::string& utf8, Vec2 center, float boxWidth, int pixelSize, Color c,
            int align, bool bold, bool fit = false, float condense = 1) override;
  void FillRoundedRect(Vec2 center, Vec2 size, float radius, Color c) override;

  // The size of the canvas drawn into, canvas pixels (DrawFrame takes the
  // engine's screen).
  void SetCanvasSize(int w, int h) {
    canvasW_ = w;
    canvasH_ = h;
  }
  // Whole frame: clear with the camera's background, world drawables, canvas widgets.
  void DrawFrame(Engine& e);
  // Makes ready, drawing nothing, what the whole frame shows: pictures
  // uploaded, strings rendered, pictures made in code turned into textures,
  // for about `seconds` a call (at least one of them). True once all of it is
  // ready, so that drawing the frame costs only its drawing. Files still on
  // their way do not hold it.
  bool Prepare(Engine& e, double seconds);
  void Clear(Color c);

  // Direct drawing goes on in another surface (the canvas took another
  // size); the loaded pictures stay, they belong to no renderer.
  void Retarget(SDL_Renderer* r, SDL_Surface* direct);
  // After the device lost its textures: the kept still layer goes too.
  void ForgetStill();
  // For an output that keeps its pixels from one frame to the next (a
  // browser canvas asked to): frames over a still layer draw again only the
  // parts that changed, and a frame where nothing changed draws nothing.
  // Costs a pass that draws nothing; pays where every pixel drawn costs (a
  // software GPU).
  void SetChangesOnly(bool on) { changesOnly_ = on; }
  // The output lost what it kept (a browser clears a resized canvas): the
  // next frame is drawn whole.
  void DrawWholeNext() { lastTiles_.clear(); }
  // The last DrawFrame drew over the whole output (else only what changed).
  bool DrewWhole() const { return drewWhole_; }
  // The last DrawFrame drew nothing at all: the output already showed it.
  bool DrewNothing() const { return drewNothing_; }
  TextureCache& textures() { return *textures_; }
  TextCache& texts() { return *texts_; }
  SDL_Renderer* sdl() const { return r_; }

 private:
  struct StillLayer;
  // The world's drawables in drawing order; the first `still` of them are still.
  struct World {
    std::vector<Drawable*> items;
    size_t still = 0;
    Affine view;
    Color background;
  };
  World CollectWorld(Engine& e);
  void DrawItem(Drawable& d, const Affine& view);
  // The world's drawables from `first` on, then the canvas widgets.
  void DrawFrom(Engine& e, const World& w, size_t first);
  // Keeps the world's still bottom in a layer, made again when something in
  // it, the output or the scene changed (*remade says so); false when this
  // renderer cannot keep one.
  bool KeepStill(const World& w, uint64_t scene, bool* remade);
  // The kept layer over the whole output, or over those output rectangles.
  void CopyStill(const std::vector<SDL_Rect>* parts);
  void DrawChanges(Engine& e, const World& w, bool remade);
  // A drawing call in the pass that marks: the tiles it would touch, from its
  // extent in pixel layout, take its hash (what it draws, and with what).
  void Mark(float x0, float y0, float x1, float y1, uint64_t hash);
  void Mark(const std::vector<SDL_Vertex>& v, const std::vector<int>* idx, SDL_Texture* t);
  // In a changes-only pass: the next drawing call lies wholly off the tiles
  // drawn again.
  bool SkipCall();
  static uint64_t HashCall(const void* a, size_t aBytes, const void* b, size_t bBytes);
  void DrawCanvas(Engine& e);
  void DrawWidgetsOf(Node* n);
  void Missing(Vec2 center, Vec2 size);
  // In a preparing pass: true when there is time left for one more thing to
  // make ready (the first always), else notes that something is left.
  bool MayPrepare();
  // The size a text is rasterised at for the current transform; 0: none.
  int RasterSize(int pixelSize) const;
  // Transforms local points into pixel layout.
  Vec2 ToPixels(Vec2 local) const { return CanvasToPixels(xf_.Apply(local), canvasW_, canvasH_); }
  void Geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& v, const std::vector<int>* idx);
  // One-colour triangles straight into the direct surface; false when SDL must draw them.
  bool FillDirect(const std::vector<SDL_Vertex>& v, const std::vector<int>* idx);
  // A texture (or plain colour when t is null) over a quad given in pixel
  // layout: top-left, top-right, bottom-left, bottom-right.
  void Quad(SDL_Texture* t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, SDL_Color tint);
  // A picture over the local rectangle; radialStart as in soft::DrawPicture.
  void DrawPictureQuad(const LoadedImage& p, Vec2 center, Vec2 size, SDL_Color tint, float radialStart);

  SDL_Renderer* r_;
  Affine xf_{};
  int canvasW_ = kCanvasWidth, canvasH_ = kCanvasHeight;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextCache> texts_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<SDL_Vertex> split_;
  bool software_ = false;
  SDL_Surface* direct_ = nullptr;
  std::unique_ptr<StillLayer> still_;
  static constexpr int kTile = 32;  // output pixels
  bool changesOnly_ = false;
  bool marking_ = false;  // the pass that only marks tiles
  bool preparing_ = false;  // the pass that only makes ready
  bool prepareLeft_ = false, prepareWorked_ = false;
  uint64_t prepareUntil_ = 0;  // performance counter
  // Per tile, a hash of the drawing calls over it in order (0: none).
  std::vector<uint64_t> tiles_, lastTiles_;
  // The tiles of each drawing call of the frame, in the order they are made.
  struct CallTiles {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; x1 < x0: none
  };
  std::vector<CallTiles> calls_;
  std::vector<uint8_t> redraw_;  // per tile: drawn again this frame
  bool skipping_ = false;        // the pass that draws only calls over redraw_
  size_t nextCall_ = 0;
  uint64_t drawSerial_ = 0;  // the serial of the picture the next call draws
  bool drewWhole_ = true, drewNothing_ = false;
  int tilesX_ = 0;
  float markScaleX_ = 1, markScaleY_ = 1, markLeft_ = 0, markTop_ = 0;
  SDL_Rect markClip_{};
};

}  // namespace eng
