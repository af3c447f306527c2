#include "matches/pva_game_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "fighters/ai_hooks.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "profile/trophies.h"
#include "screens/gold_text_effect.h"
#include "services/ad_manager.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

namespace {

// The last-seconds text sits over the arena: half see-through.
constexpr float kLastSecondsAlpha = 0.5f;
constexpr float kMinionDelayMin = 5, kMinionDelayMax = 7;
constexpr float kKillGoldDelay = 0.3f;  // the robot is being dragged in by then
constexpr int kHumanNumber = 2, kComputerNumber = 0;
constexpr int kRateScore = 10;          // a new best of at least this asks for a rating
const char* const kAlreadyRate = "AlreadyRate";

void PlaySfx(Sfx s) {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(s);
}

}  // namespace

PVAGameController::PVAGameController() : skinUnlock(GameManager::Instance().SkinUnlock()) {
  OnMessage(msg::GetGold, [this](const eng::MsgArg& a) {
    if (const auto* v = std::get_if<eng::ValueAt>(&a)) GetGold(GoldEffectInfo::FromMsg(*v));
  });
  OnMessage(msg::GetMinion, [this](const eng::MsgArg& a) {
    if (const auto* v = std::get_if<eng::ValueAt>(&a)) GetMinion(GoldEffectInfo::FromMsg(*v));
  });
  OnMessage(msg::GetMinionByCom, [this](const eng::MsgArg&) { GetMinionByCom(); });
}

PVAGameController::~PVAGameController() {
  if (tamperListener_ >= 0) plat::TamperDetector::RemoveListener(tamperListener_);
}

void PVAGameController::OnDestroy() {
  if (tamperListener_ >= 0) plat::TamperDetector::RemoveListener(tamperListener_);
  tamperListener_ = -1;
}

void PVAGameController::HashState(eng::StateHash& h) const {
  GameController::HashState(h);
  h.Add(int32_t(comScore)), h.Add(int32_t(playerScore)), h.Add(int32_t(gold));
  h.Add(int32_t(bonusGold)), h.Add(int32_t(minionCount)), h.Add(int32_t(paidGold));
  h.Add(cheaterDetected), h.Add(canContinue), h.Add(PVAGameTime);
}

void PVAGameController::Start() {
  if (tamperListener_ < 0)
    tamperListener_ = plat::TamperDetector::AddListener([this] { OnCheaterDetected(); });

  play = false;
  Show(GameUI, false);
  Show(ResultUI, false);
  Show(PauseUI, false);
  Show(ReadyUI, true);
  Show(RateUsUI, false);

  GameManager& gm = GameManager::Instance();
  const int skin = int(gm.PlayerSkin());
  if (playerSkin && skin >= 0 && skin < int(skins.size())) playerSkin->sprite = skins[size_t(skin)];

  blueTimer = buffGenInterval;
  redTimer = buffGenInterval;
  gameTimer = PVAGameTime + GameConsts::TotalBonus().BonusPlayTime;
  gold = 0;
  bonusGold = 0;
  paidGold = 0;
  playerScore = 0;
  minionCount = 0;
  minionTimer = engine().RandomRange(kMinionDelayMin, kMinionDelayMax);
  if (PlayerScoreText) PlayerScoreText->SetText("0");
  engine().SetTimeScale(1);
  canContinue = true;

  const size_t lang = gm.GameLanguage() == "Korean" ? 0 : 1;
  if (RateUsWindow) RateUsWindow->sprite = RateWindowImg[lang];
  if (RateYes) RateYes->sprite = RateYesImg[lang];
  if (RateNo) RateNo->sprite = RateNoImg[lang];
}

void PVAGameController::Update() {
  if (cheaterDetected) {
    // Everything saved is already written: leave at the end of this frame.
    if (!quitting_) eng::Log("saved values were altered: the game ends");
    quitting_ = true;
    plat::Quit();
    return;
  }
  if (play) {
    const float dt = float(engine().DeltaTime());
    gameTimer -= dt;
    if (!minionAlive) minionTimer -= dt;
    if (minionTimer < 0) {
      GenerateMinion(MinionTier());
      minionTimer = engine().RandomRange(kMinionDelayMin, kMinionDelayMax);
      minionAlive = true;
    }
    BuffSpawnCycle(dt);
    ClockDisplay({TimerText_10sec}, {TimerText}, kLastSecondsAlpha);
    // The clock may just have ended the match; the pause key is for running play.
    PauseStep(PauseUI);
  } else if (engine().input().GetKeyDown("Escape") && (Showing(ResultUI) || Showing(ReadyUI))) {
    BackToMain();
  }
}

