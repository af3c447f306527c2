/*
 * Drives the ad service with a real engine, frame by frame, and checks how its ads load, show,
 * close and pay. A typical test requests an ad, runs frames until it is loaded, shows it, then
 * presses a card button by name or sends the back key. Results are read from three sides: the
 * service's state, the captured trace lines of ad events, and handlers that collect rewarded
 * outcomes. The service is reached through static calls, so its state has to be reset around each
 * test. Time advances through the fixture's frame helper, which makes the limits exact to one
 * frame.
 */
#include "platform/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

namespace {

// One second of frames at the headless 60 fps.
constexpr int kSecond = 60;

// Holds the engine and the two outcome lists. The service and the trace capture are shared by the
// whole process, so both are cleared on the way in and on the way out.
class PlatformAds : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogQuiet(true);
    plat::AdService::Reset();
    plat::AdService::Initialize();
    eng::Trace::Captured().clear();
    eng::Trace::Capture(true);
    // The handlers capture this and append to the fixture's lists, so they must not be called once
    // the fixture is gone. The ids are kept so that a test can remove a handler.
    completedId_ = plat::AdService::AddRewardedCompleted(
        [this](const std::string& net, const std::string& loc) { completed_.push_back(net + "/" + loc); });
    skippedId_ = plat::AdService::AddRewardedSkipped(
        [this](const std::string& net, const std::string& loc) { skipped_.push_back(net + "/" + loc); });
  }
  void TearDown() override {
    plat::AdService::Reset();
    eng::Trace::Capture(false);
    eng::Trace::Captured().clear();
    eng::SetLogQuiet(false);
  }
  // Frames as the runner runs them: the engine's frame, then the platform's tick.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      e_.RunFrame();
      plat::AdService::Tick(e_);
    }
  }
  // Presses and releases with the same pointer, 7. It returns false when the press does not land
  // on a button of that name, so a missing button fails the caller's ASSERT_TRUE.
  bool Click(const std::string& button) {
    if (!e_.ui().PointerDownOn(7, button)) return false;
    return e_.ui().PointerUpOn(7);
  }
  // "kind action" of every ad event so far.
  std::vector<std::string> AdEvents() const {
    std::vector<std::string> out;
    // Reads a string value up to the next quote, or gives an empty string when the name is absent.
    // A line holding "kind":"rewarded","action":"show" becomes "rewarded show".
    auto field = [](const std::string& line, const std::string& name) {
      std::string key = "\"" + name + "\":\"";
      size_t at = line.find(key);
      if (at == std::string::npos) return std::string();
      at += key.size();
      return line.substr(at, line.find('"', at) - at);
    };
    for (auto& line : eng::Trace::Captured())
      if (line.find("\"ev\":\"ad\"") != std::string::npos)
        out.push_back(field(line, "kind") + " " + field(line, "action"));
    return out;
  }
  eng::Node* Card() const { return e_.FindByName("AdCard"); }

  eng::Engine e_{eng::EngineOptions{true, 60, 1}};
  int completedId_ = 0, skippedId_ = 0;
  std::vector<std::string> completed_, skipped_;
};

TEST_F(PlatformAds, LoadsTakeOneSecondOfUnscaledTime) {
  e_.SetTimeScale(0);  // a frozen result card still loads its ad
  plat::AdService::LoadInterstitial();
  plat::AdService::LoadRewarded();
  // The limit is checked from both sides: after 59 frames neither ad is ready, and the 60th makes
  // both ready.
  Frames(kSecond - 1);
  EXPECT_FALSE(plat::AdService::IsInterstitialReady());
  EXPECT_FALSE(plat::AdService::IsRewardedReady());
  Frames(1);
  EXPECT_TRUE(plat::AdService::IsInterstitialReady());
  EXPECT_TRUE(plat::AdService::IsRewardedReady());
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"interstitial request", "rewarded request",
                                                  "interstitial loaded", "rewarded loaded"}));
  // A second request while one is loaded keeps it and does not start another load.
  plat::AdService::LoadInterstitial();
  Frames(2 * kSecond);
  // Four events came before and the new request is the fifth. Had it started a load, a "loaded"
  // event would have followed within these two seconds.
  EXPECT_EQ(AdEvents().size(), 5u);
  EXPECT_TRUE(plat::AdService::IsInterstitialReady());
}

