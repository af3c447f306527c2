// The real binary on an empty data folder: the first start saves the starting
// skin and the language taken from the (stand-in) device language.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "platform/prefs.h"

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/zorbo_e2e_profile_XXXXXX";
    const char* made = mkdtemp(tmpl);
    path = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

int RunZorbo(const std::string& args) {
  std::string cmd = std::string("'") + ZORBO_BINARY + "' " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Saved(const std::string& dir, const std::string& key) {
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(dir);
  std::string v = plat::GuardedPrefs::GetString(key, "<absent>");
  plat::GuardedPrefs::Reset();
  return v;
}

}  // namespace

TEST(ProfileFirstStart, TitleSceneSavesStartingSkinAndDeviceLanguage) {
  struct Case {
    const char* lang;
    const char* saved;
  } cases[] = {{"Korean", "Korean"}, {"English", "English"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(RunZorbo("--headless --scene Main --frames 60 --data-dir '" + dir.path + "' --lang " +
                  c.lang),
              0);
    EXPECT_EQ(Saved(dir.path, "SkinUnlock_v2"), "Basic");
    EXPECT_EQ(Saved(dir.path, "GameLanguage"), c.saved);
    // A later start with another device language keeps the saved one.
    ASSERT_EQ(RunZorbo("--headless --scene Main --frames 5 --data-dir '" + dir.path + "' --lang " +
                  (std::string(c.lang) == "Korean" ? "English" : "Korean")),
              0);
    EXPECT_EQ(Saved(dir.path, "GameLanguage"), c.saved);
  }
}
