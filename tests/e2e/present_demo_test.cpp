// The real binary draws the "Demo" scene under SDL's offscreen driver: the
// screenshot is the full canvas, shows the world and the texts, and window
// mode (SDL's renderer) and headless mode (our direct blitter) agree.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/png_shot.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::RunZorbo;

struct DemoDir : test_support::TempDir {
  DemoDir() : TempDir("zorbo_e2e_present") { EXPECT_FALSE(path().empty()); }
};

using test_support::Shot;

// Canvas y (origin at the centre, up) to a pixel row.
int Row(int canvasY) { return 960 - canvasY; }

}  // namespace

TEST(PresentDemo, HeadlessScreenshotShowsTheSceneAndItsTexts) {
  DemoDir d;
  std::string png = d.path() + "/demo.png", err = d.path() + "/err.txt";
  ASSERT_EQ(RunZorbo("--headless --scene Demo --frames 3 --screenshot 2:" + png, err), 0) << ReadFile(err);
  Shot shot(png);
  ASSERT_NE(shot.s, nullptr) << IMG_GetError();
  EXPECT_EQ(shot.s->w, 1080);
  EXPECT_EQ(shot.s->h, 1920);

  std::set<uint32_t> colours;
  for (int y = 0; y < 1920; y += 7)
    for (int x = 0; x < 1080; x += 7) colours.insert(shot.At(x, y) & 0xFFFFFF);
  EXPECT_GT(colours.size(), 200u) << "a drawn scene, not a flat fill";

  // The Korean title (gold) and the English one (white) in the header panel.
  auto gold = [](int r, int g, int b) { return r > 200 && g > 160 && b < 150; };
  auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
  int koreanInk = shot.Count(200, Row(880), 880, Row(760), gold);
  int englishInk = shot.Count(200, Row(730), 880, Row(650), white);
  EXPECT_GT(koreanInk, 1500) << "조르보 데모";
  EXPECT_GT(englishInk, 1000) << "Zorbo demo";
  EXPECT_EQ(shot.Count(200, Row(880), 880, Row(650), [](int r, int g, int b) { return r < 60 && g > 120 && b < 110; }), 0)
      << "no button green in the header";
  // The button: green face with its white label.
  int green = shot.Count(300, Row(-660), 780, Row(-780), [](int r, int g, int b) { return g > 130 && r < 100 && b < 120; });
  int label = shot.Count(300, Row(-690), 780, Row(-750), white);
  EXPECT_GT(green, 20000);
  EXPECT_GT(label, 300);
}

TEST(PresentDemo, WindowModeDrawsTheSameFrame) {
  DemoDir d;
  std::string a = d.path() + "/headless.png", b = d.path() + "/window.png", err = d.path() + "/err.txt";
  ASSERT_EQ(RunZorbo("--headless --scene Demo --frames 1 --screenshot 0:" + a, err), 0) << ReadFile(err);
  ASSERT_EQ(RunZorbo("--scene Demo --frames 1 --screenshot 0:" + b, err), 0) << ReadFile(err);
  Shot ha(a), wb(b);
  ASSERT_NE(ha.s, nullptr);
  ASSERT_NE(wb.s, nullptr);
  ASSERT_EQ(wb.s->w, 1080);
  ASSERT_EQ(wb.s->h, 1920);
  // Both draw the same scene; sampling and blending differ in detail only.
  double diff = 0;
  int n = 0;
  for (int y = 0; y < 1920; y += 3)
    for (int x = 0; x < 1080; x += 3, ++n) {
      uint32_t p = ha.At(x, y), q = wb.At(x, y);
      for (int s = 0; s < 24; s += 8) diff += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
    }
  EXPECT_LT(diff / (n * 3.0), 8.0);
}

TEST(PresentDemo, ScreenshotIntoAMissingFolderFailsWithAMessage) {
  DemoDir d;
  std::string err = d.path() + "/err.txt";
  std::string png = d.path() + "/no/such/folder/shot.png";
  int rc = RunZorbo("--headless --scene Demo --frames 2 --screenshot 1:" + png, err);
  EXPECT_NE(rc, 0);
  EXPECT_NE(ReadFile(err).find(png), std::string::npos) << ReadFile(err);
  EXPECT_FALSE(fs::exists(png));
}
