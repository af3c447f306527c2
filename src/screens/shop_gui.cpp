/*
 * Fills the shop's skin cards from the skin table and the player's profile, and handles buying,
 * partner-app skins and rewarded ads. SetUI is the one place that redraws balance, cards and bonus
 * totals; it runs at the start, after a skin is granted and whenever the profile reports a change.
 * Ads take a separate path: OnBtnWatchAds notes in adAsked_ that an ad is on screen, and the ad
 * service's callbacks either show the reward panel or drop the request. Start registers the
 * listeners and Unsubscribe removes them.
 */
#include "screens/shop_gui.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "services/ad_manager.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

namespace {
constexpr int kCards = 21;  // every skin but the starting one

eng::Node* Card(eng::Node* parent, int c) { return parent ? parent->Child(c) : nullptr; }

eng::Text* TextOf(eng::Node* n) { return n ? n->Get<eng::Text>() : nullptr; }

void Put(eng::Text* t, const std::string& v) {
  if (t) t->SetText(v);
}

// Ownership is matched on the English name, not on the SkinName() text that the card shows.
bool Owned(const std::string& englishName) {
  for (const std::string& n : GameManager::Instance().SkinUnlock())
    if (n == englishName) return true;
  return false;
}
}  // namespace

// One null entry per card must exist from the start, since SetUI assigns by index and does not
// append.
ShopGui::ShopGui() : BuyButtons(GameConsts::Skins.size() - 1, nullptr) {}

ShopGui::~ShopGui() { Unsubscribe(); }

void ShopGui::OnDestroy() { Unsubscribe(); }

// Runs from both OnDestroy and the destructor. Setting each id back to -1 makes the second call do
// nothing. The callbacks hold `this`, so they must be gone before the object is.
void ShopGui::Unsubscribe() {
  if (completedId_ >= 0) plat::AdService::Remove(completedId_);
  if (skippedId_ >= 0) plat::AdService::Remove(skippedId_);
  completedId_ = skippedId_ = -1;
  if (profileListener_ >= 0) GameManager::Instance().RemoveChangeListener(profileListener_);
  profileListener_ = -1;
}

void ShopGui::Start() {
  // The ad manager pays for a completed ad; the shop only learns of it to show
  // the reward panel for the ad it asked for.
  completedId_ = plat::AdService::AddRewardedCompleted(
      [this](const std::string&, const std::string&) { OnRewardedCompleted(); });
  // Without this, a skipped ad would leave the request standing, and a later completed ad from
  // elsewhere could open the shop's reward panel.
  skippedId_ = plat::AdService::AddRewardedSkipped(
      [this](const std::string&, const std::string&) { adAsked_ = false; });
  // The balance and the cards follow the profile at once: an ad's reward, a
  // purchase, a wipe of altered saved values.
  profileListener_ = GameManager::Instance().AddChangeListener([this] { SetUI(); });
  SetUI();
  engine().SetTimeScale(1);
  // The names and fixed labels from here on are written once; the profile listener refreshes only
  // what SetUI writes.
  for (int c = 0; c < kCards; ++c)
    if (eng::Node* card = Card(skinCardParent, c))
      Put(TextOf(card->Child(0)), GameConsts::Skins[size_t(c + 1)].SkinName());
  Put(BoxMsg, Strings::BoxMsg());
  Put(DownloadText, Strings::Download());
  Put(ExitText, Strings::Exit());
  Put(TotalEffectText, Strings::TotalBonus());
  Put(BonusShieldText, Strings::BonusShield());
  Put(BonusBuffDurationText, Strings::BonusBuffDuration());
  Put(BonusPlayTimeText, Strings::BonusPlayTime());
  Put(BonusGoldText, Strings::BonusGold());
}

void ShopGui::SetUI() {
  Put(GoldText, std::to_string(GameManager::Instance().Gold()));
  // Filled in the first call only, before the loop below can put `bought` on a button, or that
  // picture would be saved as the scene's own. A missing card still adds an empty sprite, so that
  // index c keeps meaning card c.
  if (scenePictures_.empty())
    for (int c = 0; c < kCards; ++c) {
      eng::Node* card = Card(skinCardParent, c);
      eng::Image* pic = card && card->Child(2) ? card->Child(2)->Get<eng::Image>() : nullptr;
      scenePictures_.push_back(pic ? pic->sprite : eng::Sprite{});
    }
  for (int c = 0; c < kCards; ++c) {
    eng::Node* card = Card(skinCardParent, c);
    if (!card) continue;
    const int s = c + 1;
    const GameConsts::SkinInfo& info = GameConsts::Skins[size_t(s)];
    eng::Node* buttonNode = card->Child(2);
    eng::Button* button = buttonNode ? buttonNode->Get<eng::Button>() : nullptr;
    BuyButtons[size_t(c)] = button;
    Put(TextOf(card->Child(3)), info.SkinEffect.EffectInfo());
    eng::Text* label = buttonNode ? TextOf(buttonNode->Child(0)) : nullptr;
    eng::Image* pic = buttonNode ? buttonNode->Get<eng::Image>() : nullptr;
    const bool owned = Owned(info.SkinName_EN);
    // The picture lives on the button's node beside the button, so the
    // owned look stays while the switched-off button no longer reacts.
    if (pic) pic->sprite = owned ? bought : scenePictures_[size_t(c)];
    // Works both ways: a skin that is no longer owned gets its button back along with its scene
    // picture.
    if (button) button->SetEnabled(!owned);
    if (owned) {
      // BuySkin never compares the gold with a cost for these three skins, so their cards show a
      // text instead of a price.
      Put(label, Strings::Owned());
    } else if (s == int(SkinList::LegendaryZorovu) || s == int(SkinList::Captain) ||
               s == int(SkinList::Dezudoz)) {
      Put(label, Strings::GetSkin());
    } else {
      Put(label, std::to_string(info.SkinCost));
    }
  }
  GameConsts::SkinInfo::BonusEffect total = GameConsts::TotalBonus();
  Put(TotalBonusShield, ShortNumber(total.BonusShield));
  Put(TotalBonusBuffDuration, "+ " + ShortNumber(total.BonusBuffDuration));
  Put(TotalBonusPlayTime, "+ " + ShortNumber(total.BonusPlayTime));
  Put(TotalBonusGold, "+ " + ShortNumber(total.BonusGold) + "%");
}

