#pragma once
// The single-player match: one human fighter (player number 2, at the bottom)
// against the computer fighter (player number 0, at the top). The clock runs
// down from PVAGameTime plus the skins' play-time bonus; every catch by the
// human adds five seconds and pays kill gold, buffs and minions it takes pay
// gold, and at 0 the result card pays the match gold with the skins' gold
// bonus, records the best score and offers one continue.
//
// Messages received besides the base's: msg::GetGold and msg::GetMinion (gold
// record) from the human fighter, msg::GetMinionByCom from the computer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/render.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "matches/game_controller.h"
#include "platform/guarded.h"
#include "profile/trophies.h"

class AiHooks;
class PlayerController;

class PVAGameController : public GameController {
 public:
  PVAGameController();
  ~PVAGameController() override;

  void Start() override;
  void Update() override;
  void HashState(eng::StateHash& h) const override;
  void OnDestroy() override;

  // Bound to the ready panel's buttons ("previous" / "next").
  void ChangePlayerSkin(std::string direction);
  void SelectSkin();
  // The pause panel's resume button (and the pause key).
  void OnResume();
  // The on-screen pause button: the same as the pause key.
  void OnPause();
  // Continues the match; the scene calls it once a rewarded ad was watched to its end.
  void FinishedViewAds();
  // The handler of the result card's continue button itself: nothing (the
  // scene binds the continue to a rewarded ad).
  void OnButtonAds() {}
  // The result card's restart button: the rate prompt, or a new match.
  void OnRestart();
  // The rate prompt's yes (true) and no (false).
  void RateUs(bool yes);

  // Scene fields, in declaration order.
  eng::Image* playerSkin = nullptr;
  std::vector<eng::Sprite> skins;  // preview per catalogue skin, by SkinList
  eng::Panel* ReadyUI = nullptr;
  eng::Panel* GameUI = nullptr;
  eng::Panel* ResultUI = nullptr;  // carries the Animator that plays "DrawResultCardDown"
  eng::Panel* PauseUI = nullptr;
  eng::Button* PauseBtn = nullptr;  // greyed out from the clock's end: nothing is left to pause
  eng::Panel* RateUsUI = nullptr;
  eng::Panel* Btns = nullptr;
  PlayerController* player = nullptr;
  AiHooks* com = nullptr;
  float PVAGameTime = 60;
  eng::Text* PlayerScoreText = nullptr;
  eng::Text* TimerText = nullptr;
  eng::Text* TimerText_10sec = nullptr;
  eng::Text* ResultScoreText = nullptr;
  eng::Text* ResultGoldText = nullptr;
  eng::Image* ResultHighScore = nullptr;  // starts disabled
  eng::Image* RateUsWindow = nullptr;
  eng::Image* RateYes = nullptr;
  eng::Image* RateNo = nullptr;
  std::array<eng::Sprite, 2> RateWindowImg;  // 0 Korean, 1 English
  std::array<eng::Sprite, 2> RateYesImg;
  std::array<eng::Sprite, 2> RateNoImg;
  eng::Template goldEffect;  // a node with a GoldTextEffect
  eng::Button* BtnAds = nullptr;
  // The mark of a trophy this result reached for the first time: its
  // picture and name, in the card's empty lower third (starts hidden).
  eng::Panel* NewTrophy = nullptr;
  eng::Image* NewTrophyImage = nullptr;
  eng::Text* NewTrophyCaption = nullptr;
  eng::Text* NewTrophyName = nullptr;
  std::array<eng::Sprite, Trophies::Count> TrophyImg;  // the lit pictures, lowest trophy first

  // Read-outs for tests and tools.
  int32_t PlayerScore() const { return playerScore; }
  int32_t ComScore() const { return comScore; }
  int32_t MatchGold() const { return gold; }
  int32_t BonusGold() const { return bonusGold; }
  int32_t MinionCount() const { return minionCount; }
  bool Playing() const { return play; }
  bool CanContinue() const { return canContinue; }
  bool MinionAlive() const { return minionAlive; }
  float TimeLeft() const { return gameTimer; }
  float MinionTimer() const { return minionTimer; }

 protected:
  void GameStart() override;
  void GetScore(int playerNumber) override;
  void OnGameEnd() override;
  void GetMinion(GoldEffectInfo goldInfo);

 private:
  void GetGold(GoldEffectInfo goldInfo);
  void GetMinionByCom();
  eng::Routine DelayResult();
  eng::Routine GetGoldWithDelayForKill(int gold);
  void ContinueForRewards();
  // Shows the mark of trophy n, or hides it when n is 0.
  void ShowNewTrophy(int n);
  void OnCheaterDetected() { cheaterDetected = true; }
  void ShowGoldAt(int amount, eng::Vec3 pos);
  int MinionTier() const;

  bool cheaterDetected = false;
  plat::GuardedInt comScore;
  plat::GuardedInt playerScore;
  plat::GuardedInt gold;
  plat::GuardedInt bonusGold;
  plat::GuardedInt minionCount;
  std::vector<std::string>& skinUnlock;
  bool canContinue = false;
  // What this match's results have paid into the profile and put in its records so far.
  plat::GuardedInt paidGold;
  bool recordedMatch_ = false;
  int recordedCatches_ = 0;

  int tamperListener_ = -1;
  bool quitting_ = false;
};

// The result card's continue: a rewarded ad, and the continue once it has been
// watched to its end. Skipped, it does nothing; with no ad ready the ad layer
// logs it and the card stays. (The ad layer pays its own 100 gold for every
// completed rewarded ad.)
class ContinueByRewardedAd : public eng::Component {
 public:
  PVAGameController* controller = nullptr;

  // Bound to the continue button.
  void Offer();
  bool Waiting() const { return waiting_; }

  void Awake() override;
  void OnDestroy() override;
  ~ContinueByRewardedAd() override;

 private:
  void Unsubscribe();
  bool waiting_ = false;
  int completedId_ = -1;
  int skippedId_ = -1;
};
