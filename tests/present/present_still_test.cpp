// The world's still bottom drawn once and kept: every frame looks as if it
// were drawn whole, the kept layer is made again exactly when something it
// shows changed, and on an output that keeps its pixels only the parts that
// changed are drawn again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

using present_test::Rgb;
using present_test::SoftCanvas;

namespace {

// A floor picture, a rim drawn in code (both still) and a square that moves.
// The same engine is drawn on two canvases of SDL's own renderer: `kept` with
// the still flags on, `plain` with them off.
class PresentStill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kept.ok() && plain.ok());
    for (SoftCanvas* c : {&kept, &plain}) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 120, 40, 255));
      SDL_Rect hole{0, 0, 96, 96};  // see-through corner: the background shows
      SDL_FillRect(s, &hole, SDL_MapRGBA(s->format, 0, 0, 0, 0));
      SDL_Rect stripe{128, 0, 16, 256};
      SDL_FillRect(s, &stripe, SDL_MapRGBA(s->format, 20, 200, 90, 160));
      c->r().textures().Adopt("test/floor.png", s);
      SDL_FreeSurface(s);
    }
    cam = e.CreateNode("Camera")->Add<eng::Camera>([](eng::Camera& c) {
      c.viewHeight = 32;
      c.background = eng::Color::FromBytes(30, 40, 60);
    });
    floorNode = e.CreateNode("Floor");
    floor = floorNode->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
      s.sprite = {"test/floor.png"};
      s.size = {12, 12};
      s.order = -100;
      s.still = true;
    });
    floorNode->SetLocalRotation(20);
    rim = e.CreateNode("Rim")->Add<eng::ShapeRenderer>([this](eng::ShapeRenderer& s) {
      s.order = -90;
      s.still = true;
      s.paint = [this](eng::Renderer& r, const eng::Node&) {
        if (drawingKept) ++rimPaints;
        r.Ring({0, 0}, 6, 0.5f, eng::Color::FromBytes(90, 100, 120, 200));
      };
    });
    mover = e.CreateNode("Mover");
    mover->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
      s.paint = [](eng::Renderer& r, const eng::Node&) { r.FillRect({0, 0}, {2, 2}, {0, 0, 1, 1}); };
    });
  }

  // Draws a frame on both canvases; returns how many sample points differ.
  int DrawBoth() {
    drawingKept = true;
    kept.r().DrawFrame(e);
    drawingKept = false;
    std::vector<eng::Drawable*> flagged;
    for (eng::Drawable* d : {static_cast<eng::Drawable*>(floor), static_cast<eng::Drawable*>(rim)})
      if (d->still) {
        d->still = false;
        flagged.push_back(d);
      }
    plain.r().DrawFrame(e);
    for (eng::Drawable* d : flagged) d->still = true;
    return Differences();
  }

  int Differences() {
    int differ = 0;
    for (int y = 0; y < eng::kCanvasHeight; y += 7)
      for (int x = 0; x < eng::kCanvasWidth; x += 7)
        if (!(kept.Pixel(x, y) == plain.Pixel(x, y))) ++differ;
    return differ;
  }

  SoftCanvas kept{false}, plain{false};
  eng::Engine e;
  eng::Camera* cam = nullptr;
  eng::Node* floorNode = nullptr;
  eng::SpriteRenderer* floor = nullptr;
  eng::ShapeRenderer* rim = nullptr;
  eng::Node* mover = nullptr;
  bool drawingKept = false;
  int rimPaints = 0;
};

TEST_F(PresentStill, FramesLookDrawnWholeAndTheLayerIsRemadeOnlyWhenItChanges) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool remade;
  };
  const std::vector<Step> steps = {
      {"the first frame", [] {}, true},
      {"nothing changed", [] {}, false},
      {"only the moving square moved", [this] { mover->SetLocalPosition({3, 1, 0}); }, false},
      {"the floor turned", [this] { floorNode->SetLocalRotation(35); }, true},
      {"the floor moved", [this] { floorNode->SetLocalPosition({1, -2, 0}); }, true},
      {"the floor's tint", [this] { floor->color = eng::Color{1, 0.5f, 0.5f, 1}; }, true},
      {"the floor's size", [this] { floor->size = {10, 14}; }, true},
      {"the camera moved", [this] { cam->center = {0.5f, 1}; }, true},
      {"the camera's background", [this] { cam->background = eng::Color::FromBytes(5, 5, 5); }, true},
      {"the floor hidden", [this] { floor->visible = false; }, true},
      {"the floor shown again", [this] { floor->visible = true; }, true},
      {"forgotten (textures lost)", [this] { kept.r().ForgetStill(); }, true},
  };
  for (const Step& s : steps) {
    s.change();
    int before = rimPaints;
    EXPECT_EQ(DrawBoth(), 0) << s.what;
    EXPECT_EQ(rimPaints - before, s.remade ? 1 : 0) << s.what;
  }
}

