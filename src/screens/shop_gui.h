#pragma once
// The shop: one card per skin but the starting one, bought with gold; the
// partner-app skins granted when their app is installed; a rewarded ad for gold;
// the summed bonus of every owned skin.
#include <vector>

#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"
#include "profile/game_consts.h"

class ShopGui : public eng::Component {
 public:
  ShopGui();
  ~ShopGui() override;

  // Scene fields, in order (all but BuyButtons and currentInhouseSkin).
  eng::Text* GoldText = nullptr;
  std::vector<eng::Button*> BuyButtons;  // one per card, filled by SetUI
  // Child c is the card of skin c + 1; in a card, child 0 is the name, child 2
  // the buy button (its child 0 the label) and child 3 the bonus line.
  eng::Node* skinCardParent = nullptr;
  eng::Sprite bought;
  eng::Image* AdsButtonDisable = nullptr;  // wired by the scene, used by nothing
  eng::Button* AdsButton = nullptr;        // likewise
  eng::Node* ResultAdsUI = nullptr;
  eng::Text* ResultGoldText = nullptr;
  eng::Image* InhouseScreenshot = nullptr;
  eng::Text* InhouseTitle = nullptr;
  eng::Text* DownloadText = nullptr;
  eng::Text* ExitText = nullptr;
  eng::Sprite CaptainScreenshot, ZorovuScreenshot, DezUdozScreenshot;
  eng::Node* InhouseUI = nullptr;
  SkinList currentInhouseSkin{};
  eng::Text* TotalEffectText = nullptr;
  eng::Text* BonusShieldText = nullptr;
  eng::Text* BonusBuffDurationText = nullptr;
  eng::Text* BonusPlayTimeText = nullptr;
  eng::Text* BonusGoldText = nullptr;
  eng::Text* TotalBonusShield = nullptr;
  eng::Text* TotalBonusBuffDuration = nullptr;
  eng::Text* TotalBonusPlayTime = nullptr;
  eng::Text* TotalBonusGold = nullptr;
  eng::Text* BoxMsg = nullptr;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Bound to the shop's buttons.
  void BuySkin(int skinNumber);
  void GoDownload();
  void OnBtnWatchAds();
  // Pays the shop's own ad reward and shows it. Bound to nothing: the ad
  // manager pays every completed ad itself, and a second payment here would
  // pay the player twice for one ad.
  void FinishedViewAds();
  void BackToMain();

 private:
  void SetUI();
  void SetInhouseUI(SkinList skin);
  void RewardAds();
  // The reward panel with the amount paid; no gold moves here.
  void ShowReward(int gold);
  void OnRewardedCompleted();
  void Unsubscribe();

  int completedId_ = -1;
  int skippedId_ = -1;
  int profileListener_ = -1;
  // The pictures the scene gives the buy buttons, for a card no longer owned
  // (after a wipe).
  std::vector<eng::Sprite> scenePictures_;
  bool adAsked_ = false;  // a rewarded ad the shop asked for is on screen
};