int PVAGameController::MinionTier() const { return std::clamp(int32_t(minionCount) / 3, 0, 2); }

void PVAGameController::ChangePlayerSkin(std::string direction) {
  ChangeSkin(0, direction, playerSkin, skins, skinUnlock);
}

void PVAGameController::SelectSkin() {
  PlaySfx(Sfx::Button);
  Show(Btns, false);
  GameStart();
}

void PVAGameController::GameStart() {
  Show(GameUI, true);
  Show(ReadyUI, false);
  GameManager& gm = GameManager::Instance();
  if (player)
    if (const eng::Template* t = ZorboquixOf(int(gm.PlayerSkin()))) player->Initiate(*t);
  // The computer may wear any skin, locked or not.
  const int r = engine().RandomRange(0, int(GameConsts::Skins.size()));
  if (com)
    if (const eng::Template* t = ZorboquixOf(r)) com->Initiate(*t);
  if (auto* sm = SoundManager::Instance()) sm->Announce(AnnounceScript::Welcome);
  play = true;
}

void PVAGameController::OnResume() { ResumeFrom(PauseUI); }
void PVAGameController::OnPause() { PauseButton(PauseUI); }

// ---------------------------------------------------------------- scoring and gold

void PVAGameController::GetScore(int playerNumber) {
  StreakAnnounce(playerNumber, playerScore + comScore, true);
  if (playerNumber == kHumanNumber) {
    const int s = playerScore;
    StartRoutine(GetGoldWithDelayForKill(GameConsts::ZorboKillGold * s + GameConsts::ZorboKillGold),
                 "GetGoldWithDelayForKill");
    ++playerScore;
    gameTimer += GameConsts::PlusTime;
    if (PlayerScoreText) PlayerScoreText->SetText(std::to_string(int32_t(playerScore)));
  } else if (playerNumber == kComputerNumber) {
    ++comScore;
  }
}

eng::Routine PVAGameController::GetGoldWithDelayForKill(int g) {
  gold += g;
  co_await eng::Seconds(kKillGoldDelay);
  eng::Node* holder = com ? com->RobotHolder() : nullptr;
  ShowGoldAt(g, holder ? holder->Position() : eng::Vec3{});
}

void PVAGameController::ShowGoldAt(int amount, eng::Vec3 pos) {
  if (!goldEffect) return;
  eng::Node* fx = engine().Instantiate(goldEffect, pos, 0);
  if (auto* effect = fx ? fx->Get<GoldTextEffect>() : nullptr) effect->ShowGoldEffect(amount);
}

void PVAGameController::GetGold(GoldEffectInfo goldInfo) {
  gold += goldInfo.Gold;
  ShowGoldAt(goldInfo.Gold, goldInfo.EffectPos);
}

void PVAGameController::GetMinion(GoldEffectInfo goldInfo) {
  minionAlive = false;
  // The same tier as the minion on the field: it was made with the same count.
  goldInfo.Gold = GameConsts::MinionGold[size_t(MinionTier())];
  GetGold(goldInfo);
  ++minionCount;
}

void PVAGameController::GetMinionByCom() { minionAlive = false; }

// ---------------------------------------------------------------- the result

void PVAGameController::OnGameEnd() { StartRoutine(DelayResult(), "DelayResult"); }

