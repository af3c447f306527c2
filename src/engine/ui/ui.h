#pragma once
// The drawing layer draws widgets by type; they hold data and logic only.
// User-interface widgets on the screen-space canvas (origin at the centre, y
// up), laid out for the 1080x1920 play area. A widget's node position is in
// canvas pixels; its node scale and rotation apply (player 1's texts are
// turned 180 degrees to face player 1). On a screen of another shape the
// anchored widgets keep to the screen's edges (see Widget::anchor).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"

namespace eng {

// Every widget has a rectangle centred on its node.
class Widget : public Component {
 public:
  Vec2 size{100, 100};  // canvas pixels
  // On a screen larger than the play area: -1 keeps the widget as far from
  // the left (x) or bottom (y) edge of the screen's safe area as it is from
  // the play area's, 1 the same from the right or top edge, 0 keeps it with
  // the play area. In the parent's frame: under a parent turned 180 degrees
  // "bottom" is the top of the screen. Anchored widgets are placed by the
  // layout; code that moves a widget by hand leaves it unanchored. Set with
  // stretch when the widget is made: the layout looks again only at widgets
  // made since it last ran.
  Vec2 anchor{0, 0};
  // Grows with the screen to cover it whole (backdrops, dimming, blockers).
  bool stretch = false;
  int order = 0;        // among siblings; children draw after their parent
  // A widget that swallows pointers: the hit search stops at it (full-screen cards).
  bool blocksPointers = false;
  // The back key (Escape; the phone's back key arrives as Escape) goes to the
  // topmost active widget that has this handler and to nothing else that
  // frame: a card over the game answers it, the screen below never sees it.
  std::function<void()> onBack;
  // Is a canvas point inside the rectangle (taking the node's transform)?
  bool Contains(Vec2 canvasPoint) const;
  // Where pointers land on it, centred on the node: its rectangle, or more.
  virtual Vec2 TouchSize() const { return size; }
  // Is a canvas point inside the touch area?
  bool Touches(Vec2 canvasPoint) const;

 private:
  friend class UiSystem;
  Vec2 designPos_{}, designSize_{};
  uint64_t laidOutFor_ = 0;  // the layout generation it was placed for
};

// A plain rectangle, possibly with a picture; groups other widgets.
class Panel : public Widget {
 public:
  Color color{0, 0, 0, 0};
  Sprite sprite;
};

class Image : public Widget {
 public:
  enum class Fill { None, Radial };
  Sprite sprite;
  // Shown instead of the sprite when set (the fill method does not apply).
  std::shared_ptr<const PixelPicture> pixels;
  Color color{};
  Fill fillMethod = Fill::None;
  void SetFill(float f) { fillAmount_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
  float FillAmount() const { return fillAmount_; }

 private:
  float fillAmount_ = 1;
};

class Text : public Widget {
 public:
  int fontSize = 48;
  Color color{};
  int align = 0;  // -1 left, 0 centre, 1 right
  bool bold = false;
  // Drawn narrower (as tall) when wider than its box, down to this share of
  // its width: a long line keeps its size on a small screen.
  float condense = 1;
  // Then drawn smaller when still wider than its box, so a long value stays inside.
  bool fitWidth = false;
  const std::string& Value() const { return value_; }
  // Traced as a "text" event when the value changes.
  void SetText(const std::string& v);

 private:
  std::string value_;
};

class Button : public Widget {
 public:
  Sprite sprite;
  Color color{};
  Color disabledTint{0.45f, 0.45f, 0.45f, 0.6f};
  std::string label;  // optional text drawn on the button
  int labelSize = 44;
  Color labelColor{};
  // A touch area larger than the picture (0: the picture's size), so a small
  // picture still takes a thumb; it must not reach another button's.
  Vec2 touchArea{0, 0};
  Vec2 TouchSize() const override {
    return {std::max(size.x, touchArea.x), std::max(size.y, touchArea.y)};
  }
  bool interactable = true;
  std::function<void()> onClick;
  std::function<void()> onPointerEnter;
  std::function<void()> onPointerExit;
  int PointersInside() const { return inside_; }

