/*
 * Runs a two-player match from the ready panel to the result card, on one device or, with shared
 * set, as an online match. Start goes straight to GameStart when both skins are preset; otherwise
 * SelectSkin gets there once both button panels are hidden. The play flag then lets Update run the
 * clock and the buffs, until OnGameEnd's routine clears it, waits a second and shows the card. The
 * engine's time scale is state that outlasts a single method: the result and the online end panel
 * set it to 0, while Start and LeaveOnline put it back to 1.
 */
#include "matches/pvp_game_controller.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "fighters/player_controller.h"
#include "matches/online_service.h"
#include "profile/strings.h"
#include "profile/game_manager.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

namespace {

// The last-seconds texts of this mode are fainter: they sit over the arena.
constexpr float kLastSecondsAlpha = 0.35f;

}  // namespace

// skinUnlock is a reference, so both ChangeSkin calls work on the game manager's own list, which
// must outlive this controller.
PVPGameController::PVPGameController() : skinUnlock(GameManager::Instance().SkinUnlock()) {}

void PVPGameController::HashState(eng::StateHash& h) const {
  GameController::HashState(h);
  // PVPGameTime is the configured length of the match, not the running clock. A value that differs
  // between the devices, such as ownNumber, must stay out, or equal matches would hash
  // differently.
  h.Add(p1Score), h.Add(p2Score), h.Add(PVPGameTime);
}

void PVPGameController::Start() {
  play = false;
  blueTimer = buffGenInterval;
  redTimer = buffGenInterval;

  Show(GameUI, false);
  Show(ResultUI, false);
  Show(ReadyUI, true);

  auto preview = [this](eng::Image* img, SkinList s) {
    // A skin number outside the sprite list leaves the image as the scene set it.
    int i = int(s);
    if (img && i >= 0 && i < int(skins.size())) img->sprite = skins[size_t(i)];
  };
  preview(rPlayer1Skin, SkinList(SkinOf(1)));
  preview(rPlayer2Skin, SkinList(SkinOf(2)));

  if (P1ScoreText) P1ScoreText->SetText("0");
  if (P2ScoreText) P2ScoreText->SetText("0");

  gameTimer = PVPGameTime;
  // DelayResult leaves the time scale at 0 and OnRestart does not restore it before reloading the
  // scene, so a new match sets it here.
  engine().SetTimeScale(1);
  // One preset alone is not enough: the match then still waits for both confirmations.
  if (presetSkin1 >= 0 && presetSkin2 >= 0) {
    Show(P1SBtns, false);
    Show(P2SBtns, false);
    GameStart();
  }
}

int PVPGameController::SkinOf(int seat) const {
  int preset = seat == 1 ? presetSkin1 : presetSkin2;
  if (preset >= 0) return preset;
  GameManager& gm = GameManager::Instance();
  return int(seat == 1 ? gm.Player1Skin() : gm.Player2Skin());
}

void PVPGameController::Update() {
  if (play) {
    float dt = float(engine().DeltaTime());
    gameTimer -= dt;
    BuffSpawnCycle(dt);
    ClockDisplay({TimerText_10sec_1, TimerText_10sec_2}, {TimerText1, TimerText2},
                 kLastSecondsAlpha);
    // The clock may just have ended the match; the pause key is for running play.
    if (!shared)
      PauseStep(PauseUI);
    else if (engine().input().GetKeyDown("Escape"))
      OnPause();
  } else if (engine().input().GetKeyDown("Escape") && (Showing(ResultUI) || Showing(OnlineEndUI))) {
    if (shared)
      LeaveOnline();
    else
      BackToMain();
  }
  if (shared && RematchText && Showing(ResultUI)) {
    OnlineService* s = OnlineService::Get();
    // With neither side asking, the line stays empty and clears an earlier text. This device's own
    // request takes precedence over the partner's.
    std::string line;
    if (s && s->RematchAsked())
      line = Strings::OnlineText(Strings::Online::WaitPartner);
    else if (s && s->PartnerRematch())
      line = Strings::OnlineText(Strings::Online::PartnerRematch);
    if (RematchText->Value() != line) RematchText->SetText(line);
  }
}

void PVPGameController::OnlineEnded() {
  OnlineService* s = OnlineService::Get();
  const OnlineService::Failure f = s ? s->failure() : OnlineService::Failure::Broken;
  const Strings::Online words = OnlineService::Words(f);
  if (OnlineEndText) OnlineEndText->SetText(Strings::OnlineText(words));
  Show(PauseUI, false);
  Show(ResultUI, false);
  Show(OnlineEndUI, true);
  engine().SetTimeScale(0);  // nothing of the match goes on alone
}

