// The SDL renderer's drawing primitives: pictures, shapes and text through
// the current transform, cut where SDL's software blitter would overflow.
#include "engine/draw/render_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/draw/still_layer.h"
#include "engine/draw/text_cache.h"

namespace eng {

namespace {

// Rounds, then clamps: 0.5 gives 128, and 1.2 gives 306, held to 255.
uint8_t Byte(float v) { return uint8_t(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Twice the signed area of the triangle o, a, b: positive when it turns counterclockwise with y
// up. FillPolygon relies on the sign.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Segments for a circle of that radius in pixels: smooth but cheap.
int CircleSegments(float pixelRadius) {
  // A radius of 100 pixels gives 60 segments; 20 or less gives 12, and 160 or more gives 96.
  return int(std::clamp(pixelRadius * 0.6f, 12.0f, 96.0f));
}

SDL_Vertex V(Vec2 p, SDL_Color c, float u = 0, float v = 0) {
  return SDL_Vertex{{p.x, p.y}, c, {u, v}};
}

// Pixel positions we hand to SDL: finite and not absurdly far off the canvas
// (SDL turns them into ints; a picture ten million pixels wide is a broken
// transform, not a drawing).
bool Sane(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e7f && std::fabs(p.y) < 1e7f; }
// One bad vertex rejects the whole mesh.
bool Sane(const std::vector<SDL_Vertex>& v) {
  for (const SDL_Vertex& x : v)
    if (!Sane(Vec2{x.position.x, x.position.y})) return false;
  return true;
}

// Position, colour and texture coordinates are all halved alike, so the pieces of a cut triangle
// show the same picture as the whole.
SDL_Vertex Mid(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto m = [](Uint8 x, Uint8 y) { return Uint8((int(x) + int(y)) / 2); };
  return SDL_Vertex{{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
                    {m(a.color.r, b.color.r), m(a.color.g, b.color.g), m(a.color.b, b.color.b),
                     m(a.color.a, b.color.a)},
                    {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

// SDL's software triangle blitter works in 32-bit fixed point: a textured
// triangle whose doubled pixel area times the texture's size passes about 2^29
// overflows and crashes. Such triangles are cut into four until they are small
// enough; everything else goes through as it is.
void Triangles(SDL_Renderer* r, SDL_Texture* t, const std::vector<SDL_Vertex>& v,
               const std::vector<int>* idx, bool software, std::vector<SDL_Vertex>& out, float width,
               float height) {
  if (!Sane(v)) return;
  int n = idx ? int(idx->size()) : int(v.size());
  if (!t || !software) {
    SDL_RenderGeometry(r, t, v.data(), int(v.size()), idx ? idx->data() : nullptr, idx ? n : 0);
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  // For a texture 1000 pixels on its longer side the limit is 250000, a right triangle with legs
  // of 500 pixels. That keeps the product under half of 2^29. The inner max guards the division
  // when the size is 0.
  const double limit = 2.5e8 / std::max(1, std::max(tw, th));  // doubled area, pixels
  out.clear();
  struct Tri {
    SDL_Vertex a, b, c;
  };
  std::vector<Tri> todo;
  for (int i = 0; i + 2 < n; i += 3) {
    auto at = [&](int k) { return v[size_t(idx ? (*idx)[size_t(k)] : k)]; };
    // The work list is emptied for one source triangle before the next is taken, so the output
    // keeps the mesh's drawing order.
    todo.push_back({at(i), at(i + 1), at(i + 2)});
    while (!todo.empty()) {
      Tri tr = todo.back();
      todo.pop_back();
      // Pieces wholly off the canvas are dropped, so a huge picture is cut
      // only where it shows.
      float minX = std::min({tr.a.position.x, tr.b.position.x, tr.c.position.x});
      float maxX = std::max({tr.a.position.x, tr.b.position.x, tr.c.position.x});
      float minY = std::min({tr.a.position.y, tr.b.position.y, tr.c.position.y});
      float maxY = std::max({tr.a.position.y, tr.b.position.y, tr.c.position.y});
      if (maxX < 0 || maxY < 0 || minX > width || minY > height) continue;
      double cross = std::fabs(double(tr.b.position.x - tr.a.position.x) * (tr.c.position.y - tr.a.position.y) -
                               double(tr.b.position.y - tr.a.position.y) * (tr.c.position.x - tr.a.position.x));
      // Each cut quarters the area: a triangle at 10 times the limit goes to 2.5 and then 0.625,
      // so two rounds are enough. The size test bounds the work list.
      if (cross < limit || todo.size() > 4096) {
        out.insert(out.end(), {tr.a, tr.b, tr.c});
        continue;
      }
      // Cutting at the edge midpoints gives three corner pieces and a middle one. Neighbours share
      // the same midpoints, so they meet along their edges.
      SDL_Vertex ab = Mid(tr.a, tr.b), bc = Mid(tr.b, tr.c), ca = Mid(tr.c, tr.a);
      todo.push_back({tr.a, ab, ca});
      todo.push_back({ab, tr.b, bc});
      todo.push_back({ca, bc, tr.c});
      todo.push_back({ab, bc, ca});
    }
  }
  if (!out.empty()) SDL_RenderGeometry(r, t, out.data(), int(out.size()), nullptr, 0);
}

const Color kMissing{1, 0, 1, 1};

}  // namespace

// ---------------------------------------------------------------- primitives

SdlRenderer::SdlRenderer(SDL_Renderer* r, SDL_Surface* direct)
    : r_(r),
      textures_(std::make_unique<TextureCache>(r, direct != nullptr)),
      texts_(std::make_unique<TextCache>(r, 256, direct != nullptr)),
      direct_(direct) {
  // SDL's plain fills ignore alpha unless the draw blend mode says otherwise, and Quad() fills
  // rectangles that way.
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  // Decides whether Triangles() cuts large textured triangles; if the query fails they go through
  // uncut.
  software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() = default;

// The still layer is dropped while r_ is still the old renderer. The blend mode is state of a
// renderer, so the new one needs it set again.
void SdlRenderer::Retarget(SDL_Renderer* r, SDL_Surface* direct) {
  ForgetStill();
  r_ = r;
  direct_ = direct;
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// The colour's alpha is ignored: the target is always cleared to opaque.
void SdlRenderer::Clear(Color c) {
  SDL_Color s = ToSdl(c);
  SDL_SetRenderDrawColor(r_, s.r, s.g, s.b, 255);
  SDL_RenderClear(r_);
}

// The common end of the mesh primitives. A preparing pass draws nothing and a marking pass only
// records the call. Empty meshes leave before both marking and skipping, so the order of calls
// stays the same in the two passes, as calls_ needs.
void SdlRenderer::Geometry(SDL_Texture* t, const std::vector<SDL_Vertex>& v,
                           const std::vector<int>* idx) {
  if (v.empty() || preparing_) return;
  if (marking_) return Mark(v, idx, t);
  if (skipping_ && SkipCall()) return;
  // A false return means that nothing was drawn yet, so SDL can still take the whole mesh.
  if (!t && direct_ && FillDirect(v, idx)) return;
  if (t) {
    // Vertex colours carry the tint; keep the texture's own modulation neutral.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
  }
  Triangles(r_, t, v, idx, software_, split_, float(canvasW_), float(canvasH_));
}

// Every check comes before the first triangle, so a refusal never leaves half a mesh behind. The
// mesh must not be empty, since v[0] is read at once; Geometry() sees to that.
bool SdlRenderer::FillDirect(const std::vector<SDL_Vertex>& v, const std::vector<int>* idx) {
  // One colour for the whole mesh (every shape we draw), else SDL's blitter
  // shades it.
  const SDL_Color c = v[0].color;
  for (const SDL_Vertex& x : v)
    if (x.color.r != c.r || x.color.g != c.g || x.color.b != c.b || x.color.a != c.a) return false;
  // Written as a negated "less than" so that NaN is refused too.
  for (const SDL_Vertex& x : v)
    if (!(std::fabs(x.position.x) < 1e6f && std::fabs(x.position.y) < 1e6f)) return false;
  int n = idx ? int(idx->size()) : int(v.size());
  for (int i = 0; i < n; ++i)
    if (idx && ((*idx)[size_t(i)] < 0 || (*idx)[size_t(i)] >= int(v.size()))) return false;
  SDL_RenderFlush(r_);  // what SDL has queued lies below
  auto at = [&](int k) {
    const SDL_Vertex& x = v[size_t(idx ? (*idx)[size_t(k)] : k)];
    return Vec2{x.position.x, x.position.y};
  };
  for (int i = 0; i + 2 < n; i += 3)
    soft::FillTriangle(direct_, at(i), at(i + 1), at(i + 2), {c.r, c.g, c.b, c.a});
  return true;
}

// A texture (or a plain colour when t is null) over the local rectangle.
void SdlRenderer::Quad(SDL_Texture* t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, SDL_Color tint) {
  SDL_Renderer* r = r_;
  std::vector<SDL_Vertex>& verts = verts_;
  std::vector<int>& idx = indices_;
  // Returns before marking and skipping alike, so a quad that cannot be drawn takes no place in
  // the call order.
  if (preparing_ || !Sane(p0) || !Sane(p1) || !Sane(p2) || !Sane(p3)) return;
  // p0 top-left, p1 top-right, p2 bottom-left, p3 bottom-right, in pixel layout.
  constexpr float eps = 0.01f;
  // The corners come from a rectangle through an affine transform, so a level top edge and an
  // upright left edge settle it. A half turn passes, as a flip on both axes; a quarter turn fails
  // and goes to the triangles below.
  bool axisAligned = std::fabs(p0.y - p1.y) < eps && std::fabs(p0.x - p2.x) < eps;
  if (axisAligned) {
    SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p2.y), std::fabs(p1.x - p0.x),
                  std::fabs(p2.y - p0.y)};
    if (dst.w <= 0 || dst.h <= 0) return;
    if (marking_) {
      // The rectangle is the same for a mirrored picture, so the flip has to be part of the hash
      // or a change of direction would go unseen.
      const int flip = (p1.x < p0.x ? 1 : 0) | (p2.y < p0.y ? 2 : 0);
      // drawSerial_ still holds the last picture's serial when a plain colour is drawn, hence the
      // 0. For textures it tells apart two pictures that had the same address one after the other.
      const uint64_t parts[] = {t ? drawSerial_ : 0, uint64_t(uintptr_t(t)), uint64_t(flip),
                                (uint64_t(tint.r) << 24) | (uint64_t(tint.g) << 16) | (uint64_t(tint.b) << 8) | tint.a};
      return Mark(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h, HashCall(parts, sizeof parts, &dst, sizeof dst));
    }
    if (skipping_ && SkipCall()) return;
    if (!t) {
      SDL_SetRenderDrawColor(r, tint.r, tint.g, tint.b, tint.a);
      SDL_RenderFillRectF(r, &dst);
      return;
    }
    // The tint stays set on the texture after this call, which is why Geometry() resets it before
    // using vertex colours.
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    // Unflipped, p1 lies to the right of p0 and p2 below it; the rectangle has lost that, so it is
    // told to SDL apart.
    int flip = (p1.x < p0.x ? SDL_FLIP_HORIZONTAL : 0) | (p2.y < p0.y ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0)
      SDL_RenderCopyF(r, t, nullptr, &dst);
    else
      SDL_RenderCopyExF(r, t, nullptr, &dst, 0, nullptr, SDL_RendererFlip(flip));
    return;
  }
  verts.clear();
  verts.push_back(V(p0, tint, 0, 0));
  verts.push_back(V(p1, tint, 1, 0));
  verts.push_back(V(p2, tint, 0, 1));
  verts.push_back(V(p3, tint, 1, 1));
  // Two triangles that share the diagonal from p1 to p2.
  idx.assign({0, 1, 2, 1, 3, 2});
  Geometry(t, verts, &idx);
}

// Draws a crossed box in place of a picture that cannot be shown. The corners go through the
// transform first and the lines are drawn with none, so they stay 4 and 2 canvas pixels wide at
// any scale.
void SdlRenderer::Missing(Vec2 center, Vec2 size) {
  Vec2 h{size.x * 0.5f, size.y * 0.5f};
  Vec2 c[4] = {xf_.Apply({center.x - h.x, center.y + h.y}), xf_.Apply({center.x + h.x, center.y + h.y}),
               xf_.Apply({center.x + h.x, center.y - h.y}), xf_.Apply({center.x - h.x, center.y - h.y})};
  Affine saved = xf_;
  xf_ = Affine{};
  for (int i = 0; i < 4; ++i) Line(c[i], c[(i + 1) % 4], 4, kMissing);
  Line(c[0], c[2], 2, kMissing);
  Line(c[1], c[3], 2, kMissing);
  xf_ = saved;
}

void SdlRenderer::DrawPictureQuad(const LoadedImage& p, Vec2 center, Vec2 size, SDL_Color tint,
                                  float radialStart) {
  // Set before Quad(), which hashes it in a marking pass.
  drawSerial_ = p.serial;
  Vec2 h{size.x * 0.5f, size.y * 0.5f};
  Vec2 p0 = ToPixels({center.x - h.x, center.y + h.y}), p1 = ToPixels({center.x + h.x, center.y + h.y}),
       p2 = ToPixels({center.x - h.x, center.y - h.y}), p3 = ToPixels({center.x + h.x, center.y - h.y});
  // Three corners are enough here: the fourth follows, as the shape is a parallelogram.
  if (direct_ && p.pixels) {
    SDL_RenderFlush(r_);  // what SDL has queued lies below
    soft::DrawPicture(direct_, *p.pixels, p0, p1, p2, {tint.r, tint.g, tint.b, tint.a}, radialStart);
    return;
  }
  if (!p.texture) return;
  if (radialStart < 0) return Quad(p.texture, p0, p1, p2, p3, tint);

  // The shown wedge runs clockwise from radialStart of a turn back up to the
  // top. Points lie on the rectangle's edge, with its corners as extra
  // vertices, so the wedge covers the picture exactly.
  auto edgePoint = [&](float turn) {
    // Turn 0 is the middle of the top edge and turns run clockwise. Dividing by the larger
    // component pushes the point out to the edge: 0.125 gives u = 1, v = 0, the top right corner,
    // and 0.25 gives u = 1, v = 0.5.
    float a = turn * 2 * kPi;
    float dx = std::sin(a), dy = -std::cos(a);  // uv space, y down
    float m = std::max(std::fabs(dx), std::fabs(dy));
    float u = 0.5f + dx * 0.5f / m, v = 0.5f + dy * 0.5f / m;
    // v runs down and local y runs up, hence the swapped difference.
    Vec2 local{center.x + (u - 0.5f) * size.x, center.y + (0.5f - v) * size.y};
    return V(ToPixels(local), tint, u, v);
  };
  verts_.clear();
  indices_.clear();
  // A fan around the centre. For radialStart 0.5 the rim is the bottom middle, the corners at
  // 0.625 and 0.875, then the top: three triangles covering the left half.
  verts_.push_back(V(ToPixels(center), tint, 0.5f, 0.5f));
  verts_.push_back(edgePoint(radialStart));
  for (float corner : {0.125f, 0.375f, 0.625f, 0.875f})
    if (corner > radialStart) verts_.push_back(edgePoint(corner));
  verts_.push_back(edgePoint(1.0f));
  for (int i = 1; i + 1 < int(verts_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  Geometry(p.texture, verts_, &indices_);
}

void SdlRenderer::Image(const Sprite& s, Vec2 center, Vec2 size, Color tint) {
  if (s.path.empty()) return;
  if (preparing_) {
    // MayPrepare() is asked only for a picture that is not there yet, so ready ones use up none of
    // the pass's time.
    if (!textures_->Has(s.path) && MayPrepare()) textures_->Get(s.path);
    return;
  }
  const LoadedImage* p = textures_->Get(s.path);
  // No picture although the cache knows the path: the box for a missing one is drawn. A path it
  // does not have yet draws nothing.
  if (!p) return textures_->Has(s.path) ? Missing(center, size) : void();  // not there: still on its way
  DrawPictureQuad(*p, center, size, ToSdl(tint), -1);
}

void SdlRenderer::Pixels(const std::shared_ptr<const PixelPicture>& p, Vec2 center, Vec2 size, Color tint) {
  if (preparing_) {
    // As in Image(), only a picture not yet made asks for time.
    if (!textures_->HasMade(p) && MayPrepare()) textures_->Made(p);
    return;
  }
  if (const LoadedImage* made = textures_->Made(p)) DrawPictureQuad(*made, center, size, ToSdl(tint), -1);
}

void SdlRenderer::ImageRadial(const Sprite& s, Vec2 center, Vec2 size, Color tint, float fill) {
  // Written this way so that NaN also draws nothing.
  if (!(fill > 0)) return;
  // The wedge is cut from the whole picture, so readying that is enough, whatever the fill.
  if (preparing_) return Image(s, center, size, tint);
  if (!s.path.empty()) {
    const LoadedImage* p = textures_->Get(s.path);
    if (!p) return textures_->Has(s.path) ? Missing(center, size) : void();  // not there: still on its way
    // A fill of 0.25 starts at 0.75, the middle of the left edge, and runs clockwise to the top. A
    // full one passes -1 and takes the cheaper plain quad.
    return DrawPictureQuad(*p, center, size, ToSdl(tint), fill >= 1 ? -1 : 1 - fill);
  }
  if (fill >= 1) return FillRect(center, size, tint);
  // A plain colour: the same wedge as a fan of triangles.
  SDL_Color col = ToSdl(tint);
  // The same points as in DrawPictureQuad(), without texture coordinates. A fill of 0.1 starts at
  // 0.9, past the last corner, so it is a single triangle.
  float start = 1 - fill;
  auto edgePoint = [&](float turn) {
    float a = turn * 2 * kPi;
    float dx = std::sin(a), dy = -std::cos(a);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    float u = 0.5f + dx * 0.5f / m, v = 0.5f + dy * 0.5f / m;
    return V(ToPixels({center.x + (u - 0.5f) * size.x, center.y + (0.5f - v) * size.y}), col);
  };
  verts_.clear();
  indices_.clear();
  verts_.push_back(V(ToPixels(center), col));
  verts_.push_back(edgePoint(start));
  for (float corner : {0.125f, 0.375f, 0.625f, 0.875f})
    if (corner > start) verts_.push_back(edgePoint(corner));
  verts_.push_back(edgePoint(1.0f));
  for (int i = 1; i + 1 < int(verts_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  Geometry(nullptr, verts_, &indices_);
}

void SdlRenderer::FillRect(Vec2 center, Vec2 size, Color c) {
  if (c.a <= 0) return;
  Vec2 h{size.x * 0.5f, size.y * 0.5f};
  // Quad() expects top-left, top-right, bottom-left, bottom-right, and y is up here, so the top is
  // center.y + h.y.
  Quad(nullptr, ToPixels({center.x - h.x, center.y + h.y}), ToPixels({center.x + h.x, center.y + h.y}),
       ToPixels({center.x - h.x, center.y - h.y}), ToPixels({center.x + h.x, center.y - h.y}),
       ToSdl(c));
}

void SdlRenderer::FillCircle(Vec2 center, float radius, Color c) {
  if (c.a <= 0 || radius <= 0) return;
  // The square root of the determinant is the mean scale of the two axes: 2 by 8 gives 4. It only
  // picks the number of segments; the points go through the full transform, so uneven scales give
  // an ellipse.
  float scale = std::sqrt(std::fabs(xf_.a * xf_.d - xf_.b * xf_.c));
  // NaN would pass through the clamp, and turning it into an int is undefined.
  if (!std::isfinite(radius * scale)) return;
  int n = CircleSegments(radius * scale);
  SDL_Color col = ToSdl(c);
  verts_.clear();
  indices_.clear();
  verts_.push_back(V(ToPixels(center), col));
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * float(i) / float(n);
    verts_.push_back(V(ToPixels({center.x + std::cos(a) * radius, center.y + std::sin(a) * radius}), col));
  }
  // The modulo closes the circle: with 12 segments the last triangle is 0, 12, 1.
  for (int i = 0; i < n; ++i) indices_.insert(indices_.end(), {0, 1 + i, 1 + (i + 1) % n});
  Geometry(nullptr, verts_, &indices_);
}

void SdlRenderer::Ring(Vec2 center, float radius, float width, Color c) {
  if (c.a <= 0 || width <= 0) return;
  // The width lies half on each side of the radius: radius 10 and width 4 cover 8 to 12. A width
  // over twice the radius leaves no hole, as the inner edge stops at 0.
  float inner = std::max(0.0f, radius - width * 0.5f), outer = radius + width * 0.5f;
  float scale = std::sqrt(std::fabs(xf_.a * xf_.d - xf_.b * xf_.c));
  if (!std::isfinite(outer * scale)) return;
  int n = CircleSegments(outer * scale);
  SDL_Color col = ToSdl(c);
  verts_.clear();
  indices_.clear();
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * float(i) / float(n), cs = std::cos(a), sn = std::sin(a);
    verts_.push_back(V(ToPixels({center.x + cs * inner, center.y + sn * inner}), col));
    verts_.push_back(V(ToPixels({center.x + cs * outer, center.y + sn * outer}), col));
  }
  for (int i = 0; i < n; ++i) {
    // Even vertices are inner and odd ones outer, two per step. With 12 segments the last step
    // joins 22 and 23 to 0 and 1.
    int a = 2 * i, b = 2 * i + 1, c2 = 2 * ((i + 1) % n), d = c2 + 1;
    indices_.insert(indices_.end(), {a, b, d, a, d, c2});
  }
  Geometry(nullptr, verts_, &indices_);
}

// Vertices are stored in the order of pts, so an index into pts is also an index into the mesh. A
// convex outline becomes a fan, any other goes through ear clipping.
void SdlRenderer::FillPolygon(const Vec2* pts, int n, Color c) {
  if (!pts || n < 3 || c.a <= 0) return;
  SDL_Color col = ToSdl(c);
  verts_.clear();
  indices_.clear();
  for (int i = 0; i < n; ++i) verts_.push_back(V(ToPixels(pts[i]), col));

  // Orientation and convexity in local space.
  float area = 0;
  // The shoelace sum, twice the signed area. Its sign is multiplied into the tests below, so that
  // points given in either direction work.
  for (int i = 0; i < n; ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  if (area == 0) return;
  float sign = area > 0 ? 1.0f : -1.0f;
  bool convex = true;
  // Only a turn against the outline's direction counts; three points in a line leave it convex.
  for (int i = 0; i < n && convex; ++i)
    if (Cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]) * sign < 0) convex = false;
  if (convex) {
    for (int i = 1; i + 1 < n; ++i) indices_.insert(indices_.end(), {0, i, i + 1});
    return Geometry(nullptr, verts_, &indices_);
  }

  // Simple polygon: ear clipping.
  std::vector<int> rest(n);
  // The corners still to be cut, as indices into pts, in outline order.
  for (int i = 0; i < n; ++i) rest[i] = i;
  int guard = 0;
  // Each round removes one corner or leaves the loop; the guard is a second bound on the rounds.
  while (rest.size() > 3 && guard++ < n * n) {
    bool cut = false;
    for (std::size_t k = 0; k < rest.size(); ++k) {
      int ia = rest[(k + rest.size() - 1) % rest.size()], ib = rest[k], ic = rest[(k + 1) % rest.size()];
      Vec2 a = pts[ia], b = pts[ib], cc = pts[ic];
      // The tip of an ear must turn with the outline; an inward or flat corner is passed over.
      if (Cross(a, b, cc) * sign <= 0) continue;
      bool inside = false;
      for (int j : rest) {
        if (j == ia || j == ib || j == ic) continue;
        Vec2 p = pts[j];
        // Points on the border count as inside, so an ear that touches another corner waits for a
        // later round.
        if (Cross(a, b, p) * sign >= 0 && Cross(b, cc, p) * sign >= 0 && Cross(cc, a, p) * sign >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      indices_.insert(indices_.end(), {ia, ib, ic});
      rest.erase(rest.begin() + long(k));
      cut = true;
      break;
    }
    if (!cut) break;  // self-intersecting: draw what was cut
  }
  // The last three corners are the final triangle. If the loop gave up earlier, more remain and
  // they are left out.
  if (rest.size() == 3) indices_.insert(indices_.end(), {rest[0], rest[1], rest[2]});
  Geometry(nullptr, verts_, &indices_);
}

void SdlRenderer::Line(Vec2 a, Vec2 b, float width, Color c) {
  if (c.a <= 0 || width <= 0) return;
  Vec2 d = (b - a).Normalized();
  if (d.x == 0 && d.y == 0) return;
  // Half the width to each side: width 4 on a level line moves the edges 2 up and 2 down. The
  // width is in local units, so it scales with the transform, and the ends are cut flat at a and
  // b.
  Vec2 nrm{-d.y * width * 0.5f, d.x * width * 0.5f};
  SDL_Color col = ToSdl(c);
  verts_.clear();
  verts_.push_back(V(ToPixels(a + nrm), col));
  verts_.push_back(V(ToPixels(b + nrm), col));
  verts_.push_back(V(ToPixels(a - nrm), col));
  verts_.push_back(V(ToPixels(b - nrm), col));
  indices_.assign({0, 1, 2, 1, 3, 2});
  Geometry(nullptr, verts_, &indices_);
}

void SdlRenderer::FillRoundedRect(Vec2 center, Vec2 size, float radius, Color c) {
  if (c.a <= 0) return;
  float w = std::fabs(size.x) * 0.5f, h = std::fabs(size.y) * 0.5f;
  // At most half the shorter side: 100 x 40 with radius 30 gets 20, which rounds the short ends
  // completely.
  radius = std::clamp(radius, 0.0f, std::min(w, h));
  if (radius <= 0) return FillRect(center, size, c);
  constexpr int kArc = 6;
  // A list of its own, since FillPolygon() clears verts_ before it reads the points.
  std::vector<Vec2> pts;
  pts.reserve(4 * (kArc + 1));
  const Vec2 corners[4] = {{w - radius, h - radius}, {-w + radius, h - radius},
                           {-w + radius, -h + radius}, {w - radius, -h + radius}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= kArc; ++i) {
      // Corner k covers the quarter turn from k * 90 degrees, counterclockwise from the right.
      // That makes 28 points in outline order, with the straight sides arising between one
      // corner's last point and the next one's first.
      float a = (float(k) + float(i) / kArc) * kPi * 0.5f;
      pts.push_back({center.x + corners[k].x + std::cos(a) * radius,
                     center.y + corners[k].y + std::sin(a) * radius});
    }
  FillPolygon(pts.data(), int(pts.size()), c);
}

int SdlRenderer::RasterSize(int pixelSize) const {
  // Rasterise near the size the text shows at, on a ladder of half octaves, so
  // a scaling animation does not rasterise a new string every frame.
  float scale = std::sqrt(std::fabs(xf_.a * xf_.d - xf_.b * xf_.c));
  if (!std::isfinite(scale)) return 0;
  // A scale of 1.5 gives 2 * log2(1.5) = 1.17, so rung 1, a factor of 1.41: size 40 is rasterised
  // at 57. A scale of 0 has no logarithm and takes rung 0.
  int rung = scale > 0 ? int(std::lround(std::clamp(2 * std::log2(scale), -40.0f, 40.0f))) : 0;
  return std::clamp(int(std::lround(pixelSize * std::pow(2.0f, rung * 0.5f))), 4, 512);
}

void SdlRenderer::Text(const std::string& utf8, Vec2 center, float boxWidth, int pixelSize,
                       Color c, int align, bool bold, bool fit, float condense) {
  if (utf8.empty() || pixelSize <= 0 || c.a <= 0) return;
  const int rs = RasterSize(pixelSize);
  if (rs <= 0) return;
  if (preparing_) {
    // The key must match the one used for drawing below, raster size included, or the prepared
    // string would not be found.
    if (!texts_->Has(utf8, rs, bold, c, align) && MayPrepare()) texts_->Get(utf8, rs, bold, c, align);
    return;
  }
  const TextCache::Entry& e = texts_->Get(utf8, rs, bold, c, align);
  if (!e.texture && !e.pixels) return;
  // Takes the raster's measures back to local units, so a move to another rung changes the
  // sharpness and hardly the size.
  float k = float(pixelSize) / float(rs);
  float w = e.width * k, hgt = e.height * k;
  if (boxWidth > 0 && w > boxWidth) {
    // With w = 200, a box of 120 and condense 0.8, the width becomes 160. If fit is set, the
    // height then shrinks by 120 / 160 and the width becomes 120; otherwise the text stays 160
    // wide and runs over the box.
    w *= std::max(std::clamp(condense, 0.5f, 1.0f), boxWidth / w);  // narrower first, as tall
    if (fit && w > boxWidth) {
      hgt *= boxWidth / w;
      w = boxWidth;
    }
  }
  float cx = center.x;
  // Puts the text's left edge on the box's left edge; the next line does the same on the right.
  // With align 0 it stays centred.
  if (align < 0) cx = center.x - boxWidth * 0.5f + w * 0.5f;
  if (align > 0) cx = center.x + boxWidth * 0.5f - w * 0.5f;
  Vec2 h{w * 0.5f, hgt * 0.5f};
  // The string was rasterised with its colour, so the tint is white and carries only the alpha.
  SDL_Color tint{255, 255, 255, Byte(c.a)};
  Vec2 p0 = ToPixels({cx - h.x, center.y + h.y}), p1 = ToPixels({cx + h.x, center.y + h.y}),
       p2 = ToPixels({cx - h.x, center.y - h.y}), p3 = ToPixels({cx + h.x, center.y - h.y});
  if (direct_ && e.pixels) {
    SDL_RenderFlush(r_);
    soft::DrawPicture(direct_, *e.pixels, p0, p1, p2, {255, 255, 255, tint.a});
    return;
  }
  // Set right before Quad(), so that a marking pass hashes this string's serial and not that of an
  // earlier picture.
  drawSerial_ = e.serial;
  Quad(e.texture, p0, p1, p2, p3, tint);
}

}  // namespace eng
