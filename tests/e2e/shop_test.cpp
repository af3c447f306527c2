// The real binary, headless: from the title into the shop, a rewarded ad
// watched to its end, two skins bought with that gold, home, the bought skins
// offered by the two-player chooser, and a single-player match whose clock
// carries the bought play-time bonus; the partner skin through --installed-apps.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "support/fresh_profile.h"
#include "support/png_shot.h"
#include "support/run_binary.h"
#include "support/trace_lines.h"

namespace {

using test_support::Field;
using test_support::FreshProfile;
using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::Shot;
using test_support::Last;
using test_support::Values;

// Frame at which the text of `node` first became `value`; -1 when never.
long TextFrame(const std::vector<std::string>& trace, const std::string& node, const std::string& value) {
  for (const auto& l : trace)
    if (Field(l, "ev") == "text" && Field(l, "node") == node && Field(l, "value") == value)
      return std::atol(Field(l, "f").c_str());
  return -1;
}

struct Rgb {
  double r = 0, g = 0, b = 0;
  double Distance(const Rgb& o) const { return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b); }
};

// Mean colour of a rectangle of a screenshot (pixel layout).
Rgb Mean(const Shot& s, int x0, int y0, int x1, int y1) {
  Rgb m;
  double n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      uint32_t p = s.At(x, y);
      m.r += (p >> 16) & 255;
      m.g += (p >> 8) & 255;
      m.b += p & 255;
      ++n;
    }
  m.r /= n;
  m.g /= n;
  m.b /= n;
  return m;
}

// Mean colour of a skin's portrait as the asset holds it.
Rgb PreviewColour(const std::string& skinId) {
  Shot s(std::string(ZORBO_SOURCE_ASSETS) + "/robots/" + skinId + "/preview.png");
  if (!s.s) return {};
  // The same middle part the chooser check reads: the portrait's rounded
  // corners and rim show the arena through them.
  return Mean(s, s.s->w / 5, s.s->h / 5, s.s->w * 4 / 5, s.s->h * 4 / 5);
}

// The middle three fifths of player 2's portrait on the two-player ready
// panel: a 400 px square whose centre is 440 px below the canvas centre.
Rgb ChooserColour(const Shot& s) { return Mean(s, 540 - 120, 1400 - 120, 540 + 120, 1400 + 120); }

struct ShopRun {
  FreshProfile profile;
  test_support::TempDir out{"zorbo_e2e_shop_out"};  // the runner writes nothing into the data folder
  int rc = -1;
  std::vector<std::string> trace;
  std::string Path(const std::string& name) const { return out / name; }

  // gold: the balance saved before the game starts.
  ShopRun(int gold, const std::string& lang, const std::string& script, int frames,
          const std::vector<std::pair<int, std::string>>& shots, const std::string& extra = "")
      : profile(lang, "zorbo_e2e_shop") {
    if (gold) GameManager::Instance().AddGold(gold);
    std::ofstream(Path("play.txt")) << script;
    std::string args = "--headless --scene Main --frames " + std::to_string(frames) +
                       " --seed 3 --ads house --lang " + lang + " --input " + Path("play.txt") + " --trace " +
                       Path("trace.jsonl") + " --data-dir " + profile.dir + " " + extra;
    for (const auto& [frame, name] : shots) args += " --screenshot " + std::to_string(frame) + ":" + Path(name);
    rc = RunZorbo(args, Path("stderr.txt"));
    trace = ReadLines(Path("trace.jsonl"));
  }
};

// Seeded so that the ad's 100 gold is exactly what the two skins still lack:
// Croma Red (2000) and StormCore (6666, three seconds of play time).
const char* const kShopScript =
    "30 click Shop\n"
    "90 click WatchAd\n"       // the ad asked for at start has loaded by now
    "400 click AdClose\n"      // its countdown ran out at about frame 390
    "420 click CloseReward\n"
    "440 click Buy4\n"
    "460 click Buy11\n"
    "500 click Home\n"
    "530 click PlayerVsPlayer\n"
    "560 click P2Next\n"
    "575 click P2Next\n"
    "590 click P2Next\n"
    // Both keep their skins; the 60 s match runs out at about frame 4200 and
    // its result card shows a second later, under an interstitial.
    "600 click P1Select\n"
    "602 click P2Select\n"
    "4340 click AdClose\n"
    "4370 click Home\n"
    "4400 click PlayerVsComputer\n"
    "4440 click Select\n";

}  // namespace

