#include "engine/draw/soft_blit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::soft {

namespace {

// x * y / 255 for bytes, rounded.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

Picture::Level Halve(const Picture::Level& s) {
  Picture::Level d;
  d.w = std::max(1, s.w / 2);
  d.h = std::max(1, s.h / 2);
  d.px.resize(size_t(d.w) * size_t(d.h));
  for (int y = 0; y < d.h; ++y) {
    for (int x = 0; x < d.w; ++x) {
      uint32_t q[4];
      for (int k = 0; k < 4; ++k) {
        int sx = std::min(s.w - 1, x * 2 + (k & 1)), sy = std::min(s.h - 1, y * 2 + (k >> 1));
        q[k] = s.px[size_t(sy) * size_t(s.w) + size_t(sx)];
      }
      uint32_t out = 0;
      if ((q[0] & q[1] & q[2] & q[3]) >> 24 == 255) {  // opaque: a plain average
        uint32_t rb = 0, g = 0;
        for (uint32_t p : q) {
          rb += p & 0xFF00FFu;
          g += p & 0x00FF00u;
        }
        out = 0xFF000000u | ((rb >> 2) & 0xFF00FFu) | ((g >> 2) & 0x00FF00u);
      } else {
        // Colours weighted by alpha, so transparent texels do not darken the
        // edges of what is left.
        uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
        for (uint32_t p : q) {
          uint32_t a = p >> 24;
          sa += a;
          sr += ((p >> 16) & 255) * a;
          sg += ((p >> 8) & 255) * a;
          sb += (p & 255) * a;
        }
        if (sa > 0) out = ((sa / 4) << 24) | ((sr / sa) << 16) | ((sg / sa) << 8) | (sb / sa);
      }
      d.px[size_t(y) * size_t(d.w) + size_t(x)] = out;
    }
  }
  return d;
}

}  // namespace

