// The scene "PlayerVsComputer" as built: its fighters and zones, the keys of
// the one player, the skin bonuses only solo play uses, and the continue
// through the result card's rewarded ad.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "match_pva_fixture.h"
#include "platform/ads.h"
#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "services/sound_ids.h"
#include "support/press.h"

using match_test::Count;
using match_test::EventFields;
using match_test::MatchEnv;
using pva_test::Own;

namespace {

struct SceneFixture {
  MatchEnv env;
  PVAGameController* c = nullptr;
  PlayerController* human = nullptr;
  explicit SceneFixture(bool adFill = false) {
    plat::AdService::SetFill(adFill);
    RegisterGameScenes();
  }
  void Load() {
    ASSERT_TRUE(env.e().LoadSceneNow("PlayerVsComputer"));
    env.Frames(1);
    c = env.e().FindComponent<PVAGameController>();
    human = env.e().FindComponent<PlayerController>();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(human, nullptr);
  }
  void Frame() {
    env.Frames(1);
    plat::AdService::Tick(env.e());
  }
  template <class F>
  bool RunUntil(F cond, int max = 20000) {
    return test_support::RunUntil(cond, [this] { Frame(); }, max);
  }
  bool Press(const std::string& button) { return test_support::PressButton(env.e(), 3, button); }
  bool Has(const std::string& button) { return env.e().ui().FindButton(button) != nullptr; }
  void PlayToResult() {
    ASSERT_TRUE(Press("Select"));
    ASSERT_TRUE(RunUntil([this] { return c->ResultUI->node()->ActiveSelf() && env.e().TimeScale() == 0; }));
    for (int i = 0; i < 40; ++i) Frame();  // the card drops in
  }
  // On the result card: closes the interstitial, then continues through a
  // rewarded ad watched to its end.
  void CloseTheAdAndContinue() {
    ASSERT_TRUE(RunUntil([this] { return Has("AdClose"); }));
    ASSERT_TRUE(Press("AdClose"));
    Frame();
    ASSERT_TRUE(Press("Continue"));
    ASSERT_TRUE(RunUntil([this] { return Has("AdClose"); }));
    ASSERT_TRUE(Press("AdClose"));
    Frame();
  }
};

}  // namespace

TEST(MatchPvaScene, TheTitleLeadsHere) {
  SceneFixture f;
  ASSERT_TRUE(f.env.e().LoadSceneNow("Main"));
  f.env.Frames(1);
  eng::Trace::Captured().clear();
  ASSERT_TRUE(f.Press("PlayerVsComputer"));
  f.env.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "PlayerVsComputer");
  EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
}

TEST(MatchPvaScene, FightersZonesAndTags) {
  SceneFixture f;
  f.Load();
  eng::Engine& e = f.env.e();
  EXPECT_EQ(f.human->node()->Name(), "Player");
  EXPECT_EQ(f.human->PlayerNumber, 2);
  EXPECT_FLOAT_EQ(f.human->node()->LocalRotation(), 180);
  eng::Node* com = e.FindWithTag("Computer");
  ASSERT_NE(com, nullptr);
  EXPECT_EQ(com->Name(), "Computer");
  EXPECT_FLOAT_EQ(com->LocalRotation(), 0);
  for (const char* tag : {"IfPlayerFlash", "IfPlayerMove"}) {
    eng::Node* zone = e.FindWithTag(tag);
    ASSERT_NE(zone, nullptr) << tag;
    EXPECT_EQ(zone->Parent()->Parent(), f.human->node());
  }
  EXPECT_EQ(e.FindWithTag("GameController")->Get<PVAGameController>(), f.c);
  for (const char* b : {"Prev", "Next", "Select"}) EXPECT_TRUE(f.Has(b)) << b;
}

