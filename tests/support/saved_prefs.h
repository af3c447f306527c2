#pragma once
// What a fresh process of the game would read from a data folder, read from
// the test process after the game binary has run on it.
#include <string>

#include "platform/prefs.h"

namespace test_support {

inline int SavedGuardedInt(const std::string& dataDir, const std::string& key, int absent = -1) {
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(dataDir);
  const int v = plat::GuardedPrefs::GetInt(key, absent);
  plat::GuardedPrefs::Reset();
  return v;
}

inline std::string SavedGuardedString(const std::string& dataDir, const std::string& key,
                                      const std::string& absent = "<absent>") {
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(dataDir);
  std::string v = plat::GuardedPrefs::GetString(key, absent);
  plat::GuardedPrefs::Reset();
  return v;
}

inline std::string SavedPlainString(const std::string& dataDir, const std::string& key,
                                    const std::string& absent = "<absent>") {
  plat::PlainPrefs::Reset();
  plat::SetDataDir(dataDir);
  std::string v = plat::PlainPrefs::GetString(key, absent);
  plat::PlainPrefs::Reset();
  return v;
}

}  // namespace test_support
