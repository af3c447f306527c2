// The advertising manager and the screen ad loader on the house ad service.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "profile/game_manager.h"
#include "profile_test_util.h"
#include "services/ad_manager.h"
#include "services/screen_ad_loader.h"
#include "services/services.h"
#include "support/press.h"

using profile_test::Events;
using profile_test::Field;
using profile_test::Logged;
using profile_test::LogLines;
using profile_test::ProfileEnv;

namespace {

struct AdFixture {
  ProfileEnv env;
  eng::Engine e;
  AdManager* ads = nullptr;
  explicit AdFixture(bool fill) {
    plat::AdService::Reset();
    plat::AdService::SetFill(fill);
    BuildAdManager(e);
    ads = AdManager::Instance();
    Frame();  // Start: initialise, request one of each
  }
  ~AdFixture() { plat::AdService::Reset(); }
  void Frame() {
    e.RunFrame();
    plat::AdService::Tick(e);
  }
  // Runs frames until cond holds; false after max frames.
  template <class F>
  bool RunUntil(F cond, int max = 2000) {
    return test_support::RunUntil(cond, [this] { Frame(); }, max);
  }
  // Presses and lifts the on-screen button of that name; false when absent.
  bool Press(const std::string& button) { return test_support::PressButton(e, 7, button); }
  // Shows a rewarded ad (asking again after a failed first press, as a player
  // would) and watches it to the end: the close button appears after the countdown.
  void WatchRewardedToTheEnd() {
    if (!plat::AdService::IsRewardedReady()) {
      ads->OnReward();  // nothing loaded: fails and requests one
      ASSERT_TRUE(RunUntil([] { return plat::AdService::IsRewardedReady(); }));
    }
    ads->OnReward();
    ASSERT_TRUE(plat::AdService::IsShowing());
    ASSERT_TRUE(RunUntil([this] { return e.ui().FindButton("AdClose") != nullptr; }));
    ASSERT_TRUE(Press("AdClose"));
    Frame();
    ASSERT_FALSE(plat::AdService::IsShowing());
  }
  int CountLog(const std::string& text) {
    int n = 0;
    for (const std::string& l : LogLines()) n += l == text;
    return n;
  }
};

const char* kCompleted = "Rewarded ad has completed. The user should be rewarded now.";
const char* kSkipped = "Rewarded ad was skipped. The user should NOT be rewarded.";

}  // namespace

TEST(AdsManager, StartInitialisesAndRequestsOneOfEach) {
  AdFixture f(true);
  ASSERT_NE(f.ads, nullptr);
  EXPECT_EQ(f.ads->node()->Name(), "AdManager");
  EXPECT_TRUE(plat::AdService::IsInitialized());
  EXPECT_TRUE(f.RunUntil([] {
    return plat::AdService::IsInterstitialReady() && plat::AdService::IsRewardedReady();
  }));
}

TEST(AdsManager, NothingReadyLogsAndPaysNothing) {
  AdFixture f(false);
  for (int i = 0; i < 120; ++i) f.Frame();
  GameManager::Instance().ShowInterstitial();
  EXPECT_TRUE(Logged("fail ShowInterstitialAd"));
  f.ads->OnReward();
  EXPECT_TRUE(Logged("fail reaward"));
  for (int i = 0; i < 600; ++i) f.Frame();
  EXPECT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_FALSE(plat::AdService::IsShowing());
}

TEST(AdsManager, RewardBeforeAnyLoadFailsThenTheNewRequestLoads) {
  AdFixture f(true);
  // Pressed at once: the ad requested at start has not loaded yet.
  f.ads->OnReward();
  EXPECT_TRUE(Logged("fail reaward"));
  EXPECT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_TRUE(f.RunUntil([] { return plat::AdService::IsRewardedReady(); }));
}

TEST(AdsManager, TwoCompletedRewardedAdsPay200Saved) {
  AdFixture f(true);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    f.WatchRewardedToTheEnd();
    EXPECT_EQ(f.CountLog(kCompleted), round);
    EXPECT_EQ(GameManager::Instance().Gold(), 100 * round);
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", -1), 100 * round) << "saved at once";
    EXPECT_EQ(GameManager::Instance().RecordGold(), 100 * round) << "ad gold counts as gold earned";
    EXPECT_EQ(plat::GuardedPrefs::GetInt("RecordGold_v1", -1), 100 * round);
  }
}

