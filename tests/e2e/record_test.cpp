// --record: a window-mode play (offscreen driver, real frame lengths) written
// as an input script, replayed headless to the very same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::ReadFile;
using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::WriteFile;

struct RecordDir : test_support::TempDir {
  RecordDir() : TempDir("zorbo_record") { EXPECT_FALSE(path().empty()); }
  bool Has(const std::string& file, const std::string& text) const {
    return ReadFile(*this / file).find(text) != std::string::npos;
  }
};

// The title, then the two-player match: pointers by name and by point (one
// slides from arrow to arrow and off the buttons), keys, a pad, and looking
// away twice (each pauses the match).
const char* kPlay =
    "20 click PlayerVsPlayer\n"
    "40 click P1Select\n"
    "42 click P2Select\n"
    "90 touch 5 -415 -830 P2Left\n"
    "120 slide 5 -225 -830 P2Right\n"
    "150 slide 5 0 -500\n"
    "160 lift 5 0 -500\n"
    "170 click P2Grab\n"
    "180 key A\n"
    "200 keyup A\n"
    "205 click P1Grab\n"
    "210 pad 1 added Test Pad\n"
    "215 pad 1 axis 0 -0.9\n"
    "240 pad 1 axis 0 0\n"
    "245 pad 1 down a\n"
    "247 pad 1 up a\n"
    "250 focus gained\n"
    "252 focus lost\n"
    "255 click Resume\n"
    "257 background\n"
    "259 foreground\n"
    "261 click Resume\n"
    "265 down P1Left\n"
    "275 click Pause\n"
    "290 click Resume\n"
    "300 up P1Left\n"
    "310 quit\n";

TEST(Record, WindowPlayReplaysHeadlessToTheSameTrace) {
  RecordDir d;
  WriteFile(d / "play.txt", kPlay);
  std::string err = d / "err.txt";
  ASSERT_EQ(RunZorbo({"--scene", "Main", "--seed", "7", "--lang", "English", "--input", d / "play.txt", "--record",
                      d / "rec.txt", "--trace", d / "window.jsonl", "--data-dir", d / "window-data"},
                     err),
            0)
      << ReadFile(err);
  ASSERT_EQ(RunZorbo({"--headless", "--scene", "Main", "--lang", "English", "--input", d / "rec.txt", "--trace",
                      d / "replay.jsonl", "--data-dir", d / "replay-data"},
                     err),
            0)
      << ReadFile(err);

  std::vector<std::string> played = ReadLines(d / "window.jsonl"), replayed = ReadLines(d / "replay.jsonl");
  int states = 0, pauses = 0;
  for (const std::string& l : played) {
    states += test_support::Field(l, "ev") == "state";
    pauses += test_support::Field(l, "ev") == "timescale" && test_support::Field(l, "value") == "0";
  }
  EXPECT_GT(states, 2) << "the match ran";
  EXPECT_EQ(pauses, 3) << "two looks away and the pause button";
  ASSERT_EQ(played.size(), replayed.size());
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], replayed[i]) << "event " << i;

  // What the recording holds: the seed, pointers with their ids, points and
  // buttons, and the rest of the inputs, by game frame.
  for (const char* line : {"\n0 seed 7\n", "\n90 touch 5 -415 -830 P2Left\n", "\n120 slide 5 -225 -830 P2Right\n",
                           "\n150 slide 5 0 -500\n", "\n180 key A\n", "\n215 pad 1 axis 0 -0.899999976\n",
                           "\n245 pad 1 down a\n", "\n250 focus gained\n", "\n252 focus lost\n", "\n257 background\n",
                           "\n259 foreground\n", "\n310 quit\n"})
    EXPECT_TRUE(d.Has("rec.txt", line)) << line;
  int lengths = 0;
  for (const std::string& l : ReadLines(d / "rec.txt")) lengths += l.find(" dt ") != std::string::npos;
  EXPECT_EQ(lengths, 0) << "window frames vary in length, game frames do not";
}

// A window of a tall phone's shape: the recording notes the screen, so the
// replay lays the scene out the same and a finger's point finds the same button.
TEST(Record, TheScreensShapeIsRecordedAndReplayed) {
  RecordDir d;
  WriteFile(d / "play.txt",
            "20 click PlayerVsPlayer\n40 click P1Select\n42 click P2Select\n"
            "90 touch 5 -415 -1040 P2Left\n120 lift 5 -415 -1040 P2Left\n150 quit\n");
  std::string err = d / "err.txt";
  ASSERT_EQ(RunZorbo({"--scene", "Main", "--screen", "1080x2340", "--input", d / "play.txt", "--record", d / "rec.txt",
                      "--trace", d / "window.jsonl", "--data-dir", d / "window-data"},
                     err),
            0)
      << ReadFile(err);
  // The window's whole pixels miss the shape by a few canvas pixels.
  EXPECT_TRUE(d.Has("rec.txt", "\n0 screen 1080x23")) << ReadFile(d / "rec.txt");
  EXPECT_TRUE(d.Has("rec.txt", "\n90 touch 5 -415 -1040 P2Left\n")) << "the walk button sits at the screen's foot";
  ASSERT_EQ(RunZorbo({"--headless", "--scene", "Main", "--input", d / "rec.txt", "--trace", d / "replay.jsonl",
                      "--data-dir", d / "replay-data"},
                     err),
            0)
      << ReadFile(err);
  EXPECT_EQ(ReadLines(d / "window.jsonl"), ReadLines(d / "replay.jsonl"));
}

TEST(Record, RefusedWhereItWouldOverwriteOrMeansNothing) {
  RecordDir d;
  WriteFile(d / "play.txt", "5 quit\n");
  struct Case { std::vector<std::string> args; std::string says; };
  for (const Case& c : {
           Case{{"--headless", "--record", d / "r.txt"}, "window-mode"},
           Case{{"--record", d / "play.txt", "--input", d / "play.txt"}, "input script"},
           Case{{"--record", d / "t.jsonl", "--trace", d / "t.jsonl"}, "same file"},
           Case{{"--record", d / "data/r.txt", "--data-dir", d / "data"}, "data folder"},
           Case{{"--record", d.path()}, "folder"},
       }) {
    std::string err = d / "err.txt";
    EXPECT_EQ(RunZorbo(c.args, err), 2) << c.says;
    EXPECT_NE(ReadFile(err).find(c.says), std::string::npos) << ReadFile(err);
  }
  EXPECT_FALSE(d.Has("play.txt", "seed")) << "the input script is untouched";
}

TEST(Record, ReplayStopsWhereTheGameNoLongerMatches) {
  RecordDir d;
  std::string err = d / "err.txt";
  struct Case { std::string script, args, says; };
  for (const Case& c : {
           // The title's middle is the two-player button, not the shop's.
           Case{"# recorded elsewhere\n0 seed 1\n3 touch 0 0 0 Shop\n", "", "rec.txt:3: pointer 0 at (0, 0) finds PlayerVsPlayer"},
           Case{"0 seed 3\n", " --seed 4", "differs from the seed"},
       }) {
    WriteFile(d / "rec.txt", c.script);
    EXPECT_EQ(RunZorbo("--headless --scene Main --frames 10 --input " + test_support::ShellQuote(d / "rec.txt") +
                           " --data-dir " + test_support::ShellQuote(d / "data") + c.args,
                       err),
              2)
        << c.script;
    EXPECT_NE(ReadFile(err).find(c.says), std::string::npos) << ReadFile(err);
  }
}

}  // namespace
