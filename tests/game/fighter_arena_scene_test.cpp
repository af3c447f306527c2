// Fighter faults seen in play, driven through the real two-player arena with
// the presses a player would make.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "matches/pvp_game_controller.h"
#include "scenes/scenes.h"
#include "support/scene_script.h"

using match_test::MatchEnv;
using test_support::Field;
using test_support::ScenePress;
using test_support::SceneScript;

namespace {

struct PvpArena {
  MatchEnv env;
  SceneScript script;
  explicit PvpArena(std::vector<ScenePress> presses) : script(std::move(presses)) {
    RegisterGameScenes();
    EXPECT_TRUE(env.e().LoadSceneNow("PlayerVsPlayer"));
    script.Attach(env.e());
  }
  // Runs up to and including frame `last`.
  void RunTo(int64_t last) {
    while (env.e().Frame() < last + 1 && !::testing::Test::HasFatalFailure()) env.e().RunFrame();
  }
};

// Both players confirm their skins at frames 60 and 62.
std::vector<ScenePress> Confirmed(std::vector<ScenePress> more) {
  std::vector<ScenePress> out = {{60, "click", "P1Select"}, {62, "click", "P2Select"}};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// "state" events of one fighter as "frame:state".
std::vector<std::string> States(const std::string& obj) {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured())
    if (Field(l, "ev") == "state" && Field(l, "obj") == obj) out.push_back(Field(l, "state"));
  return out;
}

}  // namespace

// A robot that flashed under its respawn shield and was then caught must not
// be caught again while dragged or dead: its shield ends during the drag.
TEST(FighterInArena, OneCatchPerLife) {
  PvpArena a(Confirmed({{100, "click", "P2Flash"},
                        {115, "click", "P1Grab"},
                        {170, "down", "P1Right"},
                        {190, "up", "P1Right"},
                        {210, "click", "P1Grab"}}));
  a.RunTo(400);
  int struggles = 0;
  for (const std::string& l : eng::Trace::Captured())
    struggles += Field(l, "ev") == "msg" && Field(l, "name") == "OnStruggle";
  EXPECT_EQ(struggles, 1);
  auto* c = a.env.e().FindComponent<PVPGameController>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->P1ScoreText->Value(), "1");
  // Dead, then home again under a new shield that opens the body at its end.
  const std::vector<std::string> p2 = States("Player2");
  EXPECT_EQ(std::count(p2.begin(), p2.end(), "Struggle"), 1);
  EXPECT_EQ(std::count(p2.begin(), p2.end(), "Dead"), 1);
}

// A dragged robot whose resting hand touches a buff takes it (message, gold,
// countdown) but stays caught: no Idle, no throw of its own.
TEST(FighterInArena, ACaughtRobotHasNoActionOfItsOwn) {
  PvpArena a(Confirmed({{400, "down", "P1Right"},
                        {400, "down", "P2Left"},
                        {470, "up", "P1Right"},
                        {470, "up", "P2Left"},
                        {654, "click", "P2Grab"},
                        {684, "click", "P1Grab"}}));
  a.RunTo(800);
  const std::vector<std::string> p1 = States("Player1");
  const auto struggle = std::find(p1.begin(), p1.end(), "Struggle");
  ASSERT_NE(struggle, p1.end());
  ASSERT_NE(struggle + 1, p1.end());
  EXPECT_EQ(*(struggle + 1), "Dead");
  EXPECT_EQ(std::count(p1.begin(), p1.end(), "Grab"), 0);
  int buffs = 0;
  for (const std::string& l : eng::Trace::Captured())
    buffs += Field(l, "ev") == "msg" && Field(l, "name") == "GetBuff";
  EXPECT_EQ(buffs, 1);  // the hand still took the buff on the way
}

// Nothing cools before its first use: both faces empty, the buttons bright.
TEST(FighterInArena, ReadyButtonsStartBright) {
  PvpArena a(Confirmed({}));
  a.RunTo(100);
  eng::Engine& e = a.env.e();
  for (const char* name : {"P1GrabCool", "P1FlashCool", "P2GrabCool", "P2FlashCool"}) {
    eng::Node* n = e.FindByName(name);
    ASSERT_NE(n, nullptr) << name;
    ASSERT_NE(n->Get<eng::Image>(), nullptr) << name;
    EXPECT_EQ(n->Get<eng::Image>()->FillAmount(), 0) << name;
  }
}