TEST(AdsManager, SkippedRewardedAdPaysNothing) {
  AdFixture f(true);
  ASSERT_TRUE(f.RunUntil([] { return plat::AdService::IsRewardedReady(); }));
  f.ads->OnReward();
  ASSERT_TRUE(plat::AdService::IsShowing());
  for (int i = 0; i < 60; ++i) f.Frame();
  ASSERT_TRUE(f.Press("AdSkip"));
  f.Frame();
  EXPECT_FALSE(plat::AdService::IsShowing());
  EXPECT_TRUE(Logged(kSkipped));
  EXPECT_FALSE(Logged(kCompleted));
  EXPECT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_EQ(GameManager::Instance().RecordGold(), 0);
}

TEST(AdsManager, InterstitialShownWhenOneHasLoaded) {
  AdFixture f(true);
  ASSERT_TRUE(f.RunUntil([] { return plat::AdService::IsInterstitialReady(); }));
  GameManager::Instance().ShowInterstitial();
  EXPECT_FALSE(Logged("fail ShowInterstitialAd"));
  EXPECT_TRUE(plat::AdService::IsShowing());
  ASSERT_TRUE(f.Press("AdClose"));
  f.Frame();
  EXPECT_FALSE(plat::AdService::IsShowing());
  // That show used the one ad: the next result finds none ready yet.
  GameManager::Instance().ShowInterstitial();
  EXPECT_TRUE(Logged("fail ShowInterstitialAd"));
}

namespace {
// The ad events and log lines since the last clear, in order ("ad kind action"
// or "log text").
std::vector<std::string> AdTrail() {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured()) {
    std::string ev = Field(l, "ev");
    if (ev == "ad") out.push_back("ad " + Field(l, "kind") + " " + Field(l, "action"));
    if (ev == "log") out.push_back("log " + Field(l, "text"));
  }
  return out;
}
using Trail = std::vector<std::string>;
}  // namespace

// Each ask requests the next ad before it tests readiness, shown or not.
TEST(AdsManager, EveryAskRequestsAnAdBeforeTheReadyTest) {
  {
    AdFixture f(true);
    ASSERT_TRUE(f.RunUntil([] {
      return plat::AdService::IsInterstitialReady() && plat::AdService::IsRewardedReady();
    }));
    eng::Trace::Captured().clear();
    GameManager::Instance().ShowInterstitial();
    EXPECT_EQ(AdTrail(), (Trail{"ad interstitial request", "ad interstitial show"}));
    ASSERT_TRUE(f.Press("AdClose"));
    f.Frame();
    eng::Trace::Captured().clear();
    f.ads->OnReward();
    EXPECT_EQ(AdTrail(), (Trail{"ad rewarded request", "ad rewarded show"}));
  }
  {
    AdFixture f(false);
    for (int i = 0; i < 120; ++i) f.Frame();
    eng::Trace::Captured().clear();
    GameManager::Instance().ShowInterstitial();
    f.ads->OnReward();
    EXPECT_EQ(AdTrail(), (Trail{"ad interstitial request", "log fail ShowInterstitialAd",
                                "ad rewarded request", "log fail reaward"}));
  }
}

TEST(AdsManager, DisabledManagerHearsNoRewardEvents) {
  AdFixture f(true);
  f.ads->SetEnabled(false);
  f.WatchRewardedToTheEnd();
  EXPECT_EQ(GameManager::Instance().Gold(), 0);
  EXPECT_FALSE(Logged(kCompleted));
  // Enabled again: one subscription, one payment.
  f.ads->SetEnabled(true);
  f.WatchRewardedToTheEnd();
  EXPECT_EQ(GameManager::Instance().Gold(), 100);
  EXPECT_EQ(f.CountLog(kCompleted), 1);
}

TEST(AdsManager, ManagerSurvivesSceneLoadsAndEnsureServicesAddsNoSecond) {
  ProfileEnv env;
  plat::AdService::Reset();
  eng::Engine::RegisterScene("ProfileAdsScene", [](eng::Engine& e) { EnsureServices(e); });
  eng::Engine e;
  ASSERT_TRUE(e.LoadSceneNow("ProfileAdsScene"));
  e.RunFrame();
  AdManager* first = AdManager::Instance();
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(e.LoadScene("ProfileAdsScene"));
    e.RunFrame();
    EXPECT_EQ(AdManager::Instance(), first);
  }
  plat::AdService::Reset();
}

