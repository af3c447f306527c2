// Flash, the cooldowns with their labels and pointer colours, and the buff
// countdowns.
#include "fighter_fixture.h"
#include "fighters/messages.h"

using FighterFlash = FighterArena;

namespace {
// A node that is still listed but no longer alive is left out, so an effect that has removed
// itself counts as gone.
int CountNamed(eng::Engine& e, const std::string& name) {
  int n = 0;
  for (auto& node : e.Nodes())
    if (node->Name() == name && e.IsAlive(node.get())) ++n;
  return n;
}
}  // namespace

TEST_F(FighterFlash, StandingFlashDoesNotMoveButCools) {
  StartMatch();
  p1->node()->SetLocalRotation(10);
  p1->Zorboquix->SetLocalRotation(-50);
  // Taken before the flash, because the burst must stand at the place the robot flashed from.
  const eng::Vec3 before = p1->Zorboquix->Position();
  ClearTrace();
  p1->OnFlash();
  EXPECT_EQ(Sfx("Flash"), 1);
  EXPECT_FLOAT_EQ(p1->node()->LocalRotation(), 10);
  EXPECT_FLOAT_EQ(p1->Zorboquix->LocalRotation(), 0);  // turned straight
  EXPECT_FALSE(FA::FlashEnable(*p1));
  EXPECT_TRUE(ui1.flashText->node()->ActiveSelf());
  EXPECT_TRUE(Body(p1)->Enabled());
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  // The burst stands where the robot stood and removes itself.
  ASSERT_EQ(CountNamed(e, "FlashEffect"), 1);
  for (auto& n : e.Nodes()) {
    if (n->Name() == "FlashEffect") { EXPECT_EQ(n->Position(), before); }
  }
  // Long enough for the burst to vanish, yet far short of the flash cooldown, so the next call
  // still meets a running one.
  Seconds(0.45f);
  EXPECT_EQ(CountNamed(e, "FlashEffect"), 0);
  // A second flash during the cooldown does nothing.
  ClearTrace();
  p1->OnFlash();
  EXPECT_EQ(Sfx("Flash"), 0);
}

TEST_F(FighterFlash, FlashJumpsAndStopsAtTheArcEnd) {
  StartMatch();
  struct Case {
    PlayerController* p;
    const char* btn;
    float start, end;
  };
  // The fighters' arcs are centred on 0 for p1 and 180 for p2, each reaching clampAngle to either
  // side. Two cases start at the centre and go the full flashDistance; the starts at -30 and 200
  // are near enough to an end for the jump to be cut there.
  const float c = tuning.clampAngle;
  for (const Case& k : {Case{p1, "right", 0, tuning.flashDistance}, Case{p1, "left", -30, -c},
                        Case{p2, "right", 200, 180 + c}, Case{p2, "left", 180, 180 - tuning.flashDistance}}) {
    // Each fighter flashes twice in this loop, so the cooldown from its first case must be
    // overridden by hand.
    FA::FlashEnable(*k.p) = true;
    k.p->ButtonEnter(k.btn);
    Frames(1);
    // Set after the frame that takes in the button, so that walking during that frame cannot shift
    // the start angle.
    k.p->node()->SetLocalRotation(k.start);
    FA::Red(*k.p) = 5;  // red does not lengthen the jump
    k.p->OnFlash();
    FA::Red(*k.p) = 0;
    const float dir = std::string(k.btn) == "right" ? 1.f : -1.f;
    // Angle180 on both sides lets angles a full turn apart compare equal, which matters for p2
    // around 180.
    EXPECT_FLOAT_EQ(Angle180(k.p->node()->LocalRotation()), Angle180(k.end)) << k.btn;
    EXPECT_FLOAT_EQ(k.p->Zorboquix->LocalRotation(), -50 * dir);
    k.p->ButtonExit(k.btn);
    Frames(1);
  }
}

TEST_F(FighterFlash, FlashUnderTheRespawnShieldReenablesTheBody) {
  p1->Initiate(SkinTemplate(SkinList::Basic));
  // The fighter is already Idle while the respawn shield still keeps its body collider off.
  ASSERT_TRUE(Until([&] { return p1->PlayerState == ZorboState::Idle; }));
  ASSERT_FALSE(Body(p1)->Enabled());
  p1->OnFlash();
  EXPECT_TRUE(Body(p1)->Enabled());
  EXPECT_NE(p1->Zorboquix->FindDescendant("Shield"), nullptr);  // still shown
  // Lets the shield's own time run out: its end must leave the body enabled.
  Seconds(tuning.InvincibleTime);
  EXPECT_TRUE(Body(p1)->Enabled());
}

