/*
 * Checks what the platform layer reports about the device (language, build kind, installed apps)
 * and how it passes on addresses and quit requests. The functions under test take no device object
 * and keep their settings for the whole process, so the fixture gives each test its own data
 * folder and clears the settings afterwards. The last test reads its results from the captured
 * trace and from a live engine.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace {

class PlatformDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogQuiet(true);
    plat::SetDataDir(dir_.path());
  }
  void TearDown() override {
    // An empty string removes the override, so SystemLanguage() answers for the device again.
    plat::OverrideSystemLanguage("");
    plat::SetInstalledApps("");
    plat::GuardedPrefs::Reset();
    eng::Trace::Capture(false);
    eng::Trace::Captured().clear();
    eng::SetLogQuiet(false);
  }
  test_support::TempDir dir_;
};

TEST_F(PlatformDevice, LanguageNamesFromLocaleCodes) {
  struct Case {
    const char* code;
    const char* name;
  };
  // Letter case and anything after the language part are ignored, so "ko_KR.UTF-8" and "KO" both
  // give Korean. "C", an empty code and an unknown one such as "xx" fall back to English.
  const std::vector<Case> cases = {
      {"ko", "Korean"},   {"ko_KR.UTF-8", "Korean"}, {"KO", "Korean"},    {"en", "English"},
      {"en-US", "English"}, {"ja", "Japanese"},      {"fr_FR", "French"}, {"C", "English"},
      {"", "English"},    {"xx", "English"},
  };
  for (auto& c : cases) EXPECT_EQ(plat::LanguageNameOf(c.code), c.name) << c.code;
  EXPECT_TRUE(plat::IsKnownLanguageName("Korean"));
  EXPECT_TRUE(plat::IsKnownLanguageName("English"));
  EXPECT_FALSE(plat::IsKnownLanguageName("korean"));
  EXPECT_FALSE(plat::IsKnownLanguageName("Klingon"));
}

TEST_F(PlatformDevice, OverrideStandsInForTheDeviceLanguage) {
  // The host's language can be anything, so it only has to be a known name. It is kept to show
  // that clearing the override brings the same answer back.
  const std::string device = plat::SystemLanguage();
  EXPECT_TRUE(plat::IsKnownLanguageName(device)) << device;
  plat::OverrideSystemLanguage("Korean");
  EXPECT_EQ(plat::SystemLanguage(), "Korean");
  plat::OverrideSystemLanguage("English");
  EXPECT_EQ(plat::SystemLanguage(), "English");
  plat::OverrideSystemLanguage("");
  EXPECT_EQ(plat::SystemLanguage(), device);
}

TEST_F(PlatformDevice, DevelopmentFlagFollowsTheBuild) {
#ifdef ZORBO_DEVELOPMENT_BUILD
  EXPECT_TRUE(plat::IsDevelopmentBuild());
#else
  EXPECT_FALSE(plat::IsDevelopmentBuild());
#endif
}

TEST_F(PlatformDevice, InstalledAppsFromTheFlagAndTheFile) {
  // Blanks around listed ids are dropped, but the id asked about is matched exactly:
  // "com.partner.one " with its trailing blank finds nothing. The empty entries after ",," do not
  // make the empty id installed.
  plat::SetInstalledApps(" com.partner.one , com.partner.two,,");
  test_support::WriteFile(dir_ / "installed-apps.txt",
                          "com.file.app\n  com.file.spaced  \r\n\n# com.not.a.comment.rule\n");
  struct Case {
    const char* id;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"com.partner.one", true},   {"com.partner.two", true},  {"com.file.app", true},
      {"com.file.spaced", true},   {"com.partner", false},     {"com.partner.one ", false},
      {"COM.PARTNER.ONE", false},  {"", false},                {"com.other", false},
  };
  for (auto& c : cases) EXPECT_EQ(plat::IsAppInstalled(c.id), c.installed) << '"' << c.id << '"';
  // Clearing the flag must leave the ids from the file in force.
  plat::SetInstalledApps("");
  EXPECT_FALSE(plat::IsAppInstalled("com.partner.one"));
  EXPECT_TRUE(plat::IsAppInstalled("com.file.app"));
}

TEST_F(PlatformDevice, NoFileAndNoFlagMeansNothingInstalled) {
  EXPECT_FALSE(plat::IsAppInstalled("com.partner.one"));
}

TEST_F(PlatformDevice, OpenAddressIsLoggedAndQuitAsksTheEngine) {
  eng::Trace::Captured().clear();
  eng::Trace::Capture(true);
  // Quit() is given no engine, so one has to exist before the call to receive the request.
  eng::Engine e(eng::EngineOptions{true, 60, 1});
  plat::OpenAddress("https://example.org/zorbo?a=1&b='2'");
  bool logged = false;
  for (auto& line : eng::Trace::Captured())
    logged = logged || (line.find("\"ev\":\"log\"") != std::string::npos &&
                        line.find("open address https://example.org/zorbo?a=1&b='2'") !=
                            std::string::npos);
  EXPECT_TRUE(logged);
  EXPECT_FALSE(e.QuitRequested());
  plat::Quit();
  EXPECT_TRUE(e.QuitRequested());
}

}  // namespace
