// The runner's --trace-hash: one hash a second of game time, the same for the
// same seed and input, parting where the play parts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::TempDir;
using test_support::Values;

constexpr int kFrames = 1500;  // 25 s, into the match and past a few catches

// Both players fire by turns; `extra` adds one more press of P1's hook.
std::string Play(int extraAt = -1) {
  std::ostringstream s;
  s << "30 click PlayerVsPlayer\n60 click P1Select\n62 click P2Select\n";
  for (int f = 100; f < kFrames; f += 20) {
    s << f << " down P1Right\n" << f + 9 << " up P1Right\n";
    s << f + 5 << " click P2Grab\n" << f + 13 << " click P1Grab\n";
  }
  if (extraAt >= 0) s << extraAt << " click P1Flash\n";
  return s.str();
}

struct HashRun {
  TempDir dir{"zorbo_hash"};
  int rc = -1;
  std::vector<std::string> frames, values;
  HashRun(uint64_t seed, const std::string& play) {
    std::ofstream(dir.path() + "/play.txt") << play;
    rc = RunZorbo("--headless --scene Main --frames " + std::to_string(kFrames) + " --seed " +
                  std::to_string(seed) + " --input " + dir.path() + "/play.txt --trace " + dir.path() +
                  "/t.jsonl --trace-hash --ads none --lang English --data-dir " + dir.path() + "/data");
    auto trace = ReadLines(dir.path() + "/t.jsonl");
    frames = Values(trace, "hash", "frame");
    values = Values(trace, "hash", "value");
  }
};

// The first second whose hash differs, or -1.
int FirstDifference(const HashRun& a, const HashRun& b) {
  for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
    if (a.values[i] != b.values[i]) return int(i);
  return -1;
}

TEST(StateHashRun, SameSeedAndInputSameHashesOtherwiseNot) {
  HashRun a(11, Play()), again(11, Play());
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(again.rc, 0);
  ASSERT_EQ(a.values.size(), size_t(kFrames / 60));
  EXPECT_EQ(a.frames.front(), "59");
  EXPECT_EQ(a.frames.back(), std::to_string(kFrames - 1));
  for (const auto& v : a.values) EXPECT_EQ(v.size(), 16u) << v;
  EXPECT_EQ(again.values, a.values);
  // Every second of play moves something.
  for (size_t i = 1; i < a.values.size(); ++i) EXPECT_NE(a.values[i], a.values[i - 1]) << "second " << i;

  // One press more: the same hashes up to its second, then others.
  HashRun pressed(11, Play(605));
  ASSERT_EQ(pressed.rc, 0);
  EXPECT_EQ(FirstDifference(a, pressed), 10);

  // Another seed: the computer-free match still draws on the generator.
  HashRun seeded(12, Play());
  ASSERT_EQ(seeded.rc, 0);
  EXPECT_EQ(FirstDifference(a, seeded), 0);
}

TEST(StateHashRun, NeedsATrace) {
  TempDir dir("zorbo_hash_flag");
  std::string err = dir.path() + "/err.txt";
  EXPECT_EQ(RunZorbo("--headless --frames 10 --trace-hash", err), 2);
  std::ifstream in(err);
  std::string msg((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(msg.find("--trace-hash writes into the trace: give --trace FILE too"), std::string::npos) << msg;
  EXPECT_EQ(RunZorbo("--headless --frames 10 --trace-hash=1 --trace " + dir.path() + "/t.jsonl", err), 2);
}

}  // namespace
