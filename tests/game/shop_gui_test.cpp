// The shop on the real "Shop" scene: the first visit, buying with gold, the
// partner-app skins, the download panel, the rewarded ad and the way home.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "scenes/scenes.h"
#include "screens/shop_gui.h"
#include "services/sound_ids.h"
#include "support/press.h"

using match_test::Count;
using match_test::EventFields;
using match_test::MatchEnv;

namespace {

struct ShopFixture {
  MatchEnv env;
  ShopGui* gui = nullptr;
  // gold: the balance the profile starts with; fill: whether ads load.
  explicit ShopFixture(int gold = 0, const std::string& deviceLanguage = "English", bool fill = false)
      : env(deviceLanguage) {
    plat::AdService::SetFill(fill);
    plat::SetInstalledApps("");
    if (gold) GameManager::Instance().AddGold(gold);
    RegisterGameScenes();
    env.e().SetTimeScale(0);  // as a result card leaves it
    EXPECT_TRUE(env.e().LoadSceneNow("Shop"));
    Frames(1);
    gui = env.e().FindComponent<ShopGui>();
    EXPECT_NE(gui, nullptr);
    eng::Trace::Captured().clear();
  }
  ~ShopFixture() { plat::SetInstalledApps(""); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      env.e().RunFrame();
      plat::AdService::Tick(env.e());
    }
  }
  // Press and lift through the pointer system; false when the button cannot be pressed.
  bool Click(const std::string& name) { return test_support::PressButton(env.e(), 9, name); }
  // Whether a finger landing on the button would reach it (nothing covers it).
  bool Pressable(const std::string& name) {
    eng::Button* b = env.e().ui().FindButton(name);
    if (!b) return false;
    eng::Vec3 p = b->node()->Position();
    return env.e().ui().HitTest({p.x, p.y}) == b;
  }
  eng::Node* Node(const std::string& name) { return env.e().FindByName(name); }
  std::string TextOf(const std::string& name) {
    eng::Node* n = Node(name);
    eng::Text* t = n ? n->Get<eng::Text>() : nullptr;
    return t ? t->Value() : "<no text " + name + ">";
  }
  std::string Label(int skin) { return TextOf("Buy" + std::to_string(skin) + "Label"); }
  std::vector<std::string> Totals() {
    return {TextOf("TotalBonusShield"), TextOf("TotalBonusBuffDuration"), TextOf("TotalBonusPlayTime"),
            TextOf("TotalBonusGold")};
  }
  bool Shown(const std::string& name) {
    eng::Node* n = Node(name);
    return n && n->ActiveInHierarchy();
  }
};

bool IsPartnerSkin(int s) { return s == 15 || s == 16 || s == 21; }

std::vector<std::string> Unlocked() { return GameManager::Instance().SkinUnlock(); }

}  // namespace