TEST_F(PresentStill, OnlyTheStillRunAtTheBottomIsKept) {
  // A moving drawable below the rim: the rim is drawn every frame.
  mover->Get<eng::ShapeRenderer>()->order = -95;
  for (int i = 0; i < 3; ++i) {
    mover->SetLocalPosition({float(i), 0, 0});
    int before = rimPaints;
    EXPECT_EQ(DrawBoth(), 0) << "frame " << i;
    EXPECT_EQ(rimPaints - before, 1) << "frame " << i;
  }
}

TEST_F(PresentStill, FollowsTheOutputsScaleAndLetterbox) {
  // As in a browser: the canvas drawn scaled into part of a larger output.
  for (auto [scale, x, y] : {std::tuple{0.5f, 100, 40}, std::tuple{0.37f, 0, 333}}) {
    for (SoftCanvas* c : {&kept, &plain}) {
      SDL_RenderSetViewport(c->sdl(), nullptr);
      SDL_RenderSetScale(c->sdl(), 1, 1);
      c->r().Clear({0, 0, 0, 1});
      SDL_RenderSetScale(c->sdl(), scale, scale);
      SDL_Rect view{x, y, eng::kCanvasWidth, eng::kCanvasHeight};
      SDL_RenderSetViewport(c->sdl(), &view);
    }
    EXPECT_EQ(DrawBoth(), 0) << "scale " << scale;
  }
}

TEST_F(PresentStill, ChangesOnlyFramesLookDrawnWhole) {
  // SDL's software renderer keeps its surface from frame to frame, as a
  // browser canvas asked to preserve its pixels does.
  kept.r().SetChangesOnly(true);
  eng::Node* ui = e.CreateNode("Canvas");
  ui->Add<eng::Panel>([](eng::Panel& p) { p.size = {1080, 1920}; });  // clear: draws nothing
  eng::Node* badge = e.CreateNode("Badge", ui);
  badge->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {150, 90};
    p.color = eng::Color{1, 1, 1, 0.6f};
  });
  eng::Node* spare = nullptr;
  eng::Text* label = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"the first frame", [] {}},
      {"the square moved", [this] { mover->SetLocalPosition({4, 3, 0}); }},
      {"the square moved far", [this] { mover->SetLocalPosition({-5, -9, 0}); }},
      {"the square turned", [this] { mover->SetLocalRotation(30); }},
      {"the badge moved", [&] { badge->SetLocalPosition({-300, 600, 0}); }},
      {"the square hidden", [this] { mover->SetActive(false); }},
      {"a new square", [&] {
         spare = e.CreateNode("Spare");
         spare->SetLocalPosition({2, -4, 0});
         spare->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
           s.paint = [](eng::Renderer& r, const eng::Node&) { r.FillCircle({0, 0}, 1.5f, {1, 1, 0, 0.7f}); };
         });
       }},
      {"the new square destroyed", [&] { e.Destroy(spare); }},
      {"the square back, off the canvas's edge", [this] {
         mover->SetActive(true);
         mover->SetLocalPosition({9.5f, 0, 0});
       }},
      {"a line out to a far point (a broken transform)", [&] {
         spare = e.CreateNode("Far");
         spare->Add<eng::ShapeRenderer>([](eng::ShapeRenderer& s) {
           s.paint = [](eng::Renderer& r, const eng::Node&) { r.Line({0, 0}, {1e15f, 0}, 0.5f, {1, 1, 1, 1}); };
         });
       }},
      {"the far line gone", [&] { e.Destroy(spare); }},
      {"a label", [&] {
         label = e.CreateNode("Label", ui)->Add<eng::Text>([](eng::Text& t) {
           t.size = {600, 100};
           t.fontSize = 60;
         });
         label->node()->SetLocalPosition({0, -500, 0});
         label->SetText("54");
       }},
      {"the label's text changed in place", [&] { label->SetText("53"); }},
      {"and back", [&] { label->SetText("54"); }},
      {"the label's colour", [&] { label->color = eng::Color{1, 0.3f, 0.3f, 1}; }},
      {"the floor moved (all drawn again)", [this] { floorNode->SetLocalPosition({0.5f, 0.5f, 0}); }},
      {"nothing changed", [] {}},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(DrawBoth(), 0) << s.what;
  }
}

