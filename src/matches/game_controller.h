#pragma once
// Arena controller base: what both matches share. Buff and minion spawning,
// the match clock and its display, the pause key, the kill-streak announcer,
// the skin chooser and the way back to the title. It is the one receiver of
// the messages fighters send by name to the object tagged "GameController"
// (the table is fighters/messages.h): msg::GetScore and msg::GetBuff.
// A gold gain travels as eng::ValueAt{Gold, EffectPos} (GoldEffectInfo).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/core/routine.h"
#include "engine/core/state_hash.h"
#include "engine/ui/ui.h"
#include "platform/guarded.h"

enum class AnnounceScript : int32_t;

class GameController : public eng::Component {
 public:
  // One gold gain reported by a fighter, and where to show it.
  class GoldEffectInfo {
   public:
    int32_t Gold;
    eng::Vec3 EffectPos;
    GoldEffectInfo(int32_t gold, eng::Vec3 effectPos) : Gold(gold), EffectPos(effectPos) {}
    // The message form and back.
    eng::ValueAt ToMsg() const { return eng::ValueAt{Gold, EffectPos}; }
    static GoldEffectInfo FromMsg(const eng::ValueAt& v) { return GoldEffectInfo(v.value, v.pos); }
  };

  GameController();
  ~GameController() override = default;

  // Bound to on-screen buttons: click, then the title scene.
  void BackToMain();
  // The pause panel's home button: out of a running match to the title, with
  // time running again. Nothing is paid or saved on the way.
  void LeaveMatch();
  void HashState(eng::StateHash& h) const override;

  // Fields, in declaration order.
 protected:
  bool play = false;

 public:
  std::vector<eng::Template> Zorboquixs;  // one per catalogue skin, by SkinList

 protected:
  plat::GuardedFloat gameTimer;

 public:
  float buffGenInterval = 0;

 protected:
  float blueTimer = 0;
  float redTimer = 0;
  float minionTimer = 0;
  bool blueAlive = false;
  bool redAlive = false;
  bool minionAlive = false;

 public:
  eng::Template redPrefab;
  eng::Template bluePrefab;
  std::vector<eng::Template> minionPrefabs;  // tiers 0, 1, 2

 protected:
  int32_t recentKiller = -1;
  int32_t killCount = 0;

  // Overridden by each match.
  virtual void GetScore(int playerNumber) { (void)playerNumber; }
  virtual void GameStart() {}
  virtual void OnGameEnd() {}

  void GenerateMinion(int minionType);
  void GenerateBlue();
  void GenerateRed();
  void GetBuff(std::string buff);

  // ---- shared rules, used by the match controllers' per-frame steps

  // Counts the buff countdowns down by the frame time and creates a buff whose
  // countdown has run out.
  void BuffSpawnCycle(float frameTime);
  // Shows the clock on every clock text and the last-seconds texts (alpha of
  // their colour = lastSecondsAlpha); at 0 or less calls OnGameEnd.
  void ClockDisplay(std::initializer_list<eng::Text*> lastSecondsTexts,
                    std::initializer_list<eng::Text*> clockTexts, float lastSecondsAlpha);
  // Escape went down: pause (time scale 0, show pauseUI) or resume.
  void PauseKey(eng::Widget* pauseUI);
  // Last in the per-frame step: the pause key while the match runs, and a
  // pause when the player has looked away (Input::LookedAway). Once it
  // has ended, a pause from the on-screen button in the frame the clock ran
  // out is undone, or the result would wait forever at time scale 0.
  void PauseStep(eng::Widget* pauseUI);
  // The on-screen pause button: the same as the pause key, refused once the
  // match has ended.
  void PauseButton(eng::Widget* pauseUI);
  // Time scale 1 and the pause panel hidden.
  void ResumeFrom(eng::Widget* pauseUI);
  // The robot template of a skin, or nullptr when the scene has none for it.
  const eng::Template* ZorboquixOf(int skin) const;
  // Picks and announces the line for a score of player p; scoresBefore is the
  // sum of both sides' scores before it. In single play a score of the
  // computer (player 0) that is neither a repeat, first blood nor a shutdown
  // is "killed by enemy".
  AnnounceScript StreakAnnounce(int p, int scoresBefore, bool singlePlay);
  // The skin chooser on one profile seat (0 single player, 1 and 2 the two-player seats).
  void ChangeSkin(int seat, const std::string& direction, eng::Image* preview,
                  const std::vector<eng::Sprite>& skins, const std::vector<std::string>& unlocked);

  // Widgets are shown and hidden through their nodes.
  static void Show(eng::Widget* w, bool on);
  static bool Showing(const eng::Widget* w);

 private:
  eng::Routine WaitMinionGenerate(int minionType);
};

// The skin chooser's step: the next unlocked skin from `current` in the
// direction given (-1, 0 or 1); with nothing unlocked, `current`.
int StepUnlockedSkin(int current, int step, const std::vector<std::string>& unlocked);

// Display helpers shared by the arena screens.
namespace match_fmt {
// Format "0": nearest whole number, a half rounding up.
std::string Whole(float v);
// Format "0.0": nearest tenth.
std::string Tenths(float v);
// The last-seconds colour at t seconds left: white at 10, pure red at 0.
eng::Color LastSecondsColor(float t, float alpha);
}  // namespace match_fmt
