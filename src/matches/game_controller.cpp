/*
 * Runs the parts of a match around the fighters: minions and buff pickups, the clock, pausing,
 * kill streak calls and skin choice. A GetBuff message marks a pickup as taken, and BuffSpawnCycle
 * then counts down to its replacement. The play flag gates pausing, and the engine's time scale
 * carries the pause itself, so code that leaves a pause has to set it back to 1. ClockDisplay both
 * shows gameTimer and calls OnGameEnd once it has run out.
 */
#include "matches/game_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "engine/core/animation.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "fighters/messages.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

namespace {

void PlaySfx(Sfx s) {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(s);
}

}  // namespace

namespace match_fmt {

// The clocks show these every frame: whole numbers are written without
// printf's float formatting, which cost more than the rest of the clock.
constexpr double kPlainLimit = 1e12;

std::string Whole(float v) {
  // A half rounds up; done in double so 2.5f stays exactly a half.
  double r = std::floor(double(v) + 0.5);
  // Negative and very large values fall through to printf. Halves go up there too: -2.5 gives -2.
  if (r >= 0 && r < kPlainLimit) return std::to_string(static_cast<long long>(r));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
  return buf;
}

std::string Tenths(float v) {
  // Rounds before splitting, so a carry reaches the whole part: 9.96 gives 100 tenths and "10.0".
  // A clock at 0.04 already reads "0.0".
  double k = std::floor(double(v) * 10.0 + 0.5);  // tenths
  if (k >= 0 && k < kPlainLimit) {
    long long t = static_cast<long long>(k);
    return std::to_string(t / 10) + "." + char('0' + t % 10);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", k / 10.0 == 0 ? 0.0 : k / 10.0);
  return buf;
}

// Fades from white to red and expects t from 0 to 10: at 10 green and blue are 1, at 5 they are
// 0.5, at 0 only red is left.
eng::Color LastSecondsColor(float t, float alpha) {
  return eng::Color{1.0f, t * 0.1f, t * 0.1f, alpha};
}

}  // namespace match_fmt

GameController::GameController() {
  OnMessage(msg::GetScore, [this](const eng::MsgArg& a) {
    // The payload must be exactly an int, which is why the fighter converts its PlayerNumber; a
    // payload of another type is ignored.
    if (const int* p = std::get_if<int>(&a)) GetScore(*p);
  });
  OnMessage(msg::GetBuff, [this](const eng::MsgArg& a) {
    if (const std::string* s = std::get_if<std::string>(&a)) GetBuff(*s);
  });
}

void GameController::BackToMain() {
  PlaySfx(Sfx::Button);
  engine().LoadScene("Main");
}

void GameController::HashState(eng::StateHash& h) const {
  h.Add(play), h.Add(float(gameTimer)), h.Add(buffGenInterval);
  h.Add(blueTimer), h.Add(redTimer), h.Add(minionTimer);
  h.Add(blueAlive), h.Add(redAlive), h.Add(minionAlive);
  h.Add(recentKiller), h.Add(killCount);
}

void GameController::LeaveMatch() {
  // A match left from the pause screen still has time scale 0, so it is restored before the scene
  // changes.
  engine().SetTimeScale(1);
  BackToMain();
}

void GameController::GenerateMinion(int minionType) {
  StartRoutine(WaitMinionGenerate(minionType), "WaitMinionGenerate");
}

eng::Routine GameController::WaitMinionGenerate(int minionType) {
  // An index out of range or an empty slot spawns nothing.
  if (minionType < 0 || minionType >= int(minionPrefabs.size()) || !minionPrefabs[minionType])
    co_return;
  eng::Engine& e = engine();
  eng::Template t = minionPrefabs[minionType];
  float x = e.RandomRange(-3.0f, 3.0f);
  float y = e.RandomRange(-0.5f, 0.5f);
  float rot = float(e.RandomRange(0, 2)) * 180.0f;
  eng::Node* minion = e.Instantiate(t, eng::Vec3{x, y, 0}, rot);
  eng::ClipAnimation* anim = minion ? minion->Get<eng::ClipAnimation>() : nullptr;
  if (!anim) co_return;
  // The appearance clip plays by itself; idle takes over once it has finished.
  while (true) {
    if (!e.IsAlive(minion)) co_return;  // caught before it finished appearing
    // The animation belongs to the minion, so it is touched only after the IsAlive test has passed
    // in this step.
    if (!anim->IsPlaying()) {
      anim->Play("MinionIdle");
      co_return;
    }
    co_await eng::NextStep();
  }
}

void GameController::GenerateBlue() {
  // Blue appears on the left and red at the mirrored spot on the right, turned the opposite way.
  if (bluePrefab) engine().Instantiate(bluePrefab, eng::Vec3{-5.2f, 0, 0}, 90.0f);
}

void GameController::GenerateRed() {
  if (redPrefab) engine().Instantiate(redPrefab, eng::Vec3{5.2f, 0, 0}, 270.0f);
}

// Clearing the flag is what lets BuffSpawnCycle count that colour's timer down; other names change
// nothing.
void GameController::GetBuff(std::string buff) {
  if (buff == "Blue")
    blueAlive = false;
  else if (buff == "Red")
    redAlive = false;
}

void GameController::BuffSpawnCycle(float frameTime) {
  // A timer runs only while its pickup is gone. Once it drops below zero the pickup is spawned and
  // the timer refilled, and it then stands still until GetBuff reports the next take.
  if (!blueAlive) blueTimer -= frameTime;
  if (!redAlive) redTimer -= frameTime;
  if (blueTimer < 0) {
    GenerateBlue();
    blueAlive = true;
    blueTimer = buffGenInterval;
  }
  if (redTimer < 0) {
    GenerateRed();
    redAlive = true;
    redTimer = buffGenInterval;
  }
}

void GameController::ClockDisplay(std::initializer_list<eng::Text*> lastSecondsTexts,
                                  std::initializer_list<eng::Text*> clockTexts,
                                  float lastSecondsAlpha) {
  float t = gameTimer;
  if (t <= 0) {
    for (eng::Text* x : lastSecondsTexts)
      if (x) x->SetText("0.0");
    // Called each time the clock is shown with no time left, not just the first time.
    OnGameEnd();
  } else if (t <= 10) {
    // The range includes 10 itself. The last-seconds texts show tenths here while the ordinary
    // clock below goes on in whole seconds.
    std::string s = match_fmt::Tenths(t);
    eng::Color c = match_fmt::LastSecondsColor(t, lastSecondsAlpha);
    for (eng::Text* x : lastSecondsTexts)
      if (x) {
        x->SetText(s);
        x->color = c;
      }
  } else {
    // Blanks the last-seconds texts whenever more than 10 seconds remain.
    for (eng::Text* x : lastSecondsTexts)
      if (x) x->SetText("");
  }
  // Read again: the clock text comes after the end of the match has begun.
  std::string clock = match_fmt::Whole(std::clamp(float(gameTimer), 0.0f, 99999.0f));
  for (eng::Text* x : clockTexts)
    if (x) x->SetText(clock);
}

void GameController::PauseKey(eng::Widget* pauseUI) {
  if (engine().input().GetKeyDown("Escape")) PauseButton(pauseUI);
}

void GameController::ResumeFrom(eng::Widget* pauseUI) {
  engine().SetTimeScale(1);
  Show(pauseUI, false);
}

void GameController::PauseStep(eng::Widget* pauseUI) {
  if (play) {
    // Runs before the look-away test below. PauseButton is a toggle, so without the check of
    // Showing there, looking away after Escape has opened the screen would resume the match.
    PauseKey(pauseUI);
    // The player looked away (another window, minimised, the phone's home
    // key): the match waits, paused, until the player resumes it.
    if (engine().input().LookedAway() && !Showing(pauseUI)) PauseButton(pauseUI);
  } else if (Showing(pauseUI)) {
    // The match ended with the pause screen open: close it and let time run again.
    ResumeFrom(pauseUI);
  }
}

void GameController::PauseButton(eng::Widget* pauseUI) {
  // Once play is false the button does nothing; PauseStep closes a screen still open.
  if (!play) return;
  if (Showing(pauseUI)) {
    ResumeFrom(pauseUI);
  } else {
    engine().SetTimeScale(0);
    Show(pauseUI, true);
  }
}

const eng::Template* GameController::ZorboquixOf(int skin) const {
  // A bad index or an empty slot gives null. Otherwise the pointer leads into the Zorboquixs
  // vector and holds only until that vector is changed.
  if (skin < 0 || skin >= int(Zorboquixs.size()) || !Zorboquixs[size_t(skin)]) return nullptr;
  return &Zorboquixs[size_t(skin)];
}

AnnounceScript GameController::StreakAnnounce(int p, int scoresBefore, bool singlePlay) {
  static constexpr AnnounceScript kRun[] = {
      AnnounceScript::DoubleKill,   AnnounceScript::TripleKill,  AnnounceScript::QuadraKill,
      AnnounceScript::PentaKill,    AnnounceScript::KillingSpree, AnnounceScript::Rampage,
      AnnounceScript::Unstoppable,  AnnounceScript::Dominating,  AnnounceScript::Godlike,
      AnnounceScript::Legendary};
  AnnounceScript line;
  if (p == recentKiller) {
    int k = killCount;
    // For one fighter scoring in a row, the first score leaves killCount at 1, the second reads k
    // = 1 and gets DoubleKill, the third reads 2 and gets TripleKill. From the eleventh on, the
    // clamp keeps it at Legendary.
    killCount = k + 1;
    // k counts this fighter's scores in a row before this one; k >= 1 here.
    int i = std::clamp(k - 1, 0, int(std::size(kRun)) - 1);
    line = kRun[i];
  } else {
    // Order matters: the match's first score wins over the rest, and ending a run of three or more
    // is called before the plain kill lines.
    if (scoresBefore == 0)
      line = AnnounceScript::FirstBlood;
    else if (killCount >= 3)
      line = AnnounceScript::Shutdown;
    else if (singlePlay && p == 0)
      line = AnnounceScript::KilledByEnemy;
    else
      line = AnnounceScript::KillEnemy;
    // Changed only after the line is chosen, because the Shutdown test needs the length of the run
    // just ended.
    recentKiller = p;
    killCount = 1;
  }
  if (auto* sm = SoundManager::Instance()) sm->Announce(line);
  return line;
}

void GameController::ChangeSkin(int seat, const std::string& direction, eng::Image* preview,
                                const std::vector<eng::Sprite>& skins,
                                const std::vector<std::string>& unlocked) {
  PlaySfx(Sfx::Button);
  GameManager& gm = GameManager::Instance();
  SkinList current = seat == 0 ? gm.PlayerSkin() : seat == 1 ? gm.Player1Skin() : gm.Player2Skin();
  // Any other direction gives step 0, which saves nothing and only refreshes the preview.
  int step = direction == "previous" ? -1 : direction == "next" ? 1 : 0;
  if (step != 0) {
    current = SkinList(StepUnlockedSkin(int(current), step, unlocked));
    gm.SetPlayerSkin(seat, current);
  }
  int idx = int(current);
  // A skin without a matching sprite leaves the preview as it was.
  if (preview && idx >= 0 && idx < int(skins.size())) preview->sprite = skins[size_t(idx)];
}

void GameController::Show(eng::Widget* w, bool on) {
  if (w) w->node()->SetActive(on);
}

bool GameController::Showing(const eng::Widget* w) {
  return w && w->node()->ActiveSelf();
}

int StepUnlockedSkin(int current, int step, const std::vector<std::string>& unlocked) {
  const int n = int(GameConsts::Skins.size());
  auto selectable = [&](int s) {
    // An entry counts as unlocked only if its English name matches exactly.
    const std::string& name = GameConsts::Skins[size_t(s)].SkinName_EN;
    return std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end();
  };
  if (step == 0 || n <= 0) return current;
  // One full cycle at most: with nothing selectable the seat keeps its skin.
  for (int i = 1; i <= n; ++i) {
    // C++ keeps the sign of a negative remainder, so n is added before the second one: with 5
    // skins, stepping back from 0 gives -1, then 4. At i = n the candidate is the current skin
    // again.
    int cand = ((current + step * i) % n + n) % n;
    if (selectable(cand)) return cand;
  }
  return current;
}
