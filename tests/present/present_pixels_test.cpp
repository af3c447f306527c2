// Pictures made in code: drawn like a file's picture, each pixel a sharp
// square when scaled up, and made again only when the picture is a new one.
#include <gtest/gtest.h>

#include <memory>

#include "canvas_fixture.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

using present_test::Rgb;
using present_test::SoftCanvas;

namespace {

// 3x1 pixels: red, green, blue.
std::shared_ptr<eng::PixelPicture> Stripes() {
  auto p = std::make_shared<eng::PixelPicture>();
  p->width = 3;
  p->height = 1;
  p->argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  return p;
}

}  // namespace

TEST(PresentPixels, ScaledUpEveryPixelIsASharpSquare) {
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "our blitter" : "SDL's renderer");
    SoftCanvas c(direct);
    ASSERT_TRUE(c.ok());
    eng::Engine e;
    eng::Node* n = e.CreateNode("Picture");
    auto* im = n->Add<eng::Image>();
    im->pixels = Stripes();
    im->size = {300, 100};  // 100 canvas pixels a picture pixel
    c.r().DrawFrame(e);
    // Pixel layout: the picture spans x 390..690; each stripe is one colour
    // up to its edge, with no blend across it.
    const int y = 960;
    for (int x : {390, 489}) EXPECT_EQ(c.Pixel(x, y), (Rgb{255, 0, 0})) << x;
    for (int x : {490, 589}) EXPECT_EQ(c.Pixel(x, y), (Rgb{0, 255, 0})) << x;
    for (int x : {590, 689}) EXPECT_EQ(c.Pixel(x, y), (Rgb{0, 0, 255})) << x;
    EXPECT_EQ(c.Pixel(389, y), (Rgb{20, 24, 36})) << "the background beside it";
  }
}

TEST(PresentPixels, ANewPictureIsMadeAgainAndABrokenOneDrawsNothing) {
  SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::Engine e;
  auto* im = e.CreateNode("Picture")->Add<eng::Image>();
  im->size = {300, 300};
  im->pixels = Stripes();
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(0, 0), (Rgb{0, 255, 0}));
  auto white = std::make_shared<eng::PixelPicture>();
  white->width = white->height = 1;
  white->argb = {0xFFFFFFFFu};
  im->pixels = white;  // the old picture goes: its address may come back for this one
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(0, 0), (Rgb{255, 255, 255}));
  auto broken = std::make_shared<eng::PixelPicture>();
  broken->width = broken->height = 2;  // but no pixels
  im->pixels = broken;
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(0, 0), (Rgb{20, 24, 36}));
}