TEST(MatchPvaScene, OnePlayerOnBothKeySets) {
  for (const char* hook : {"W", "Up"}) {
    SCOPED_TRACE(hook);
    SceneFixture f;
    f.Load();
    ASSERT_TRUE(f.Press("Select"));
    ASSERT_TRUE(f.RunUntil([&] { return f.human->PlayerState == ZorboState::Idle; }, 600));
    f.env.PressKey(hook);
    f.env.Frames(1);
    EXPECT_EQ(f.human->PlayerState, ZorboState::Grab);
  }
  for (const char* walk : {"A", "Left", "D", "Right"}) {
    SCOPED_TRACE(walk);
    SceneFixture f;
    f.Load();
    ASSERT_TRUE(f.Press("Select"));
    ASSERT_TRUE(f.RunUntil([&] { return f.human->PlayerState == ZorboState::Idle; }, 600));
    f.env.e().input().KeyDown(walk);
    f.env.Frames(10);
    const std::string w = walk;
    EXPECT_EQ(f.human->PlayerDir(), (w == "A" || w == "Left") ? -1 : 1);
    f.env.e().input().KeyUp(walk);
  }
}

TEST(MatchPvaScene, SkinBonusesOfSoloPlay) {
  SceneFixture f;
  Own(6);   // hook shield 1
  Own(20);  // hook shield 2
  Own(10);  // buff +1 s
  Own(19);  // play +5 s
  Own(7);   // gold +5 %
  f.Load();
  FighterTuning tuning;
  EXPECT_TRUE(f.human->IgnoreGrab());
  EXPECT_FLOAT_EQ(f.human->BuffDurationTime, tuning.BuffDurationTime + 1);
  EXPECT_FLOAT_EQ(f.c->TimeLeft(), 65);
  // Three shields: the fourth enemy hook would catch.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(f.human->IgnoreGrab());
    f.human->DefenseGrab();
  }
  EXPECT_FALSE(f.human->IgnoreGrab());
  // 5 % of 100 at the result.
  ASSERT_TRUE(f.Press("Select"));
  f.env.e().Send(f.env.e().FindWithTag("GameController"), msg::GetGold, eng::ValueAt{100, {}});
  ASSERT_TRUE(f.RunUntil([&] { return f.c->ResultUI->node()->ActiveSelf(); }));
  EXPECT_EQ(f.c->BonusGold(), 5);
  EXPECT_EQ(GameManager::Instance().Gold(), 105 + f.c->MatchGold() - 100);
}

TEST(MatchPvaScene, ContinueThroughARewardedAdWatchedToItsEnd) {
  SceneFixture f(true);
  f.Load();
  f.PlayToResult();
  ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
  ASSERT_TRUE(f.Press("AdClose"));  // the interstitial
  f.Frame();
  const int paid = GameManager::Instance().Gold();
  ASSERT_TRUE(f.Press("Continue"));
  EXPECT_TRUE(plat::AdService::IsShowing());
  ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
  EXPECT_FALSE(f.c->Playing());
  ASSERT_TRUE(f.Press("AdClose"));
  f.Frame();
  EXPECT_TRUE(f.c->Playing());
  EXPECT_FALSE(f.c->CanContinue());
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  // The ad's own 100; the first payout stays.
  EXPECT_EQ(GameManager::Instance().Gold(), paid + 100);
  // The second result: no second continue.
  ASSERT_TRUE(f.RunUntil([&] { return f.c->ResultUI->node()->ActiveSelf() && f.env.e().TimeScale() == 0; }));
  EXPECT_FALSE(f.c->BtnAds->interactable);
  EXPECT_EQ(GameManager::Instance().Gold(), paid + 100);
}

