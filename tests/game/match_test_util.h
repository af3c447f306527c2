#pragma once
// Set-up shared by the match and title tests: a fresh data folder and profile,
// captured trace events, a headless engine with the sound and ad services, and
// keys fed in at the start of a frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "platform/ads.h"
#include "profile/game_consts.h"
#include "scenes/scenes.h"
#include "services/services.h"
#include "support/press.h"
#include "support/fresh_profile.h"
#include "support/trace_lines.h"

namespace match_test {

class MatchEnv : public test_support::FreshProfile {
 public:
  explicit MatchEnv(const std::string& deviceLanguage = "English")
      : FreshProfile(deviceLanguage, "zorbo_match") {
    plat::AdService::Reset();
    plat::AdService::SetFill(false);
    engine = std::make_unique<eng::Engine>();
    engine->SetHooks({[this](eng::Engine& en) {
                        for (const auto& k : keys_) en.input().KeyDown(k);
                        keys_.clear();
                        if (duringEvents) duringEvents(en);
                      },
                      {}});
    EnsureServices(*engine);
  }
  // The profile, language and trace are undone by FreshProfile afterwards.
  ~MatchEnv() {
    engine.reset();
    plat::AdService::Reset();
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

  std::unique_ptr<eng::Engine> engine;
  // Runs among each frame's events, where button handlers run.
  std::function<void(eng::Engine&)> duringEvents;

 private:
  std::vector<std::string> keys_;
};

using test_support::Field;

// Plays the match out with its on-screen pause button (OnPause) pressed among
// the events of the frame whose time runs the clock out, before that frame's
// per-frame step. Returns whether the press happened.
template <class Match>
bool PauseAtTheBuzzer(MatchEnv& env, Match* c) {
  bool pressed = false;
  env.duringEvents = [&](eng::Engine& e) {
    if (pressed || !c->Playing() || c->TimeLeft() - float(e.DeltaTime()) > 0) return;
    c->OnPause();
    pressed = true;
  };
  for (int n = 0; c->Playing() && n < 100000; ++n) env.Frames(1);
  env.duringEvents = nullptr;
  return pressed;
}

// The real arena scene, its match started with the ready panel's buttons.
struct RealArena {
  const char* scene;
  std::vector<const char*> ready;
};
inline const RealArena kSolo{"PlayerVsComputer", {"Select"}};
inline const RealArena kDuel{"PlayerVsPlayer", {"P1Select", "P2Select"}};

inline void StartRealArena(MatchEnv& env, const RealArena& a) {
  RegisterGameScenes();
  ASSERT_TRUE(env.e().LoadSceneNow(a.scene));
  env.Frames(1);
  for (const char* b : a.ready) ASSERT_TRUE(test_support::PressButton(env.e(), 3, b)) << b;
}

// The `field` of every captured event of kind `ev`, in order.
inline std::vector<std::string> EventFields(const std::string& ev, const std::string& field) {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured())
    if (Field(l, "ev") == ev) out.push_back(Field(l, field));
  return out;
}

// Live nodes of that name.
inline int AliveNamed(const eng::Engine& e, const std::string& name) {
  int n = 0;
  for (const auto& x : e.Nodes())
    if (!x->IsDestroyed() && x->Name() == name) ++n;
  return n;
}

inline int Count(const std::vector<std::string>& v, const std::string& x) {
  int n = 0;
  for (const auto& s : v) n += s == x;
  return n;
}

// A match controller's test rig: its env, bare widgets made by name, and one
// stand-in sprite a skin.
struct MatchFixture {
  MatchEnv env;

  explicit MatchFixture(const std::string& lang = "English") : env(lang) {}

  template <class T>
  T* W(const std::string& name, eng::Node* parent = nullptr) {
    return env.e().CreateNode(name, parent)->Add<T>();
  }
  static bool Shown(const eng::Widget* w) { return w->node()->ActiveSelf(); }
  static std::vector<eng::Sprite> StandInSkins() {
    std::vector<eng::Sprite> skins;
    for (size_t i = 0; i < GameConsts::Skins.size(); ++i) skins.push_back({"p" + std::to_string(i)});
    return skins;
  }
};

}  // namespace match_test
