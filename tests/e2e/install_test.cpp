// `cmake --install` into a fresh prefix: the binary, its assets and fonts, the
// desktop entry, the themed icons and the metainfo land where a desktop looks
// for them, and the installed binary runs from another folder on its own
// installed assets.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ShellQuote;

// One install shared by the tests of this file (installing takes a moment).
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new test_support::TempDir("zorbo_install");
    std::string log = (*prefix_) / "install.log";
    installRc_ = RunProgram(ZORBO_CMAKE, "--install " + ShellQuote(ZORBO_BUILD_DIR) + " --prefix " +
                                             ShellQuote(prefix_->path()),
                            log, log);
    installLog_ = ReadFile(log);
    unsetenv("ZORBO_ASSETS");  // the installed binary must find its own
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installRc_, 0) << installLog_; }

  static std::string At(const std::string& rel) { return (*prefix_) / rel; }
  static std::string Binary() { return At("games/zorbo"); }

  static test_support::TempDir* prefix_;
  static int installRc_;
  static std::string installLog_;
};
test_support::TempDir* Installed::prefix_ = nullptr;
int Installed::installRc_ = -1;
std::string Installed::installLog_;

TEST_F(Installed, PutsEveryFileWhereTheDesktopLooks) {
  std::vector<std::string> files = {
      "games/zorbo",
      "share/games/zorbo/manifest.txt",
      "share/games/zorbo/ui/title_en.png",
      "share/games/zorbo/sounds/music/king_of_zorboquix.ogg",
      "share/games/zorbo/fonts/NanumGothic.ttf",
      "share/games/zorbo/fonts/NanumGothicBold.ttf",
      "share/applications/com.example.zorbo.desktop",
      "share/metainfo/com.example.zorbo.metainfo.xml",
  };
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    std::string s = std::to_string(size);
    files.push_back("share/icons/hicolor/" + s + "x" + s + "/apps/com.example.zorbo.png");
  }
  for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(At(f))) << f;  // links followed
  fs::perms p = fs::status(Binary()).permissions();
  EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none);

  std::string desktop = ReadFile(At("share/applications/com.example.zorbo.desktop"));
  EXPECT_NE(desktop.find("\nExec=zorbo\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=com.example.zorbo\n"), std::string::npos) << desktop;
}

TEST_F(Installed, BinaryRunsFromAnotherFolderOnItsInstalledAssets) {
  test_support::TempDir elsewhere("zorbo_install_run");
  std::string trace = elsewhere / "run.jsonl", err = elsewhere / "err.txt";
  std::string args = "--headless --scene Main --frames 5 --lang English --data-dir " +
                     ShellQuote(elsewhere / "data") + " --trace " + ShellQuote(trace) + " --screenshot 4:" +
                     ShellQuote(elsewhere / "title.png");
  ASSERT_EQ(RunProgram(Binary(), args, err, "/dev/null", elsewhere.path()), 0) << ReadFile(err);
  std::vector<std::string> lines = test_support::ReadLines(trace);
  int titles = 0;
  for (const std::string& l : lines) {
    titles += test_support::Field(l, "ev") == "scene" && test_support::Field(l, "name") == "Main";
    EXPECT_EQ(l.find("cannot load"), std::string::npos) << l;
  }
  EXPECT_EQ(titles, 1);
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "title.png"));

  // A picture taken out of the installed tree goes missing in the game: it
  // reads the installed assets, not the build tree's.
  fs::remove(At("share/games/zorbo/ui/title_en.png"));
  ASSERT_EQ(RunProgram(Binary(), args, err, "/dev/null", elsewhere.path()), 0) << ReadFile(err);
  bool missing = false;
  for (const std::string& l : test_support::ReadLines(trace))
    missing = missing || l.find("cannot load ui/title_en.png") != std::string::npos;
  EXPECT_TRUE(missing) << ReadFile(trace);
}

}  // namespace
