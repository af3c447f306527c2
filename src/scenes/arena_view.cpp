/*
 * Builds the scenes' shared backdrop and the plain widgets they are laid out with. BuildArenaView
 * makes the camera, the floor and a rim painted as shapes, scaled from the floor's size so that
 * the two fit. The Make functions each place a named node under the given parent and return its
 * one component for the caller to adjust. LocalizedTexts holds pointers to a scene's texts and
 * buttons and rewrites them when the profile's language differs from the one last shown.
 */
#include "scenes/arena_view.h"

#include <cmath>

#include "profile/game_manager.h"

namespace arena {

eng::Node* BuildArenaView(eng::Engine& e, const ArenaLook& look) {
  eng::Node* cam = e.CreateNode("MainCamera");
  cam->Add<eng::Camera>([&](eng::Camera& c) {
    c.center = {0, 0};
    c.viewHeight = look.viewHeight;
    c.background = look.background;
  });

  eng::Node* arenaRoot = e.CreateNode("Arena");
  eng::Node* floor = e.CreateNode("Floor", arenaRoot);
  floor->Add<eng::SpriteRenderer>([&](eng::SpriteRenderer& s) {
    s.sprite = {"arena/floor.png"};
    s.size = {look.floorSize, look.floorSize};
    s.order = -100;
    s.still = true;
  });

  // The steel rim with its lights, drawn as shapes: the rim picture would
  // blend a whole canvas of mostly clear pixels every frame for a thin band.
  const float k = look.floorSize / arena_geometry::kFloorPixels;  // world units per floor-picture pixel
  eng::Node* rim = e.CreateNode("Rim", arenaRoot);
  rim->Add<eng::ShapeRenderer>([k](eng::ShapeRenderer& s) {
    s.order = -90;
    s.still = true;
    // The painter runs after this function has returned, so it holds its own copy of k; a
    // reference to the local would dangle.
    s.paint = [k](eng::Renderer& r, const eng::Node&) {
      // Radii and widths count floor-picture pixels: at twice the floor size k doubles and the rim
      // still meets the picture. The wide band comes first because the thin ones are painted over
      // it.
      const float R = 1010 * k;
      r.Ring({0, 0}, R - 14 * k, 52 * k, eng::Color::FromBytes(90, 102, 120));
      r.Ring({0, 0}, R + 4 * k, 16 * k, eng::Color::FromBytes(42, 50, 64));
      r.Ring({0, 0}, R - 6 * k, 8 * k, eng::Color::FromBytes(200, 210, 222));
      r.Ring({0, 0}, R - 40 * k, 8 * k, eng::Color::FromBytes(14, 18, 24));
      // 48 lamps 7.5 degrees apart close the circle. The half step of 3.75 keeps them off the line
      // y = 0, so they split 24 and 24: lamp 23 at 176.25 degrees is top, lamp 24 at 183.75 is
      // bottom.
      for (int i = 0; i < 48; ++i) {
        // Red lights on player 1's half (top), blue on player 2's.
        float a = eng::DegToRad(float(i) * 7.5f + 3.75f);
        eng::Vec2 p{eng::Cos(a) * (R - 14 * k), eng::Sin(a) * (R - 14 * k)};
        bool top = p.y > 0;
        eng::Color glow = top ? eng::Color::FromBytes(255, 74, 90, 110) : eng::Color::FromBytes(74, 168, 255, 110);
        eng::Color lamp = top ? eng::Color::FromBytes(255, 120, 130) : eng::Color::FromBytes(130, 200, 255);
        r.FillCircle(p, 16 * k, glow);
        r.FillCircle(p, 8 * k, lamp);
        r.FillCircle(p, 3.5f * k, eng::Color{1, 1, 1, 1});
      }
    };
  });
  return floor;
}

eng::Panel* MakePanel(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, eng::Color color, const std::string& sprite) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n->Add<eng::Panel>([&](eng::Panel& p) {
    p.size = size;
    p.color = color;
    p.sprite = {sprite};
  });
}

eng::Panel* MakeScreenPanel(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Color color) {
  eng::Panel* p = MakePanel(e, parent, name, {0, 0}, {float(eng::kCanvasWidth), float(eng::kCanvasHeight)}, color);
  p->stretch = true;
  return p;
}

eng::Image* MakeImage(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, const std::string& sprite, eng::Color tint) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n->Add<eng::Image>([&](eng::Image& i) {
    i.size = size;
    i.sprite = {sprite};
    i.color = tint;
  });
}

eng::Text* MakeText(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                    eng::Vec2 box, int fontSize, eng::Color color, bool bold,
                    const std::string& value) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  eng::Text* t = n->Add<eng::Text>([&](eng::Text& t) {
    t.size = box;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
  });
  // Without a value the text is left unset, for words that come later.
  if (!value.empty()) t->SetText(value);
  return t;
}

eng::Button* MakeButton(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                        eng::Vec2 size, const std::string& sprite, std::function<void()> onClick) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n->Add<eng::Button>([&](eng::Button& b) {
    b.size = size;
    b.sprite = {sprite};
    b.onClick = std::move(onClick);
  });
}

void LocalizedTexts::Start() { Update(); }

void LocalizedTexts::Update() {
  const std::string& lang = GameManager::Instance().GameLanguage();
  // applied_ lets the first call through whatever the language is. Captions or labels added after
  // that stay unwritten until the language changes, so fill both lists when the component is set
  // up.
  if (applied_ && lang == shown_) return;
  applied_ = true;
  shown_ = lang;
  bool korean = lang == "Korean";
  for (const Caption& c : captions)
    if (c.text) c.text->SetText(korean ? c.korean : c.english);
  for (const Label& l : labels)
    if (l.button) l.button->label = korean ? l.korean : l.english;
}

}  // namespace arena