// Each ask requests the next ad before showing the ready one, so the request
// made while an ad is ready must load once that ad has been shown.
TEST_F(PlatformAds, RequestWhileReadyPreparesTheNextOne) {
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
    // Picking the three functions once lets both kinds of ad run through the same steps.
    auto load = rewarded ? plat::AdService::LoadRewarded : plat::AdService::LoadInterstitial;
    auto ready = rewarded ? plat::AdService::IsRewardedReady : plat::AdService::IsInterstitialReady;
    auto show = rewarded ? plat::AdService::ShowRewarded : plat::AdService::ShowInterstitial;
    load();
    Frames(kSecond);
    ASSERT_TRUE(ready());
    load();  // the ask: request, then show the ready one
    show();
    ASSERT_TRUE(plat::AdService::IsShowing());
    EXPECT_FALSE(ready());
    Frames(kSecond);
    EXPECT_TRUE(ready()) << "the next ad loads while the card is up";
    // The card is still up and the next ad is loaded, so without this reset the second pass would
    // start with a card in its way.
    plat::AdService::Reset();
    plat::AdService::Initialize();
  }
}

TEST_F(PlatformAds, NothingShowsWhenNoAdIsReady) {
  plat::AdService::ShowInterstitial();
  plat::AdService::ShowRewarded();
  EXPECT_FALSE(plat::AdService::IsShowing());
  plat::AdService::LoadRewarded();
  Frames(kSecond / 2);
  plat::AdService::ShowRewarded();  // still loading
  EXPECT_FALSE(plat::AdService::IsShowing());
  EXPECT_EQ(Card(), nullptr);
  // The three refused shows leave no event of their own, and half a second is too short for
  // "loaded".
  EXPECT_EQ(AdEvents(), std::vector<std::string>{"rewarded request"});
}

TEST_F(PlatformAds, WithoutFillNoAdEverLoads) {
  plat::AdService::SetFill(false);
  plat::AdService::LoadInterstitial();
  plat::AdService::LoadRewarded();
  // Ten seconds for a one-second load show that a request without fill gets one "nofill" and is
  // not repeated by itself.
  Frames(10 * kSecond);
  EXPECT_FALSE(plat::AdService::IsInterstitialReady());
  EXPECT_FALSE(plat::AdService::IsRewardedReady());
  plat::AdService::ShowInterstitial();
  EXPECT_FALSE(plat::AdService::IsShowing());
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"interstitial request", "rewarded request",
                                                  "interstitial nofill", "rewarded nofill"}));
  // A later request is answered again.
  plat::AdService::LoadRewarded();
  Frames(kSecond);
  const auto events = AdEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "rewarded nofill");
}

TEST_F(PlatformAds, InterstitialCardClosesWithItsCloseButton) {
  plat::AdService::LoadInterstitial();
  Frames(kSecond);
  plat::AdService::ShowInterstitial();
  ASSERT_TRUE(plat::AdService::IsShowing());
  EXPECT_FALSE(plat::AdService::IsInterstitialReady());  // showing used it up
  ASSERT_NE(Card(), nullptr);
  EXPECT_NE(Card()->FindDescendant("AdClose"), nullptr);
  EXPECT_EQ(Card()->FindDescendant("AdSkip"), nullptr);
  // The card survives a scene change.
  eng::Engine::RegisterScene("PlatformAdsEmpty", [](eng::Engine&) {});
  ASSERT_TRUE(e_.LoadScene("PlatformAdsEmpty"));
  Frames(1);
  ASSERT_TRUE(plat::AdService::IsShowing());
  ASSERT_TRUE(Click("AdClose"));
  EXPECT_FALSE(plat::AdService::IsShowing());
  // The service stops showing at the press, but the card's node is looked up only after one more
  // frame, which lets its removal take effect.
  Frames(1);
  EXPECT_EQ(Card(), nullptr);
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"interstitial request", "interstitial loaded",
                                                  "interstitial show", "interstitial closed"}));
  // Both lists belong to rewarded ads, so closing an interstitial must leave them empty.
  EXPECT_TRUE(completed_.empty());
  EXPECT_TRUE(skipped_.empty());
}

