#pragma once
// The two-player match on one device: both players pick a skin, the clock runs
// down from PVPGameTime, each catch scores for the catcher, and at 0 the result
// card shows the winner (player 1 is the red side, player 2 the blue side).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/render.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "matches/game_controller.h"

class PlayerController;

class PVPGameController : public GameController {
 public:
  PVPGameController();

  void Start() override;
  void Update() override;
  void HashState(eng::StateHash& h) const override;

  // Bound to the ready panel's buttons ("previous" / "next"; 1 or 2).
  void ChangeP1Skin(std::string direction);
  void ChangeP2Skin(std::string direction);
  void SelectSkin(int playerNumber);
  // The pause panel's resume button (and the pause key).
  void OnResume();
  // The on-screen pause button: the same as the pause key.
  void OnPause();
  // The result panel's restart button: a fresh match in a reloaded scene.
  void OnRestart();

  // Scene fields, in declaration order.
  eng::Image* rPlayer1Skin = nullptr;
  eng::Image* rPlayer2Skin = nullptr;
  std::vector<eng::Sprite> skins;  // preview per catalogue skin, by SkinList
  eng::Panel* ReadyUI = nullptr;
  eng::Panel* GameUI = nullptr;
  eng::Panel* ResultUI = nullptr;
  eng::Panel* P1SBtns = nullptr;
  eng::Panel* P2SBtns = nullptr;
  eng::Text* P1ScoreText = nullptr;
  eng::Text* P2ScoreText = nullptr;
  eng::Text* TimerText1 = nullptr;
  eng::Text* TimerText2 = nullptr;
  eng::Text* TimerText_10sec_1 = nullptr;
  eng::Text* TimerText_10sec_2 = nullptr;
  eng::Panel* PauseUI = nullptr;
  eng::Text* ResultScore = nullptr;
  eng::Image* RedWin = nullptr;
  eng::Image* BlueWin = nullptr;
  eng::Image* Draw1 = nullptr;
  eng::Image* Draw2 = nullptr;
  eng::Image* ResultScreen = nullptr;
  eng::Image* ResultDecoBar = nullptr;
  PlayerController* player1 = nullptr;
  PlayerController* player2 = nullptr;
  float PVPGameTime = 60;
  // An online match (scene): both skins come from the two devices, the match
  // starts with the scene, and no pause stops the shared clock.
  int presetSkin1 = -1;
  int presetSkin2 = -1;
  bool shared = false;
  eng::Text* WaitingText = nullptr;  // online: shown while the partner's input is late
  // Online, per device: which seat is this device's (1 the host, 2 the
  // joiner), the words of the outcome for it, the rematch's state, and the
  // panel that says why the match has ended early.
  int ownNumber = 0;
  eng::Widget* OutcomeWin = nullptr;
  eng::Widget* OutcomeLose = nullptr;
  eng::Widget* OutcomeDraw = nullptr;
  eng::Text* RematchText = nullptr;
  eng::Panel* OnlineEndUI = nullptr;
  eng::Text* OnlineEndText = nullptr;

  // Online: the session has ended the match (the partner left, a desync, a
  // lost link): the end panel says why.
  void OnlineEnded();
  // Online: the result card's and pause panel's way home; the partner is told.
  void LeaveOnline();
  bool ResultShowing() const { return Showing(ResultUI); }

  // Read-outs for tests and tools.
  int32_t P1Score() const { return p1Score; }
  int32_t P2Score() const { return p2Score; }
  bool Playing() const { return play; }
  float TimeLeft() const { return gameTimer; }

 protected:
  void GameStart() override;
  void GetScore(int playerNumber) override;
  void OnGameEnd() override;

 private:
  eng::Routine DelayResult();
  int SkinOf(int seat) const;

  int32_t p1Score = 0;
  int32_t p2Score = 0;
  std::vector<std::string>& skinUnlock;
};
