// The text cache: one rasterisation per string and style, bounded size, and
// Korean and Latin glyphs actually inked where the alignment puts them.
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/draw/text_cache.h"
#include "engine/ui/ui.h"

using present_test::Rgb;
using present_test::SoftCanvas;

namespace {
const eng::Color kWhite{1, 1, 1, 1};

// Any inked pixel in a band of rows around y, between x0 and x1.
bool InkBetween(SoftCanvas& c, float y, float x0, float x1) {
  // Seven rows, y-12 to y+12, are sampled at every second x. Red alone is enough to tell light
  // text from the dark grounds used here.
  for (float dy = -12; dy <= 12; dy += 4)
    for (float x = x0; x <= x1; x += 2)
      if (c.At(x, y + dy).r > 100) return true;
  return false;
}
}  // namespace

TEST(PresentText, SameStringTwiceIsRenderedOnce) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(c.r().texts().FontsAvailable());
  // Checks compare the count with this starting value, so renders made earlier do not matter.
  int before = c.r().texts().Renders();
  c.r().Text("Zorbo", {0, 0}, 600, 48, kWhite, 0, false);
  // Only the position differs from the call before, and position must not make a string count as
  // new.
  c.r().Text("Zorbo", {0, 200}, 600, 48, kWhite, 0, false);
  EXPECT_EQ(c.r().texts().Renders() - before, 1);
  // A fade (alpha only) reuses the same texture.
  c.r().Text("Zorbo", {0, 0}, 600, 48, eng::Color{1, 1, 1, 0.3f}, 0, false);
  EXPECT_EQ(c.r().texts().Renders() - before, 1);
}

TEST(PresentText, EveryStyleChangeRendersAgain) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::TextCache& t = c.r().texts();
  // With this style cached first, each case below differs from it in a single field, so a new
  // render can only come from that field.
  t.Get("Gold", 48, false, kWhite, 0);
  struct Case {
    const char* what;
    std::string text;
    int size;
    bool bold;
    eng::Color col;
  };
  const std::vector<Case> cases = {
      {"text", "Gold!", 48, false, kWhite},
      {"size", "Gold", 50, false, kWhite},
      {"bold", "Gold", 48, true, kWhite},
      {"colour", "Gold", 48, false, eng::Color{1, 0.8f, 0.2f, 1}},
  };
  for (const Case& k : cases) {
    int before = t.Renders();
    t.Get(k.text, k.size, k.bold, k.col, 0);
    EXPECT_EQ(t.Renders() - before, 1) << k.what;
    // The same request again must be a hit: the first Get shows that the field counts, this one
    // that the result was kept.
    t.Get(k.text, k.size, k.bold, k.col, 0);
    EXPECT_EQ(t.Renders() - before, 1) << k.what << " again";
  }
}

TEST(PresentText, CacheIsBoundedAndDropsTheLeastRecentlyUsed) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  // A cache of the test's own with room for three, apart from the one the canvas's renderer uses.
  eng::TextCache t(c.sdl(), 3);
  for (const char* s : {"a", "b", "c"}) t.Get(s, 40, false, kWhite, 0);
  t.Get("a", 40, false, kWhite, 0);  // a is fresh again; b is the oldest now
  // From oldest to newest the entries were b, c, a, so d pushes out b and leaves c, a, d.
  t.Get("d", 40, false, kWhite, 0);
  EXPECT_EQ(t.Size(), 3u);
  int before = t.Renders();
  // a and c are asked for before b, because fetching b renders it again and pushes out another
  // entry, which could spoil the check on these two.
  t.Get("a", 40, false, kWhite, 0);
  t.Get("c", 40, false, kWhite, 0);
  EXPECT_EQ(t.Renders(), before) << "a and c stayed";
  t.Get("b", 40, false, kWhite, 0);
  EXPECT_EQ(t.Renders(), before + 1) << "b was dropped";
  EXPECT_LE(t.Size(), 3u);
}

TEST(PresentText, KoreanAndLatinAreInked) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  for (const std::string s : {"조르보 데모", "Zorbo demo"}) {
    c.r().Clear({0, 0, 0, 1});
    // This is a reference to the cache's own entry, and its width is read again after the Text
    // call below, so the entry has to outlive that call.
    const eng::TextCache::Entry& e = c.r().texts().Get(s, 64, true, kWhite, 0);
    // An entry may carry its ink as a texture or as plain pixels, so either one will do.
    ASSERT_TRUE(e.texture || e.pixels) << s;
    EXPECT_GT(e.width, 200) << s;
    c.r().Text(s, {0, 0}, 1000, 64, kWhite, 0, true);
    // Alignment 0 centres the string, so its ink lies within half its width on either side of x 0.
    EXPECT_TRUE(InkBetween(c, 0, -e.width / 2.0f, e.width / 2.0f)) << s;
  }
}

TEST(PresentText, AlignmentPlacesTheStringInItsBox) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  struct Case {
    int align;
    bool left, right;
  };
  // The 800 wide box spans x -400..400. The string is short enough to stay near one end, so one
  // outer 100 pixel band is inked while the other and the middle stay empty.
  for (Case k : {Case{-1, true, false}, Case{1, false, true}}) {
    c.r().Clear({0, 0, 0, 1});
    c.r().Text("IIII", {0, 0}, 800, 60, kWhite, k.align, false);
    EXPECT_EQ(InkBetween(c, 0, -400, -300), k.left) << "align " << k.align;
    EXPECT_EQ(InkBetween(c, 0, 300, 400), k.right) << "align " << k.align;
    EXPECT_FALSE(InkBetween(c, 0, -100, 100)) << "align " << k.align;
  }
}

TEST(PresentText, TextWidgetRendersOnceOverManyFrames) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  eng::Node* n = e.CreateNode("Label");
  auto* t = n->Add<eng::Text>([](eng::Text& t) {
    t.size = {800, 100};
    t.fontSize = 56;
  });
  t->SetText("Player 1");
  int before = c.r().texts().Renders();
  for (int i = 0; i < 5; ++i) c.r().DrawFrame(e);
  EXPECT_EQ(c.r().texts().Renders() - before, 1);
  t->SetText("Player 2");
  c.r().DrawFrame(e);
  EXPECT_EQ(c.r().texts().Renders() - before, 2);
  // Turned to face player 1: still drawn, from the same texture.
  n->SetLocalRotation(180);
  c.r().DrawFrame(e);
  EXPECT_EQ(c.r().texts().Renders() - before, 2);
  // A half turn about the label's centre leaves its ink around y 0, so the same band still finds
  // it.
  EXPECT_TRUE(InkBetween(c, 0, -300, 300));
}