void PVPGameController::LeaveOnline() {
  if (OnlineService* s = OnlineService::Get()) s->Cancel();
  engine().SetTimeScale(1);
  BackToMain();
}

void PVPGameController::ChangeP1Skin(std::string direction) {
  ChangeSkin(1, direction, rPlayer1Skin, skins, skinUnlock);
}

void PVPGameController::ChangeP2Skin(std::string direction) {
  ChangeSkin(2, direction, rPlayer2Skin, skins, skinUnlock);
}

void PVPGameController::SelectSkin(int playerNumber) {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::Button);
  // The hidden button panels are the only record of who has confirmed, which is what the start
  // condition below reads.
  if (playerNumber == 2)
    Show(P2SBtns, false);
  else if (playerNumber == 1)
    Show(P1SBtns, false);
  // Starts once, when the second player confirms.
  if (!play && Showing(ReadyUI) && !Showing(P1SBtns) && !Showing(P2SBtns)) GameStart();
}

void PVPGameController::GameStart() {
  Show(GameUI, true);
  Show(ReadyUI, false);
  if (player1)
    if (const eng::Template* t = ZorboquixOf(SkinOf(1))) player1->Initiate(*t);
  if (player2)
    if (const eng::Template* t = ZorboquixOf(SkinOf(2))) player2->Initiate(*t);
  if (auto* sm = SoundManager::Instance()) sm->Announce(AnnounceScript::Welcome);
  play = true;
}

void PVPGameController::GetScore(int playerNumber) {
  // The sum is taken before the point is added: at 2 : 1 the announcer gets 3, though the total
  // becomes 4.
  StreakAnnounce(playerNumber, p1Score + p2Score, false);
  if (playerNumber == 2) {
    ++p2Score;
    if (P2ScoreText) P2ScoreText->SetText(std::to_string(p2Score));
  } else if (playerNumber == 1) {
    ++p1Score;
    if (P1ScoreText) P1ScoreText->SetText(std::to_string(p1Score));
  }
}

void PVPGameController::OnGameEnd() { StartRoutine(DelayResult(), "DelayResult"); }

eng::Routine PVPGameController::DelayResult() {
  // Cleared before the wait, so that Update no longer runs the clock during that second.
  play = false;
  Show(GameUI, false);
  if (player1) player1->OnGameEnd();
  if (player2) player2->OnGameEnd();
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::GameOver);
  co_await eng::Seconds(1.0f);

  eng::Color bar;
  float cardRotation = 0;
  if (p1Score > p2Score) {
    bar = {1, 0, 0, 1};
    Show(RedWin, true);
    cardRotation = 180;  // face player 1, at the top of the screen
  } else if (p1Score == p2Score) {
    bar = {0, 1, 0, 1};
    Show(Draw1, true);
    Show(Draw2, true);
  } else {
    bar = {0, 0, 1, 1};
    Show(BlueWin, true);
  }
  if (ResultDecoBar) ResultDecoBar->color = bar;
  // On a device of its own each player reads the card upright.
  if (ResultScreen) ResultScreen->node()->SetLocalRotation(shared ? 0 : cardRotation);
  // ownNumber stays 0 on a single device, which leaves the outcome words alone. For seat 2 at a
  // score of 3 : 1, mine is 1 and theirs is 3, so only OutcomeLose shows.
  if (ownNumber > 0) {
    int mine = ownNumber == 1 ? p1Score : p2Score, theirs = ownNumber == 1 ? p2Score : p1Score;
    Show(OutcomeWin, mine > theirs);
    Show(OutcomeLose, mine < theirs);
    Show(OutcomeDraw, mine == theirs);
  }
  if (ResultScore) ResultScore->SetText(std::to_string(p1Score) + "  :  " + std::to_string(p2Score));

  Show(ResultUI, true);
  engine().SetTimeScale(0);
  GameManager::Instance().ShowInterstitial();
}

void PVPGameController::OnResume() {
  if (shared)
    Show(PauseUI, false);  // nothing was stopped
  else
    ResumeFrom(PauseUI);
}

void PVPGameController::OnPause() {
  // The shared clock stops for nobody: the panel only offers to leave.
  if (shared) {
    // The panel toggles only during play, so it cannot be opened over the result card.
    if (play) Show(PauseUI, !Showing(PauseUI));
    return;
  }
  PauseButton(PauseUI);
}

void PVPGameController::OnRestart() {
  if (!shared) {
    // The scores are not reset by this class; the reloaded scene's controller starts with them at
    // 0.
    engine().LoadScene("PlayerVsPlayer");
    return;
  }
  // A rematch once both devices have asked; the session starts it.
  if (OnlineService* s = OnlineService::Get()) s->Rematch();
}