 private:
  friend class UiSystem;
  int inside_ = 0;
};

// Routes pointers to buttons. A pointer is a touch or a held mouse button:
// pressing on a button enters it, lifting or sliding off exits it; a lift still
// inside an interactable button clicks it. Several pointers work at once.
class UiSystem {
 public:
  explicit UiSystem(Engine& e) : engine_(e) {}
  // The screen the canvas fills (default: the play area itself). A change
  // lays every anchored widget out again at once.
  void SetScreen(const Screen& s);
  const Screen& screen() const { return screen_; }
  // Places anchored and stretched widgets not yet placed for this screen;
  // the engine runs it at the start of every frame and after a scene load.
  void Layout();
  // By canvas position (window input).
  void PointerDown(int id, Vec2 canvasPos);
  void PointerMove(int id, Vec2 canvasPos);
  void PointerUp(int id, Vec2 canvasPos);
  // Onto a button by its node name (input scripts), through the same hit test
  // as a finger: the pointer lands on a point of the button that nothing
  // covers. Returns false when there is no such active button, or when it is
  // covered or off the screen everywhere; *coveredBy then says why ("covered
  // by PauseUI", "off the screen") and stays empty when there is no button.
  bool PointerDownOn(int id, const std::string& buttonName, std::string* coveredBy = nullptr);
  // Lifts the pointer where it went down, as a finger would.
  bool PointerUpOn(int id);
  // Step 1 of the frame, after the events: hands a back-key press to the
  // topmost widget with onBack, if any, using the press up.
  void DeliverBack();
  // Every pointer lifts without clicking (focus lost, scene change).
  void ReleaseAll();
  // The topmost active button under the point, if any. Topmost = drawn last; an
  // active widget with blocksPointers above it hides what lies below.
  Button* HitTest(Vec2 canvasPos) const;
  // The node that takes a touch at the point: the topmost active button, or
  // a widget with blocksPointers that hides what lies below; null for neither.
  Node* TopAt(Vec2 canvasPos) const;
  // Active live nodes carrying widgets, in drawing order: parents before
  // children; roots and siblings sorted by Widget::order (stable: creation order).
  // Worked out again only after the node tree or a widget's order changed;
  // the list holds until then.
  const std::vector<Node*>& WidgetNodesInDrawOrder() const;
  Button* FindButton(const std::string& name) const;
  // Called by the engine when nodes go away.
  void Forget(Node* n);
  int ActivePointers() const { return int(pointers_.size()); }
  bool HasPointer(int id) const { return pointers_.count(id) > 0; }

 private:
  struct PointerState {
    Node* over = nullptr;       // button node the pointer is inside, if any
    Node* pressedOn = nullptr;  // button node the pointer went down on
    Vec2 pos{};
  };
  // Enter/Exit run button handlers, which may change the pointer map: they take
  // the pointer id and look it up again afterwards.
  void Enter(int id, Button* b);
  void Exit(int id);
  void Lift(int id, Button* under);
  // To the input listener: a pointer input and the button it takes.
  void Report(InputEvent::Kind kind, int id, Vec2 pos, const Button* target) const;
  void Place(Node* n, const std::vector<Widget*>& widgets);
  struct WidgetsOf {
    Node* node;
    const std::vector<Widget*>* widgets;  // the node's own list (Node::GetAll)
  };
  // Live nodes carrying widgets, in creation order; kept until the tree changes.
  const std::vector<WidgetsOf>& WidgetNodes() const;
  mutable std::vector<WidgetsOf> widgetNodes_;
  mutable uint64_t widgetNodesAt_ = ~uint64_t(0);
  // The tree and screen the last layout placed everything for.
  uint64_t laidOutTree_ = ~uint64_t(0), laidOutGeneration_ = 0;

  Engine& engine_;
  std::map<int, PointerState> pointers_;
  Screen screen_;
  uint64_t layoutGeneration_ = 1;
  mutable std::vector<Node*> drawOrder_;
  mutable std::vector<int> drawOrderOrders_;  // each one's Widget::order then
  mutable uint64_t drawOrderAt_ = ~uint64_t(0);
};

}  // namespace eng
