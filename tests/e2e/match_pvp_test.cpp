// The real binary, headless under the offscreen video driver: from the title
// into the two-player arena, both players confirm, a whole 60 s match is played
// by a script, the result card and the interstitial, and back to the title.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::Field;
using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::TempDir;
using test_support::Last;
using test_support::Values;

bool Has(const std::vector<std::string>& v, const std::string& x) {
  for (const auto& s : v)
    if (s == x) return true;
  return false;
}

// A screenshot as grey levels on a coarse grid (enough to tell screens apart).
struct Shot {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<float> grey;  // 0..255
  double Spread() const {
    double m = 0, v = 0;
    for (float g : grey) m += g;
    m /= double(grey.size());
    for (float g : grey) v += (g - m) * (g - m);
    return std::sqrt(v / double(grey.size()));
  }
  double MeanDiff(const Shot& o) const {
    double d = 0;
    for (size_t i = 0; i < grey.size() && i < o.grey.size(); ++i) d += std::fabs(grey[i] - o.grey[i]);
    return d / double(grey.size());
  }
};

Shot Load(const std::string& path) {
  Shot s;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return s;
  SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!img) return s;
  s.ok = true;
  s.w = img->w;
  s.h = img->h;
  const int step = 8;
  for (int y = 0; y < img->h; y += step)
    for (int x = 0; x < img->w; x += step) {
      const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4;
      s.grey.push_back(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
    }
  SDL_FreeSurface(img);
  return s;
}

// Both players fire whenever their hook may be ready, until just before the
// clock runs out (the match buttons go away with the in-match panel).
std::string MatchScript(bool closeAd) {
  std::ostringstream s;
  s << "30 click PlayerVsPlayer\n60 click P1Select\n62 click P2Select\n";
  for (int f = 100; f < 3600; f += 15) s << f << " click P1Grab\n" << f + 7 << " click P2Grab\n";
  if (closeAd) s << "3800 click AdClose\n";
  s << "3830 click Home\n";
  return s.str();
}

struct MatchRun {
  TempDir dir{"zorbo_e2e_match"};
  int rc = -1;
  std::vector<std::string> trace;
  std::map<std::string, Shot> shots;

  MatchRun(const std::string& ads, const std::vector<std::pair<int, std::string>>& screenshots) {
    EXPECT_FALSE(dir.path().empty());
    std::string script = dir.path() + "/play.txt";
    std::ofstream(script) << MatchScript(ads == "house");
    std::string args = "--headless --scene Main --frames 3900 --seed 7 --ads " + ads + " --input " + script +
                       " --trace " + dir.path() + "/trace.jsonl --data-dir " + dir.path() + "/data --lang English";
    for (const auto& [frame, name] : screenshots)
      args += " --screenshot " + std::to_string(frame) + ":" + dir.path() + "/" + name + ".png";
    rc = RunZorbo(args);
    trace = ReadLines(dir.path() + "/trace.jsonl");
    for (const auto& [frame, name] : screenshots) shots[name] = Load(dir.path() + "/" + name + ".png");
  }
};

}  // namespace

TEST(MatchE2E, TitleToMatchToResultAndBack) {
  MatchRun run("house", {{20, "title"},
                         {45, "ready"},
                         {700, "match"},
                         {3700, "ending"},
                         {3760, "adcard"},
                         {3815, "result"},
                         {3860, "back"}});
  ASSERT_EQ(run.rc, 0);
  ASSERT_FALSE(run.trace.empty());

  // Every screenshot is a real picture, and each differs from the others.
  for (const auto& [name, shot] : run.shots) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(shot.w, 1080);
    EXPECT_EQ(shot.h, 1920);
    EXPECT_GT(shot.Spread(), 8.0);
  }
  for (auto a = run.shots.begin(); a != run.shots.end(); ++a)
    for (auto b = std::next(a); b != run.shots.end(); ++b) {
      // The title at the start and on the way back may look alike; all else must not.
      if ((a->first == "back" && b->first == "title") || (a->first == "title" && b->first == "back")) continue;
      EXPECT_GT(a->second.MeanDiff(b->second), 1.0) << a->first << " vs " << b->first;
    }

  // Scenes in order: title, arena, title.
  EXPECT_EQ(Values(run.trace, "scene", "name"), (std::vector<std::string>{"Main", "PlayerVsPlayer", "Main"}));
  // The welcome, at least one catch with its score and line, the end of the match.
  auto said = Values(run.trace, "announce", "id");
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "Welcome");
  EXPECT_TRUE(Has(said, "FirstBlood"));
  EXPECT_FALSE(Values(run.trace, "msg", "arg", "name", "GetScore").empty());
  auto p1 = Values(run.trace, "text", "value", "node", "P1ScoreText");
  auto p2 = Values(run.trace, "text", "value", "node", "P2ScoreText");
  EXPECT_TRUE(Has(p1, "1") || Has(p2, "1"));
  EXPECT_EQ(Values(run.trace, "sfx", "id", "id", "GameOver").size(), 1u);
  auto result = Values(run.trace, "text", "value", "node", "ResultScore");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_NE(result[0].find("  :  "), std::string::npos);
  // The result froze time and asked for the ad, which showed and was closed.
  auto scales = Values(run.trace, "timescale", "value");
  EXPECT_TRUE(Has(scales, "0"));
  auto shown = Values(run.trace, "ad", "action", "kind", "interstitial");
  EXPECT_TRUE(Has(shown, "show"));
  EXPECT_TRUE(Has(shown, "closed"));
  EXPECT_FALSE(Has(Values(run.trace, "log", "text"), "fail ShowInterstitialAd"));
  // Back on the title, time runs again.
  EXPECT_EQ(Last(scales), "1");
}

TEST(MatchE2E, NoAdStillShowsTheResult) {
  MatchRun run("none", {{3700, "ending"}, {3760, "result"}});
  ASSERT_EQ(run.rc, 0);
  EXPECT_TRUE(Has(Values(run.trace, "log", "text"), "fail ShowInterstitialAd"));
  EXPECT_FALSE(Has(Values(run.trace, "ad", "action", "kind", "interstitial"), "show"));
  EXPECT_EQ(Values(run.trace, "text", "value", "node", "ResultScore").size(), 1u);
  for (const auto& [name, shot] : run.shots) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(shot.ok);
    EXPECT_GT(shot.Spread(), 8.0);
  }
  EXPECT_GT(run.shots["ending"].MeanDiff(run.shots["result"]), 1.0);
  EXPECT_EQ(Values(run.trace, "scene", "name"), (std::vector<std::string>{"Main", "PlayerVsPlayer", "Main"}));
}