TEST_F(PlatformAds, RewardedCardPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* what;
    int framesBeforePress;
    const char* button;
    const char* outcome;
  };
  // The reward depends on five seconds of watching, 300 frames. A press after 299 still finds
  // AdSkip and pays nothing, while one after 300 finds AdClose and pays.
  const std::vector<Case> cases = {
      {"skipped at once", 0, "AdSkip", "skipped"},
      {"skipped a frame before the end", 5 * kSecond - 1, "AdSkip", "skipped"},
      {"watched to the end", 5 * kSecond, "AdClose", "completed"},
      {"left open longer", 8 * kSecond, "AdClose", "completed"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    completed_.clear();
    skipped_.clear();
    plat::AdService::LoadRewarded();
    Frames(kSecond);
    ASSERT_TRUE(plat::AdService::IsRewardedReady());
    // Dropping the request and load events leaves exactly two for the check below: the show and
    // its outcome.
    eng::Trace::Captured().clear();
    plat::AdService::ShowRewarded();
    ASSERT_TRUE(plat::AdService::IsShowing());
    Frames(c.framesBeforePress);
    // Before the end only the skip button exists; after it only the close button.
    bool ended = c.framesBeforePress >= 5 * kSecond;
    // Comparing the pointer test with the flag checks presence and absence at once, so a card
    // offering both buttons, or neither, fails in every case.
    EXPECT_EQ(e_.ui().FindButton("AdSkip") != nullptr, !ended);
    EXPECT_EQ(e_.ui().FindButton("AdClose") != nullptr, ended);
    ASSERT_TRUE(Click(c.button));
    EXPECT_FALSE(plat::AdService::IsShowing());
    Frames(1);
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(AdEvents(), (std::vector<std::string>{"rewarded show", std::string("rewarded ") + c.outcome}));
    if (std::string(c.outcome) == "completed") {
      EXPECT_EQ(completed_, std::vector<std::string>{"house/default"});
      EXPECT_TRUE(skipped_.empty());
    } else {
      EXPECT_EQ(skipped_, std::vector<std::string>{"house/default"});
      EXPECT_TRUE(completed_.empty());
    }
  }
}

// What the screen under the card would do with the back key.
class BackListener : public eng::Component {
 public:
  int heard = 0;
  // Adds 1 for a frame in which Escape went down, so the total counts presses that reached the
  // game.
  void Update() override { heard += engine().input().GetKeyDown("Escape"); }
};

TEST_F(PlatformAds, BackActsOnTheCardNeverOnTheGameBelow) {
  struct Case {
    bool rewarded;
    int framesBeforeBack;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {false, 0, "interstitial closed"},
      {true, 2 * kSecond, "rewarded skipped"},
      {true, 5 * kSecond, "rewarded completed"},
  };
  bool back = false;
  // The key goes down from inside the engine's frame, while the flag is set, so the game's
  // listener and the card meet the same press.
  e_.SetHooks({[&](eng::Engine& e) {
                 if (back) e.input().KeyDown("Escape");
               },
               {}});
  auto pressBack = [&] {
    back = true;
    Frames(1);
    back = false;
    // Without the release the key would stay held, and the second pressBack would not be a new
    // press.
    e_.input().KeyUp("Escape");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    completed_.clear();
    skipped_.clear();
    // Each case gets its own listener, destroyed at the end, so the count starts at 0.
    auto* game = e_.CreateNode("Screen")->Add<BackListener>();
    (c.rewarded ? plat::AdService::LoadRewarded : plat::AdService::LoadInterstitial)();
    Frames(kSecond);
    eng::Trace::Captured().clear();
    (c.rewarded ? plat::AdService::ShowRewarded : plat::AdService::ShowInterstitial)();
    ASSERT_TRUE(plat::AdService::IsShowing());
    Frames(c.framesBeforeBack);
    pressBack();
    EXPECT_FALSE(plat::AdService::IsShowing());
    const auto events = AdEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.outcome);
    EXPECT_EQ(completed_.size(), std::string(c.outcome) == "rewarded completed" ? 1u : 0u);
    EXPECT_EQ(skipped_.size(), std::string(c.outcome) == "rewarded skipped" ? 1u : 0u);
    // This covers the very frame in which back closed the card: the game must not hear that press
    // as well.
    EXPECT_EQ(game->heard, 0);
    // With the card gone, the next back is the game's again.
    pressBack();
    EXPECT_EQ(game->heard, 1);
    e_.Destroy(game->node());
  }
}

TEST_F(PlatformAds, CountdownTextCountsWholeSeconds) {
  plat::AdService::LoadRewarded();
  Frames(kSecond);
  plat::AdService::ShowRewarded();
  auto* text = Card()->FindDescendant("AdCountdown")->Get<eng::Text>();
  ASSERT_NE(text, nullptr);
  // The text is the time left rounded up. One frame in, 4.98 s still reads "5"; after 60 frames
  // exactly 4 s read "4"; after 241 frames 59 are left, about 0.98 s, which reads "1".
  EXPECT_EQ(text->Value(), "5");
  Frames(1);
  EXPECT_EQ(text->Value(), "5");
  Frames(kSecond - 1);
  EXPECT_EQ(text->Value(), "4");
  Frames(3 * kSecond + 1);
  EXPECT_EQ(text->Value(), "1");
  e_.SetTimeScale(0);  // paused game time does not hold the countdown
  // 241 frames have passed, so these 59 complete the 300 and bring the close button, though game
  // time stands still.
  Frames(kSecond - 1);
  EXPECT_NE(e_.ui().FindButton("AdClose"), nullptr);
}

