#pragma once
// Set-up shared by the match and title tests: a fresh data folder and profile,
// captured trace events, a headless engine with the sound and ad services, and
// keys fed in at the start of a frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/trace.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"
#include "services/services.h"

namespace match_test {

class MatchEnv {
 public:
  explicit MatchEnv(const std::string& deviceLanguage = "English") {
    char tmpl[] = "/tmp/zorbo_match_XXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    dir = made ? made : "/tmp";
    eng::SetLogQuiet(true);
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
    plat::OverrideSystemLanguage(deviceLanguage);
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::SetDataDir(dir);
    plat::AdService::Reset();
    plat::AdService::SetFill(false);
    engine = std::make_unique<eng::Engine>();
    engine->SetHooks({[this](eng::Engine& en) {
                        for (const auto& k : keys_) en.input().KeyDown(k);
                        keys_.clear();
                      },
                      {}});
    EnsureServices(*engine);
  }
  ~MatchEnv() {
    engine.reset();
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
    plat::AdService::Reset();
    plat::OverrideSystemLanguage("");
    eng::Trace::Captured().clear();
    eng::Trace::Capture(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  MatchEnv(const MatchEnv&) = delete;
  MatchEnv& operator=(const MatchEnv&) = delete;

  eng::Engine& e() { return *engine; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame();
  }
  // The key goes down in the next frame (and comes up again in the one after).
  void KeyNextFrame(const std::string& key) { keys_.push_back(key); }
  void PressKey(const std::string& key) {
    KeyNextFrame(key);
    Frames(1);
    engine->input().KeyUp(key);
  }

  std::string dir;
  std::unique_ptr<eng::Engine> engine;

 private:
  std::vector<std::string> keys_;
};

// Value of a field ("key":"value" or "key":number) in one trace line; "" when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  std::string pat = "\"" + key + "\":";
  size_t p = line.find(pat);
  if (p == std::string::npos) return "";
  p += pat.size();
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size() || line[p] != '"') {
    size_t end = line.find_first_of(",}", p);
    return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
  }
  std::string out;
  for (++p; p < line.size() && line[p] != '"'; ++p) {
    if (line[p] == '\\' && p + 1 < line.size()) ++p;
    out += line[p];
  }
  return out;
}

// The `field` of every captured event of kind `ev`, in order.
inline std::vector<std::string> EventFields(const std::string& ev, const std::string& field) {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured())
    if (Field(l, "ev") == ev) out.push_back(Field(l, field));
  return out;
}

inline int Count(const std::vector<std::string>& v, const std::string& x) {
  int n = 0;
  for (const auto& s : v) n += s == x;
  return n;
}

}  // namespace match_test
