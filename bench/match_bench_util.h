#pragma once
// The arenas driven headlessly: every human fighter throws whenever its hook is
// ready and walks to and fro, as a busy player would.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "fighters/player_controller.h"
#include "matches/pva_game_controller.h"
#include "matches/pvp_game_controller.h"
#include "platform/ads.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"
#include "../tests/support/solo_match.h"
#include "../tests/support/temp_dir.h"

namespace match_bench {

// A data folder of its own, removed at the end.
struct Profile {
  test_support::TempDir tmp{"zorbo_bench"};
  std::string dir = tmp.path();
  Profile() {
    eng::SetLogQuiet(true);
    plat::SetDataDir(dir);
    plat::AdService::SetFill(false);
    RegisterGameScenes();
  }
  ~Profile() {
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    plat::PlainPrefs::Reset();
  }
};

struct Arena {
  std::unique_ptr<eng::Engine> engine;
  PVPGameController* ctrl = nullptr;

  // matchSeconds > 0 overrides the scene's match length before the match starts.
  explicit Arena(float matchSeconds = 0, bool headless = true) {
    engine = std::make_unique<eng::Engine>(eng::EngineOptions{headless, 60, 7});
    engine->LoadSceneNow("PlayerVsPlayer");
    ctrl = engine->FindComponent<PVPGameController>();
    if (ctrl && matchSeconds > 0) ctrl->PVPGameTime = matchSeconds;
    engine->SetHooks({[this](eng::Engine& e) { Play(e); }, {}});
  }

  // Step 1 of every frame, where the on-screen buttons act.
  void Play(eng::Engine& e) {
    if (!ctrl) return;
    int64_t f = e.Frame();
    if (f == 1) {
      ctrl->SelectSkin(1);
      ctrl->SelectSkin(2);
    }
    if (!ctrl->Playing()) return;
    for (PlayerController* p : {ctrl->player1, ctrl->player2}) BusyPlayer(*p, f);
  }

  bool ResultShown() const { return ctrl && ctrl->ResultUI && ctrl->ResultUI->node()->ActiveSelf(); }

  // Throws whenever ready, walks one way for 1.5 s, then the other, flashes now and then.
  static void BusyPlayer(PlayerController& p, int64_t f) {
    p.OnGrab();
    int64_t phase = (f + p.PlayerNumber * 40) % 180;
    if (phase == 0) {
      p.ButtonExit("left");
      p.ButtonEnter("right");
    } else if (phase == 90) {
      p.ButtonExit("right");
      p.ButtonEnter("left");
    }
    if (f % 420 == 200) p.OnFlash();
  }
};

// The single-player arena: the balance tool's reference human against the
// computer, from the ready panel to the first result.
struct SoloArena {
  std::unique_ptr<eng::Engine> engine;
  PVAGameController* ctrl = nullptr;
  std::unique_ptr<solo_match::ReferenceHuman> human;

  explicit SoloArena(bool headless = true, uint64_t seed = 7) {
    engine = std::make_unique<eng::Engine>(eng::EngineOptions{headless, 60, seed});
    engine->LoadSceneNow("PlayerVsComputer");
    ctrl = engine->FindComponent<PVAGameController>();
    if (ctrl) human = std::make_unique<solo_match::ReferenceHuman>(ctrl->player, engine->FindComponent<AiController>(),
                                                                 seed * 7919 + 1);
    engine->SetHooks({[this](eng::Engine& e) { Play(e); }, {}});
  }
  void Play(eng::Engine& e) {
    if (!ctrl) return;
    if (e.Frame() == 1) ctrl->SelectSkin();
    if (ctrl->Playing() && human) human->Act(e.time().time);
  }
  bool ResultShown() const { return ctrl && ctrl->ResultUI && ctrl->ResultUI->node()->ActiveSelf(); }
};

}  // namespace match_bench