TEST(ShopFirstVisit, PricesLabelsAndZeroTotals) {
  struct Case {
    const char* language;
    const char* getSkin;
    std::vector<std::string> fixed;  // ad button, download, exit, heading, the four labels
  };
  const Case cases[] = {
      {"English", "Get Skin",
       {"Watch AD", "Download", "Exit", "Total Bonus", "Defensive Matrix", "Buff Duration", "Bonus Time",
        "Bonus Gold"}},
      {"Korean", "스킨 받기",
       {"광고 보기", "다운로드", "나가기", "누적 효과", "그랩 방어", "버프 지속 시간", "추가 시간", "추가 골드"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.language);
    ShopFixture f(0, tc.language);
    EXPECT_EQ(f.env.e().TimeScale(), 1.0);
    EXPECT_EQ(f.TextOf("GoldText"), "0");
    ASSERT_EQ(f.gui->BuyButtons.size(), 21u);
    for (int s = 1; s <= 21; ++s) {
      SCOPED_TRACE(s);
      const GameConsts::SkinInfo& info = GameConsts::Skins[size_t(s)];
      EXPECT_EQ(f.Label(s), IsPartnerSkin(s) ? std::string(tc.getSkin) : std::to_string(info.SkinCost));
      EXPECT_EQ(f.TextOf("Name" + std::to_string(s)), info.SkinName());
      EXPECT_EQ(f.TextOf("Bonus" + std::to_string(s)), info.SkinEffect.EffectInfo());
      ASSERT_NE(f.gui->BuyButtons[size_t(s - 1)], nullptr);
      EXPECT_EQ(f.gui->BuyButtons[size_t(s - 1)]->node()->Name(), "Buy" + std::to_string(s));
      EXPECT_TRUE(f.gui->BuyButtons[size_t(s - 1)]->Enabled());
      // Every card fits on the upright screen at once: nothing to scroll to.
      EXPECT_TRUE(f.Pressable("Buy" + std::to_string(s)));
    }
    EXPECT_EQ(f.Totals(), (std::vector<std::string>{"0", "+ 0", "+ 0", "+ 0%"}));
    EXPECT_EQ((std::vector<std::string>{f.TextOf("WatchAdLabel"), f.gui->DownloadText->Value(),
                                        f.gui->ExitText->Value(), f.TextOf("TotalEffectText"),
                                        f.TextOf("BonusShieldText"), f.TextOf("BonusBuffDurationText"),
                                        f.TextOf("BonusPlayTimeText"), f.TextOf("BonusGoldText")}),
              tc.fixed);
    EXPECT_FALSE(f.Shown("InhouseUI"));
    EXPECT_FALSE(f.Shown("ResultAdsUI"));
  }
}

TEST(ShopFirstVisit, PicturesAndButtonsStayInsideTheirCardsFrame) {
  // The card picture's frame takes its outer 12 canvas pixels on each side.
  constexpr float kFrame = 12;
  ShopFixture f;
  for (int s = 1; s <= 21; ++s) {
    SCOPED_TRACE(s);
    eng::Node* card = f.Node("Card" + std::to_string(s));
    ASSERT_NE(card, nullptr);
    const float half = card->Get<eng::Panel>()->size.x / 2 - kFrame;
    for (eng::Node* part : card->Children()) {
      if (part->Get<eng::Text>()) continue;  // a text's box is wider than its letters
      auto* w = part->Get<eng::Widget>();
      ASSERT_NE(w, nullptr) << part->Name();
      float x = part->LocalPosition().x;
      EXPECT_GE(x - w->size.x / 2, -half) << part->Name();
      EXPECT_LE(x + w->size.x / 2, half) << part->Name();
    }
  }
}

TEST(ShopBuying, ExactPriceBuysOneGoldLessDoesNot) {
  struct Case {
    int skin;
    int gold;
    bool bought;
    std::vector<std::string> totals;
  };
  const Case cases[] = {
      {1, 2000, true, {"0", "+ 0", "+ 0", "+ 2.5%"}},
      {1, 1999, false, {"0", "+ 0", "+ 0", "+ 0%"}},
      {6, 5000, true, {"1", "+ 0", "+ 0", "+ 0%"}},
      {10, 7500, true, {"0", "+ 1", "+ 0", "+ 0%"}},
      {11, 6665, false, {"0", "+ 0", "+ 0", "+ 0%"}},
      {20, 25000, true, {"2", "+ 0", "+ 0", "+ 0%"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.skin);
    SCOPED_TRACE(tc.gold);
    ShopFixture f(tc.gold);
    const GameConsts::SkinInfo& info = GameConsts::Skins[size_t(tc.skin)];
    ASSERT_TRUE(f.Click("Buy" + std::to_string(tc.skin)));
    GameManager& gm = GameManager::Instance();
    // No question asked, no sound either way.
    EXPECT_TRUE(EventFields("sfx", "id").empty());
    EXPECT_EQ(f.Totals(), tc.totals);
    if (tc.bought) {
      EXPECT_EQ(gm.Gold(), 0);
      EXPECT_EQ(f.TextOf("GoldText"), "0");
      EXPECT_EQ(Unlocked(), (std::vector<std::string>{"Basic", info.SkinName_EN}));
      EXPECT_EQ(f.Label(tc.skin), "Owned");
      eng::Node* buy = f.Node("Buy" + std::to_string(tc.skin));
      EXPECT_EQ(buy->Get<eng::Image>()->sprite.path, "ui/bought.png");
      // The owned card no longer reacts: a second press finds no button.
      EXPECT_FALSE(buy->Get<eng::Button>()->Enabled());
      EXPECT_FALSE(f.Pressable("Buy" + std::to_string(tc.skin)));
      EXPECT_FALSE(f.Click("Buy" + std::to_string(tc.skin)));
      EXPECT_EQ(gm.Gold(), 0);
    } else {
      EXPECT_EQ(gm.Gold(), tc.gold);
      EXPECT_EQ(f.TextOf("GoldText"), std::to_string(tc.gold));
      EXPECT_EQ(Unlocked(), std::vector<std::string>{"Basic"});
      EXPECT_EQ(f.Label(tc.skin), std::to_string(info.SkinCost));
      EXPECT_TRUE(EventFields("pref", "key").empty());  // nothing saved
    }
  }
}

TEST(ShopBuying, OwnedCardsShowOwnedOnTheNextVisit) {
  ShopFixture f(30000);
  ASSERT_TRUE(f.Click("Buy17"));
  ASSERT_TRUE(f.Click("Buy2"));
  EXPECT_EQ(GameManager::Instance().Gold(), 8000);
  f.env.e().LoadScene("Main");
  f.Frames(2);
  f.env.e().LoadScene("Shop");
  f.Frames(2);
  EXPECT_EQ(f.TextOf("GoldText"), "8000");
  for (int s = 1; s <= 21; ++s) {
    SCOPED_TRACE(s);
    bool owned = s == 2 || s == 17;
    EXPECT_EQ(f.Label(s) == "Owned", owned);
    EXPECT_EQ(f.Node("Buy" + std::to_string(s))->Get<eng::Button>()->Enabled(), !owned);
  }
  EXPECT_EQ(f.Totals(), (std::vector<std::string>{"0", "+ 0", "+ 5", "+ 2.5%"}));
}

TEST(ShopPartnerSkins, DezudozCardDoesNothing) {
  ShopFixture f(100);
  ASSERT_TRUE(f.Click("Buy15"));
  EXPECT_FALSE(f.Shown("InhouseUI"));
  EXPECT_EQ(Unlocked(), std::vector<std::string>{"Basic"});
  EXPECT_EQ(GameManager::Instance().Gold(), 100);
  EXPECT_EQ(f.Label(15), "Get Skin");
  // Not even the installed-app question is asked.
  EXPECT_EQ(Count(EventFields("log", "text"), " ********LaunchOtherApp "), 0);
}

TEST(ShopPartnerSkins, GrantedWithTheAppOtherwiseTheDownloadPanel) {
  struct Case {
    int skin;
    std::string app;  // the partner app that grants it
    std::string title;
    std::string picture;
    std::string url;
  };
  const Case cases[] = {
      {16, Strings::CaptainApplicationBundleId, "Download and get Captain Zorbo!", "robots/captain/preview.png",
       Strings::CaptainApplicationURL},
      {21, Strings::ZorovuApplicationBundleId, "Download and get Legendary Zorovu!",
       "robots/legendaryzorovu/preview.png", Strings::ZorovuApplicationURL},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.skin);
    const std::string buy = "Buy" + std::to_string(tc.skin);
    {
      SCOPED_TRACE("app missing");
      ShopFixture f(50);
      ASSERT_TRUE(f.Click(buy));
      EXPECT_TRUE(f.Shown("InhouseUI"));
      EXPECT_EQ(f.TextOf("InhouseTitle"), tc.title);
      EXPECT_EQ(f.Node("InhouseScreenshot")->Get<eng::Image>()->sprite.path, tc.picture);
      EXPECT_EQ(f.gui->currentInhouseSkin, SkinList(tc.skin));
      EXPECT_EQ(Unlocked(), std::vector<std::string>{"Basic"});
      // The cards lie under the panel now.
      EXPECT_FALSE(f.Pressable("Buy1"));
      EXPECT_TRUE(f.Pressable("Download"));
      ASSERT_TRUE(f.Click("Download"));
      EXPECT_EQ(Count(EventFields("log", "text"), "open address " + tc.url), 1);
      EXPECT_TRUE(f.Shown("InhouseUI"));  // the panel stays
      ASSERT_TRUE(f.Click("CloseDownload"));
      EXPECT_FALSE(f.Shown("InhouseUI"));
      // Installed meanwhile: the same card now grants the skin.
      plat::SetInstalledApps(tc.app);
      ASSERT_TRUE(f.Click(buy));
      EXPECT_EQ(f.Label(tc.skin), "Owned");
    }
    {
      SCOPED_TRACE("app installed");
      ShopFixture f(50);
      plat::SetInstalledApps(tc.app);
      ASSERT_TRUE(f.Click(buy));
      EXPECT_FALSE(f.Shown("InhouseUI"));
      EXPECT_EQ(Unlocked(), (std::vector<std::string>{"Basic", GameConsts::Skins[size_t(tc.skin)].SkinName_EN}));
      EXPECT_EQ(GameManager::Instance().Gold(), 50);  // free
      EXPECT_EQ(f.Label(tc.skin), "Owned");
      EXPECT_EQ(Count(EventFields("log", "text"), " ********LaunchOtherApp "), 1);
    }
  }
}

TEST(ShopPartnerSkins, OtherAppDoesNotGrant) {
  ShopFixture f;
  plat::SetInstalledApps(Strings::ZorovuApplicationBundleId);  // partner app A only
  ASSERT_TRUE(f.Click("Buy16"));
  EXPECT_TRUE(f.Shown("InhouseUI"));
  EXPECT_EQ(Unlocked(), std::vector<std::string>{"Basic"});
}

TEST(ShopAds, WatchedToTheEndPaysOnceAndShowsTheReward) {
  ShopFixture f(1950, "English", true);
  f.Frames(61);  // the rewarded ad asked for at start has loaded
  ASSERT_TRUE(plat::AdService::IsRewardedReady());
  ASSERT_TRUE(f.Click("WatchAd"));
  ASSERT_TRUE(plat::AdService::IsShowing());
  EXPECT_FALSE(f.Click("AdClose"));  // not before the countdown has run
  f.Frames(300);
  ASSERT_TRUE(f.Click("AdClose"));
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ(gm.Gold(), 2050);  // 100, paid once
  EXPECT_EQ(Count(EventFields("pref", "key"), "Gold_v1"), 1);
  EXPECT_TRUE(f.Shown("ResultAdsUI"));
  EXPECT_EQ(f.TextOf("ResultGoldText"), "100 Gold Gained!");
  // The balance on screen is the saved one at once.
  EXPECT_EQ(f.TextOf("GoldText"), "2050");
  EXPECT_FALSE(f.Pressable("Buy1"));  // under the reward panel
  EXPECT_FALSE(f.Click("Buy1"));
  ASSERT_TRUE(f.Click("CloseReward"));
  EXPECT_FALSE(f.Shown("ResultAdsUI"));
  // The ad's gold buys: the purchase refreshes the balance.
  ASSERT_TRUE(f.Click("Buy1"));
  EXPECT_EQ(f.TextOf("GoldText"), "50");
}

TEST(ShopAds, OneAdPaysOnceAfterVisitsBackAndForth) {
  ShopFixture f(0, "English", true);
  for (const char* scene : {"Main", "Shop", "Main", "Shop"}) {
    f.env.e().LoadScene(scene);
    f.Frames(2);
  }
  f.Frames(61);
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(301);
  eng::Trace::Captured().clear();
  ASSERT_TRUE(f.Click("AdClose"));
  EXPECT_EQ(GameManager::Instance().Gold(), 100);
  // One write of each: the balance and the record of gold earned.
  EXPECT_EQ(EventFields("pref", "key"), (std::vector<std::string>{"Gold_v1", "RecordGold_v1"}));
  EXPECT_EQ(EventFields("pref", "value"), (std::vector<std::string>{"100", "100"}));
  EXPECT_EQ(EventFields("text", "value"), (std::vector<std::string>{"100", "100 Gold Gained!"}));
}

TEST(ShopAds, SkippedPaysNothingAndShowsNoPanel) {
  ShopFixture f(0, "Korean", true);
  f.Frames(61);
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(60);
  ASSERT_TRUE(f.Click("AdSkip"));
  EXPECT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_FALSE(f.Shown("ResultAdsUI"));
  // A later ad watched to its end still shows the panel, in Korean.
  f.Frames(61);
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(301);
  ASSERT_TRUE(f.Click("AdClose"));
  EXPECT_EQ(GameManager::Instance().Gold(), 100);
  EXPECT_EQ(f.TextOf("ResultGoldText"), "100 골드 획득!");
}

TEST(ShopAds, NoAdReadyLogsOnceAndNothingElse) {
  ShopFixture f(10);
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(2);
  EXPECT_EQ(EventFields("log", "text"), std::vector<std::string>{"fail reaward"});
  EXPECT_FALSE(plat::AdService::IsShowing());
  EXPECT_FALSE(f.Shown("ResultAdsUI"));
  EXPECT_EQ(GameManager::Instance().Gold(), 10);
}

TEST(ShopAds, FinishedViewAdsPaysItsOwnReward) {
  // Bound to no button; called, it pays and shows like the ad reward.
  ShopFixture f(5);
  f.gui->FinishedViewAds();
  EXPECT_EQ(GameManager::Instance().Gold(), 105);
  EXPECT_TRUE(f.Shown("ResultAdsUI"));
  EXPECT_EQ(f.TextOf("ResultGoldText"), "100 Gold Gained!");
  EXPECT_EQ(f.TextOf("GoldText"), "105");
}

// Altered saved values found while the shop is open wipe the profile: the
// shop shows the wiped balance and offers the skins again at once.
TEST(ShopAds, AWipeWhileTheShopIsOpenShowsAtOnce) {
  ShopFixture f(3000);
  ASSERT_TRUE(f.Click("Buy1"));
  ASSERT_EQ(f.Label(1), "Owned");
  plat::GuardedPrefs::SetString("Probe", "x");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plat::PrefStore::DatabasePath(f.env.dir).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 'y' WHERE key = 'Probe'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  plat::GuardedPrefs::GetString("Probe", "");  // the store reports the edit
  ASSERT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_EQ(f.TextOf("GoldText"), "0");
  EXPECT_EQ(f.Label(1), "2000");
  EXPECT_EQ(f.Totals(), (std::vector<std::string>{"0", "+ 0", "+ 0", "+ 0%"}));
  GameManager::Instance().AddGold(2000);
  EXPECT_TRUE(f.Click("Buy1")) << "the card can be bought again";
  EXPECT_EQ(f.Label(1), "Owned");
}

TEST(ShopWays, TitleToShopAndHome) {
  ShopFixture f;
  ASSERT_TRUE(f.Click("Home"));
  f.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
  EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
  ASSERT_TRUE(f.Click("Shop"));
  f.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Shop");
}

// The phone's back key (Escape) closes the panel on show first, then leads
// home; the title does not see the press that left the shop.
TEST(ShopWays, TheBackKeyClosesAPanelThenLeadsHome) {
  struct Case {
    const char* what;
    const char* press;  // what opens a panel first, or nothing
    const char* panel;
  };
  const Case cases[] = {{"no panel", "", ""}, {"download panel", "Buy16", "InhouseUI"}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    ShopFixture f;
    if (*tc.press) {
      ASSERT_TRUE(f.Click(tc.press));
      ASSERT_TRUE(f.Shown(tc.panel));
      f.env.PressKey("Escape");
      f.Frames(1);
      EXPECT_FALSE(f.Shown(tc.panel));
      EXPECT_EQ(f.env.e().ActiveSceneName(), "Shop");
      EXPECT_TRUE(f.Pressable("Buy1"));
    }
    f.env.PressKey("Escape");
    f.Frames(2);
    EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
    EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
    EXPECT_FALSE(f.env.e().QuitRequested());
  }
}

// The reward panel goes the same way, and the ad card under way keeps the
// press to itself (a skip), so the shop stays.
TEST(ShopWays, TheBackKeyClosesTheRewardPanelAndNotTheAdsCard) {
  ShopFixture f(0, "English", true);
  f.Frames(70);  // the rewarded ad loads
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(2);
  f.env.PressKey("Escape");  // skips the ad
  f.Frames(2);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Shop");
  f.Frames(70);
  ASSERT_TRUE(f.Click("WatchAd"));
  f.Frames(6 * 60);
  ASSERT_TRUE(f.Click("AdClose"));
  f.Frames(1);
  ASSERT_TRUE(f.Shown("ResultAdsUI"));
  f.env.PressKey("Escape");
  f.Frames(1);
  EXPECT_FALSE(f.Shown("ResultAdsUI"));
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Shop");
  EXPECT_EQ(GameManager::Instance().Gold(), 100);
}