TEST(MatchPvaScene, SkippedOrMissingRewardedAdLeavesTheCard) {
  {
    SceneFixture f(true);
    f.Load();
    f.PlayToResult();
    ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
    ASSERT_TRUE(f.Press("AdClose"));
    f.Frame();
    const int gold = GameManager::Instance().Gold();
    ASSERT_TRUE(f.Press("Continue"));
    f.Frame();
    ASSERT_TRUE(f.Press("AdSkip"));
    f.Frame();
    EXPECT_FALSE(f.c->Playing());
    EXPECT_TRUE(f.c->CanContinue());
    EXPECT_TRUE(f.c->ResultUI->node()->ActiveSelf());
    EXPECT_EQ(GameManager::Instance().Gold(), gold);
  }
  {
    SceneFixture f(false);
    f.Load();
    f.PlayToResult();
    eng::Trace::Captured().clear();
    ASSERT_TRUE(f.Press("Continue"));
    f.Frame();
    EXPECT_EQ(EventFields("log", "text"), std::vector<std::string>{"fail reaward"});
    EXPECT_FALSE(f.c->Playing());
    EXPECT_TRUE(f.c->ResultUI->node()->ActiveSelf());
  }
}

// Continue pressed while the rate prompt shows: the prompt goes with the card,
// so nothing of it is left over the match; the next result may ask again.
TEST(MatchPvaScene, TheRatePromptGoesWithTheCardOnContinue) {
  SceneFixture f(true);
  f.Load();
  ASSERT_TRUE(f.Press("Select"));
  eng::Node* ctrl = f.env.e().FindWithTag("GameController");
  for (int i = 0; i < 10; ++i) f.env.e().Send(ctrl, msg::GetScore, 2);  // a new best of 10
  ASSERT_TRUE(f.RunUntil([&] { return f.c->ResultUI->node()->ActiveSelf() && f.env.e().TimeScale() == 0; }));
  ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
  ASSERT_TRUE(f.Press("AdClose"));  // the interstitial
  f.Frame();
  ASSERT_TRUE(f.Press("Restart"));
  ASSERT_TRUE(f.c->RateUsUI->node()->ActiveSelf());
  ASSERT_TRUE(f.Press("Continue"));
  ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
  ASSERT_TRUE(f.Press("AdClose"));
  f.Frame();
  ASSERT_TRUE(f.c->Playing());
  EXPECT_FALSE(f.Press("RateNo"));
  EXPECT_FALSE(f.Press("RateYes"));
  // The pause panel's Resume is free again.
  ASSERT_TRUE(f.Press("Pause"));
  f.Frame();
  EXPECT_TRUE(f.Press("Resume"));
  // The second result: the badge of the first still counts.
  ASSERT_TRUE(f.RunUntil([&] { return f.c->ResultUI->node()->ActiveSelf() && f.env.e().TimeScale() == 0; }));
  ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
  ASSERT_TRUE(f.Press("AdClose"));
  f.Frame();
  ASSERT_TRUE(f.Press("Restart"));
  EXPECT_TRUE(f.c->RateUsUI->node()->ActiveSelf());
  EXPECT_TRUE(f.Press("RateNo"));
}

// The pause panel's home button, in both arenas: out of a running match to the
// title with the button sound and time running again; nothing is paid or saved.
TEST(MatchArenaScenes, PauseHomeLeavesARunningMatchForTheTitle) {
  for (const match_test::RealArena& a : {match_test::kSolo, match_test::kDuel}) {
    SCOPED_TRACE(a.scene);
    MatchEnv env;
    ASSERT_NO_FATAL_FAILURE(match_test::StartRealArena(env, a));
    eng::Engine& e = env.e();
    env.Frames(30);
    eng::Node* ctrl = e.FindWithTag("GameController");
    e.Send(ctrl, msg::GetScore, 2);
    e.Send(ctrl, msg::GetGold, eng::ValueAt{100, {}});
    env.Frames(30);
    // Escape on the pause panel still resumes.
    ASSERT_TRUE(test_support::PressButton(e, 3, "Pause"));
    env.Frames(1);
    env.PressKey("Escape");
    EXPECT_EQ(e.TimeScale(), 1.0);
    ASSERT_TRUE(test_support::PressButton(e, 3, "Pause"));
    env.Frames(1);
    ASSERT_EQ(e.TimeScale(), 0.0);
    eng::Trace::Captured().clear();
    ASSERT_TRUE(test_support::PressButton(e, 3, "PauseHome"));
    env.Frames(2);
    EXPECT_EQ(e.ActiveSceneName(), "Main");
    EXPECT_EQ(e.TimeScale(), 1.0);
    EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
    EXPECT_TRUE(EventFields("pref", "key").empty()) << "leaving saves nothing";
    EXPECT_EQ(GameManager::Instance().Gold(), 0);
    EXPECT_EQ(GameManager::Instance().HighScore(), 0);
  }
}