eng::Routine PVAGameController::DelayResult() {
  play = false;
  if (PauseBtn) PauseBtn->interactable = false;
  if (player) player->OnGameEnd();
  if (com) com->OnGameEnd();
  PlaySfx(Sfx::GameOver);
  co_await eng::Seconds(1.0f);

  GameManager& gm = GameManager::Instance();
  // Single precision in this order; the default rounding sends a half to the even neighbour.
  const float percent = GameConsts::TotalBonus().BonusGold;
  const float bonus = percent * float(int32_t(gold)) * 0.01f;
  bonusGold = int32_t(std::nearbyint(bonus));
  const int32_t earned = int32_t(gold) + int32_t(bonusGold);
  const int bestBefore = gm.HighScore();
  const bool newBest = bestBefore < playerScore;
  {
    // The payout, the best score and the records reach the disk as one: a
    // kill or a full disk keeps the whole result or none of it.
    plat::PrefsBatch together;
    // A continued match keeps its first payout: this result pays the rest of
    // the whole match, its bonus worked out on the whole.
    gm.AddGold(earned - paidGold);
    if (newBest) gm.SetHighScore(playerScore);
    // A continued match is one match: each result records what the earlier did not.
    gm.AddRecords(recordedMatch_ ? 0 : 1, playerScore - recordedCatches_, earned - paidGold);
    recordedMatch_ = true;
    recordedCatches_ = std::max(recordedCatches_, int(playerScore));
    paidGold = earned;
  }

  Show(GameUI, false);
  if (ResultScoreText) ResultScoreText->SetText(std::to_string(int32_t(playerScore)));
  if (ResultGoldText) ResultGoldText->SetText(std::to_string(earned));
  if (newBest) Show(ResultHighScore, true);
  // Every result says afresh whether it reached a trophy; after a continue
  // the first result's trophy is no longer new.
  ShowNewTrophy(Trophies::FirstReached(bestBefore, gm.HighScore()));
  gm.UnlockScoreAchievement();
  if (BtnAds) BtnAds->interactable = canContinue;
  Show(ResultUI, true);
  co_await eng::Seconds(1.0f);

  engine().SetTimeScale(0);
  if (ResultUI)
    if (auto* anim = ResultUI->node()->Get<eng::Animator>()) anim->Play("DrawResultCardDown");
  gm.ShowInterstitial();
}

void PVAGameController::ShowNewTrophy(int n) {
  Show(NewTrophy, n > 0);
  if (n <= 0) return;
  if (NewTrophyImage) NewTrophyImage->sprite = TrophyImg[size_t(n - 1)];
  if (NewTrophyCaption) NewTrophyCaption->SetText(Strings::NewTrophy());
  if (NewTrophyName) NewTrophyName->SetText(Strings::TrophyName(n));
}

void PVAGameController::FinishedViewAds() { ContinueForRewards(); }

void PVAGameController::ContinueForRewards() {
  play = true;
  gameTimer += GameConsts::AddTime;
  // The first payout stays saved: taken back here, a game closed or killed
  // in the next 30 seconds would lose all the match's gold.
  // The rate prompt belongs to the card: left over the match it would swallow
  // touches in the arena and cover the pause panel's Resume.
  Show(ResultUI, false);
  Show(RateUsUI, false);
  Show(GameUI, true);
  if (PauseBtn) PauseBtn->interactable = true;
  engine().SetTimeScale(1);
  canContinue = false;
  if (com) com->OnContinue();
  if (player) player->OnContinue();
}

void PVAGameController::OnRestart() {
  const bool newBest = Showing(ResultHighScore);
  if (newBest && playerScore >= kRateScore && !Showing(RateUsUI) &&
      plat::PlainPrefs::GetString(kAlreadyRate, "False") == "False") {
    Show(RateUsUI, true);
    return;
  }
  engine().LoadScene("PlayerVsComputer");
}

void PVAGameController::RateUs(bool yes) {
  if (yes) {
    plat::OpenAddress(GameConsts::RatingURL());
    plat::PlainPrefs::SetString(kAlreadyRate, "True");
  }
  Show(RateUsUI, false);
}

// ---------------------------------------------------------------- the continue

void ContinueByRewardedAd::Awake() {
  completedId_ = plat::AdService::AddRewardedCompleted([this](const std::string&, const std::string&) {
    if (!waiting_) return;
    waiting_ = false;
    if (controller) controller->FinishedViewAds();
  });
  skippedId_ = plat::AdService::AddRewardedSkipped(
      [this](const std::string&, const std::string&) { waiting_ = false; });
}

void ContinueByRewardedAd::Offer() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    eng::Log("fail reaward");
    return;
  }
  waiting_ = true;
  ads->OnReward();
  // Nothing was ready: the ad layer has said so and the card stays.
  if (!plat::AdService::IsShowing()) waiting_ = false;
}

void ContinueByRewardedAd::Unsubscribe() {
  if (completedId_ >= 0) plat::AdService::Remove(completedId_);
  if (skippedId_ >= 0) plat::AdService::Remove(skippedId_);
  completedId_ = skippedId_ = -1;
}

void ContinueByRewardedAd::OnDestroy() { Unsubscribe(); }
ContinueByRewardedAd::~ContinueByRewardedAd() { Unsubscribe(); }