TEST_F(PresentStill, ChangesOnlyDrawsNothingWhereNothingChanged) {
  kept.r().SetChangesOnly(true);
  // A shade over the whole canvas, as the title has, and a badge far off.
  eng::Node* ui = e.CreateNode("Canvas");
  ui->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {1080, 1920};
    p.color = eng::Color{0.02f, 0.03f, 0.08f, 0.55f};
  });
  eng::Node* badge = e.CreateNode("Badge", ui);
  badge->SetLocalPosition({-400, -800, 0});
  badge->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {150, 90};
    p.color = eng::Color{1, 1, 1, 0.6f};
  });
  EXPECT_EQ(DrawBoth(), 0);
  EXPECT_TRUE(kept.r().DrewWhole());
  auto paintBehind = [&](int x, int y) {
    SDL_Rect r{x, y, 4, 4};
    SDL_SetRenderDrawColor(kept.sdl(), 255, 0, 255, 255);
    SDL_RenderFillRect(kept.sdl(), &r);
  };
  paintBehind(40, 40);
  paintBehind(130, 1700);  // under the badge
  kept.r().DrawFrame(e);
  EXPECT_TRUE(kept.r().DrewNothing());
  EXPECT_EQ(kept.Pixel(41, 41), (Rgb{255, 0, 255})) << "drawn again though nothing changed";
  EXPECT_EQ(kept.Pixel(131, 1701), (Rgb{255, 0, 255})) << "drawn again though nothing changed";
  // Anything moving under the shade draws it all again: the shade is one call.
  mover->SetLocalPosition({2, 2, 0});
  EXPECT_EQ(DrawBoth(), 0);
  EXPECT_FALSE(kept.r().DrewNothing());
  // Without the shade, a move far from the badge leaves the badge alone.
  ui->Get<eng::Panel>()->color = eng::Color{0, 0, 0, 0};
  EXPECT_EQ(DrawBoth(), 0);
  paintBehind(130, 1700);
  mover->SetLocalPosition({3, 2, 0});
  EXPECT_EQ(DrawBoth(), 1) << "only the pixel under the badge differs";
  EXPECT_EQ(kept.Pixel(131, 1701), (Rgb{255, 0, 255})) << "the badge was drawn again";
}

TEST_F(PresentStill, ChangesOnlyLeavesWhatNothingCoversAlone) {
  kept.r().SetChangesOnly(true);
  DrawBoth();
  // A pixel far from anything that moves, painted behind the renderer's back.
  SDL_Rect far{40, 1800, 4, 4};
  SDL_SetRenderDrawColor(kept.sdl(), 255, 0, 255, 255);
  SDL_RenderFillRect(kept.sdl(), &far);
  mover->SetLocalPosition({1, 1, 0});
  DrawBoth();
  EXPECT_EQ(kept.Pixel(41, 1801), (Rgb{255, 0, 255})) << "drawn again though nothing changed there";
  EXPECT_EQ(kept.Pixel(540, 960), plain.Pixel(540, 960)) << "where the square went";
  // The output wiped behind the renderer's back, as a browser does to a
  // canvas given a size: told so, the renderer draws the next frame whole.
  SDL_SetRenderDrawColor(kept.sdl(), 0, 0, 0, 255);
  SDL_RenderClear(kept.sdl());
  kept.r().DrawWholeNext();
  EXPECT_EQ(DrawBoth(), 0) << "after the output was wiped";
  kept.r().SetChangesOnly(false);
  SDL_SetRenderDrawColor(kept.sdl(), 255, 0, 255, 255);
  SDL_RenderFillRect(kept.sdl(), &far);
  DrawBoth();
  EXPECT_EQ(kept.Pixel(41, 1801), plain.Pixel(41, 1801)) << "a whole frame covers everything";
}

}  // namespace
