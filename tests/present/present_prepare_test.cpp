// A frame made ready ahead: each preparing call makes at least one picture or
// string ready and draws nothing, the whole frame is ready after at most one
// call per thing it shows, and the frame drawn then loads and renders
// nothing more and looks exactly like one drawn without preparing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/draw/render.h"
#include "engine/draw/text_cache.h"
#include "engine/ui/ui.h"

using present_test::HasAsset;
using present_test::SoftCanvas;
using present_test::SurfacePixels;

namespace {

// Three pictures (one of them twice, one missing), three strings (one of
// them twice, one turned), a picture made in code: 3 + 3 + 1 things to make ready.
void BuildScene(eng::Engine& e) {
  e.CreateNode("Camera")->Add<eng::Camera>([](eng::Camera& c) { c.viewHeight = 32; });
  e.CreateNode("Floor")->Add<eng::SpriteRenderer>([](eng::SpriteRenderer& s) {
    s.sprite = {"arena/floor.png"};
    s.size = {18, 18};
  });
  auto image = [&](const char* name, const char* path, eng::Vec2 at) {
    eng::Node* n = e.CreateNode(name);
    n->SetLocalPosition({at.x, at.y, 0});
    n->Add<eng::Image>([path](eng::Image& i) {
      i.sprite = {path};
      i.size = {300, 200};
    });
  };
  image("Title", "ui/title_en.png", {0, 600});
  image("TitleAgain", "ui/title_en.png", {0, -600});
  image("Lost", "ui/no_such_picture.png", {0, 0});
  auto text = [&](const char* name, const char* value, eng::Vec2 at, float turn) {
    eng::Node* n = e.CreateNode(name);
    n->SetLocalPosition({at.x, at.y, 0});
    n->SetLocalRotation(turn);
    n->Add<eng::Text>([](eng::Text& t) {
      t.size = {800, 100};
      t.fontSize = 64;
    })->SetText(value);
  };
  text("Best", "BEST SCORE", {0, 300}, 0);
  text("Score", "12", {0, 200}, 0);
  text("ScoreTurned", "12", {0, -200}, 180);
  text("Korean", "최고 점수", {0, -300}, 0);
  auto pic = std::make_shared<eng::PixelPicture>();
  pic->width = 4;
  pic->height = 4;
  pic->argb.assign(16, 0xff20c040u);
  e.CreateNode("Made")->Add<eng::Image>([pic](eng::Image& i) {
    i.pixels = pic;
    i.size = {100, 100};
  });
}

}  // namespace

TEST(PresentPrepare, EveryPictureAndStringIsReadyWithinOneCallEachAndNothingIsDrawnMeanwhile) {
  if (!HasAsset("arena/floor.png") || !HasAsset("ui/title_en.png")) GTEST_SKIP() << "no art in this asset set";
  SoftCanvas ahead(false), plain(false);
  ASSERT_TRUE(ahead.ok() && plain.ok());
  ASSERT_TRUE(ahead.r().texts().FontsAvailable());
  eng::Engine e;
  BuildScene(e);
  e.StepFrame();

  ahead.r().Clear({1, 0, 1, 1});
  const std::vector<uint32_t> untouched = SurfacePixels(ahead.surface());
  const int loads0 = ahead.r().textures().Loads(), renders0 = ahead.r().texts().Renders();
  constexpr int kThings = 3 + 3 + 1;
  int calls = 0;
  bool ready = false;
  while (!ready && calls < kThings + 5) {
    const int loads = ahead.r().textures().Loads(), renders = ahead.r().texts().Renders();
    ready = ahead.r().Prepare(e, 0);  // no time at all: one thing a call
    ++calls;
    if (calls <= kThings) {
      EXPECT_EQ(ahead.r().textures().Loads() - loads + ahead.r().texts().Renders() - renders, calls <= 6 ? 1 : 0)
          << "call " << calls;  // the seventh makes the picture made in code
    }
    EXPECT_EQ(SurfacePixels(ahead.surface()), untouched) << "call " << calls << " drew";
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(calls, kThings);  // the last thing made ready, the frame is
  EXPECT_EQ(ahead.r().textures().Loads() - loads0, 3);
  EXPECT_EQ(ahead.r().texts().Renders() - renders0, 3);
  EXPECT_TRUE(ahead.r().Prepare(e, 0));  // ready stays ready

  // Drawing it now costs no load and no render, and is the frame drawn cold.
  const int loads = ahead.r().textures().Loads(), renders = ahead.r().texts().Renders();
  ahead.r().DrawFrame(e);
  plain.r().DrawFrame(e);
  EXPECT_EQ(ahead.r().textures().Loads(), loads);
  EXPECT_EQ(ahead.r().texts().Renders(), renders);
  EXPECT_TRUE(SurfacePixels(ahead.surface()) == SurfacePixels(plain.surface())) << "the prepared frame differs";
}

TEST(PresentPrepare, TimeEnoughMakesTheWholeFrameReadyInOneCall) {
  if (!HasAsset("arena/floor.png") || !HasAsset("ui/title_en.png")) GTEST_SKIP() << "no art in this asset set";
  SoftCanvas c(false);
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  BuildScene(e);
  e.StepFrame();
  EXPECT_TRUE(c.r().Prepare(e, 60));
  const int loads = c.r().textures().Loads(), renders = c.r().texts().Renders();
  c.r().DrawFrame(e);
  EXPECT_EQ(c.r().textures().Loads(), loads);
  EXPECT_EQ(c.r().texts().Renders(), renders);
}

TEST(PresentPrepare, TheBlitterHasNothingToMakeReady) {
  SoftCanvas c(true);
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  BuildScene(e);
  e.StepFrame();
  const int loads = c.r().textures().Loads(), renders = c.r().texts().Renders();
  EXPECT_TRUE(c.r().Prepare(e, 0));
  EXPECT_EQ(c.r().textures().Loads(), loads);
  EXPECT_EQ(c.r().texts().Renders(), renders);
}
