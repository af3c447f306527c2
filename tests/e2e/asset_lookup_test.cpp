// A binary finds its assets from its own folder only: the build folder's
// binary runs on the assets/ beside it from any working folder, a copy moved
// elsewhere reads none of the build folder's files, and no folder of the
// machine that built the game is compiled into it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::ReadLines;
using test_support::RunProgram;
using test_support::ShellQuote;

// Runs `binary` on the title from `workDir`; returns the trace's "cannot
// load" lines (empty when every picture was found).
std::string MissingAssets(const std::string& binary, const std::string& workDir, const test_support::TempDir& dir) {
  unsetenv("ZORBO_ASSETS");  // the binary must find its own
  std::string trace = dir / "run.jsonl", err = dir / "err.txt";
  std::string args = "--headless --scene Main --frames 3 --lang English --data-dir " + ShellQuote(dir / "data") +
                     " --trace " + ShellQuote(trace) + " --screenshot 2:" + ShellQuote(dir / "title.png");
  int rc = RunProgram(binary, args, err, "/dev/null", workDir);
  EXPECT_EQ(rc, 0) << ReadFile(err);
  std::string missing;
  for (const std::string& l : ReadLines(trace))
    if (l.find("cannot load") != std::string::npos) missing += l + "\n";
  return missing;
}

TEST(AssetLookup, BuildBinaryReadsTheAssetsBesideItFromAnyFolder) {
  test_support::TempDir dir("zorbo_assets_here");
  EXPECT_EQ(MissingAssets(ZORBO_BINARY, dir.path(), dir), "");
}

TEST(AssetLookup, MovedBinaryReadsNoneOfTheBuildFolders) {
  test_support::TempDir dir("zorbo_assets_moved");
  fs::create_directories(dir / "bin");
  const std::string moved = dir / "bin/zorbo";
  fs::copy_file(ZORBO_BINARY, moved);
  // Run from the build folder, whose assets/ is right there: still not read.
  std::string missing = MissingAssets(moved, ZORBO_BUILD_DIR, dir);
  EXPECT_NE(missing.find("cannot load ui/title_en.png"), std::string::npos) << missing;
  EXPECT_EQ(missing.find(ZORBO_BUILD_DIR), std::string::npos) << missing;
  // Given an assets/ of its own, the moved binary finds everything.
  fs::create_directory_symlink(fs::path(ZORBO_BUILD_DIR) / "assets", dir / "bin/assets");
  EXPECT_EQ(MissingAssets(moved, ZORBO_BUILD_DIR, dir), "");
}

TEST(AssetLookup, GameCarriesNoFolderOfTheBuildMachine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers record source paths for their reports";
#else
  test_support::TempDir dir("zorbo_assets_strings");
  const std::string stripped = dir / "zorbo";
  if (RunProgram("strip", "-o " + ShellQuote(stripped) + " " + ShellQuote(ZORBO_BINARY)) != 0)
    GTEST_SKIP() << "no strip";
  const std::string bytes = ReadFile(stripped);
  ASSERT_FALSE(bytes.empty());
  const std::string source = fs::path(ZORBO_TEST_SOURCE).parent_path().string();
  for (const std::string& p : {source, std::string(ZORBO_BUILD_DIR)})
    EXPECT_EQ(bytes.find(p), std::string::npos) << p << " is compiled into the game";
#endif
}

}  // namespace
