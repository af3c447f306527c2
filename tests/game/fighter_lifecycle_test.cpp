// Life cycle of the human fighter: start-up, Initiate, Respawn, Idle, Dead,
// OnGameEnd and OnContinue, timed in frames and physics steps.
#include "fighter_fixture.h"
#include "fighters/messages.h"

using FighterLifecycle = FighterArena;

TEST_F(FighterLifecycle, InertBeforeInitiate) {
  EXPECT_EQ(p1->PlayerState, ZorboState::None);
  EXPECT_FALSE(FA::Play(*p1));
  EXPECT_FALSE(p1->GrabPointer->ActiveSelf());
  p1->OnGrab();
  p1->OnFlash();
  Frames(30);
  EXPECT_EQ(p1->PlayerState, ZorboState::None);
  EXPECT_EQ(Sfx("LaunchGrab") + Sfx("Flash"), 0);
  EXPECT_TRUE(Events({"\"ev\":\"state\""}).empty());
}

TEST_F(FighterLifecycle, InitiateBuildsTheSkinAsHolderChildTwo) {
  p1->Initiate(SkinTemplate(SkinList::Police));
  eng::Node* skin = Skin(p1);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->Name(), "Zorbo_Police");
  EXPECT_EQ(skin->LocalPosition(), (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(skin->LocalRotation(), 0);
  ASSERT_NE(FA::String(*p1), nullptr);
  EXPECT_EQ(FA::String(*p1)->Name(), "Grab_String");
  EXPECT_EQ(FA::Hand(*p1)->Name(), "Grab_Hand");
  EXPECT_NE(FA::Anim(*p1), nullptr);
  EXPECT_TRUE(FA::Play(*p1));
  EXPECT_TRUE(FA::GrabEnable(*p1));
  EXPECT_TRUE(FA::FlashEnable(*p1));
}

TEST_F(FighterLifecycle, RespawnStartsOneFrameLaterAndIdleAfter034Seconds) {
  const int64_t f0 = e.Frame();
  p1->Initiate(SkinTemplate(SkinList::Basic));
  auto entered = Events({"\"ev\":\"state\"", "\"obj\":\"Player1\"", "\"state\":\"Respawn\""});
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(Sfx("Respawn"), 0);  // the routine has not run yet
  Frames(1);                     // frame f0 itself ends
  EXPECT_EQ(Sfx("Respawn"), 0);
  Frames(1);
  auto sfx = Events({"\"ev\":\"sfx\"", "\"id\":\"Respawn\""});
  ASSERT_EQ(sfx.size(), 1u);
  EXPECT_EQ(FrameOf(sfx[0]), f0 + 1);
  EXPECT_TRUE(AnimBool(p1, "Respawn"));
  EXPECT_TRUE(p1->GrabPointer->ActiveSelf());
  EXPECT_FALSE(Body(p1)->Enabled());  // shield on

  // 0.34 s of frames of 1/60 s: the wait ends in the 21st frame after it began.
  ASSERT_TRUE(Until([&] { return p1->PlayerState == ZorboState::Idle; }));
  auto idle = Events({"\"ev\":\"state\"", "\"obj\":\"Player1\"", "\"state\":\"Idle\""});
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(FrameOf(idle[0]) - FrameOf(sfx[0]), 21);
  EXPECT_FALSE(AnimBool(p1, "Respawn"));
  EXPECT_NE(p1->node()->FindDescendant("Shield"), nullptr);

  // The shield lasts InvincibleTime and takes the collider lock with it.
  Seconds(tuning.InvincibleTime);
  EXPECT_TRUE(Body(p1)->Enabled());
  Frames(1);
  EXPECT_EQ(p1->node()->FindDescendant("Shield"), nullptr);
}

TEST_F(FighterLifecycle, HomeAnglesByPlayerNumber) {
  p1->node()->SetLocalRotation(20);
  p2->node()->SetLocalRotation(150);
  p1->Zorboquix->SetLocalPosition({3, 4, 0});
  p1->Initiate(SkinTemplate(SkinList::Basic));
  p2->Initiate(SkinTemplate(SkinList::Basic));
  Frames(2);
  EXPECT_FLOAT_EQ(p1->node()->LocalRotation(), 0);
  EXPECT_FLOAT_EQ(p2->node()->LocalRotation(), 180);
  EXPECT_EQ(p1->Zorboquix->LocalPosition(), (eng::Vec3{0, 13, 0}));
  EXPECT_NEAR(p2->Zorboquix->Position().y, -13, 1e-4);
}

TEST_F(FighterLifecycle, OnDeadStopsBuffsButNotCooldowns) {
  StartMatch();
  FA::Blue(*p1) = 5;
  FA::Red(*p1) = 5;
  p1->GrabObject(nullptr);  // no-op guard
  e.Send(p1->node(), msg::GrabObject, static_cast<eng::Node*>(nullptr));
  p1->OnFlash();
  ASSERT_FALSE(FA::FlashEnable(*p1));
  // Start both countdowns through a caught buff of each colour.
  eng::Node* blue = e.Instantiate(BlueBuffTemplate(), {0, 0, 0});
  eng::Node* red = e.Instantiate(RedBuffTemplate(), {0, 0, 0});
  p1->GrabObject(blue->Child(0));
  p1->GrabObject(red->Child(0));
  Frames(5);
  EXPECT_TRUE(p1->BlueEffect->ActiveSelf());
  EXPECT_TRUE(p1->RedEffect->ActiveSelf());

  e.SendUpward(p1->Zorboquix, msg::OnDead);
  EXPECT_EQ(p1->PlayerState, ZorboState::Dead);
  EXPECT_EQ(p1->BlueDuration(), 0);
  EXPECT_EQ(p1->RedDuration(), 0);
  EXPECT_FALSE(p1->BlueEffect->ActiveSelf());
  EXPECT_FALSE(p1->RedEffect->ActiveSelf());
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 0);
  EXPECT_GE(p1->RunningRoutines("CoolTime"), 1);
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Dead"); }, 5));

  // The flash cooldown runs on through Dead and Respawn to its end.
  ASSERT_TRUE(Until([&] { return FA::FlashEnable(*p1); }, 600));
  EXPECT_NE(p1->PlayerState, ZorboState::None);
}

