#pragma once
// Shared set-up of the profile tests: a fresh data folder, a chosen device
// language, a new profile singleton and captured trace events.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/trace.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"

namespace profile_test {

class ProfileEnv {
 public:
  explicit ProfileEnv(const std::string& deviceLanguage = "English") {
    char tmpl[] = "/tmp/zorbo_profile_XXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    dir = made ? made : "/tmp";
    eng::SetLogQuiet(true);
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
    plat::OverrideSystemLanguage(deviceLanguage);
    UseDir(dir);
  }
  ~ProfileEnv() {
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::OverrideSystemLanguage("");
    eng::Trace::Captured().clear();
    eng::Trace::Capture(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  ProfileEnv(const ProfileEnv&) = delete;
  ProfileEnv& operator=(const ProfileEnv&) = delete;

  // Points the stores at a folder with nothing loaded yet.
  static void UseDir(const std::string& d) {
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::SetDataDir(d);
  }
  // A new start of the process on the same saved data.
  void Restart() { UseDir(dir); }

  std::string dir;
};

// Value of a string field ("key":"value") in one trace line, "" when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  std::string pat = "\"" + key + "\":";
  size_t p = line.find(pat);
  if (p == std::string::npos) return "";
  p += pat.size();
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size() || line[p] != '"') {
    size_t e = line.find_first_of(",}", p);
    return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
  }
  std::string out;
  for (++p; p < line.size() && line[p] != '"'; ++p) {
    if (line[p] == '\\' && p + 1 < line.size()) ++p;
    out += line[p];
  }
  return out;
}

// Captured trace lines of one event kind.
inline std::vector<std::string> Events(const std::string& ev) {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured())
    if (Field(l, "ev") == ev) out.push_back(l);
  return out;
}

// Texts of the captured "log" events.
inline std::vector<std::string> LogLines() {
  std::vector<std::string> out;
  for (const std::string& l : Events("log")) out.push_back(Field(l, "text"));
  return out;
}

inline bool Logged(const std::string& text) {
  for (const std::string& l : LogLines())
    if (l == text) return true;
  return false;
}

}  // namespace profile_test