namespace {

// 500 gold and a skin with a 5 % gold bonus, saved.
void SeedProfile() {
  GameManager::Instance().AddGold(5000 + 500);
  GameManager::Instance().GetSkin(SkinList::Clockwork);
}

// 150 gold (+8 bonus) to the first result, the continue through a rewarded ad
// (+100), 250 more gold (400 in all, +20) to the second result.
void PlayAContinuedMatch(SceneFixture& f) {
  ASSERT_NO_FATAL_FAILURE(f.Load());
  ASSERT_TRUE(f.Press("Select"));
  eng::Node* ctrl = f.env.e().FindWithTag("GameController");
  f.env.e().Send(ctrl, msg::GetGold, eng::ValueAt{150, {}});
  auto frozen = [&] { return f.c->ResultUI->node()->ActiveSelf() && f.env.e().TimeScale() == 0; };
  ASSERT_TRUE(f.RunUntil(frozen));
  f.CloseTheAdAndContinue();
  ASSERT_TRUE(f.c->Playing());
  f.env.e().Send(ctrl, msg::GetGold, eng::ValueAt{250, {}});
  ASSERT_TRUE(f.RunUntil(frozen));
}

}  // namespace

// A game killed at any write of a continued match never loses gold it had
// saved: the first payout stays saved through the continue, and each result
// is one write (no balance without its bonus, none without its best score).
TEST(MatchPvaScene, AKillAtAnyWriteOfAContinuedMatchLosesNoGold) {
  const int start = 500, first = 150 + 8, ad = 100, whole = 400 + 20;
  // The balances that may be on disk, in the order they are saved.
  const std::vector<int> states = {start, start + first, start + first + ad, start + whole + ad};

  int commits = 0;
  {
    SceneFixture f(true);
    SeedProfile();
    f.env.Restart();
    plat::PrefStore::SetCommitHookForTest([&] { return ++commits, true; });
    PlayAContinuedMatch(f);
    plat::PrefStore::SetCommitHookForTest(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f.c->ResultGoldText->Value(), std::to_string(whole)) << "the second result shows the whole match";
    EXPECT_EQ(GameManager::Instance().Gold(), states.back());
    ASSERT_GE(commits, 4);
  }

  size_t reached = 0;  // the furthest state a kill has left so far
  for (int k = 1; k <= commits; ++k) {
    SCOPED_TRACE("killed at write " + std::to_string(k));
    SceneFixture f(true);
    SeedProfile();
    f.env.Restart();  // no database open across the fork
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      plat::PrefStore::SetCommitHookForTest([&] {
        if (++n == k) _exit(0);
        return true;
      });
      PlayAContinuedMatch(f);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    f.env.Restart();
    const int saved = GameManager::Instance().Gold();
    const auto at = std::find(states.begin(), states.end(), saved);
    ASSERT_NE(at, states.end()) << saved << " is a state in between";
    EXPECT_GE(size_t(at - states.begin()), reached) << saved << ": gold saved earlier was lost";
    reached = std::max(reached, size_t(at - states.begin()));
  }
  EXPECT_EQ(reached, states.size() - 2) << "a kill at the last write keeps all but the last state";
}