TEST_F(FighterLifecycle, DeadWaitsRespawnTimeThenRespawns) {
  StartMatch();
  ClearTrace();
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  const double t0 = e.time().time;
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Respawn; }, 400));
  EXPECT_GE(e.time().time - t0, tuning.RespawnTime - 1e-6);
  EXPECT_LT(e.time().time - t0, tuning.RespawnTime + 2.0 / 60);
  EXPECT_FALSE(AnimBool(p2, "Dead"));
}

TEST_F(FighterLifecycle, OnContinueWhileIdleRespawnsAfterTheIdleStep) {
  StartMatch();
  p1->ButtonEnter("left");
  p1->ButtonEnter("right");
  ClearTrace();
  p1->OnGameEnd();
  EXPECT_FALSE(FA::Play(*p1));
  p1->OnContinue();
  EXPECT_TRUE(FA::Play(*p1));
  EXPECT_EQ(FA::Left(*p1), 0);
  EXPECT_EQ(FA::Right(*p1), 0);
  EXPECT_EQ(p1->PlayerState, ZorboState::Respawn);
  // The Idle routine ends at its next physics step; Respawn runs one frame later.
  const int64_t s0 = e.Steps();
  int64_t stepFrame = -1;
  while (e.Steps() == s0) {
    stepFrame = e.Frame();
    e.RunFrame();
  }
  EXPECT_EQ(Sfx("Respawn"), 0);
  Frames(1);
  auto sfx = Events({"\"ev\":\"sfx\"", "\"id\":\"Respawn\""});
  ASSERT_EQ(sfx.size(), 1u);
  EXPECT_EQ(FrameOf(sfx[0]), stepFrame + 1);
}

TEST_F(FighterLifecycle, OnContinueWhileDeadLetsDeadFinish) {
  StartMatch();
  e.SendUpward(p1->Zorboquix, msg::OnDead);
  Frames(10);
  ClearTrace();
  const double t0 = e.time().time;
  p1->OnContinue();
  Frames(30);
  EXPECT_EQ(Sfx("Respawn"), 0);  // Dead still waits
  ASSERT_TRUE(Until([&] { return Sfx("Respawn") == 1; }, 400));
  EXPECT_GT(e.time().time - t0, tuning.RespawnTime - 10.0 / 60 - 0.05);
  Frames(60);
  EXPECT_EQ(Sfx("Respawn"), 1);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
}

TEST_F(FighterLifecycle, OnGameEndKeepsTheLastDirection) {
  StartMatch();
  p1->ButtonEnter("right");
  Frames(2);
  EXPECT_EQ(p1->PlayerDir(), 1);
  p1->OnGameEnd();
  p1->ButtonExit("right");
  const float before = p1->node()->LocalRotation();
  Steps(5);
  EXPECT_EQ(p1->PlayerDir(), 1);
  EXPECT_GT(p1->node()->LocalRotation(), before);
  p1->OnGrab();
  p1->OnFlash();
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  EXPECT_TRUE(FA::GrabEnable(*p1));
  EXPECT_TRUE(FA::FlashEnable(*p1));
}

TEST_F(FighterLifecycle, StateEventsNameThePivot) {
  StartMatch();
  EXPECT_EQ(Events({"\"ev\":\"state\"", "\"obj\":\"Player2\"", "\"state\":\"Idle\""}).size(), 1u);
}

// Only number 1 is the near side: any other number respawns at 180 degrees,
// swings its aim around 180 and walks without a clamp.
TEST_F(FighterLifecycle, AnyNumberButOneStandsOnTheFarSide) {
  p2->PlayerNumber = 3;
  p2->node()->SetLocalRotation(90);
  p2->Initiate(SkinTemplate(SkinList::Basic));
  ASSERT_TRUE(Until([&] { return AnimBool(p2, "Respawn"); }, 3));
  EXPECT_FLOAT_EQ(p2->node()->LocalRotation(), 180);
  EXPECT_NEAR(Angle180(p2->GrabPointer->Rotation() - 180), 40, 1e-3);
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Idle; }));
  p2->ButtonEnter("right");
  Frames(1);
  const float a0 = p2->node()->LocalRotation();
  Steps(100);
  EXPECT_NEAR(p2->node()->LocalRotation() - a0, 100 * tuning.rotateVelocity * 0.02f, 1e-2);
  EXPECT_GT(p2->node()->LocalRotation(), 180 + tuning.clampAngle + 1);
}

// A scene that puts the robots on another arc gets them back on it after a
// death: the respawn returns the holder to where the scene put it.
class FighterOnANearerArc : public FighterLifecycle {
 protected:
  void SetUp() override {
    tuning.pivotRadius = 11;
    FighterLifecycle::SetUp();
  }
};

TEST_F(FighterOnANearerArc, RespawnReturnsTheHolderToTheScenesArc) {
  StartMatch();
  const eng::Vec3 home{0, 11, 0};
  ASSERT_EQ(p2->Zorboquix->LocalPosition(), home);
  p2->Zorboquix->SetLocalPosition({0, 4, 0});  // dragged in by a hook
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Respawn; }, 400));
  Frames(2);  // the state's routine starts a frame after the state
  EXPECT_EQ(p2->Zorboquix->LocalPosition(), home);
}