std::unique_ptr<Picture> Picture::FromSurface(SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0) return nullptr;
  auto p = std::make_unique<Picture>();
  Level l;
  l.w = s->w;
  l.h = s->h;
  l.px.resize(size_t(l.w) * size_t(l.h));
  SDL_LockSurface(s);
  if (s->format->format == SDL_PIXELFORMAT_INDEX8 && s->format->palette) {
    // Our art is mostly palette PNGs: a table lookup is several times faster
    // than the general conversion.
    uint32_t lut[256] = {};
    const SDL_Palette* pal = s->format->palette;
    for (int i = 0; i < pal->ncolors && i < 256; ++i) {
      const SDL_Color& c = pal->colors[i];
      lut[i] = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
    Uint32 key = 0;
    if (SDL_GetColorKey(s, &key) == 0 && key < 256) lut[key] = 0;
    for (int y = 0; y < l.h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      uint32_t* out = &l.px[size_t(y) * size_t(l.w)];
      for (int x = 0; x < l.w; ++x) out[x] = lut[row[x]];
    }
    SDL_UnlockSurface(s);
  } else {
    SDL_UnlockSurface(s);
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!c) return nullptr;
    SDL_LockSurface(c);
    for (int y = 0; y < l.h; ++y)
      std::memcpy(&l.px[size_t(y) * size_t(l.w)], static_cast<const uint8_t*>(c->pixels) + y * c->pitch,
                  size_t(l.w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
  }
  if (l.w <= 0 || l.h <= 0) return nullptr;
  int x0 = l.w, y0 = l.h, x1 = -1, y1 = -1;
  for (int y = 0; y < l.h; ++y) {
    const uint32_t* row = &l.px[size_t(y) * size_t(l.w)];
    int a = 0, b = l.w - 1;
    while (a < l.w && !(row[a] >> 24)) ++a;
    if (a == l.w) continue;
    while (b > a && !(row[b] >> 24)) --b;
    x0 = std::min(x0, a);
    x1 = std::max(x1, b);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  if (x1 >= 0) {
    p->inkU0 = float(x0) / float(l.w);
    p->inkU1 = float(x1 + 1) / float(l.w);
    p->inkV0 = float(y0) / float(l.h);
    p->inkV1 = float(y1 + 1) / float(l.h);
  } else {
    p->inkU0 = p->inkU1 = p->inkV0 = p->inkV1 = 0;  // nothing to draw
  }
  p->levels_.push_back(std::move(l));
  return p;
}

const Picture::Level& Picture::LevelFor(float texelsPerPixel) const {
  int want = texelsPerPixel >= 2 ? int(std::floor(std::log2(texelsPerPixel))) : 0;
  want = std::min(want, 12);
  while (int(levels_.size()) <= want) {
    const Level& last = levels_.back();
    if (last.w <= 1 && last.h <= 1) break;
    levels_.push_back(Halve(last));
  }
  return levels_[size_t(std::min<int>(want, int(levels_.size()) - 1))];
}

namespace {

struct SpanArgs {
  const uint32_t* src;
  int W, H;
  int32_t fu, fv, du, dv;  // 16.16 texel position and step; stays inside the picture
  Tint tint;
  float radialStart;
  float dirX, dirY;  // the wedge's first edge, as (-v, u) from the centre
};

// dst = src over dst, with a in 0..255 (exactly dst at 0 and src at 255); red
// and blue go through together.
inline uint32_t Over(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t ia = 256 - a, a1 = a + 1;
  uint32_t rb = ((s & 0xFF00FFu) * a1 + (d & 0xFF00FFu) * ia) >> 8;
  uint32_t g = ((s & 0x00FF00u) * a1 + (d & 0x00FF00u) * ia) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

template <bool kTinted, bool kFaded, bool kRadial>
void Span(uint32_t* row, int xs, int xe, SpanArgs a) {
  const int W = a.W, H = a.H;
  const uint32_t* src = a.src;
  const uint32_t tr = a.tint.r, tg = a.tint.g, tb = a.tint.b, ta = a.tint.a;
  int32_t fu = a.fu, fv = a.fv;
  [[maybe_unused]] const float invW = 1.0f / (65536.0f * float(W)), invH = 1.0f / (65536.0f * float(H));
  for (int x = xs; x < xe; ++x, fu += a.du, fv += a.dv) {
    int tx = fu >> 16, ty = fv >> 16;
    uint32_t s = src[size_t(ty) * size_t(W) + size_t(tx)];
    uint32_t al = s >> 24;
    if (al == 0) continue;  // pictures have wide empty margins: worth the branch
    if constexpr (kRadial) {
      // Shown where the texel's turn clockwise from the top is at least
      // radialStart; told by half-planes, not by an arctangent per texel.
      float cu = float(fu) * invW - 0.5f, cv = float(fv) * invH - 0.5f;
      float wx = -cv, wy = cu;  // turn = angle of w, counter-clockwise from +x
      bool lower = wy < 0 || (wy == 0 && wx < 0) || (wx == 0 && wy == 0);  // turn in [0.5, 1)
      bool past = a.dirX * wy - a.dirY * wx >= 0;  // within half a turn after the first edge
      if (a.radialStart <= 0.5f ? !(lower || past) : !(lower && past)) continue;
    }
    if constexpr (kTinted) {
      uint32_t r = Mul255((s >> 16) & 255, tr), g = Mul255((s >> 8) & 255, tg), b = Mul255(s & 255, tb);
      s = (r << 16) | (g << 8) | b;
    }
    if constexpr (kFaded) al = Mul255(al, ta);
    row[x] = al == 255 ? (s | 0xFF000000u) : Over(s, row[x], al);
  }
}

// Samples a run like the untinted span, keeping the texels as runs of opaque
// and of see-through pixels (empty ones are left out).
void Record(Picture::Placement& pl, int y, int xs, int xe, const SpanArgs& a) {
  int32_t fu = a.fu, fv = a.fv;
  int open = -1;  // kind of the run being built: 1 opaque, 0 see-through
  for (int x = xs; x < xe; ++x, fu += a.du, fv += a.dv) {
    uint32_t s = a.src[size_t(fv >> 16) * size_t(a.W) + size_t(fu >> 16)];
    uint32_t al = s >> 24;
    int kind = al == 0 ? -1 : al == 255 ? 1 : 0;
    if (kind != open) {
      if (open >= 0) pl.runs.back().x1 = x;
      if (kind >= 0) pl.runs.push_back({y, x, x, uint32_t(pl.texels.size()), kind == 1});
      open = kind;
    }
    if (kind >= 0) pl.texels.push_back(s);
  }
  if (open >= 0) pl.runs.back().x1 = xe;
}

void Replay(const Picture::Placement& pl, uint32_t* out, int pitch) {
  for (const Picture::Placement::Run& r : pl.runs) {
    uint32_t* row = out + size_t(r.y) * size_t(pitch);
    const uint32_t* px = pl.texels.data() + r.at;
    if (r.opaque) {
      std::memcpy(row + r.x0, px, size_t(r.x1 - r.x0) * 4);
    } else {
      for (int x = r.x0; x < r.x1; ++x, ++px) row[x] = Over(*px, row[x], *px >> 24);
    }
  }
}

using SpanFn = void (*)(uint32_t*, int, int, SpanArgs);
SpanFn PickSpan(bool tinted, bool faded, bool radial) {
  static const SpanFn table[8] = {Span<false, false, false>, Span<false, false, true>,
                                  Span<false, true, false>,  Span<false, true, true>,
                                  Span<true, false, false>,  Span<true, false, true>,
                                  Span<true, true, false>,   Span<true, true, true>};
  return table[(tinted ? 4 : 0) | (faded ? 2 : 0) | (radial ? 1 : 0)];
}

}  // namespace

void DrawPicture(SDL_Surface* dst, const Picture& pic, Vec2 p0, Vec2 p1, Vec2 p2, Tint tint,
                 float radialStart) {
  if (!dst || tint.a == 0 || dst->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  if (pic.inkU1 <= pic.inkU0 || pic.inkV1 <= pic.inkV0) return;
  Vec2 A = p1 - p0, B = p2 - p0;
  float det = A.x * B.y - A.y * B.x;
  if (!(std::fabs(det) > 1e-6f)) return;
  float lenA = A.Length(), lenB = B.Length();
  float tpp = std::max(float(pic.Width()) / std::max(lenA, 1e-3f), float(pic.Height()) / std::max(lenB, 1e-3f));
  const Picture::Level& L = pic.LevelFor(tpp);
  if (L.w > 16384 || L.h > 16384) return;  // beyond the 16.16 texel positions

  // Bounding box, clipped.
  Vec2 p3 = p1 + B;
  float minX = std::min({p0.x, p1.x, p2.x, p3.x}), maxX = std::max({p0.x, p1.x, p2.x, p3.x});
  float minY = std::min({p0.y, p1.y, p2.y, p3.y}), maxY = std::max({p0.y, p1.y, p2.y, p3.y});
  if (!std::isfinite(minX + maxX + minY + maxY)) return;
  const SDL_Rect& clip = dst->clip_rect;
  // Clamped as floats first: far-off corners must not overflow the casts.
  auto cl = [](float v, int lo, int hi) { return std::clamp(v, float(lo) - 1, float(hi) + 1); };
  int y0 = std::max(clip.y, int(std::floor(cl(minY, clip.y, clip.y + clip.h))));
  int y1 = std::min(clip.y + clip.h, int(std::ceil(cl(maxY, clip.y, clip.y + clip.h))) + 1);
  int cx0 = std::max(clip.x, int(std::floor(cl(minX, clip.x, clip.x + clip.w))));
  int cx1 = std::min(clip.x + clip.w, int(std::ceil(cl(maxX, clip.x, clip.x + clip.w))) + 1);
  if (y0 >= y1 || cx0 >= cx1) return;

  // Texture coordinates (0..1) at pixel centres: u = ux * x + uc(y), v likewise.
  const float ux = B.y / det, vx = -A.y / det;
  const bool tinted = !(tint.r == 255 && tint.g == 255 && tint.b == 255);
  SpanFn span = PickSpan(tinted, tint.a != 255, radialStart >= 0);
  const int W = L.w, H = L.h;
  const uint32_t* src = L.px.data();
  const int pitch = dst->pitch / 4;
  auto* out = static_cast<uint32_t*>(dst->pixels);

  const int32_t du = int32_t(double(ux) * W * 65536.0), dv = int32_t(double(vx) * H * 65536.0);
  const int32_t maxU = W * 65536 - 1, maxV = H * 65536 - 1;
  const float invDet = 1 / det, dx0 = 0.5f - p0.x;
  const float invUx = ux != 0 ? 1 / ux : 0, invVx = vx != 0 ? 1 / vx : 0;
  const float dirX = std::cos(radialStart * 2 * kPi), dirY = std::sin(radialStart * 2 * kPi);
  // Columns where u (or v) lies in [from, to): x * k + c in range.
  auto limit = [](float k, float invK, float c, float from, float to, float& lo, float& hi) {
    if (k > 0) {
      lo = std::max(lo, (from - c) * invK);
      hi = std::min(hi, (to - c) * invK);
    } else if (k < 0) {
      lo = std::max(lo, (to - c) * invK);
      hi = std::min(hi, (from - c) * invK);
    } else if (c < from || c >= to) {
      hi = lo - 1;
    }
  };
  // A large untinted picture placed exactly as last time is copied from the
  // texels kept then; the second time in one place they are kept (a moving
  // picture never pays for it).
  Picture::Placement& pl = pic.placed;
  bool record = false;
  if (!tinted && tint.a == 255 && radialStart < 0 && int64_t(y1 - y0) * (cx1 - cx0) >= 65536) {
    const float corners[6] = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
    const int box[4] = {clip.x, clip.y, clip.w, clip.h};
    bool same = std::memcmp(corners, pl.corners, sizeof corners) == 0 && std::memcmp(box, pl.clip, sizeof box) == 0 &&
                pl.levelW == W && pl.levelH == H;
    if (same && pl.valid) return Replay(pl, out, pitch);
    record = same;
    if (!same) {
      std::memcpy(pl.corners, corners, sizeof corners);
      std::memcpy(pl.clip, box, sizeof box);
      pl.levelW = W;
      pl.levelH = H;
      pl.valid = false;
      pl.runs = {};
      pl.texels = {};
    }
  }
  for (int y = y0; y < y1; ++y) {
    float dy = float(y) + 0.5f - p0.y;
    float uc = (dx0 * B.y - dy * B.x) * invDet;
    float vc = (dy * A.x - dx0 * A.y) * invDet;
    // Columns where u and v lie in the inked part of the picture.
    float lo = float(cx0), hi = float(cx1);
    limit(ux, invUx, uc, pic.inkU0, pic.inkU1, lo, hi);
    limit(vx, invVx, vc, pic.inkV0, pic.inkV1, lo, hi);
    if (!(lo < hi)) continue;  // empty, or NaN from a picture seen edge-on
    lo = std::min(lo, float(cx1));
    hi = std::max(hi, float(cx0));
    int xs = std::max(cx0, int(std::ceil(lo))), xe = std::min(cx1, int(std::ceil(hi)));
    if (xs >= xe) continue;

    // Fixed point (16.16) texel positions. The position moves on a straight
    // line, so when both ends of the run are inside the picture every texel
    // between is too: rounding at the ends trims the run instead of clamping
    // every texel.
    int64_t fu0 = int64_t(std::floor((double(ux) * xs + uc) * W * 65536.0));
    int64_t fv0 = int64_t(std::floor((double(vx) * xs + vc) * H * 65536.0));
    while (xs < xe && (fu0 < 0 || fu0 > maxU || fv0 < 0 || fv0 > maxV)) {
      ++xs;
      fu0 += du;
      fv0 += dv;
    }
    int64_t endU = fu0 + int64_t(du) * (xe - 1 - xs), endV = fv0 + int64_t(dv) * (xe - 1 - xs);
    while (xe > xs && (endU < 0 || endU > maxU || endV < 0 || endV > maxV)) {
      --xe;
      endU -= du;
      endV -= dv;
    }
    if (xs >= xe) continue;
    SpanArgs args{src, W, H, int32_t(fu0), int32_t(fv0), du, dv, tint, radialStart, dirX, dirY};
    if (record)
      Record(pl, y, xs, xe, args);
    else
      span(out + size_t(y) * size_t(pitch), xs, xe, args);
  }
  if (record) {
    pl.valid = true;
    Replay(pl, out, pitch);
  }
}

namespace {

// Floor and ceiling of n / d for d > 0.
inline int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
inline int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// floor((n0 + i * step) / d) for i = 0, 1, 2...: quotient and remainder
// stepped, exact.
struct FloorStep {
  int64_t q = 0, r = 0, qs = 0, rs = 0, d = 1;
  void Init(int64_t n0, int64_t step, int64_t den) {
    d = den;
    q = FloorDiv(n0, d);
    r = n0 - q * d;
    qs = FloorDiv(step, d);
    rs = step - qs * d;
  }
  void Next() {
    q += qs;
    r += rs;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
};

}  // namespace

bool FillTriangle(SDL_Surface* dst, Vec2 a, Vec2 b, Vec2 c, Tint color) {
  if (!dst || dst->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  // Corners in 24.8 fixed point: exact edge tests, so neighbours meet without
  // gaps or double blending.
  constexpr float kRange = float(1 << 20);
  for (Vec2 p : {a, b, c})
    if (!(std::fabs(p.x) < kRange && std::fabs(p.y) < kRange)) return false;
  if (color.a == 0) return true;
  int64_t X[3] = {std::llround(a.x * 256.0f), std::llround(b.x * 256.0f), std::llround(c.x * 256.0f)};
  int64_t Y[3] = {std::llround(a.y * 256.0f), std::llround(b.y * 256.0f), std::llround(c.y * 256.0f)};
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return true;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  const SDL_Rect& clip = dst->clip_rect;
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  // Rows whose centres (y * 256 + 128) lie within the corners' span.
  int64_t y0 = std::max<int64_t>(clip.y, CeilDiv(minY - 128, 256));
  int64_t y1 = std::min<int64_t>(clip.y + clip.h - 1, FloorDiv(maxY - 128, 256));
  if (y0 > y1) return true;

  // Each edge bounds the row's run from one side: x >= or <= a quotient of
  // numbers that grow by a fixed step per row, so the bound is stepped with
  // its remainder instead of divided anew on every row.
  struct Edge {
    int kind;           // 0 level (all or nothing), 1 lower bound, 2 upper bound
    int64_t k, kStep;   // level: the edge value on this row and its step
    FloorStep bound;    // bounds: lower = -q, upper = q
  };
  Edge edges[3];
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    // Inside: dx * (py - ay) - dy * (px - ax) > 0, or = 0 on a top or left
    // edge; px = x * 256 + 128, py = y * 256 + 128.
    int64_t t = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
    int64_t k0 = dx * (y0 * 256 + 128 - Y[i]) + dy * X[i], kStep = dx * 256;
    Edge& e = edges[i];
    if (dy == 0) {
      e.kind = 0;
      e.k = k0 - t;  // inside when >= 0
      e.kStep = kStep;
    } else if (dy < 0) {  // x >= ceil((t - k - 128 m) / (256 m)), m = -dy
      e.kind = 1;
      e.bound.Init(-(t - k0 + 128 * dy), kStep, -256 * dy);
    } else {  // x <= floor((k - t - 128 dy) / (256 dy))
      e.kind = 2;
      e.bound.Init(k0 - t - 128 * dy, kStep, 256 * dy);
    }
  }
  const uint32_t col = uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
  const uint32_t solid = 0xFF000000u | col;
  const int pitch = dst->pitch / 4;
  auto* out = static_cast<uint32_t*>(dst->pixels);
  for (int64_t y = y0; y <= y1; ++y) {
    int64_t lo = clip.x, hi = int64_t(clip.x) + clip.w - 1;
    for (Edge& e : edges) {
      if (e.kind == 0) {
        if (e.k < 0) hi = lo - 1;
        e.k += e.kStep;
      } else {
        if (e.kind == 1)
          lo = std::max(lo, -e.bound.q);
        else
          hi = std::min(hi, e.bound.q);
        e.bound.Next();
      }
    }
    if (lo > hi) continue;
    uint32_t* row = out + size_t(y) * size_t(pitch);
    if (color.a == 255) {
      std::fill(row + lo, row + hi + 1, solid);
    } else {
      for (int64_t x = lo; x <= hi; ++x) row[x] = Over(col, row[x], color.a);
    }
  }
  return true;
}

}  // namespace eng::soft