TEST_F(FighterFlash, CooldownLabelAndTheBlueHalfway) {
  StartMatch();
  p1->OnFlash();
  EXPECT_EQ(ui1.flashText->Value(), "6.0");
  // OnFlash takes the first 0.02 s step at once, so the fill is already below 1 before any physics
  // step.
  EXPECT_FLOAT_EQ(ui1.flashTimer->FillAmount(), 1 - 0.02f / 6);
  // Half way: 150 steps.
  Steps(149);
  EXPECT_NEAR(ui1.flashTimer->FillAmount(), 0.5f, 1e-4);
  EXPECT_EQ(ui1.flashText->Value(), "3.0");
  // Far more blue than the rest of the cooldown can use up, so the double speed holds to the end.
  FA::Blue(*p1) = 100;
  Steps(1);
  // Blue halves the time shown as well: 3 s left reads as 1.5.
  EXPECT_EQ(ui1.flashText->Value(), "1.5");
  // About 1.5 s more instead of 3.
  int steps = 1;
  while (!FA::FlashEnable(*p1)) {
    Steps(1);
    ++steps;
    ASSERT_LT(steps, 200);
  }
  EXPECT_NEAR(steps, 75, 2);
  EXPECT_FLOAT_EQ(ui1.flashTimer->FillAmount(), 0);
  EXPECT_FALSE(ui1.flashText->node()->ActiveSelf());
}

TEST_F(FighterFlash, CooldownWithoutBlueLastsItsTime) {
  StartMatch();
  // With p2's body off the hook catches nothing, so the cooldown is measured undisturbed.
  Body(p2)->SetEnabled(false);
  p1->OnGrab();
  int steps = 0;
  while (!FA::GrabEnable(*p1)) {
    Steps(1);
    ++steps;
    ASSERT_LT(steps, 200);
  }
  EXPECT_NEAR(steps, 76, 2);  // 1.5 s of 0.02 s steps
  EXPECT_FALSE(ui1.grabText->node()->ActiveSelf());
}

TEST_F(FighterFlash, PointerColoursFollowTheHookCooldown) {
  StartMatch();
  const eng::Color cyan = eng::Color::FromBytes(0, 255, 234, 255);
  p1->GrabPointerSprite->color = {1, 1, 1, 1};  // the scene's colour stays until the first throw
  Frames(5);
  EXPECT_EQ(p1->GrabPointerSprite->color, (eng::Color{1, 1, 1, 1}));
  Body(p2)->SetEnabled(false);
  p1->OnGrab();
  EXPECT_EQ(p1->GrabPointerSprite->color, (eng::Color{0, 0, 0, 1}));
  EXPECT_TRUE(ui1.grabText->node()->ActiveSelf());
  EXPECT_EQ(ui1.grabText->Value(), "1.5");
  ASSERT_TRUE(Until([&] { return FA::GrabEnable(*p1); }, 200));
  EXPECT_EQ(p1->GrabPointerSprite->color, cyan);
}

TEST_F(FighterFlash, SecondCatchOfTheSameColourDoublesTheCountdown) {
  StartMatch();
  auto catchBuff = [&] {
    eng::Node* b = e.Instantiate(RedBuffTemplate(), {0, 0, 0});
    // Hands the buff's child straight to GrabObject, without a hook flight.
    p1->GrabObject(b->Child(0));
  };
  catchBuff();
  Steps(100);
  // 101 steps: one taken by the catch itself and 100 since, leaving 7.98 s.
  EXPECT_NEAR(p1->RedDuration(), 10 - 0.02f * 101, 1e-3);
  catchBuff();
  // The second catch sets the time back to the full 10 s but leaves the first countdown running.
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 2);
  const float d0 = p1->RedDuration();
  Steps(10);
  EXPECT_NEAR(d0 - p1->RedDuration(), 0.4f, 1e-3);  // two countdowns
  // Less than BuffDurationTime from the second catch.
  int steps = 10;
  while (p1->RedEffect->ActiveSelf()) {
    Steps(1);
    ++steps;
    ASSERT_LT(steps, 600);
  }
  // Two countdowns take 0.04 s a step between them, so 10 s last about 250 steps, not 500.
  EXPECT_NEAR(steps, 250, 2);
  EXPECT_EQ(p1->RedDuration(), 0);
  // One further step lets both routines finish after the effect is hidden.
  Steps(1);
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 0);
}

TEST_F(FighterFlash, BuffCountdownEndsAndHidesTheEffect) {
  StartMatch();
  eng::Node* b = e.Instantiate(BlueBuffTemplate(), {0, 0, 0});
  p1->GrabObject(b->Child(0));
  EXPECT_TRUE(p1->BlueEffect->ActiveSelf());
  // With the step taken by the catch this makes 500 steps, exactly 10 s, and the effect must still
  // show; it has to be gone within the next two.
  Steps(499);
  EXPECT_TRUE(p1->BlueEffect->ActiveSelf());
  Steps(2);
  EXPECT_FALSE(p1->BlueEffect->ActiveSelf());
  EXPECT_EQ(p1->BlueDuration(), 0);
}

