// Drawing a whole frame: the world's drawables through the camera (over the
// still layer when there is one), then the canvas widgets.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/draw/render_sdl.h"
#include "engine/ui/ui.h"

namespace eng {

namespace {
const Color kWhite{1, 1, 1, 1};
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// The world is collected first because its count of still drawables decides the path. When the
// layer is kept, drawing resumes at item w.still, since the layer already shows the ones before
// it. Otherwise the target is cleared and all items are drawn from 0.
void SdlRenderer::DrawFrame(Engine& e) {
  SetCanvasSize(e.ui().screen().width, e.ui().screen().height);
  World w = CollectWorld(e);
  bool remade = false;
  bool kept = w.still > 0 && KeepStill(w, e.SceneLoads(), &remade);
  if (!kept) ForgetStill();
  if (kept && changesOnly_) {
    DrawChanges(e, w, remade);
  } else {
    if (kept)
      CopyStill(nullptr);
    else
      Clear(w.background);
    DrawFrom(e, w, kept ? w.still : 0);
    lastTiles_.clear();  // the next frame in changes-only mode is drawn whole
    drewWhole_ = true;
    drewNothing_ = false;
  }
  // The last widget's matrix must not carry over into whatever is drawn after the frame.
  xf_ = Affine{};
}

void SdlRenderer::DrawFrom(Engine& e, const World& w, size_t first) {
  for (size_t i = first; i < w.items.size(); ++i) DrawItem(*w.items[i], w.view);
  DrawCanvas(e);
}

void SdlRenderer::DrawItem(Drawable& d, const Affine& view) {
  xf_ = view * d.node()->DrawMatrix();
  if (auto* s = dynamic_cast<SpriteRenderer*>(&d)) {
    // Image() takes a centre, so the pivot becomes an offset: a 2 x 4 sprite with pivot (0, 0) is
    // centred at (1, 2), and pivot (0.5, 0.5) gives no offset.
    Vec2 offset{(0.5f - s->pivot.x) * s->size.x, (0.5f - s->pivot.y) * s->size.y};
    Image(s->sprite, offset, s->size, s->color);
  }
  d.Draw(*this);
}

SdlRenderer::World SdlRenderer::CollectWorld(Engine& e) {
  World w;
  Camera* cam = e.FindComponent<Camera>();
  Vec2 center = cam ? cam->center : Vec2{};
  float ppu = cam ? cam->PixelsPerUnit() : kCanvasHeight / 32.0f;
  // Negating the scale on both axes is a turn by 180 degrees, not a mirroring.
  if (cam && cam->halfTurn) ppu = -ppu;
  w.view = Affine{ppu, 0, 0, ppu, -center.x * ppu, -center.y * ppu};
  w.background = cam ? cam->background : Color::FromBytes(20, 24, 36);

  std::vector<Node*> stack;
  auto roots = e.Roots();
  // Pushed in reverse, so that the first root is popped first; the children below follow the same
  // rule.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {  // depth first, tree order
    Node* n = stack.back();
    stack.pop_back();
    // Children are pushed further down, so skipping a node here drops its whole subtree.
    if (n->IsDestroyed() || !n->ActiveSelf()) continue;
    for (auto& c : n->Components())
      if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->visible && d->Enabled()) w.items.push_back(d);
    const auto& ch = n->Children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  // Stable, so drawables of equal order stay in tree order. The still count then stops at the
  // first one that is not still: still, still, moving, still gives 2, because the last must be
  // drawn over the moving one.
  std::stable_sort(w.items.begin(), w.items.end(),
                   [](const Drawable* a, const Drawable* b) { return a->order < b->order; });
  while (w.still < w.items.size() && w.items[w.still]->still) ++w.still;
  return w;
}

void SdlRenderer::DrawWidgetsOf(Node* n) {
  bool placed = false;
  for (auto& c : n->Components()) {
    auto* w = dynamic_cast<Widget*>(c.get());
    if (!w || !w->Enabled()) continue;
    // The matrix is worked out once, at the node's first enabled widget, and serves all its
    // widgets.
    if (!placed) {
      xf_ = n->DrawMatrix();
      placed = true;
    }
    if (auto* b = dynamic_cast<Button*>(w)) {
      Color tint = b->interactable ? b->color : Mul(b->color, b->disabledTint);
      if (!b->sprite.path.empty())
        Image(b->sprite, {}, b->size, tint);
      else
        FillRoundedRect({}, b->size, std::min(std::fabs(b->size.x), std::fabs(b->size.y)) * 0.2f, tint);
      if (!b->label.empty()) {
        Color lc = b->interactable ? b->labelColor : Mul(b->labelColor, b->disabledTint);
        Text(b->label, {}, b->size.x, b->labelSize, lc, 0, true);
      }
    } else if (auto* t = dynamic_cast<eng::Text*>(w)) {
      Text(t->Value(), {}, t->size.x, t->fontSize, t->color, t->align, t->bold, t->fitWidth, t->condense);
    } else if (auto* im = dynamic_cast<eng::Image*>(w)) {
      // Pixels made in code win over the fill method and the sprite.
      if (im->pixels)
        Pixels(im->pixels, {}, im->size, im->color);
      else if (im->fillMethod == eng::Image::Fill::Radial)
        ImageRadial(im->sprite, {}, im->size, im->color, im->FillAmount());
      else if (im->sprite.path.empty())
        FillRect({}, im->size, im->color);
      else
        Image(im->sprite, {}, im->size, im->color);
    } else if (auto* p = dynamic_cast<Panel*>(w)) {
      // With a sprite, a colour of zero alpha means untinted, so the picture is still drawn.
      if (!p->sprite.path.empty())
        Image(p->sprite, {}, p->size, p->color.a > 0 ? p->color : kWhite);
      else
        FillRect({}, p->size, p->color);
    }
  }
}

void SdlRenderer::DrawCanvas(Engine& e) {
  // The same order the pointer hit test walks backwards.
  for (Node* n : e.ui().WidgetNodesInDrawOrder()) DrawWidgetsOf(n);
}

}  // namespace eng