TEST_F(PlatformAds, CardSwallowsPointersMeantForTheGame) {
  int gameClicks = 0;
  eng::Node* game = e_.CreateNode("GameButton");
  game->Add<eng::Button>([&](eng::Button& b) {
    b.size = {400, 400};
    b.onClick = [&] { ++gameClicks; };
  });
  // Taps a position instead of a name, so the hit test decides who gets the press. That is what
  // this test is about.
  auto tap = [&](eng::Vec2 at) {
    e_.ui().PointerDown(3, at);
    e_.ui().PointerUp(3, at);
  };
  tap({0, 0});
  EXPECT_EQ(gameClicks, 1);

  plat::AdService::LoadInterstitial();
  Frames(kSecond);
  plat::AdService::ShowInterstitial();
  ASSERT_TRUE(plat::AdService::IsShowing());
  // The game's button still lies at this point, yet the hit test gives nothing: the card blocks it
  // without having a button of its own there.
  EXPECT_EQ(e_.ui().HitTest({0, 0}), nullptr);
  tap({0, 0});
  EXPECT_EQ(gameClicks, 1);
  // The close button is on top and can be pressed where it is drawn.
  eng::Node* close = Card()->FindDescendant("AdClose");
  eng::Vec2 at = close->Position().xy();
  EXPECT_EQ(e_.ui().HitTest(at), close->Get<eng::Button>());
  tap(at);
  EXPECT_FALSE(plat::AdService::IsShowing());
  Frames(1);
  tap({0, 0});
  EXPECT_EQ(gameClicks, 2);
}

TEST_F(PlatformAds, OnlyOneCardAtATime) {
  plat::AdService::LoadInterstitial();
  plat::AdService::LoadRewarded();
  Frames(kSecond);
  plat::AdService::ShowInterstitial();
  plat::AdService::ShowRewarded();  // refused: the rewarded ad stays loaded
  // A refused show must not use the ad up, or the later ShowRewarded would have nothing to show.
  EXPECT_TRUE(plat::AdService::IsRewardedReady());
  EXPECT_EQ(e_.ui().FindButton("AdSkip"), nullptr);
  ASSERT_TRUE(Click("AdClose"));
  // A handler may show the next ad straight away.
  plat::AdService::ShowRewarded();
  // No frame runs between the close and this show, so the service must accept a new card at once.
  EXPECT_TRUE(plat::AdService::IsShowing());
  EXPECT_NE(e_.ui().FindButton("AdSkip"), nullptr);
}

TEST_F(PlatformAds, RemovedHandlersAreNotCalled) {
  plat::AdService::Remove(completedId_);
  plat::AdService::LoadRewarded();
  Frames(kSecond);
  plat::AdService::ShowRewarded();
  // The ad is watched for its full five seconds, so the completed handler would have been called
  // had it not been removed.
  Frames(5 * kSecond);
  ASSERT_TRUE(Click("AdClose"));
  EXPECT_TRUE(completed_.empty());
}

TEST_F(PlatformAds, AdObjectsLoadShowAndReportClosing) {
  int loaded = 0, closed = 0;
  auto ad = std::make_unique<plat::InterstitialAd>("unit-1");
  ad->onLoaded = [&] { ++loaded; };
  ad->onClosed = [&] { ++closed; };
  EXPECT_EQ(ad->UnitId(), "unit-1");
  ad->Load();
  Frames(kSecond - 1);
  EXPECT_FALSE(ad->IsLoaded());
  Frames(1);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(plat::AdService::IsInterstitialReady());  // separate from the service's own ad
  ad->Show();
  // Showing uses up the object's ad, so it needs another Load before it can show again.
  EXPECT_FALSE(ad->IsLoaded());
  ASSERT_TRUE(Click("AdClose"));
  EXPECT_EQ(closed, 1);

  // An object dropped while its card shows is not called back.
  ad->Load();
  Frames(kSecond);
  ad->Show();
  // The card outlives the object and can still be closed, but onClosed must not run: the count
  // stays at 1 from the first closing.
  ad.reset();
  ASSERT_TRUE(Click("AdClose"));
  EXPECT_EQ(closed, 1);

  plat::AdService::SetFill(false);
  plat::InterstitialAd none("unit-2");
  none.onLoaded = [&] { ++loaded; };
  none.Load();
  Frames(3 * kSecond);
  EXPECT_FALSE(none.IsLoaded());
  // Loads without fill do not call onLoaded, so three seconds of waiting add nothing to the count.
  EXPECT_EQ(loaded, 2);  // the two loads of the first object only
}

}  // namespace
