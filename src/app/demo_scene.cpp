// "Demo": a camera over a small world of sprites and shapes, Korean and Latin
// text, and a button, to see the loop and the drawing layer at work.
#include "app/demo_scene.h"

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

namespace {

// ---- scene values
constexpr float kViewHeight = 32;  // world units from the canvas bottom to its top
const eng::Color kBackground = eng::Color::FromBytes(26, 32, 52);
const eng::Color kFloor = eng::Color::FromBytes(58, 72, 104);
const eng::Color kRim = eng::Color::FromBytes(140, 160, 200);
const eng::Color kRobotA = eng::Color::FromBytes(80, 170, 255);
const eng::Color kRobotB = eng::Color::FromBytes(255, 96, 80);
const eng::Color kGold = eng::Color::FromBytes(255, 214, 102);
const eng::Color kPanel{0.05f, 0.06f, 0.12f, 0.75f};
const eng::Color kButton = eng::Color::FromBytes(64, 150, 90);
constexpr float kSpin = 30;  // degrees per second of the turning robots

bool AssetExists(const std::string& rel) {
  SDL_RWops* f = SDL_RWFromFile(eng::AssetPath(rel).c_str(), "rb");
  if (!f) return false;
  SDL_RWclose(f);
  return true;
}

// Turns its node at a steady rate (unscaled time, so it moves in any state).
class Spinner : public eng::Component {
 public:
  float degreesPerSecond = kSpin;
  void Update() override { node()->Rotate(degreesPerSecond * float(engine().UnscaledDeltaTime())); }
};

// A robot: the skin's body picture when the art is there, a drawn one otherwise.
eng::Node* MakeRobot(eng::Engine& e, const std::string& name, eng::Vec3 pos, float rot,
                     eng::Color shape, bool haveArt) {
  eng::Node* n = e.CreateNode(name);
  n->SetLocalPosition(pos);
  n->SetLocalRotation(rot);
  if (haveArt) {
    n->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
      s.sprite = {"robots/basic/body.png"};
      s.size = {4, 4};
      s.order = 2;
    });
  } else {
    n->Add<eng::ShapeRenderer>([shape](eng::ShapeRenderer& s) {
      s.order = 2;
      s.paint = [shape](eng::Renderer& r, const eng::Node&) {
        r.FillCircle({0, 0}, 1.5f, shape);
        r.Ring({0, 0}, 1.5f, 0.2f, eng::Color{1, 1, 1, 0.8f});
        r.FillRect({0, -1.4f}, {1.2f, 0.8f}, eng::Color{0.1f, 0.1f, 0.1f, 1});
        r.Line({0, 0}, {0, -2.6f}, 0.25f, kGold);
      };
    });
  }
  n->Add<Spinner>([rot](Spinner& s) { s.degreesPerSecond = rot >= 180 ? -kSpin : kSpin; });
  return n;
}

eng::Text* MakeText(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                    const std::string& value, int size, bool bold, eng::Color c) {
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  auto* t = n->Add<eng::Text>([&](eng::Text& t) {
    t.size = {1000, float(size) * 1.5f};
    t.fontSize = size;
    t.bold = bold;
    t.color = c;
  });
  t->SetText(value);
  return t;
}

void BuildDemo(eng::Engine& e) {
  eng::Node* cam = e.CreateNode("Camera");
  cam->Add<eng::Camera>([](eng::Camera& c) {
    c.viewHeight = kViewHeight;
    c.background = kBackground;
  });

  // The floor: art when present, a drawn disc otherwise.
  eng::Node* floor = e.CreateNode("Floor");
  if (AssetExists("arena/floor.png")) {
    floor->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
      s.sprite = {"arena/floor.png"};
      s.size = {17, 17};
      s.order = 0;
    });
  } else {
    floor->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
      s.order = 0;
      s.paint = [](eng::Renderer& r, const eng::Node&) {
        r.FillCircle({0, 0}, 8.5f, kFloor);
        r.Ring({0, 0}, 8.5f, 0.4f, kRim);
        const eng::Vec2 star[10] = {{0, 4}, {1, 1.3f}, {3.8f, 1.2f}, {1.6f, -0.5f}, {2.4f, -3.2f},
                                    {0, -1.6f}, {-2.4f, -3.2f}, {-1.6f, -0.5f}, {-3.8f, 1.2f}, {-1, 1.3f}};
        r.FillPolygon(star, 10, eng::Color{1, 1, 1, 0.12f});
      };
    });
  }

  bool art = AssetExists("robots/basic/body.png");
  MakeRobot(e, "RobotTop", {0, 6.5f, 0}, 0, kRobotA, art);
  MakeRobot(e, "RobotBottom", {0, -6.5f, 0}, 180, kRobotB, art);
  // A squashed, turned one: non-uniform scale and rotation together.
  eng::Node* odd = MakeRobot(e, "RobotSide", {-5.5f, 0, 0}, 90, kGold, art);
  odd->SetLocalScale({1.4f, 0.7f, 1});

  // The canvas.
  eng::Node* canvas = e.CreateNode("Canvas");
  canvas->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {float(eng::kCanvasWidth), float(eng::kCanvasHeight)};
  });
  eng::Node* header = e.CreateNode("Header", canvas);
  header->SetLocalPosition({0, 760, 0});
  header->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {1000, 300};
    p.color = kPanel;
  });
  MakeText(e, header, "KoreanTitle", {0, 60}, "조르보 데모", 88, true, kGold);
  MakeText(e, header, "EnglishTitle", {0, -70}, "Zorbo demo", 64, false, eng::Color{1, 1, 1, 1});

  eng::Text* counter = MakeText(e, canvas, "Clicks", {0, -600}, "0", 56, false, eng::Color{1, 1, 1, 1});

  eng::Node* btn = e.CreateNode("DemoButton", canvas);
  btn->SetLocalPosition({0, -720, 0});
  auto clicks = std::make_shared<int>(0);
  btn->Add<eng::Button>([counter, clicks](eng::Button& b) {
    b.size = {520, 160};
    b.color = kButton;
    b.label = "Press / 누르기";
    b.labelSize = 52;
    b.onClick = [counter, clicks] {
      ++*clicks;
      counter->SetText(std::to_string(*clicks));
      eng::Log("Click");
    };
  });

  // A cooldown-style dial: a radial fill that runs round.
  eng::Node* dial = e.CreateNode("Dial", canvas);
  dial->SetLocalPosition({380, -720, 0});
  auto* img = dial->Add<eng::Image>([&](eng::Image& im) {
    im.size = {140, 140};
    im.fillMethod = eng::Image::Fill::Radial;
    im.color = kGold;
    if (AssetExists("ui/cool_hook.png")) {
      im.sprite = {"ui/cool_hook.png"};
      im.color = eng::Color{1, 1, 1, 1};
    }
  });
  img->SetFill(0.65f);
}

}  // namespace

void RegisterDemoScene() { eng::Engine::RegisterScene("Demo", BuildDemo); }
