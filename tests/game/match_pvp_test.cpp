// The two-player match controller: start-up, both players confirming, the
// clock, pause, scoring, the result card for each outcome, restart and home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "match_pvp_fixture.h"
#include "match_test_util.h"
#include "matches/pvp_game_controller.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "screens/title_gui.h"
#include "services/sound_ids.h"

using match_test::Count;
using match_test::EventFields;
using match_test::MatchEnv;

using pvp_test::PvpFixture;

TEST(MatchPvpStart, ReadyPanelAndSkinPreviews) {
  PvpFixture f;
  GameManager::Instance().SetPlayerSkin(1, SkinList::Nuke);
  GameManager::Instance().SetPlayerSkin(2, SkinList::Seal);
  f.c->GameUI->node()->SetActive(true);
  f.c->ResultUI->node()->SetActive(true);
  f.env.e().SetTimeScale(0.5);
  f.env.Frames(1);
  EXPECT_TRUE(f.Shown(f.c->ReadyUI));
  EXPECT_FALSE(f.Shown(f.c->GameUI));
  EXPECT_FALSE(f.Shown(f.c->ResultUI));
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.c->rPlayer1Skin->sprite.path, "p" + std::to_string(int(SkinList::Nuke)));
  EXPECT_EQ(f.c->rPlayer2Skin->sprite.path, "p" + std::to_string(int(SkinList::Seal)));
  EXPECT_EQ(f.c->P1ScoreText->Value(), "0");
  EXPECT_EQ(f.c->P2ScoreText->Value(), "0");
  EXPECT_FLOAT_EQ(f.c->TimeLeft(), 60);
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  EXPECT_FALSE(f.c->Playing());
}

TEST(MatchPvpStart, BothPlayersMustConfirm) {
  for (int first : {1, 2}) {
    SCOPED_TRACE(first);
    PvpFixture f;
    f.env.Frames(1);
    f.c->SelectSkin(first);
    EXPECT_FALSE(f.c->Playing());
    EXPECT_TRUE(f.Shown(f.c->ReadyUI));
    EXPECT_FALSE(f.Shown(first == 1 ? f.c->P1SBtns : f.c->P2SBtns));
    EXPECT_TRUE(f.Shown(first == 1 ? f.c->P2SBtns : f.c->P1SBtns));
    // Nothing counts down while one player still chooses.
    f.env.Frames(120);
    EXPECT_FLOAT_EQ(f.c->TimeLeft(), 60);
    // The other player can still change skin.
    GameManager::Instance().SkinUnlock().push_back(GameConsts::Skins[3].SkinName_EN);
    if (first == 1)
      f.c->ChangeP2Skin("next");
    else
      f.c->ChangeP1Skin("next");
    EXPECT_EQ(first == 1 ? GameManager::Instance().Player2Skin() : GameManager::Instance().Player1Skin(),
              SkinList(3));
    f.c->SelectSkin(7);  // no such seat: hides nothing
    EXPECT_FALSE(f.c->Playing());
    f.c->SelectSkin(3 - first);
    EXPECT_TRUE(f.c->Playing());
    EXPECT_TRUE(f.Shown(f.c->GameUI));
    EXPECT_FALSE(f.Shown(f.c->ReadyUI));
    auto said = EventFields("announce", "id");
    EXPECT_EQ(Count(said, ToString(AnnounceScript::Welcome)), 1);
    // Three select clicks and one skin click.
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::Button)), 4);
  }
}

TEST(MatchPvpStart, EscapeOnTheReadyPanelDoesNothing) {
  PvpFixture f;
  f.env.Frames(1);
  f.env.PressKey("Escape");
  f.env.Frames(2);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "");
  EXPECT_TRUE(f.Shown(f.c->ReadyUI));
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  EXPECT_TRUE(EventFields("sfx", "id").empty());
}

