#pragma once
// A fresh profile for one test: its own data folder, a chosen device language,
// a new profile singleton and captured trace events; all undone at the end.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/trace.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"
#include "support/temp_dir.h"

namespace test_support {

class FreshProfile {
 public:
  explicit FreshProfile(const std::string& deviceLanguage = "English",
                        const std::string& prefix = "zorbo_profile")
      : tmp_(prefix), dir(tmp_.path()) {
    EXPECT_FALSE(dir.empty());
    eng::SetLogQuiet(true);
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
    plat::OverrideSystemLanguage(deviceLanguage);
    UseDir(dir);
  }
  ~FreshProfile() {
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::OverrideSystemLanguage("");
    eng::Trace::Captured().clear();
    eng::Trace::Capture(false);
  }
  FreshProfile(const FreshProfile&) = delete;
  FreshProfile& operator=(const FreshProfile&) = delete;

  // Points the stores at a folder with nothing loaded yet.
  static void UseDir(const std::string& d) {
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::SetDataDir(d);
  }
  // A new start of the process on the same saved data.
  void Restart() { UseDir(dir); }

 private:
  TempDir tmp_;  // removed after everything above has let go of it

 public:
  std::string dir;
};

}  // namespace test_support