namespace {
struct LoaderFixture : AdFixture {
  ScreenAdLoader* loader = nullptr;
  explicit LoaderFixture(bool fill) : AdFixture(fill) {
    eng::Node* n = e.CreateNode("ScreenAd");
    loader = n->Add<ScreenAdLoader>([](ScreenAdLoader& l) {
      l.unitID = "release-unit";
      l.test_unitID = "test-unit";
    });
  }
};
}  // namespace

TEST(AdsScreenLoader, UnitByBuildKindAndLoadLogged) {
  LoaderFixture f(true);
  EXPECT_EQ(f.loader->screenAd, nullptr) << "created when the component starts";
  f.Frame();
  ASSERT_NE(f.loader->screenAd, nullptr);
  EXPECT_EQ(f.loader->screenAd->UnitId(),
            plat::IsDevelopmentBuild() ? "test-unit" : "release-unit");
  ASSERT_TRUE(f.RunUntil([&] { return f.loader->screenAd->IsLoaded(); }));
  f.Frame();
  EXPECT_TRUE(Logged("광고가 로드됨"));
  EXPECT_FALSE(Logged("광고가 닫힘"));
}

TEST(AdsScreenLoader, DefaultUnitsAreTheSame) {
  ScreenAdLoader l;
  EXPECT_EQ(l.unitID, l.test_unitID);
  EXPECT_FALSE(l.unitID.empty());
}

TEST(AdsScreenLoader, WaitStartsTenSecondsAfterStartAndEndsOnceLoaded) {
  // No fill: the ad never loads, so the wait stays on once begun.
  LoaderFixture f(false);
  f.Frame();  // Start: the 10 s wait begins in this frame
  ASSERT_EQ(f.loader->RunningRoutines("Show"), 1);
  int frames = 0;
  while (f.loader->RunningRoutines("ShowScreenAd") == 0 && frames < 1000) {
    f.Frame();
    ++frames;
  }
  // 10 s of game time at 60 frames a second.
  EXPECT_EQ(frames, 600);
  EXPECT_EQ(f.loader->RunningRoutines("Show"), 0);
  for (int i = 0; i < 120; ++i) f.Frame();
  EXPECT_EQ(f.loader->RunningRoutines("ShowScreenAd"), 1) << "waits while not loaded";
}

TEST(AdsScreenLoader, TimeScaleZeroHoldsTheDelay) {
  LoaderFixture f(false);
  f.Frame();
  f.e.SetTimeScale(0);
  for (int i = 0; i < 900; ++i) f.Frame();
  EXPECT_EQ(f.loader->RunningRoutines("ShowScreenAd"), 0) << "scaled time stood still";
  f.e.SetTimeScale(1);
  for (int i = 0; i < 601; ++i) f.Frame();
  EXPECT_EQ(f.loader->RunningRoutines("ShowScreenAd"), 1);
}

TEST(AdsScreenLoader, ShowEndsAtOnceWhenLoaded) {
  LoaderFixture f(true);
  f.Frame();
  ASSERT_TRUE(f.RunUntil([&] { return f.loader->screenAd->IsLoaded(); }));
  f.loader->Show();
  EXPECT_EQ(f.loader->RunningRoutines("ShowScreenAd"), 0);
  EXPECT_FALSE(plat::AdService::IsShowing()) << "the wait does not display the ad";
}

// The profile reaches the ad layer through the hook the manager sets; with no
// manager alive (before one was built, or after it went) it only logs.
TEST(AdsManager, InterstitialWithNoManagerOnlyLogs) {
  {
    AdFixture f(true);
    f.e.Destroy(f.ads->node());
    f.Frame();
  }
  ProfileEnv env;
  eng::Engine e;
  GameManager::Instance().ShowInterstitial();
  EXPECT_TRUE(Logged("no AdManager: interstitial skipped"));
  EXPECT_FALSE(Logged("fail ShowInterstitialAd"));
}