TEST(MatchPvpPlay, ClockBuffsAndPause) {
  PvpFixture f;
  f.env.Frames(1);
  f.StartMatch();
  // 8 s of play: 480 frames bring the buff countdowns to about 0.
  f.env.Frames(478);
  EXPECT_EQ(f.AliveNamed("BlueBuff"), 0);
  f.env.Frames(4);
  EXPECT_EQ(f.AliveNamed("BlueBuff"), 1);
  EXPECT_EQ(f.AliveNamed("RedBuff"), 1);
  EXPECT_EQ(f.c->TimerText1->Value(), "52");
  EXPECT_EQ(f.c->TimerText2->Value(), "52");
  EXPECT_EQ(f.c->TimerText_10sec_1->Value(), "");

  // Pause: the clock and the steps stand still however long it lasts.
  f.env.PressKey("Escape");
  EXPECT_TRUE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 0.0);
  float left = f.c->TimeLeft();
  int64_t steps = f.env.e().Steps();
  f.env.Frames(600);
  EXPECT_FLOAT_EQ(f.c->TimeLeft(), left);
  EXPECT_EQ(f.env.e().Steps(), steps);
  // Escape again resumes; so does the resume button (OnResume) and the pause button.
  f.env.PressKey("Escape");
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  f.c->OnPause();
  EXPECT_TRUE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 0.0);
  f.c->OnResume();
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  f.env.Frames(2);
  EXPECT_LT(f.c->TimeLeft(), left);

  // Buffs taken come back 8 s later.
  f.env.e().Send(f.node, msg::GetBuff, std::string("Red"));
  f.env.Frames(470);
  EXPECT_EQ(f.AliveNamed("RedBuff"), 1);
  f.env.Frames(15);
  EXPECT_EQ(f.AliveNamed("RedBuff"), 2);
  EXPECT_EQ(f.AliveNamed("BlueBuff"), 1);
}

TEST(MatchPvpPlay, LastSecondsTextsTurnRed) {
  PvpFixture f(12);
  f.env.Frames(1);
  f.StartMatch();
  f.env.Frames(60);  // 11 s left
  EXPECT_EQ(f.c->TimerText_10sec_2->Value(), "");
  f.env.Frames(90);  // 9.5 s left
  EXPECT_EQ(f.c->TimerText2->Value(), "10");
  EXPECT_EQ(f.c->TimerText_10sec_1->Value(), "9.5");
  EXPECT_EQ(f.c->TimerText_10sec_2->Value(), "9.5");
  EXPECT_NEAR(f.c->TimerText_10sec_1->color.g, 0.95f, 1e-3);
  EXPECT_FLOAT_EQ(f.c->TimerText_10sec_2->color.a, 0.35f);
  EXPECT_FLOAT_EQ(f.c->TimerText_10sec_2->color.r, 1);
}

TEST(MatchPvpScore, ScoresTextsAndStreak) {
  PvpFixture f;
  f.env.Frames(1);
  f.StartMatch();
  f.Score(1, 3);
  f.Score(2, 1);
  f.Score(5, 1);  // not a player: no score, but still a line
  EXPECT_EQ(f.c->P1Score(), 3);
  EXPECT_EQ(f.c->P2Score(), 1);
  EXPECT_EQ(f.c->P1ScoreText->Value(), "3");
  EXPECT_EQ(f.c->P2ScoreText->Value(), "1");
  auto said = EventFields("announce", "id");
  std::vector<std::string> expect = {ToString(AnnounceScript::Welcome), ToString(AnnounceScript::FirstBlood),
                                     ToString(AnnounceScript::DoubleKill), ToString(AnnounceScript::TripleKill),
                                     ToString(AnnounceScript::Shutdown), ToString(AnnounceScript::KillEnemy)};
  EXPECT_EQ(said, expect);
}

