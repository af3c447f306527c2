// The real binary, headless under the offscreen video driver: from the title
// into the single-player arena, a whole match played by a script (touch and
// keys), the result card, the interstitial, the continue through a rewarded
// ad, the second result, restart; and a new best of 10 or more, after which
// restart brings the rate prompt.
//
// The result's frame depends on the catches, so each script is grown in
// steps: a run with what is known so far shows (in its trace) the frame of the
// next card, and the next step is appended. Every run starts from an empty
// profile with the same seed, so the runs agree on everything before the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "support/png_shot.h"
#include "support/pva_aimer.h"
#include "support/run_binary.h"
#include "support/saved_prefs.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::Aimer;
using test_support::Field;
using test_support::FrameOf;
using test_support::kIntoTheArena;
using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::TempDir;
using test_support::Last;
using test_support::Values;

int CountOf(const std::vector<std::string>& v, const std::string& x) { return int(std::count(v.begin(), v.end(), x)); }

// The player in a running match from `from` to `until`: walks to and fro by
// touch and by keys, fires by touch and by key.
std::string MatchPlay(long from, long until) {
  std::ostringstream s;
  for (long f = from; f + 170 < until; f += 240) {
    s << f << " down Right\n" << f + 50 << " up Right\n";
    s << f + 120 << " key A\n" << f + 170 << " keyup A\n";
  }
  for (long f = from; f < until; f += 20) {
    if (f % 100 == 0)
      s << f << " key W\n" << f + 1 << " keyup W\n";
    else
      s << f << " click Grab\n";
  }
  return s.str();
}

struct Game {
  TempDir dir{"zorbo_e2e_pva"};
  std::string lang = "English";
  std::string extra;  // more flags
  int rc = -1;
  std::vector<std::string> trace;
  std::map<std::string, std::vector<float>> shots;

  std::string Data() const { return dir.path() + "/data"; }
  // Plays the script on an empty profile up to `frames`.
  void Run(const std::string& script, long frames, const std::vector<std::pair<long, std::string>>& screenshots = {}) {
    std::filesystem::remove_all(Data());
    const std::string file = dir.path() + "/play.txt";
    std::ofstream(file) << script;
    std::string args = "--headless --scene Main --seed 7 --ads house --frames " + std::to_string(frames) + " --input " +
                       file + " --trace " + dir.path() + "/trace.jsonl --data-dir " + Data() + " --lang " + lang +
                       " " + extra;
    for (const auto& [f, name] : screenshots)
      args += " --screenshot " + std::to_string(f) + ":" + dir.path() + "/" + name + ".png";
    rc = RunZorbo(args, dir.path() + "/err.txt");
    if (rc != 0) {
      const auto err = ReadLines(dir.path() + "/err.txt");
      ADD_FAILURE() << "exit " << rc << ": " << (err.empty() ? "" : err.back());
    }
    trace = ReadLines(dir.path() + "/trace.jsonl");
    for (const auto& [f, name] : screenshots) {
      test_support::Shot shot(dir.path() + "/" + name + ".png");
      shots[name] = test_support::GreyGrid(shot);
    }
  }
  int SavedInt(const std::string& key) { return test_support::SavedGuardedInt(Data(), key); }
  std::string SavedPlain(const std::string& key) { return test_support::SavedPlainString(Data(), key); }
  // Frame at which the n-th result froze the game.
  long Frozen(int n) const { return FrameOf(trace, "timescale", "value", "0", n); }
  // Appends the player's play from `from` for as long as the n-th stretch of
  // match lasts (each catch lengthens it), then runs to the n-th result.
  // Returns the frame it froze the game, -1 on failure.
  long PlayThrough(std::string& script, long from, int n) {
    long until = from + 600;
    for (int tries = 0; tries < 40; ++tries) {
      Run(script + MatchPlay(from, until), until + 20000);
      if (rc != 0) return -1;
      // The clock ran out here: the play must stop a little before it.
      const long end = FrameOf(trace, "sfx", "id", "GameOver", n);
      if (end < 0) return -1;
      if (end - 30 <= until) {
        script += MatchPlay(from, std::min(until, end - 30));
        Run(script, end + 200);
        return rc == 0 ? Frozen(n) : -1;
      }
      until = end - 30;
    }
    return -1;
  }
};

