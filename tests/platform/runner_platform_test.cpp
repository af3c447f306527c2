// The platform services as the real binary sets them up from its flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::RunZorbo;
using test_support::TempDir;
using test_support::WriteFile;

// Splits text at each newline and keeps, in order and without the newline, the lines that contain
// `with`. A last line with no newline counts too; empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text, const std::string& with) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find(with) != std::string::npos) out.push_back(line);
    start = end + 1;
  }
  return out;
}

TEST(PlatformRunner, BadPlatformFlagsStopWithAClearMessage) {
  TempDir dir;
  struct Case {
    std::vector<std::string> flags;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {{"--ads", "sometimes"}, "--ads"},
      {{"--lang", "Klingon"}, "--lang"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", dir / "data"};
    // The bad flag goes after a valid short headless run, so it alone can be the reason for the 2;
    // had it been accepted, the run would be over after two frames.
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    EXPECT_EQ(RunZorbo(args, dir / "err.txt"), 2) << c.mentions;
    EXPECT_NE(ReadFile(dir / "err.txt").find(c.mentions), std::string::npos)
        << ReadFile(dir / "err.txt");
  }
}

TEST(PlatformRunner, DamagedProfileIsKeptAsideAndTheGameStartsFresh) {
  TempDir dir;
  const std::string data = dir / "nested/data";
  fs::create_directories(data);
  const std::string garbage(3000, '\x7f');
  WriteFile(data + "/profile.db", garbage);
  ASSERT_EQ(RunZorbo({"--headless", "--frames", "5", "--data-dir", data, "--trace",
                      dir / "trace.jsonl"},
                     dir / "err.txt"),
            0)
      << ReadFile(dir / "err.txt");
  int damaged = 0;
  // rfind with position 0 can match at the very start and nowhere else, so the test below is a
  // starts-with check; whatever follows the prefix in the name is left open.
  for (auto& e : fs::directory_iterator(data))
    if (e.path().filename().string().rfind("profile.db.damaged-", 0) == 0) {
      ++damaged;
      // Compared with == inside EXPECT_TRUE, so a mismatch prints the short message rather than
      // two strings of 3000 bytes.
      EXPECT_TRUE(ReadFile(e.path().string()) == garbage) << "the damaged file changed";
    }
  EXPECT_EQ(damaged, 1);
  std::string trace = ReadFile(dir / "trace.jsonl");
  EXPECT_EQ(Lines(trace, "moved it aside").size(), 1u) << trace.substr(0, 2000);
  // The fresh profile was written again at start.
  EXPECT_FALSE(Lines(trace, "\"ev\":\"pref\"").empty());
  EXPECT_TRUE(fs::exists(data + "/profile.db"));
}

TEST(PlatformRunner, NoAdFillMeansNoAdEverLoads) {
  TempDir dir;
  struct Case {
    const char* ads;
    bool loads;
  };
  // Both runs share the data directory and the trace path. The second starts from the data the
  // first left, and its check for no loaded ad needs the trace to hold that run alone.
  for (const Case& c : {Case{"house", true}, Case{"none", false}}) {
    SCOPED_TRACE(c.ads);
    ASSERT_EQ(RunZorbo({"--headless", "--frames", "150", "--data-dir", dir / "data", "--ads",
                        c.ads, "--trace", dir / "trace.jsonl"},
                       dir / "err.txt"),
              0)
        << ReadFile(dir / "err.txt");
    std::string trace = ReadFile(dir / "trace.jsonl");
    auto requests = Lines(trace, "\"action\":\"request\"");
    auto loaded = Lines(trace, "\"action\":\"loaded\"");
    auto nofill = Lines(trace, "\"action\":\"nofill\"");
    // Without a request an empty loaded list would prove nothing, so this stops the test first.
    ASSERT_FALSE(requests.empty()) << "the title scene asks for ads at start";
    EXPECT_EQ(loaded.empty(), !c.loads);
    EXPECT_EQ(nofill.empty(), c.loads);
  }
}

}  // namespace