TEST(MatchPvpResult, OutcomeTable) {
  struct Case {
    int p1, p2;
    eng::Color bar;
    std::vector<std::string> pictures;
    float rotation;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 0, {0, 1, 0, 1}, {"Draw1", "Draw2"}, 0, "0  :  0"},
      {3, 2, {1, 0, 0, 1}, {"RedWin"}, 180, "3  :  2"},
      {1, 4, {0, 0, 1, 1}, {"BlueWin"}, 0, "1  :  4"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    PvpFixture f(2);
    f.env.Frames(1);
    f.StartMatch();
    f.Score(1, tc.p1);
    f.Score(2, tc.p2);
    // Run to the end of the clock.
    int frames = 0;
    while (f.c->Playing() && frames < 1000) {
      f.env.Frames(1);
      ++frames;
    }
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_FALSE(f.Shown(f.c->GameUI));
    EXPECT_FALSE(f.Shown(f.c->ResultUI));
    EXPECT_EQ(f.c->TimerText_10sec_1->Value(), "0.0");
    EXPECT_EQ(f.c->TimerText2->Value(), "0");
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::GameOver)), 1);
    EXPECT_EQ(f.env.e().TimeScale(), 1.0);
    // One second later, the card.
    int wait = f.RunToResult();
    EXPECT_EQ(wait, 60);
    EXPECT_TRUE(f.Shown(f.c->ResultUI));
    EXPECT_EQ(f.c->ResultDecoBar->color, tc.bar);
    for (eng::Image* pic : {f.c->RedWin, f.c->BlueWin, f.c->Draw1, f.c->Draw2}) {
      bool expected = std::find(tc.pictures.begin(), tc.pictures.end(), pic->node()->Name()) != tc.pictures.end();
      EXPECT_EQ(f.Shown(pic), expected) << pic->node()->Name();
    }
    EXPECT_FLOAT_EQ(f.c->ResultScreen->node()->LocalRotation(), tc.rotation);
    EXPECT_EQ(f.c->ResultScore->Value(), tc.text);
    EXPECT_EQ(f.env.e().TimeScale(), 0.0);
    // The interstitial was asked for; with no ad loaded, the log says so.
    EXPECT_EQ(Count(EventFields("log", "text"), "fail ShowInterstitialAd"), 1);
    // The match does not run on, and the clock ended it only once.
    f.env.Frames(30);
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::GameOver)), 1);
  }
}

TEST(MatchPvpResult, EscapeGoesHomeAndRestartReloads) {
  {
    PvpFixture f(0.5f);
    RegisterGameScenes();
    f.env.Frames(1);
    f.StartMatch();
    f.RunToResult();
    eng::Trace::Captured().clear();
    f.env.PressKey("Escape");
    EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
    EXPECT_NE(f.env.e().FindComponent<TitleGui>(), nullptr);
    EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
  }
  {
    PvpFixture f(0.5f);
    RegisterGameScenes();
    f.env.Frames(1);
    f.StartMatch();
    f.RunToResult();
    eng::Trace::Captured().clear();
    f.c->OnRestart();
    f.env.Frames(2);  // the load, then the new controller's start
    EXPECT_EQ(f.env.e().ActiveSceneName(), "PlayerVsPlayer");
    // A fresh controller on the ready panel, time running again.
    auto* fresh = f.env.e().FindComponent<PVPGameController>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->Playing());
    EXPECT_EQ(f.env.e().TimeScale(), 1.0);
    EXPECT_TRUE(EventFields("sfx", "id").empty());  // no click on restart
  }
}

// ---- the real scene

