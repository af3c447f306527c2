// Steering, the walking clamp, the lean, the aim swing and the keyboard source.
#include "fighter_fixture.h"
#include "fighters/keyboard_input.h"
#include "fighters/messages.h"

using FighterSteering = FighterArena;

TEST_F(FighterSteering, ButtonCountersGiveTheDirection) {
  StartMatch();
  struct Case {
    std::vector<std::pair<bool, std::string>> presses;  // true: enter, false: exit
    int dir;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{{true, "left"}}, -1},
      {{{true, "right"}}, 1},
      {{{true, "left"}, {true, "right"}}, -1},          // the second button keeps the first
      {{{true, "right"}, {true, "left"}}, 1},
      {{{true, "right"}, {true, "left"}, {false, "right"}}, -1},
      {{{false, "left"}, {false, "right"}}, 0},         // exits without enters stay at 0
      {{{true, "Left"}, {true, "up"}}, 0},              // other names are ignored
      {{{true, "left"}, {true, "left"}, {false, "left"}}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int k = 0; k < 4; ++k) { p1->ButtonExit("left"); p1->ButtonExit("right"); }
    Frames(1);
    for (auto& [enter, name] : cases[i].presses) {
      if (enter) p1->ButtonEnter(name);
      else p1->ButtonExit(name);
      Frames(1);
    }
    EXPECT_EQ(p1->PlayerDir(), cases[i].dir) << "case " << i;
    EXPECT_GE(FA::Left(*p1), 0);
    EXPECT_GE(FA::Right(*p1), 0);
  }
}

TEST_F(FighterSteering, WalkingStepLeanAndClampBothPlayers) {
  StartMatch();
  struct Case {
    PlayerController* p;
    const char* btn;
    float home, end;
  };
  const float c = tuning.clampAngle;
  for (const Case& k : {Case{p1, "right", 0, c}, Case{p1, "left", 0, -c},
                        Case{p2, "right", 180, 180 + c}, Case{p2, "left", 180, 180 - c}}) {
    k.p->node()->SetLocalRotation(k.home);
    k.p->ButtonEnter(k.btn);
    Frames(1);
    const float dir = std::string(k.btn) == "right" ? 1.f : -1.f;
    const float a0 = k.p->node()->LocalRotation();
    Steps(1);
    EXPECT_NEAR(k.p->node()->LocalRotation() - a0, dir * tuning.rotateVelocity * 0.02f, 1e-4);
    EXPECT_FLOAT_EQ(k.p->Zorboquix->LocalRotation(), -50 * dir);
    EXPECT_TRUE(AnimBool(k.p, "Walking"));
    // Far past the arc's end: held exactly at the clamp, every step anew.
    Steps(int(2 * c / (tuning.rotateVelocity * 0.02f)) + 10);
    EXPECT_FLOAT_EQ(Angle180(k.p->node()->LocalRotation()), Angle180(k.end));
    Steps(1);
    EXPECT_FLOAT_EQ(Angle180(k.p->node()->LocalRotation()), Angle180(k.end));
    k.p->ButtonExit(k.btn);
    Frames(1);
    Steps(1);
    EXPECT_FLOAT_EQ(k.p->Zorboquix->LocalRotation(), 0);  // straight again
    EXPECT_FALSE(AnimBool(k.p, "Walking"));
    EXPECT_FLOAT_EQ(Angle180(k.p->node()->LocalRotation()), Angle180(k.end));
  }
}

TEST_F(FighterSteering, RedDoublesTheWalkingStep) {
  StartMatch();
  p2->ButtonEnter("left");
  Frames(1);
  float a0 = p2->node()->LocalRotation();
  Steps(1);
  const float plain = a0 - p2->node()->LocalRotation();
  FA::Red(*p2) = 3;
  a0 = p2->node()->LocalRotation();
  Steps(1);
  const float red = a0 - p2->node()->LocalRotation();
  EXPECT_NEAR(plain, 0.8f, 1e-4);
  EXPECT_NEAR(red, 2 * plain, 1e-4);
  // The swing keeps its speed.
  const float aim0 = Angle180(p2->GrabPointer->Rotation() - 180);
  Steps(1);
  const float aim1 = Angle180(p2->GrabPointer->Rotation() - 180);
  EXPECT_NEAR(std::abs(aim1 - aim0), 8.f / 3, 1e-3);  // every step, turns included
}

TEST_F(FighterSteering, AimSweepsThirtyStepsAndJumpsAtTheTurns) {
  for (PlayerController* p : {p1, p2}) {
    const float c = p == p1 ? 0.f : 180.f;
    p->Initiate(SkinTemplate(SkinList::Basic));
    Frames(1);
    // The swing starts inside the Respawn routine of the next frame.
    ASSERT_TRUE(Until([&] { return p->GrabPointer->ActiveSelf(); }, 3));
    std::vector<float> seen{Angle180(p->GrabPointer->Rotation() - c)};
    for (int i = 0; i < 120; ++i) {
      Steps(1);
      seen.push_back(Angle180(p->GrabPointer->Rotation() - c));
    }
    EXPECT_NEAR(seen[0], 40, 1e-3);
    for (int i = 0; i < 120; ++i) {
      const int phase = i % 60;  // steps into the there-and-back swing
      const float expect = phase < 30 ? 40 - 80.f * phase / 30 : -40 + 80.f * (phase - 30) / 30;
      EXPECT_NEAR(seen[size_t(i)], expect, 1e-3) << "step " << i;
    }
    // The turns: c - 37 1/3 -> c - 40 and c + 37 1/3 -> c + 40, 2 2/3 degrees each.
    EXPECT_NEAR(seen[29] - seen[30], 8.f / 3, 1e-3);
    EXPECT_NEAR(seen[60] - seen[59], 8.f / 3, 1e-3);
    // The fan keeps its direction in the arena wherever the fighter stands.
    p->node()->SetLocalRotation(c + 20);
    Steps(1);
    EXPECT_NEAR(Angle180(p->GrabPointer->Rotation() - c), 40 - 80.f / 30, 1e-3);
  }
}