int Sum(const std::vector<std::string>& v) {
  int s = 0;
  for (const auto& x : v) s += std::stoi(x);
  return s;
}

}  // namespace

TEST(MatchPvaE2E, MatchResultContinueSecondResultRestart) {
  Game g;
  std::string script = kIntoTheArena;
  const long f1 = g.PlayThrough(script, 150, 0);
  ASSERT_GT(f1, 0);
  // The interstitial, then the continue: the rewarded card counts 5 s down before it closes with a reward.
  script += std::to_string(f1 + 20) + " click AdClose\n" + std::to_string(f1 + 60) + " click Continue\n" +
            std::to_string(f1 + 60 + 330) + " click AdClose\n";
  const long f2 = g.PlayThrough(script, f1 + 400, 1);
  ASSERT_GT(f2, f1);
  script += std::to_string(f2 + 20) + " click AdClose\n" + std::to_string(f2 + 60) + " click Restart\n";
  g.Run(script, f2 + 120);
  ASSERT_EQ(g.rc, 0);
  const auto& t = g.trace;

  EXPECT_EQ(Values(t, "scene", "name"),
            (std::vector<std::string>{"Main", "PlayerVsComputer", "PlayerVsComputer"}));
  // Catches, a buff and a minion taken by the player.
  const auto scores = Values(t, "msg", "arg", "name", "GetScore");
  EXPECT_GE(CountOf(scores, "2"), 1);
  EXPECT_GE(CountOf(scores, "0"), 1);
  EXPECT_FALSE(Values(t, "state", "state", "obj", "Computer").empty());
  EXPECT_GE(Values(t, "msg", "arg", "name", "GetGold").size(), 1u);
  EXPECT_GE(Values(t, "msg", "arg", "name", "GetMinion").size(), 1u);
  EXPECT_FALSE(Values(t, "state", "state", "obj", "Player").empty());

  // Every gain floated up: the kill gold of the k-th catch is 10 k.
  std::vector<std::string> gold = Values(t, "gold", "amount");
  std::vector<std::string> firstPart, all = gold;
  for (const auto& l : t)
    if (Field(l, "ev") == "gold" && std::stol(Field(l, "f")) < f1) firstPart.push_back(Field(l, "amount"));

  // The first result pays what floated up (no gold bonus on the starting skin).
  // (A text is traced when its value changes.)
  const auto paid = Values(t, "text", "value", "node", "ResultGoldText");
  ASSERT_FALSE(paid.empty());
  EXPECT_EQ(paid.front(), std::to_string(Sum(firstPart)));
  // The second pays the whole match once; the profile holds it plus the ad's 100.
  EXPECT_EQ(paid.back(), std::to_string(Sum(all)));
  EXPECT_EQ(g.SavedInt("Gold_v1"), Sum(all) + 100);
  const auto score = Values(t, "text", "value", "node", "ResultScoreText");
  ASSERT_FALSE(score.empty());
  EXPECT_EQ(g.SavedInt("HighScore_v1"), std::stoi(score.back()));
  // Kill gold: 10, 20, 30... in catch order.
  int k = 0;
  for (const auto& l : t)
    if (Field(l, "ev") == "msg" && Field(l, "name") == "GetScore" && Field(l, "arg") == "2") {
      ++k;
      const long f = std::stol(Field(l, "f"));
      // Its number floats 0.3 s (18 frames) later.
      bool seen = false;
      for (const auto& m : t)
        if (Field(m, "ev") == "gold" && Field(m, "amount") == std::to_string(10 * k) &&
            std::abs(std::stol(Field(m, "f")) - (f + 18)) <= 1)
          seen = true;
      EXPECT_TRUE(seen) << "catch " << k << " at frame " << f;
    }
  // Each result froze time and asked for an interstitial; the rewarded ad was watched to its end.
  EXPECT_EQ(CountOf(Values(t, "ad", "action", "kind", "interstitial"), "show"), 2);
  EXPECT_EQ(CountOf(Values(t, "ad", "action", "kind", "rewarded"), "completed"), 1);
  EXPECT_EQ(CountOf(Values(t, "log", "text"), "Rewarded ad has completed. The user should be rewarded now."), 1);
  EXPECT_EQ(Last(Values(t, "timescale", "value")), "1");
}