TEST(MatchPvpScene, WiredAndPlayable) {
  MatchEnv env;
  RegisterGameScenes();
  eng::Engine& e = env.e();
  ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
  env.Frames(2);
  auto* c = e.FindComponent<PVPGameController>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->node()->Tag(), "GameController");
  for (const char* b : {"P1Left", "P1Right", "P1Grab", "P1Flash", "P2Left", "P2Right", "P2Grab", "P2Flash",
                        "Pause", "Restart", "Home", "Resume"})
    EXPECT_TRUE(std::any_of(e.Nodes().begin(), e.Nodes().end(),
                            [&](const auto& n) { return n->Name() == b && n->template Get<eng::Button>() != nullptr; }))
        << b;
  // Hidden panels hold buttons the script cannot press yet; the ready panel's can be.
  for (const char* b : {"P1Prev", "P1Next", "P1Select", "P2Prev", "P2Next", "P2Select"})
    EXPECT_NE(e.ui().FindButton(b), nullptr) << b;
  for (eng::Image* pic : {c->RedWin, c->BlueWin, c->Draw1, c->Draw2}) EXPECT_FALSE(pic->node()->ActiveSelf());
  EXPECT_FALSE(c->PauseUI->node()->ActiveSelf());
  ASSERT_NE(c->player1, nullptr);
  ASSERT_NE(c->player2, nullptr);
  EXPECT_EQ(c->player1->PlayerNumber, 1);
  EXPECT_EQ(c->player2->PlayerNumber, 2);
  EXPECT_EQ(c->Zorboquixs.size(), GameConsts::Skins.size());
  EXPECT_EQ(c->skins.size(), GameConsts::Skins.size());

  // Both players press select through the UI: the fighters are started.
  auto click = [&](const std::string& name) {
    ASSERT_TRUE(e.ui().PointerDownOn(7, name)) << name;
    e.ui().PointerUpOn(7);
  };
  click("P1Select");
  EXPECT_FALSE(c->Playing());
  click("P2Select");
  EXPECT_TRUE(c->Playing());
  env.Frames(60);
  EXPECT_EQ(c->player1->PlayerState, ZorboState::Idle);
  EXPECT_EQ(c->player2->PlayerState, ZorboState::Idle);

  // Player 2 walks right while the finger rests on the button.
  float before = c->player2->node()->LocalRotation();
  ASSERT_TRUE(e.ui().PointerDownOn(3, "P2Right"));
  env.Frames(30);
  e.ui().PointerUpOn(3);
  EXPECT_NE(c->player2->node()->LocalRotation(), before);

  // A tap on the hook fires at once.
  ASSERT_TRUE(e.ui().PointerDownOn(4, "P1Grab"));
  EXPECT_EQ(c->player1->PlayerState, ZorboState::Grab);
  e.ui().PointerUpOn(4);
}

TEST(MatchPvpScene, RobotsNeverWalkUnderTheButtons) {
  MatchEnv env;
  RegisterGameScenes();
  eng::Engine& e = env.e();
  ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
  env.Frames(1);
  auto* cam = e.FindComponent<eng::Camera>();
  ASSERT_NE(cam, nullptr);
  FighterTuning t;
  const float bodyPx = kBodyRadius * cam->PixelsPerUnit();
  std::vector<eng::Button*> buttons;
  for (const auto& n : e.Nodes())
    if (auto* b = n->Get<eng::Button>())
      for (const char* p : {"P1", "P2"})
        for (const char* what : {"Left", "Right", "Grab", "Flash"})
          if (n->Name() == std::string(p) + what) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 8u);
  // Every place on both arcs, a little beyond the ends for a flash that lands there.
  for (float home : {0.0f, 180.0f})
    for (float a = -t.clampAngle - 1; a <= t.clampAngle + 1; a += 0.5f) {
      float rad = eng::DegToRad(home + a);
      eng::Vec2 robot = cam->WorldToCanvas({-t.pivotRadius * std::sin(rad), t.pivotRadius * std::cos(rad)});
      for (eng::Button* b : buttons) {
        eng::Vec3 c = b->node()->Position();
        eng::Vec2 half = b->size * 0.5f;
        float dx = std::max(std::fabs(robot.x - c.x) - half.x, 0.0f);
        float dy = std::max(std::fabs(robot.y - c.y) - half.y, 0.0f);
        EXPECT_GT(std::sqrt(dx * dx + dy * dy), bodyPx) << b->node()->Name() << " at " << home + a;
      }
    }
}