// The result card's continue plays an ad before the match goes on: its button
// says so, in the game's language.
TEST(MatchPvaScene, TheContinueButtonSaysItPlaysAnAd) {
  for (const char* lang : {"English", "Korean"}) {
    SCOPED_TRACE(lang);
    SceneFixture f;
    GameManager::Instance().SetLanguage(lang);
    f.Load();
    f.PlayToResult();
    eng::Button* cont = f.env.e().ui().FindButton("Continue");
    ASSERT_NE(cont, nullptr);
    eng::Node* markNode = f.env.e().FindByName("ContinueAdMark");
    ASSERT_NE(markNode, nullptr);
    eng::Text* mark = markNode->Get<eng::Text>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->node()->ActiveInHierarchy());
    EXPECT_EQ(mark->node()->Parent()->Parent(), cont->node()) << "it sits on the button";
    EXPECT_EQ(mark->Value(), std::string(lang) == "Korean" ? "광고" : "AD");
  }
}

// The house ad cards speak the game's language: the interstitial at a result,
// the rewarded ad of the continue, its countdown line and its end.
TEST(MatchPvaScene, TheAdCardsFollowTheGamesLanguage) {
  struct Case {
    const char* lang;
    const char *title, *thanks, *watch, *skip, *earned, *picture;
  } cases[] = {
      {"English", "AD", "Thanks for playing Zorbo!", "Watch to the end for a reward", "Skip", "Reward earned",
       "ui/ad_card.png"},
      {"Korean", "광고", "조르보를 즐겨 주셔서 고마워요!", "끝까지 보면 보상을 받아요", "건너뛰기", "보상 획득",
       "ui/ad_card_kr.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    SceneFixture f(true);
    GameManager::Instance().SetLanguage(c.lang);
    f.Load();
    f.PlayToResult();
    auto text = [&](const char* node) {
      eng::Node* n = f.env.e().FindByName(node);
      eng::Text* t = n ? n->Get<eng::Text>() : nullptr;
      return t ? t->Value() : std::string("<none>");
    };
    auto picture = [&] {
      eng::Node* n = f.env.e().FindByName("AdArt");
      eng::Image* i = n ? n->Get<eng::Image>() : nullptr;
      return i ? i->sprite.path : std::string("<none>");
    };
    ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
    EXPECT_EQ(text("AdTitle"), c.title);
    EXPECT_EQ(text("AdText"), c.thanks);
    EXPECT_EQ(picture(), c.picture);
    ASSERT_TRUE(f.Press("AdClose"));
    f.Frame();
    ASSERT_TRUE(f.Press("Continue"));
    ASSERT_TRUE(f.Has("AdSkip"));
    EXPECT_EQ(f.env.e().ui().FindButton("AdSkip")->label, c.skip);
    EXPECT_EQ(text("AdText"), c.watch);
    EXPECT_EQ(picture(), c.picture);
    ASSERT_TRUE(f.RunUntil([&] { return f.Has("AdClose"); }));
    EXPECT_EQ(text("AdCountdown"), c.earned);
  }
}

// Once the clock has run out nothing is left to pause: in the second before
// the card the pause button shows greyed out and takes no press; a continue
// brings it back.
TEST(MatchPvaScene, ThePauseButtonGreysOutWhenTheClockHasRunOut) {
  SceneFixture f(true);
  f.Load();
  ASSERT_TRUE(f.Press("Select"));
  eng::Button* pause = f.env.e().ui().FindButton("Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->interactable);
  ASSERT_TRUE(f.RunUntil([&] { return !f.c->Playing(); }));
  f.Frame();
  EXPECT_TRUE(f.c->GameUI->node()->ActiveInHierarchy());  // the arena still shows
  EXPECT_FALSE(pause->interactable);
  f.Press("Pause");
  f.Frame();
  EXPECT_FALSE(f.c->PauseUI->node()->ActiveSelf());
  f.CloseTheAdAndContinue();
  ASSERT_TRUE(f.c->Playing());
  EXPECT_TRUE(pause->interactable);
  ASSERT_TRUE(f.Press("Pause"));
  f.Frame();
  EXPECT_TRUE(f.c->PauseUI->node()->ActiveSelf());
  EXPECT_EQ(f.env.e().TimeScale(), 0.0);
}
