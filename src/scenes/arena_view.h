#pragma once
// The look the scenes share: the camera on the round arena, its floor and rim,
// and small builders for the canvas widgets.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"
#include "fighters/arena_geometry.h"

namespace arena {

// World units: the fighters stand on the walking track of the floor picture
// (fighters/arena_geometry.h).
// The view leaves room under each robot for its player's buttons: at 38 units a
// robot standing at home reaches 728 px from the centre, the buttons start at 730.
// (Shown pixel for pixel, at 30.5 units, the floor would draw faster, but the
// robots would walk under the buttons.)
struct ArenaLook {
  float floorSize = arena_geometry::kFloorSize;  // the floor picture's side, world units
  float viewHeight = 38;                        // world units from the canvas's bottom to its top
  eng::Color background = eng::Color::FromBytes(14, 18, 30);
};

// Camera, floor and rim. Returns the floor node.
eng::Node* BuildArenaView(eng::Engine& e, const ArenaLook& look = {});

// ---- canvas widgets (positions and sizes in canvas pixels, relative to the parent)

eng::Panel* MakePanel(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, eng::Color color = {0, 0, 0, 0}, const std::string& sprite = "");
// A panel over the whole screen, whatever its shape (groups, dimming, blockers).
eng::Panel* MakeScreenPanel(eng::Engine& e, eng::Node* parent, const std::string& name,
                            eng::Color color = {0, 0, 0, 0});
// Keeps a widget to the screen's edges (see eng::Widget::anchor); returns it.
template <class W>
W* Anchor(W* w, eng::Vec2 anchor) {
  w->anchor = anchor;
  return w;
}
inline const eng::Vec2 kTop{0, 1}, kBottom{0, -1}, kLeft{-1, 0}, kRight{1, 0};
inline const eng::Vec2 kBottomLeft{-1, -1}, kBottomRight{1, -1};
eng::Image* MakeImage(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, const std::string& sprite, eng::Color tint = {});
eng::Text* MakeText(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                    eng::Vec2 box, int fontSize, eng::Color color = {}, bool bold = true,
                    const std::string& value = "");
eng::Button* MakeButton(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                        eng::Vec2 size, const std::string& sprite, std::function<void()> onClick);

// Keeps scene captions in the profile's language (Korean when it is exactly
// "Korean", English otherwise), also after a language change on the screen.
class LocalizedTexts : public eng::Component {
 public:
  struct Caption {
    eng::Text* text = nullptr;
    std::string korean, english;
  };
  std::vector<Caption> captions;
  // Words drawn on buttons.
  struct Label {
    eng::Button* button = nullptr;
    std::string korean, english;
  };
  std::vector<Label> labels;
  void Start() override;
  void Update() override;

 private:
  std::string shown_;
  bool applied_ = false;
};

}  // namespace arena