TEST(MatchPvpScene, ReadyMarkOnlyOnceConfirmed) {
  MatchEnv env;
  RegisterGameScenes();
  eng::Engine& e = env.e();
  ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
  env.Frames(1);
  auto named = [&](const std::string& name) -> eng::Node* {
    for (const auto& n : e.Nodes())
      if (n->Name() == name) return n.get();
    return nullptr;
  };
  eng::Node* mark1 = named("P1ReadyMark");
  eng::Node* mark2 = named("P2ReadyMark");
  ASSERT_NE(mark1, nullptr);
  ASSERT_NE(mark2, nullptr);
  // Not left behind the select buttons, which do not cover a long caption.
  EXPECT_FALSE(mark1->ActiveSelf());
  EXPECT_FALSE(mark2->ActiveSelf());
  ASSERT_TRUE(e.ui().PointerDownOn(7, "P1Select"));
  e.ui().PointerUpOn(7);
  env.Frames(1);
  EXPECT_TRUE(mark1->ActiveSelf());
  EXPECT_FALSE(mark2->ActiveSelf());
}

TEST(MatchPvpResult, PauseButtonInTheFrameTheClockEndsIsRefused) {
  PvpFixture f(2);
  RegisterGameScenes();
  f.env.Frames(1);
  f.StartMatch();
  ASSERT_TRUE(match_test::PauseAtTheBuzzer(f.env, f.c));
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  // Nor does a later press pause the ending match.
  f.c->OnPause();
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  // The card comes a second later, and Escape leaves it for the title.
  EXPECT_EQ(f.RunToResult(), 60);
  f.env.PressKey("Escape");
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
}

TEST(MatchPvpResult, EscapeInTheSecondBeforeTheCardDoesNothing) {
  PvpFixture f(0.5f);
  RegisterGameScenes();
  f.env.Frames(1);
  f.StartMatch();
  while (f.c->Playing()) f.env.Frames(1);
  f.env.Frames(10);
  f.env.PressKey("Escape");
  EXPECT_EQ(f.env.e().ActiveSceneName(), "");
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  // The card still comes, one second after the end.
  EXPECT_EQ(f.RunToResult(), 60 - 11);
}

TEST(MatchPvpScene, EachResultPictureSitsOnItsOwnColour) {
  // The card art is red above its middle and blue below, in the card's frame.
  struct Case {
    int p1, p2;
    std::vector<std::pair<std::string, bool>> onRed;  // shown picture -> on the red half
  };
  const std::vector<Case> cases = {
      {1, 0, {{"RedWin", true}}},
      {0, 1, {{"BlueWin", false}}},
      {0, 0, {{"Draw1", true}, {"Draw2", false}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.p1) + ":" + std::to_string(tc.p2));
    MatchEnv env;
    RegisterGameScenes();
    eng::Engine& e = env.e();
    ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
    env.Frames(1);
    auto* c = e.FindComponent<PVPGameController>();
    ASSERT_NE(c, nullptr);
    c->SelectSkin(1);
    c->SelectSkin(2);
    for (int i = 0; i < tc.p1; ++i) e.Send(c->node(), msg::GetScore, 1);
    for (int i = 0; i < tc.p2; ++i) e.Send(c->node(), msg::GetScore, 2);
    for (int n = 0; !c->ResultUI->node()->ActiveSelf() && n < 5000; ++n) env.Frames(1);
    ASSERT_TRUE(c->ResultUI->node()->ActiveSelf());
    eng::Node* card = c->ResultScreen->node();
    auto cardY = [&](eng::Widget* w) { return card->InverseTransformPoint(w->node()->TransformPoint({0, 0})).y; };
    for (const auto& [name, red] : tc.onRed) {
      eng::Image* pic = name == "RedWin" ? c->RedWin : name == "BlueWin" ? c->BlueWin
                        : name == "Draw1" ? c->Draw1 : c->Draw2;
      ASSERT_TRUE(pic->node()->ActiveInHierarchy()) << name;
      EXPECT_EQ(cardY(pic) > 0, red) << name;
      // A win word has its half to itself: the score is in the other slot.
      if (tc.onRed.size() == 1) {
        EXPECT_NE(cardY(c->ResultScore) > 0, red) << name;
      }
    }
  }
}