TEST(ShopE2E, AdGoldBuysTwoSkinsThatTheChooserOffers) {
  ShopRun run(8566, "English", kShopScript, 4500,
              {{60, "first.png"}, {410, "reward.png"}, {480, "bought.png"}, {555, "chooser0.png"},
               {570, "chooser1.png"}, {585, "chooser2.png"}, {600, "chooser3.png"}});
  ASSERT_EQ(run.rc, 0) << test_support::ReadFile(run.Path("stderr.txt"));
  const auto& t = run.trace;

  EXPECT_EQ(Values(t, "scene", "name"), (std::vector<std::string>{"Main", "Shop", "Main", "PlayerVsPlayer", "Main",
                                                                  "PlayerVsComputer"}));
  // One ad, one payment of 100, shown on the reward panel and in the header.
  std::vector<std::string> rewarded = Values(t, "ad", "action", "kind", "rewarded");
  EXPECT_EQ(std::count(rewarded.begin(), rewarded.end(), "show"), 1);
  EXPECT_EQ(std::count(rewarded.begin(), rewarded.end(), "completed"), 1);
  EXPECT_EQ(std::count(rewarded.begin(), rewarded.end(), "skipped"), 0);
  EXPECT_EQ(Values(t, "pref", "value", "key", "Gold_v1"),
            (std::vector<std::string>{"8666", "6666", "0"}));
  EXPECT_EQ(Values(t, "text", "value", "node", "ResultGoldText"), std::vector<std::string>{"100 Gold Gained!"});
  // The header shows every saved balance at once, the ad's reward included.
  EXPECT_EQ(Values(t, "text", "value", "node", "GoldText"), (std::vector<std::string>{"8566", "8666", "6666", "0"}));
  EXPECT_EQ(TextFrame(t, "ResultGoldText", "100 Gold Gained!"), TextFrame(t, "GoldText", "8666"));
  EXPECT_EQ(Last(Values(t, "pref", "value", "key", "SkinUnlock_v2")), "Basic,Croma Red,StormCore");
  EXPECT_EQ(Last(Values(t, "text", "value", "node", "Buy4Label")), "Owned");
  EXPECT_EQ(Last(Values(t, "text", "value", "node", "Buy11Label")), "Owned");
  EXPECT_EQ(Last(Values(t, "text", "value", "node", "TotalBonusPlayTime")), "+ 3");
  EXPECT_EQ(Last(Values(t, "text", "value", "node", "TotalBonusGold")), "+ 2.5%");

  // The chooser walks over exactly the owned skins: Basic, Croma Red, StormCore, Basic.
  const char* expected[4] = {"basic", "cromared", "circuit_storm", "basic"};
  std::vector<Rgb> catalogue;
  std::vector<std::string> ids;
  for (size_t k = 0; k < GameConsts::Skins.size(); ++k) ids.push_back(SkinId(SkinList(int(k))));
  for (const std::string& id : ids) catalogue.push_back(PreviewColour(id));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Shot s(run.Path("chooser" + std::to_string(i) + ".png"));
    ASSERT_NE(s.s, nullptr);
    Rgb shown = ChooserColour(s);
    size_t nearest = 0;
    for (size_t k = 1; k < catalogue.size(); ++k)
      if (shown.Distance(catalogue[k]) < shown.Distance(catalogue[nearest])) nearest = k;
    EXPECT_EQ(ids[nearest], expected[i]);
  }

  // The single-player match starts with StormCore's 3 s on top of its 60 s.
  std::vector<std::string> clock = Values(t, "text", "value", "node", "TimerText");
  ASSERT_FALSE(clock.empty());
  EXPECT_EQ(clock.front(), "63");
  EXPECT_EQ(TextFrame(t, "TimerText", "63"), 4440);  // shown as the match starts
}

TEST(ShopE2E, CaptainComesWithPartnerAppB) {
  const std::string script =
      "30 click Shop\n"
      "60 click Buy16\n"
      "90 click Download\n"
      "120 click CloseDownload\n";
  struct Case {
    bool installed;
    std::string extra;
  };
  for (const Case& tc : {Case{false, ""}, Case{true, "--installed-apps " + Strings::CaptainApplicationBundleId}}) {
    SCOPED_TRACE(tc.installed);
    // With the app the card grants the skin and no panel opens, so the
    // panel's buttons are not there to press.
    ShopRun run(40, "Korean", tc.installed ? "30 click Shop\n60 click Buy16\n" : script, 150,
                {{50, "first_kr.png"}, {70, "after_kr.png"}}, tc.extra);
    ASSERT_EQ(run.rc, 0) << test_support::ReadFile(run.Path("stderr.txt"));
    const auto& t = run.trace;
    std::vector<std::string> unlock = Values(t, "pref", "value", "key", "SkinUnlock_v2");
    for (const std::string& g : Values(t, "pref", "value", "key", "Gold_v1")) EXPECT_EQ(g, "40");  // free
    if (tc.installed) {
      ASSERT_FALSE(unlock.empty());
      EXPECT_EQ(unlock.back(), "Basic,Captain Zorbo");
      EXPECT_EQ(Last(Values(t, "text", "value", "node", "Buy16Label")), "보유");
      EXPECT_TRUE(Values(t, "text", "value", "node", "InhouseTitle").empty());
    } else {
      EXPECT_EQ(Values(t, "text", "value", "node", "InhouseTitle"),
                std::vector<std::string>{"다운받고 새우잡이 조르보 획득!"});
      std::vector<std::string> logs = Values(t, "log", "text");
      EXPECT_EQ(std::count(logs.begin(), logs.end(), "open address " + Strings::CaptainApplicationURL), 1);
      for (const std::string& u : unlock) EXPECT_EQ(u, "Basic");
    }
  }
}

TEST(ShopE2E, ALongBalanceStaysInsideTheHeader) {
  // Gold is a 32-bit number: its largest balance has ten digits.
  ShopRun run(2147483647, "English", "30 click Shop\n", 62, {{60, "rich.png"}});
  ASSERT_EQ(run.rc, 0) << test_support::ReadFile(run.Path("stderr.txt"));
  Shot s(run.Path("rich.png"));
  ASSERT_NE(s.s, nullptr);
  auto ink = [](int r, int, int) { return r > 120; };
  // The rows of the balance: the header's centre is 858 above the canvas centre.
  const int y0 = 960 - 858 - 30, y1 = 960 - 858 + 30;
  EXPECT_GT(s.Count(870, y0, 1030, y1, ink), 200);  // the digits show
  // Nothing between the header's inner line and its frame, nor past the frame.
  EXPECT_EQ(s.Count(1046, y0, 1052, y1, ink), 0);
  EXPECT_EQ(s.Count(1061, y0, 1080, y1, ink), 0);
}
