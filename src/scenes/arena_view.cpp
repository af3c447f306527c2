#include "scenes/arena_view.h"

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
    s.size = {2 * look.floorRadius, 2 * look.floorRadius};
    s.order = -100;
  });

  eng::Node* rim = e.CreateNode("Rim", arenaRoot);
  rim->Add<eng::SpriteRenderer>([&](eng::SpriteRenderer& s) {
    float d = 2 * (look.floorRadius + look.rimWidth * 0.5f);
    s.sprite = {"arena/rim.png"};
    s.size = {d, d};
    s.order = -90;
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

}  // namespace arena
