/*
 * Places anchored and stretched widgets for the current screen, and turns pointer positions into
 * enter, exit and click handlers on buttons. The widget list and the drawing order are cached
 * against the engine's tree epoch, and a layout generation marks which screen a widget was placed
 * for. Hit tests walk the drawing order backwards, so what is drawn last is met first. Pointer
 * state lives in a map by id; handlers run in the middle of these methods and may change that map
 * or the tree, so state is updated before a handler runs and looked up again after it.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/trace.h"

namespace eng {

bool Widget::Contains(Vec2 canvasPoint) const {
  // Going back to the node's local space takes care of rotation and scale. Edges count as inside:
  // a width of 100 accepts local x from -50 to 50.
  Vec2 l = node()->InverseTransformPoint(canvasPoint);
  return std::fabs(l.x) <= size.x * 0.5f && std::fabs(l.y) <= size.y * 0.5f;
}

bool Widget::Touches(Vec2 canvasPoint) const {
  Vec2 l = node()->InverseTransformPoint(canvasPoint);
  Vec2 t = TouchSize();
  return std::fabs(l.x) <= t.x * 0.5f && std::fabs(l.y) <= t.y * 0.5f;
}

void UiSystem::SetScreen(const Screen& s) {
  if (s == screen_) return;
  screen_ = s;
  // Makes every earlier placement stale; without it Layout would return early. Generations start
  // at 1, which leaves 0 to mean a widget never placed.
  ++layoutGeneration_;
  Layout();
  if (engine_.input().Listening()) {  // a recording notes it, so its replay lays out the same
    InputEvent ev;
    ev.kind = InputEvent::Kind::Screen;
    ev.screen = s;
    engine_.input().Report(ev);
  }
}

const std::vector<UiSystem::WidgetsOf>& UiSystem::WidgetNodes() const {
  // The entries point at nodes and at their own widget lists, so they may be used only while the
  // tree epoch stands still.
  if (widgetNodesAt_ == engine_.TreeEpoch()) return widgetNodes_;
  widgetNodes_.clear();
  for (auto& n : engine_.Nodes())
    if (!n->IsDestroyed())
      if (const std::vector<Widget*>& ws = n->GetAll<Widget>(); !ws.empty()) widgetNodes_.push_back({n.get(), &ws});
  widgetNodesAt_ = engine_.TreeEpoch();
  return widgetNodes_;
}

void UiSystem::Layout() {
  // Both keys are needed: new nodes show in the tree epoch, a new screen only in the generation.
  if (laidOutTree_ == engine_.TreeEpoch() && laidOutGeneration_ == layoutGeneration_) return;
  std::vector<Widget*> placed;
  const std::vector<WidgetsOf>& nodes = WidgetNodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    bool pending = false;
    for (Widget* w : *nodes[i].widgets)
      pending = pending || ((w->anchor.x != 0 || w->anchor.y != 0 || w->stretch) && w->laidOutFor_ != layoutGeneration_);
    // One pending widget sends all the node's anchored or stretched widgets to Place again. Place
    // starts from the stored design values, so repeating it does not add shifts up.
    if (!pending) continue;
    placed.clear();
    for (Widget* w : *nodes[i].widgets)
      if (w->anchor.x != 0 || w->anchor.y != 0 || w->stretch) placed.push_back(w);
    Place(nodes[i].node, placed);
  }
  laidOutTree_ = engine_.TreeEpoch();
  laidOutGeneration_ = layoutGeneration_;
}

void UiSystem::Place(Node* n, const std::vector<Widget*>& widgets) {
  // First seen: where the scene put it is its place on the play area.
  for (Widget* w : widgets)
    if (w->laidOutFor_ == 0) {
      // Saved only once, because the layout itself later overwrites the node's position and the
      // widget's size.
      w->designPos_ = n->LocalPosition().xy();
      w->designSize_ = w->size;
    }
  // Only the parent's turn and scale matter: the shifts are directions.
  Affine parent = n->Parent() ? n->Parent()->WorldMatrix() : Affine{};
  Affine toLocal = parent.Inverse();
  const Screen& s = screen_;
  const float halfW = kCanvasWidth * 0.5f, halfH = kCanvasHeight * 0.5f;
  // How far each edge of the safe area lies from the play area's, in canvas pixels.
  const float left = -(s.width * 0.5f - s.left - halfW), right = s.width * 0.5f - s.right - halfW;
  // With a play area 1920 high, a screen 2120 high and a bottom inset of 60, bottom is -(1060 - 60
  // - 960) = -40, so the widget moves down 40. A top inset of 100 gives 1060 - 100 - 960 = 0, no
  // move.
  const float bottom = -(s.height * 0.5f - s.bottom - halfH), top = s.height * 0.5f - s.top - halfH;
  // Finds which canvas edge a local direction faces by its larger component, then brings that
  // edge's shift back into the parent's frame. Under a parent turned 180 degrees, local (0, -1)
  // faces (0, 1) on the canvas, so top is used.
  auto shift = [&](Vec2 localDir) {
    Vec2 d = parent.ApplyDir(localDir);
    Vec2 canvas = std::fabs(d.x) >= std::fabs(d.y) ? Vec2{d.x < 0 ? left : right, 0}
                                                   : Vec2{0, d.y < 0 ? bottom : top};
    return toLocal.ApplyDir(canvas);
  };
  const Vec2 grow = toLocal.ApplyDir({float(s.width - kCanvasWidth), float(s.height - kCanvasHeight)});
  bool moved = false;
  for (Widget* w : widgets) {
    w->laidOutFor_ = layoutGeneration_;
    // A turned parent can make grow negative, hence fabs. The rectangle is centred, so 120 extra
    // pixels of width add 60 on each side.
    if (w->stretch) w->size = {w->designSize_.x + std::fabs(grow.x), w->designSize_.y + std::fabs(grow.y)};
    if (moved || (w->anchor.x == 0 && w->anchor.y == 0)) continue;
    moved = true;  // one node, one place: the first anchored widget's
    Vec2 pos = w->designPos_;
    if (w->anchor.x != 0) pos = pos + shift({w->anchor.x < 0 ? -1.0f : 1.0f, 0});
    if (w->anchor.y != 0) pos = pos + shift({0, w->anchor.y < 0 ? -1.0f : 1.0f});
    n->SetLocalPosition({pos.x, pos.y, n->LocalPosition().z});
  }
}

void Text::SetText(const std::string& v) {
  // Setting the same text again costs only a compare and leaves no trace event.
  if (v == value_) return;
  value_ = v;
  Trace::Event("text", {{"node", node() ? node()->Name() : std::string()}, {"value", v}});
}

namespace {
int OrderOf(const Node* n) {
  if (const Widget* w = n->Get<Widget>()) return w->order;
  return 0;
}
bool Live(const Node* n) { return n && !n->IsDestroyed() && n->ActiveInHierarchy(); }

void Collect(Node* n, std::vector<Node*>& out) {
  // ActiveSelf is enough here: the walk comes down from the roots and stops at an inactive node,
  // so its whole subtree is left out.
  if (n->IsDestroyed() || !n->ActiveSelf()) return;
  if (n->Get<Widget>()) out.push_back(n);
  // Sorted as a local copy, so the node's own child order stays as it is.
  std::vector<Node*> kids = n->Children();
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Node* a, const Node* b) { return OrderOf(a) < OrderOf(b); });
  for (Node* k : kids) Collect(k, out);
}
}  // namespace

const std::vector<Node*>& UiSystem::WidgetNodesInDrawOrder() const {
  if (drawOrderAt_ == engine_.TreeEpoch()) {
    bool same = true;
    // Widget::order is a plain field that can change without moving the tree epoch, so each stored
    // order is compared with the present one.
    for (size_t i = 0; i < drawOrder_.size() && same; ++i) same = OrderOf(drawOrder_[i]) == drawOrderOrders_[i];
    if (same) return drawOrder_;
  }
  std::vector<Node*> roots = engine_.Roots();
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Node* a, const Node* b) { return OrderOf(a) < OrderOf(b); });
  drawOrder_.clear();
  for (Node* r : roots) Collect(r, drawOrder_);
  drawOrderOrders_.clear();
  for (Node* n : drawOrder_) drawOrderOrders_.push_back(OrderOf(n));
  drawOrderAt_ = engine_.TreeEpoch();
  return drawOrder_;
}

Node* UiSystem::TopAt(Vec2 canvasPos) const {
  const std::vector<Node*>& order = WidgetNodesInDrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node* n = *it;
    // A button that is not interactable still takes the point here, so it hides what lies below
    // it.
    if (Button* b = n->Get<Button>(); b && b->Enabled() && b->Touches(canvasPos)) return n;
    for (Widget* w : n->GetAll<Widget>())
      if (w->Enabled() && w->blocksPointers && w->Contains(canvasPos)) return n;
  }
  return nullptr;
}

Button* UiSystem::HitTest(Vec2 canvasPos) const {
  Node* n = TopAt(canvasPos);
  Button* b = n ? n->Get<Button>() : nullptr;
  // Checked again because TopAt may have returned the node for a blocking widget on it and not for
  // its button.
  return b && b->Enabled() && b->Touches(canvasPos) ? b : nullptr;
}

Button* UiSystem::FindButton(const std::string& name) const {
  for (auto& n : engine_.Nodes()) {
    // When several nodes share the name, dead or inactive ones are passed over and the first
    // usable one wins.
    if (n->Name() != name || !Live(n.get())) continue;
    if (Button* b = n->Get<Button>(); b && b->Enabled()) return b;
  }
  return nullptr;
}

void UiSystem::Enter(int id, Button* b) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !b || !b->interactable) return;
  // Recorded before the handler runs, so the handler sees the pointer already inside; the iterator
  // is not used after it.
  it->second.over = b->node();
  ++b->inside_;
  if (b->onPointerEnter) {
    auto f = b->onPointerEnter;  // the handler may replace itself
    f();
  }
}

void UiSystem::Exit(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.over) return;
  // Cleared before the handler runs, so a nested Exit for the same pointer finds nothing to leave
  // and the handler runs once.
  Node* n = std::exchange(it->second.over, nullptr);
  Button* b = Live(n) ? n->Get<Button>() : nullptr;
  if (!b) return;
  if (b->inside_ > 0) --b->inside_;
  if (b->onPointerExit) {
    auto f = b->onPointerExit;
    f();
  }
}

namespace {
// The interactable button a pointer at the point takes, if any.
Button* Takes(Button* b) { return b && b->interactable ? b : nullptr; }
}  // namespace

// Callers report before they run any handler, so the listener hears an input ahead of its effects.
// The name stays empty when no button takes the pointer.
void UiSystem::Report(InputEvent::Kind kind, int id, Vec2 pos, const Button* target) const {
  if (!engine_.input().Listening()) return;
  InputEvent ev;
  ev.kind = kind;
  ev.id = id;
  ev.pos = pos;
  if (target) ev.name = target->node()->Name();
  engine_.input().Report(ev);
}

void UiSystem::PointerDown(int id, Vec2 canvasPos) {
  Button* b = HitTest(canvasPos);
  Report(InputEvent::Kind::PointerDown, id, canvasPos, Takes(b));
  if (pointers_.count(id)) {  // its lift got lost: end it without a click
    Exit(id);
    pointers_.erase(id);
    b = HitTest(canvasPos);  // the exit's handler may have changed the screen
  }
  // The entry must exist before Enter, which ignores an unknown pointer id.
  pointers_[id] = PointerState{nullptr, nullptr, canvasPos};
  if (Takes(b)) {
    pointers_[id].pressedOn = b->node();
    Enter(id, b);
  }
}

void UiSystem::PointerMove(int id, Vec2 canvasPos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;  // hovering without a press is no pointer
  // Kept even when the target stays the same, since PointerUpOn lifts at this spot.
  it->second.pos = canvasPos;
  Button* b = HitTest(canvasPos);
  Node* target = Takes(b) ? b->node() : nullptr;
  if (target == it->second.over) return;
  Report(InputEvent::Kind::PointerMove, id, canvasPos, Takes(b));
  Exit(id);
  if (target) Enter(id, b);
}

void UiSystem::Lift(int id, Button* under) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Node* pressed = it->second.pressedOn;
  Node* over = it->second.over;
  // Press A, slide to B and lift there: over is B but pressed is A, so nothing clicks. Sliding
  // back to A before the lift clicks A.
  bool click = under && under->interactable && under->node() == over && over == pressed;
  // Copied now, because the exit handler may change or destroy the button. The click then runs
  // last, with the pointer already gone from the map.
  std::function<void()> onClick = click ? under->onClick : nullptr;
  Exit(id);
  pointers_.erase(id);
  if (onClick) onClick();
}

void UiSystem::PointerUp(int id, Vec2 canvasPos) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  it->second.pos = canvasPos;
  Button* b = HitTest(canvasPos);
  Report(InputEvent::Kind::PointerUp, id, canvasPos, Takes(b));
  Node* target = Takes(b) ? b->node() : nullptr;
  if (target != it->second.over) {  // the lift point moved since the last motion
    Exit(id);
    // The exit handler may have released every pointer, which would leave the old iterator
    // dangling.
    it = pointers_.find(id);
    if (it == pointers_.end()) return;
    if (target) Enter(id, b);
  }
  Lift(id, b);
}

bool UiSystem::PointerDownOn(int id, const std::string& buttonName, std::string* coveredBy) {
  if (coveredBy) coveredBy->clear();
  Button* b = FindButton(buttonName);
  if (!b) return false;
  // The centre first, then points spread over the button, nearest the centre
  // first: a finger may press any part of it that shows.
  static constexpr float kAt[] = {0, -0.25f, 0.25f, -0.45f, 0.45f};
  const float halfW = screen_.width * 0.5f, halfH = screen_.height * 0.5f;
  Node* cover = nullptr;
  bool onScreen = false;
  for (float fy : kAt) {
    for (float fx : kAt) {
      // The offsets are shares of the size: at a width of 200, -0.45 gives local x -90, just
      // inside the edge at -100.
      Vec2 p = b->node()->TransformPoint({fx * b->size.x, fy * b->size.y});
      if (std::fabs(p.x) > halfW || std::fabs(p.y) > halfH) continue;
      onScreen = true;
      Node* top = TopAt(p);
      if (top == b->node()) {
        PointerDown(id, p);
        return true;
      }
      // The centre is tried first, so the reported cover is the one over the centre when the
      // centre is on the screen.
      if (!cover) cover = top;
    }
  }
  if (coveredBy)
    *coveredBy = !onScreen ? "off the screen" : "covered by " + (cover ? cover->Name() : "a widget");
  return false;
}

bool UiSystem::PointerUpOn(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return false;
  PointerUp(id, it->second.pos);
  return true;
}

void UiSystem::DeliverBack() {
  if (!engine_.input().GetKeyDown("Escape")) return;
  std::vector<Node*> order = WidgetNodesInDrawOrder();  // a copy: the handler may change the tree
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    for (Widget* w : (*it)->GetAll<Widget>()) {
      if (!w->Enabled() || !w->onBack) continue;
      // Used up before the handler runs, so code called from it does not meet the same press
      // again.
      engine_.input().TakeKeyDown("Escape");
      auto f = w->onBack;  // the handler may destroy its widget
      f();
      return;
    }
  }
}

void UiSystem::ReleaseAll() {
  // Exits still run, so held-button counters come back to zero; nothing clicks.
  std::vector<int> ids;
  // Ids are gathered first because exit handlers may erase entries, which would break a loop over
  // the map itself. Exit ignores an id that has gone meanwhile.
  for (auto& [id, p] : pointers_) ids.push_back(id);
  for (int id : ids) Exit(id);
  pointers_.clear();
}

// The node must still be valid here, as its button is read. No exit handler runs; the count is
// corrected and both raw pointers are cleared, so later pointer calls cannot reach a node that
// went away.
void UiSystem::Forget(Node* n) {
  for (auto& [id, p] : pointers_) {
    if (p.over == n) {
      if (Button* b = n->Get<Button>(); b && b->inside_ > 0) --b->inside_;
      p.over = nullptr;
    }
    if (p.pressedOn == n) p.pressedOn = nullptr;
  }
}

}  // namespace eng