TEST_F(FighterSteering, KeyboardSteersWhilePushedAndFires) {
  StartMatch();
  // Player 2: Left/Right steer, Up fires, Down flashes.
  Key("Right", true);
  Frames(1);
  EXPECT_EQ(p2->PlayerDir(), 1);
  Key("Right", false);
  Frames(1);
  EXPECT_EQ(p2->PlayerDir(), 0);
  // An idle keyboard leaves the on-screen buttons in charge.
  p2->ButtonEnter("left");
  Frames(2);
  EXPECT_EQ(p2->PlayerDir(), -1);
  Key("Right", true);  // a pushed key wins while held
  Frames(1);
  EXPECT_EQ(p2->PlayerDir(), 1);
  Key("Right", false);
  Frames(1);
  EXPECT_EQ(p2->PlayerDir(), -1);
  p2->ButtonExit("left");

  Key("Down", true);
  Frames(1);
  Key("Down", false);
  EXPECT_FALSE(FA::FlashEnable(*p2));
  EXPECT_EQ(Sfx("Flash"), 1);
  Key("Up", true);
  Frames(1);
  Key("Up", false);
  EXPECT_EQ(p2->PlayerState, ZorboState::Grab);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);  // the other player's keys are separate
  EXPECT_TRUE(FA::GrabEnable(*p1));
}

TEST_F(FighterSteering, KeyboardIsShutOutsideIdleAndAfterTheGame) {
  StartMatch();
  // Paused: the pause panel covers the buttons, and the keys wait as well.
  e.SetTimeScale(0);
  Key("W", true);
  Frames(1);
  Key("W", false);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  e.SetTimeScale(1);
  p1->OnGameEnd();
  Key("W", true);
  Frames(1);
  Key("W", false);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  EXPECT_TRUE(FA::GrabEnable(*p1));
}

// A continue while the aim swings starts a second swing beside the first;
// only the struggle stops them, both at once.
TEST_F(FighterSteering, ContinueStartsASecondSwingBesideTheRunningOne) {
  StartMatch();
  Steps(7);
  ASSERT_EQ(p1->RunningRoutines("TictocPointer"), 1);
  p1->OnContinue();
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Respawn"); }, 5));
  EXPECT_EQ(p1->RunningRoutines("TictocPointer"), 2);
  Steps(61);
  EXPECT_EQ(p1->RunningRoutines("TictocPointer"), 2);
  e.SendUpward(p1->Zorboquix, msg::OnStruggle);
  ASSERT_TRUE(Until([&] { return !p1->GrabPointer->ActiveSelf(); }, 5));
  EXPECT_EQ(p1->RunningRoutines("TictocPointer"), 0);
}

// The game binds its own names; player 1's keys are swapped because that
// player sits at the top of the phone, turned round.
TEST(FighterKeys, BindingsOfBothPlayers) {
  struct Case { std::string axis; std::vector<std::string> keys; float value; };
  for (const Case& c : {Case{"Horizontal1", {"A"}, 1}, Case{"Horizontal1", {"D"}, -1},
                        Case{"Horizontal1", {"A", "D"}, 0}, Case{"Horizontal2", {"Right"}, 1},
                        Case{"Horizontal2", {"Left"}, -1}, Case{"Horizontal2", {"A"}, 0}}) {
    eng::Input in;
    BindFighterInputs(in);
    for (auto& k : c.keys) in.KeyDown(k);
    EXPECT_EQ(in.GetAxisRaw(c.axis), c.value) << c.axis;
  }
  struct Press { std::string button; std::string key; int pad; std::string padButton; };
  for (const Press& p : {Press{"Fire1", "W", 0, "a"}, Press{"Flash1", "S", 0, "b"},
                         Press{"Fire2", "Up", 1, "a"}, Press{"Flash2", "Down", 1, "b"}}) {
    eng::Input keys, pads;
    BindFighterInputs(keys);
    BindFighterInputs(pads);
    keys.KeyDown(p.key);
    pads.SetPadButton(p.pad, p.padButton, true);
    EXPECT_TRUE(keys.GetButtonDown(p.button)) << p.button;
    EXPECT_TRUE(pads.GetButtonDown(p.button)) << p.button;
  }
  eng::Input in;
  BindFighterInputs(in);
  in.SetPadAxis(1, 0, -0.7f);
  EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal2"), -0.7f);
  EXPECT_EQ(in.GetAxisRaw("Horizontal1"), 0);
}