TEST_F(FighterFlash, DyingWhileBlueReturnsTheCooldownToNormalSpeed) {
  StartMatch();
  // Written directly, without a catch, so no countdown lowers it during the test.
  FA::Blue(*p1) = 50;
  p1->OnFlash();
  Steps(10);
  const float fast = ui1.flashTimer->FillAmount();
  // 11 steps, the first inside OnFlash, each worth 0.04 s of the 6 s under blue.
  EXPECT_NEAR(fast, 1 - 11 * 2 * 0.02f / 6, 1e-4);
  e.SendUpward(p1->Zorboquix, msg::OnDead);
  Steps(10);
  // The same cooldown goes on after the death, now losing 0.02 s a step.
  EXPECT_NEAR(fast - ui1.flashTimer->FillAmount(), 10 * 0.02f / 6, 1e-4);
}

TEST_F(FighterFlash, RespawnZeroesBuffsAndTheRunningCountdownEnds) {
  StartMatch();
  eng::Node* b = e.Instantiate(BlueBuffTemplate(), {0, 0, 0});
  p1->GrabObject(b->Child(0));
  Steps(5);
  p1->OnContinue();  // Respawn without OnDead: the countdown is not stopped by name
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Respawn"); }, 10));
  EXPECT_EQ(p1->BlueDuration(), 0);
  // The countdown still running finds the time at zero on its next step, hides the effect and
  // ends.
  Steps(1);
  EXPECT_FALSE(p1->BlueEffect->ActiveSelf());
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 0);
}

TEST_F(FighterFlash, CooldownLabelFormat) {
  StartMatch();
  struct Case {
    float coolTime;
    const char* label;
  };
  // The label shows the time before the first step is taken off: 0.25 gives "0.3", where 0.23
  // would give "0.2". As 0.25 and 2.25 are exact in binary, they also pin down that halves round
  // up, not to the even digit.
  for (const Case& c : {Case{6, "6.0"}, Case{0.25f, "0.3"}, Case{2.25f, "2.3"}, Case{10, "10.0"},
                        Case{0.04f, "0.0"}, Case{1.45f, "1.5"}, Case{123.4f, "123.4"}}) {
    p1->flashCoolTime = c.coolTime;
    // No step runs between cases, so the previous cooldown is still on and has to be overridden.
    FA::FlashEnable(*p1) = true;
    p1->OnFlash();
    EXPECT_EQ(ui1.flashText->Value(), c.label) << c.coolTime;
  }
}

// A cooldown of no length still takes its one physics step, showing "0.0".
TEST_F(FighterFlash, ZeroLengthCooldownLastsOneStep) {
  StartMatch();
  Body(p2)->SetEnabled(false);
  struct Case {
    const char* what;
    std::function<void()> fire;
    std::function<bool()> ready;
    eng::Image* timer;
    eng::Text* text;
  };
  p1->flashCoolTime = 0;
  p1->grabCoolTime = 0;
  const std::vector<Case> cases = {
      {"flash", [&] { p1->OnFlash(); }, [&] { return FA::FlashEnable(*p1); }, ui1.flashTimer,
       ui1.flashText},
      {"hook", [&] { p1->OnGrab(); }, [&] { return FA::GrabEnable(*p1); }, ui1.grabTimer,
       ui1.grabText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Until([&] { return p1->PlayerState == ZorboState::Idle; }, 60));
    c.fire();
    EXPECT_FALSE(c.ready());
    EXPECT_EQ(c.text->Value(), "0.0");
    EXPECT_TRUE(c.text->node()->ActiveSelf());
    // A 0 / 0 in the fill would give NaN, which compares unequal to 0 and fails here.
    EXPECT_EQ(c.timer->FillAmount(), 0);
    Steps(1);
    EXPECT_TRUE(c.ready());
    EXPECT_FALSE(c.text->node()->ActiveSelf());
  }
}

// With the time scale at 0 no physics steps run: cooldowns and buffs hold.
TEST_F(FighterFlash, PauseHoldsCooldownsAndBuffs) {
  StartMatch();
  p1->OnFlash();
  // Red leaves the flash cooldown at its normal speed, so the single step after the pause costs
  // both timers 0.02 s.
  eng::Node* b = e.Instantiate(RedBuffTemplate(), {0, 0, 0});
  p1->GrabObject(b->Child(0));
  const float fill = ui1.flashTimer->FillAmount();
  const float red = p1->RedDuration();
  const std::string label = ui1.flashText->Value();
  e.SetTimeScale(0);
  // Frames go on while the time scale is 0, so this would expose a timer driven by frames instead
  // of physics steps.
  Frames(120);
  EXPECT_EQ(ui1.flashTimer->FillAmount(), fill);
  EXPECT_EQ(ui1.flashText->Value(), label);
  EXPECT_EQ(p1->RedDuration(), red);
  EXPECT_FALSE(FA::FlashEnable(*p1));
  e.SetTimeScale(1);
  Steps(1);
  EXPECT_NEAR(fill - ui1.flashTimer->FillAmount(), 0.02f / tuning.flashCoolTime, 1e-5);
  EXPECT_NEAR(red - p1->RedDuration(), 0.02f, 1e-5);
}
