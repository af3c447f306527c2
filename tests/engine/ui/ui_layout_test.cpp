// Screens of any shape: the canvas a window or page of a given size gets, and
// widgets anchored to the screen's safe edges, under a parent turned to face
// the other player too; touch areas larger than their picture.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace {

TEST(EngineScreen, TheCanvasTakesTheOutputsShapeAndHoldsThePlayArea) {
  struct Case {
    float w, h;
    int width, height;
  } cases[] = {
      {360, 640, 1080, 1920},    // 9:16 as it is
      {390, 844, 1080, 2337},    // a tall phone: taller
      {768, 1024, 1440, 1920},   // 3:4: wider
      {1600, 900, 3413, 1920},   // a desktop window on its side
      {541, 960, 1080, 1920},    // a pixel off 9:16 is 9:16
      {0, 960, 1080, 1920},      // no size yet
  };
  for (const Case& c : cases) {
    eng::Screen s = eng::Screen::Fill(c.w, c.h);
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h;
  }
  // Insets come in the output's units, go out in canvas pixels, and a wild one is held.
  eng::Screen n = eng::Screen::Fill(390, 844, 0, 47, 0, 34);
  EXPECT_NEAR(n.top, 47 * 1080 / 390.0, 0.01);
  EXPECT_NEAR(n.bottom, 34 * 1080 / 390.0, 0.01);
  EXPECT_EQ(eng::Screen::Fill(390, 844, 0, 5000).top, 2337 * 0.25f);
}

TEST(EngineLayout, AnchoredWidgetsKeepToTheSafeEdgesAndComeBack) {
  eng::Engine e;
  eng::Node* canvas = e.CreateNode("Canvas");
  canvas->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {1080, 1920};
    p.stretch = true;
  });
  eng::Node* top = e.CreateNode("TopSide", canvas);  // the other player's side
  top->SetLocalRotation(180);
  auto add = [&](const char* name, eng::Node* parent, eng::Vec2 at, eng::Vec2 anchor) {
    eng::Node* n = e.CreateNode(name, parent);
    n->SetLocalPosition({at.x, at.y, 0});
    n->Add<eng::Button>([&](eng::Button& b) {
      b.size = {100, 100};
      b.anchor = anchor;
    });
    // A second widget on the node must not move it twice.
    n->Add<eng::Image>([&](eng::Image& i) { i.anchor = anchor; });
    return n;
  };
  eng::Node* walk = add("Walk", canvas, {-415, -830}, {-1, -1});
  eng::Node* clock = add("Clock", canvas, {420, -330}, {1, 0});
  eng::Node* middle = add("Middle", canvas, {0, 100}, {0, 0});
  eng::Node* theirs = add("TheirWalk", top, {-415, -830}, {-1, -1});

  // A tall phone with a notch (130) and a home bar (94): 208.5 to spare at each end.
  eng::Screen tall;
  tall.width = 1080;
  tall.height = 2337;
  tall.top = 130;
  tall.bottom = 94;
  e.ui().SetScreen(tall);
  EXPECT_FLOAT_EQ(walk->Position().y, -830 - (208.5f - 94));
  EXPECT_FLOAT_EQ(walk->Position().x, -415);
  EXPECT_FLOAT_EQ(clock->Position().x, 420);
  EXPECT_FLOAT_EQ(middle->Position().y, 100);
  // Turned over, their bottom is the screen's top, under the notch.
  EXPECT_FLOAT_EQ(theirs->Position().y, 830 + (208.5f - 130));
  EXPECT_FLOAT_EQ(theirs->Position().x, 415);
  EXPECT_EQ(canvas->Get<eng::Panel>()->size.y, 2337);

  eng::Screen wide;
  wide.width = 1440;
  e.ui().SetScreen(wide);
  EXPECT_FLOAT_EQ(walk->Position().x, -415 - 180);
  EXPECT_FLOAT_EQ(walk->Position().y, -830);
  EXPECT_FLOAT_EQ(clock->Position().x, 420 + 180);
  EXPECT_FLOAT_EQ(theirs->Position().x, 415 + 180);
  EXPECT_EQ(canvas->Get<eng::Panel>()->size.x, 1440);

  e.ui().SetScreen(eng::Screen{});
  EXPECT_FLOAT_EQ(walk->Position().x, -415);
  EXPECT_FLOAT_EQ(walk->Position().y, -830);
  EXPECT_FLOAT_EQ(theirs->Position().y, 830);
  EXPECT_EQ(canvas->Get<eng::Panel>()->size.x, 1080);

  // Widgets made after the change are placed before the next frame draws.
  e.ui().SetScreen(tall);
  eng::Node* late = add("Late", canvas, {0, 900}, {0, 1});
  e.RunFrame();
  EXPECT_FLOAT_EQ(late->Position().y, 900 + (208.5f - 130));
}

TEST(EngineLayout, ATouchAreaReachesPastItsPicture) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("Pause");
  eng::Button* b = n->Add<eng::Button>([](eng::Button& b) {
    b.size = {100, 100};
    b.touchArea = {150, 150};
  });
  EXPECT_EQ(e.ui().HitTest({70, 0}), b);  // outside the picture, inside the touch area
  EXPECT_EQ(e.ui().HitTest({80, 0}), nullptr);
  EXPECT_EQ(b->TouchSize().x, 150);
  b->touchArea = {};
  EXPECT_EQ(e.ui().HitTest({70, 0}), nullptr);
}

}  // namespace
