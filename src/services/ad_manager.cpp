/*
 * Passes ad requests to the platform's ad service and pays gold when a rewarded ad completes.
 * Awake sets up the interstitial hook, the card words and the subscriptions; Start then brings the
 * service up and requests the first ad of each kind. Gold is paid only in the completed handler,
 * so asking for or showing an ad pays nothing by itself.
 */
#include "services/ad_manager.h"

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "platform/ads.h"
#include "profile/game_manager.h"
#include "profile/strings.h"

namespace {

// The house ad cards speak the game's language like every other screen.
plat::AdCardWords CardWords() {
  // Any language but Korean gets a default-built AdCardWords, which leaves the platform's own
  // wording in place.
  if (!Strings::IsKorean(GameManager::Instance().GameLanguage())) return {};
  plat::AdCardWords w;
  w.title = "광고";
  w.skip = "건너뛰기";
  w.interstitialLine = "조르보를 즐겨 주셔서 고마워요!";
  w.rewardedLine = "끝까지 보면 보상을 받아요";
  w.rewardEarned = "보상 획득";
  w.picture = "ui/ad_card_kr.png";
  return w;
}

}  // namespace

AdManager* AdManager::instance = nullptr;

AdManager* AdManager::Instance() {
  if (instance && instance->node() && !instance->node()->IsDestroyed()) return instance;
  instance = nullptr;
  if (eng::Engine* e = eng::Engine::Current()) instance = e->FindComponent<AdManager>();
  return instance;
}

void AdManager::Awake() {
  engine().KeepAcrossScenes(node());
  // The hook captures no pointer and looks the manager up at each call, so it can outlive this
  // component.
  GameManager::SetInterstitialHook([] {
    if (AdManager* ads = Instance())
      ads->OnInterstitial();
    else
      eng::Log("no AdManager: interstitial skipped");
  });
  // The function itself is handed over, not its result: the language is read when the words are
  // asked for.
  plat::AdService::SetCardWords(CardWords);
  // Subscribing is idempotent, so an OnEnable that follows creation adds nothing.
  if (IsActiveAndEnabled()) Subscribe();
}

void AdManager::Start() {
  if (!plat::AdService::IsInitialized()) plat::AdService::Initialize();
  plat::AdService::LoadInterstitial();
  plat::AdService::LoadRewarded();
}

void AdManager::OnEnable() { Subscribe(); }
void AdManager::OnDisable() { Unsubscribe(); }

void AdManager::OnDestroy() {
  Unsubscribe();
  if (instance == this) instance = nullptr;
}

// Repeats OnDestroy for an object freed without that call. Running both does no harm, since
// Unsubscribe resets the ids.
AdManager::~AdManager() {
  Unsubscribe();
  if (instance == this) instance = nullptr;
}

// An id below 0 means not subscribed. Without that test, Awake followed by OnEnable would register
// the handlers twice, and one completed ad would pay 200 gold instead of 100. The handlers capture
// this, so they must be removed before the object goes.
void AdManager::Subscribe() {
  if (completedId_ < 0)
    completedId_ = plat::AdService::AddRewardedCompleted(
        [this](const std::string& network, const std::string& location) {
          RewardedAdCompletedHandler(network, location);
        });
  if (skippedId_ < 0)
    skippedId_ = plat::AdService::AddRewardedSkipped(
        [this](const std::string& network, const std::string& location) {
          RewardedAdSkippedHandler(network, location);
        });
}

void AdManager::Unsubscribe() {
  if (completedId_ >= 0) plat::AdService::Remove(completedId_);
  if (skippedId_ >= 0) plat::AdService::Remove(skippedId_);
  // Back to -1, so a second Unsubscribe removes nothing and a later Subscribe registers again.
  completedId_ = skippedId_ = -1;
}

void AdManager::OnInterstitial() {
  // The ready test follows the request, so what shows is an ad an earlier
  // request loaded; this request prepares the next one.
  plat::AdService::LoadInterstitial();
  if (plat::AdService::IsInterstitialReady())
    plat::AdService::ShowInterstitial();
  else
    eng::Log("fail ShowInterstitialAd");
}

void AdManager::OnReward() {
  plat::AdService::LoadRewarded();
  if (plat::AdService::IsRewardedReady())
    plat::AdService::ShowRewarded();
  else
    eng::Log("fail reaward");
}

void AdManager::RewardedAdCompletedHandler(const std::string&, const std::string&) {
  eng::Log("Rewarded ad has completed. The user should be rewarded now.");
  GameManager::Instance().EarnGold(RewardGold);
}

void AdManager::RewardedAdSkippedHandler(const std::string&, const std::string&) {
  eng::Log("Rewarded ad was skipped. The user should NOT be rewarded.");
}

eng::Node* BuildAdManager(eng::Engine& e) {
  eng::Node* n = e.CreateNode("AdManager");
  n->Add<AdManager>();
  return n;
}