namespace {

// A match with a new best of 10 or more against the computer held at skill 0,
// then the rate prompt.
struct RateRun {
  Game g;
  long f1 = -1;
  RateRun(const std::string& lang, const std::string& script) {
    g.lang = lang;
    g.extra = "--computer-skill 0";
    g.Run(script, 30000);
    f1 = g.Frozen(0);
    if (g.rc != 0 || f1 < 0) return;
    auto at = [&](long d) { return std::to_string(f1 + d); };
    // Restart: the prompt. No: restart asks again. Yes: the store page, and restart reloads at once.
    const std::string rest = at(20) + " click AdClose\n" + at(60) + " click Restart\n" + at(90) +
                             " click RateNo\n" + at(100) + " click Restart\n" + at(130) + " click RateYes\n" +
                             at(160) + " click Restart\n";
    g.Run(script + rest, f1 + 200, {{70, "ready"}, {1200, "match"}, {f1 + 50, "result"}, {f1 + 80, "rate"}});
  }
  int LastScore() const {
    const auto s = Values(g.trace, "text", "value", "node", "ResultScoreText");
    return s.empty() ? 0 : std::stoi(s.back());
  }
};

}  // namespace

TEST(MatchPvaE2E, NewBestOfTenBringsTheRatePromptInBothLanguages) {
  Aimer aim;
  aim.flags = "--computer-skill 0";
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(aim.NextCatch()) << "catch " << k + 1;
  std::map<std::string, std::map<std::string, std::vector<float>>> shots;
  for (const char* lang : {"Korean", "English"}) {
    SCOPED_TRACE(lang);
    RateRun r(lang, aim.script);
    ASSERT_EQ(r.g.rc, 0);
    ASSERT_GT(r.f1, 0);
    const auto& t = r.g.trace;
    EXPECT_GE(r.LastScore(), 10);
    // The script's presses of RateNo and RateYes only work while the prompt shows.
    EXPECT_EQ(CountOf(Values(t, "log", "text"), "open address https://example.com/zorbo"), 1);
    EXPECT_EQ(r.g.SavedPlain("AlreadyRate"), "True");
    EXPECT_EQ(Values(t, "scene", "name"), (std::vector<std::string>{"Main", "PlayerVsComputer", "PlayerVsComputer"}));
    EXPECT_EQ(r.g.SavedInt("HighScore_v1"), r.LastScore());
    for (const auto& [name, grid] : r.g.shots) {
      SCOPED_TRACE(name);
      ASSERT_FALSE(grid.empty());
      EXPECT_GT(test_support::GreySpread(grid), 8.0);
    }
    for (auto a = r.g.shots.begin(); a != r.g.shots.end(); ++a)
      for (auto b = std::next(a); b != r.g.shots.end(); ++b)
        EXPECT_GT(test_support::GreyMeanDiff(a->second, b->second), 1.0) << a->first << " vs " << b->first;
    shots[lang] = r.g.shots;
  }
  // The words differ between the languages.
  for (const char* name : {"ready", "result", "rate"})
    EXPECT_GT(test_support::GreyMeanDiff(shots["Korean"][name], shots["English"][name]), 0.05) << name;
}