// Takes an index into Skins, so card c stands for c + 1. The special skins are settled first and
// never reach the gold check. An ordinary skin needs a balance of at least its cost: with a cost
// of 500, 500 gold is enough and 499 returns with nothing changed.
void ShopGui::BuySkin(int skinNumber) {
  GameManager& gm = GameManager::Instance();
  auto partner = [&](SkinList skin, const std::string& bundleId) {
    // The installed check is made anew on each press, so a player who comes back with the app
    // installed gets the skin by pressing the button again.
    if (gm.IsAppInstalled(bundleId)) {
      gm.GetSkin(skin);
      SetUI();
    } else {
      SetInhouseUI(skin);
      if (InhouseUI) InhouseUI->SetActive(true);
    }
  };
  if (skinNumber == int(SkinList::Dezudoz)) return;  // no way to get it here
  if (skinNumber == int(SkinList::Captain)) return partner(SkinList::Captain, Strings::CaptainApplicationBundleId);
  if (skinNumber == int(SkinList::LegendaryZorovu))
    return partner(SkinList::LegendaryZorovu, Strings::ZorovuApplicationBundleId);
  // The scene passes 1 to 21; anything else is no card of ours.
  if (skinNumber < 1 || size_t(skinNumber) >= GameConsts::Skins.size()) return;
  if (gm.Gold() < GameConsts::Skins[size_t(skinNumber)].SkinCost) return;
  gm.GetSkin(SkinList(skinNumber));
  SetUI();
}

void ShopGui::SetInhouseUI(SkinList skin) {
  auto show = [&](const std::string& title, const eng::Sprite& picture) {
    Put(InhouseTitle, title);
    if (InhouseScreenshot) InhouseScreenshot->sprite = picture;
  };
  if (skin == SkinList::Dezudoz) show(Strings::GetDezudozZorbo(), DezUdozScreenshot);
  if (skin == SkinList::LegendaryZorovu) show(Strings::GetLegendaryZorovu(), ZorovuScreenshot);
  if (skin == SkinList::Captain) show(Strings::GetCaptainZorbo(), CaptainScreenshot);
  // Remembered for GoDownload, which takes no argument and opens the address that belongs to the
  // skin on the panel.
  currentInhouseSkin = skin;
}

void ShopGui::GoDownload() {
  // Two skins share one address; a skin other than these three opens nothing.
  if (currentInhouseSkin == SkinList::Dezudoz || currentInhouseSkin == SkinList::LegendaryZorovu)
    plat::OpenAddress(Strings::ZorovuApplicationURL);
  else if (currentInhouseSkin == SkinList::Captain)
    plat::OpenAddress(Strings::CaptainApplicationURL);
}

void ShopGui::OnBtnWatchAds() {
  AdManager* ads = AdManager::Instance();
  if (!ads) {
    eng::Log("no AdManager: rewarded ad skipped");
    return;
  }
  ads->OnReward();
  // Only an ad that is now on screen may show the reward panel later.
  adAsked_ = plat::AdService::IsShowing();
}

void ShopGui::OnRewardedCompleted() {
  // An ad the shop did not ask for shows no panel, nor does one that ends while the shop is
  // inactive. Clearing the flag lets one request show the panel at most once.
  if (!adAsked_ || !IsActiveAndEnabled()) return;
  adAsked_ = false;
  ShowReward(AdManager::RewardGold);
}

void ShopGui::FinishedViewAds() { RewardAds(); }

void ShopGui::RewardAds() {
  GameManager::Instance().AddGold(AdManager::RewardGold);
  ShowReward(AdManager::RewardGold);
}

void ShopGui::ShowReward(int gold) {
  Put(ResultGoldText, std::to_string(gold) + Strings::GoldGained());
  if (ResultAdsUI) ResultAdsUI->SetActive(true);
}

// The back key (Escape) closes the panel on show, else leads home, as in
// every other screen.
void ShopGui::Update() {
  if (!engine().input().GetKeyDown("Escape")) return;
  // One press closes one panel, InhouseUI before ResultAdsUI. With both open, the third press is
  // the one that leads home.
  for (eng::Node* panel : {InhouseUI, ResultAdsUI})
    if (panel && panel->ActiveSelf()) {
      panel->SetActive(false);
      return;
    }
  BackToMain();
}

void ShopGui::BackToMain() {
  // The sound is optional; with no SoundManager the scene still changes.
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::Button);
  engine().LoadScene("Main");
}
