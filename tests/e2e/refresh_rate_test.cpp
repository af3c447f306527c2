// The same game at every display rate: the real binary plays the same
// single-player match headless at 30, 60, 120 and 144 drawn frames a second.
// The game steps 60 times a second in each, so the computer rolls as often
// per second of play and the whole trace comes out the same.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::Field;
using test_support::ReadFile;
using test_support::ReadLines;
using test_support::RunZorbo;

// Into the arena, then the human walks to and fro and fires now and then.
std::string Play() {
  std::ostringstream s;
  s << "30 click PlayerVsComputer\n60 click Select\n";
  for (int f = 200; f < 1700; f += 150) s << f << " down Right\n" << f + 40 << " up Right\n" << f + 90 << " click Grab\n";
  return s.str();
}

struct Played {
  std::vector<std::string> trace;
  std::map<int, int> rollsPerSecond;  // whole second of play -> the computer's rolls in it
  int rolls = 0;
};

Played PlayAt(const test_support::TempDir& d, int fps) {
  std::string tag = std::to_string(fps);
  std::string err = d / ("err" + tag + ".txt");
  int code = RunZorbo({"--headless", "--scene", "Main", "--seed", "3", "--lang", "English", "--ads", "none",
                       "--frames", "1800", "--fps", tag, "--input", d / "play.txt", "--trace",
                       d / ("t" + tag + ".jsonl"), "--data-dir", d / ("data" + tag), "--screenshot",
                       "900:" + (d / ("shot" + tag + ".png"))},
                      err);
  EXPECT_EQ(code, 0) << ReadFile(err);
  Played r;
  r.trace = ReadLines(d / ("t" + tag + ".jsonl"));
  for (const std::string& l : r.trace) {
    if (Field(l, "ev") != "ai" || Field(l, "kind") == "dir") continue;
    ++r.rollsPerSecond[int(std::stod(Field(l, "t")))];
    ++r.rolls;
  }
  return r;
}

TEST(RefreshRate, TheComputerRollsAsOftenAndTheGameRunsTheSameAtEveryDisplayRate) {
  test_support::TempDir d("zorbo_refresh");
  test_support::WriteFile(d / "play.txt", Play());
  Played at60 = PlayAt(d, 60);
  ASSERT_GT(at60.rolls, 100) << "the computer played";
  ASSERT_GT(at60.rollsPerSecond.size(), 20u);
  for (int fps : {30, 120, 144}) {
    Played r = PlayAt(d, fps);
    EXPECT_EQ(r.rolls, at60.rolls) << "fps " << fps;
    EXPECT_EQ(r.rollsPerSecond, at60.rollsPerSecond) << "fps " << fps;
    ASSERT_EQ(r.trace.size(), at60.trace.size()) << "fps " << fps;
    for (size_t i = 0; i < r.trace.size(); ++i) ASSERT_EQ(r.trace[i], at60.trace[i]) << "fps " << fps << " event " << i;
    // A screenshot shows the state its game frame left, at any rate.
    EXPECT_EQ(ReadFile(d / ("shot" + std::to_string(fps) + ".png")), ReadFile(d / "shot60.png")) << "fps " << fps;
  }
}

}  // namespace
