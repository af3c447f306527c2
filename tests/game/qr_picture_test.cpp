// The QR picture of the join link as the screen shows it: drawn on the
// canvas, it reads back as the link, with its quiet zone and whole canvas
// pixels a module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "present/canvas_fixture.h"
#include "screens/qr_picture.h"
#include "support/qr_read.h"

namespace {

const std::string kLink = "https://zorbo.example/play/#join=K7QX2M";

}  // namespace

TEST(QrPicture, TheDrawnCodeReadsBackAsTheLink) {
  for (bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "our blitter (headless screenshots)" : "SDL's renderer");
    present_test::SoftCanvas c(direct);
    ASSERT_TRUE(c.ok());
    eng::Engine e;
    eng::Node* n = e.CreateNode("JoinCode");
    n->SetLocalPosition({-101.5f, 300.25f, 0});  // off the pixel grid: still whole modules
    auto* qr = n->Add<QrPicture>();
    qr->maxSide = 420;
    std::string error;
    ASSERT_TRUE(qr->SetText(kLink, &error)) << error;
    // Version 3 (29 modules) and the quiet zone: 37 modules, 11 px each.
    EXPECT_EQ(qr->Modules(), 37);
    EXPECT_EQ(qr->PixelsPerModule(), 11);
    EXPECT_EQ(qr->size.x, 407.0f);
    c.r().DrawFrame(e);
    SDL_Surface* s = c.surface();
    EXPECT_EQ(test_support::ReadQrCodes(test_support::GreyOf(s), s->w, s->h), std::vector<std::string>{kLink});

    // Along the top-left finder's middle row: 4 light modules of quiet
    // zone, 1 dark, 1 light, 3 dark, in runs of exactly 11 pixels.
    const eng::Vec2 topLeft = eng::CanvasToPixels({-101.5f - 203.5f, 300.25f + 203.5f});
    const int y = int(topLeft.y) + int(7.5 * 11);
    int x = int(std::lround(topLeft.x));
    auto runAt = [&](int from) {
      present_test::Rgb first = c.Pixel(from, y);
      int len = 0;
      while (c.Pixel(from + len, y) == first) ++len;
      return std::make_pair(first, len);
    };
    const std::pair<present_test::Rgb, int> runs[] = {
        {{255, 255, 255}, 44}, {{0, 0, 0}, 11}, {{255, 255, 255}, 11}, {{0, 0, 0}, 33}};
    for (const auto& want : runs) {
      auto got = runAt(x);
      EXPECT_EQ(got, want) << "at x " << x;
      x += got.second;
    }
  }
}

TEST(QrPicture, ATextItCannotHoldShowsNothing) {
  present_test::SoftCanvas c;
  ASSERT_TRUE(c.ok());
  eng::SetLogQuiet(true);
  eng::Engine e;
  auto* qr = e.CreateNode("JoinCode")->Add<QrPicture>();
  ASSERT_TRUE(qr->SetText(kLink));
  std::string error;
  EXPECT_FALSE(qr->SetText(std::string(600, 'x'), &error));
  eng::SetLogQuiet(false);
  EXPECT_EQ(error, "the text is 600 bytes; a QR code here holds at most 512");
  EXPECT_FALSE(qr->Shown());
  EXPECT_EQ(qr->Modules(), 0);
  c.r().DrawFrame(e);
  EXPECT_EQ(c.At(0, 0), (present_test::Rgb{20, 24, 36}));
}
