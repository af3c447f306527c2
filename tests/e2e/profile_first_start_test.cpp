// The real binary on an empty data folder: the first start saves the starting
// skin and the language taken from the (stand-in) device language.
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs.h"
#include "support/run_binary.h"
#include "support/saved_prefs.h"
#include "support/temp_dir.h"

namespace {

using test_support::RunZorbo;
using test_support::TempDir;

std::string Saved(const std::string& dir, const std::string& key) {
  return test_support::SavedGuardedString(dir, key);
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
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(RunZorbo("--headless --scene Main --frames 60 --data-dir '" + dir.path() + "' --lang " +
                  c.lang),
              0);
    EXPECT_EQ(Saved(dir.path(), "SkinUnlock_v2"), "Basic");
    EXPECT_EQ(Saved(dir.path(), "GameLanguage"), c.saved);
    // A later start with another device language keeps the saved one.
    ASSERT_EQ(RunZorbo("--headless --scene Main --frames 5 --data-dir '" + dir.path() + "' --lang " +
                  (std::string(c.lang) == "Korean" ? "English" : "Korean")),
              0);
    EXPECT_EQ(Saved(dir.path(), "GameLanguage"), c.saved);
  }
}
