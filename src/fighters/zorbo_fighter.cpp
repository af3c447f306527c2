/*
 * Drives one robot through its states. EnterState stores which state routine comes next and
 * MainLoop awaits these routines one after another, so a state set from outside takes hold only
 * after the running routine has returned. Messages bring in what the hand touched and what the
 * other fighter did: one robot's Pulling sends OnStruggle and later OnDead to the robot it caught.
 * Aim swing, shield, cooldowns, buff times and the cable's wind-in run beside the states as
 * routines of their own. Awake must run before Initiate, because it clears the flags that Initiate
 * sets.
 */
#include "fighters/zorbo_fighter.h"

#include <cmath>
#include <variant>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "fighters/messages.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "services/sound_manager.h"

namespace {

// Seconds in one physics step; turns per-second rates and remaining times into amounts per
// NextStep.
constexpr float kStep = float(eng::Time::kFixedStep);
constexpr int kFlightSteps = 20;
constexpr float kFullLength = 1.2f;
constexpr float kLengthStep = kFullLength / kFlightSteps;  // 0.06
// Pulling takes only as many whole steps as leave the cable at least this long.
constexpr float kPullMargin = 0.05f;
constexpr float kLean = 50.0f;
constexpr float kSwingHalf = 40.0f;
constexpr float kSwingWidth = 80.0f;
constexpr int kSwingSteps = 30;
constexpr float kRespawnWait = 0.34f;
constexpr int kCatchBuzzMs = 60;  // a catch, felt in the hand
constexpr int kWindInSteps = 8;  // a missed cable shrinks back over this many physics steps

void PlaySfx(Sfx s) {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlaySfx(s);
}

void SetShown(eng::Node* n, bool on) {
  if (n) n->SetActive(on);
}

}  // namespace

const char* ToString(ZorboState s) {
  switch (s) {
    case ZorboState::None: return "None";
    case ZorboState::Respawn: return "Respawn";
    case ZorboState::Idle: return "Idle";
    case ZorboState::Grab: return "Grab";
    case ZorboState::Pulling: return "Pulling";
    case ZorboState::Struggle: return "Struggle";
    case ZorboState::Dead: return "Dead";
  }
  // Reached only by a value outside the enum. With no default above, a compiler that checks enum
  // switches can point out a newly added state.
  return "Unknown";
}

// Start-up that needs nothing from the rest of the scene runs here, so an
// Initiate made before the first frame is never undone by Start.
void ZorboFighter::Awake() {
  pTransform = node();
  // Kept because the other fighter's Pulling moves the holder itself; Respawn puts it back here.
  if (Zorboquix) holderHome = Zorboquix->LocalPosition();
  SetShown(GrabPointer, false);
  PlayerState = ZorboState::None;
  moveDir = 0;
  flashEnable = grabEnable = play = false;

  OnMessage(msg::GrabObject, [this](const eng::MsgArg& a) {
    if (auto* n = std::get_if<eng::Node*>(&a)) GrabObject(*n);
  });
  OnMessage(msg::OnStruggle, [this](const eng::MsgArg&) { OnStruggle(); });
  OnMessage(msg::OnDead, [this](const eng::MsgArg&) { OnDead(); });
}

void ZorboFighter::Start() { gameController = engine().FindWithTag("GameController"); }

// ---------------------------------------------------------------- life cycle

void ZorboFighter::Initiate(eng::Template zorboSkin) {
  if (zorboSkin && Zorboquix) {
    eng::Node* skin = engine().Instantiate(zorboSkin, {}, 0);
    if (skin) {
      skin->SetParent(Zorboquix, true);
      // Zeroed after the change of parent, so the skin sits exactly on the holder wherever it was
      // created.
      skin->SetLocalPosition({0, 0, 0});
      skin->SetLocalRotation(0);
      anim = skin->Get<eng::Animator>();
      eng::Node* arm = skin->FindChild("Grab_Arm_Right");
      GrabString = arm ? arm->FindChild("Grab_String") : nullptr;
      GrabHand = GrabString ? GrabString->FindChild("Grab_Hand") : nullptr;
      // Read before anything stretches the cable: this is the length each wind-in returns to.
      if (GrabString) restLength_ = GrabString->LocalScale().y;
    }
  }
  // The state is set before the loop starts, and MainLoop waits a frame first, so the flags below
  // are already true when Respawn runs. Call Initiate once per fighter, since each call starts a
  // MainLoop.
  EnterState(ZorboState::Respawn);
  StartRoutine(MainLoop());
  play = flashEnable = grabEnable = true;
}

// Swaps the routine that MainLoop will call next but does not stop the one running. Loops such as
// Idle therefore test PlayerState at each step and return when it changes; code after an
// EnterState call inside a state routine still runs before the next state begins.
void ZorboFighter::EnterState(ZorboState s) {
  PlayerState = s;
  switch (s) {
    case ZorboState::Respawn: mStateDelegator = [this] { return Respawn(); }; break;
    case ZorboState::Idle: mStateDelegator = [this] { return Idle(); }; break;
    case ZorboState::Grab: mStateDelegator = [this] { return Grab(); }; break;
    case ZorboState::Pulling: mStateDelegator = [this] { return Pulling(); }; break;
    case ZorboState::Struggle: mStateDelegator = [this] { return Struggle(); }; break;
    case ZorboState::Dead: mStateDelegator = [this] { return Dead(); }; break;
    case ZorboState::None: mStateDelegator = nullptr; break;
  }
  eng::Trace::Event("state", {{"obj", pTransform ? pTransform->Name() : std::string()},
                              {"state", std::string(ToString(s))}});
}

eng::Routine ZorboFighter::MainLoop() {
  for (;;) {
    // The frame wait above comes first on each turn, so the loop still yields while the delegator
    // is empty in state None.
    co_await eng::NextFrame();
    if (mStateDelegator) co_await mStateDelegator();
  }
}

eng::Routine ZorboFighter::Respawn() {
  pTransform->SetLocalRotation(HomeAngle());
  if (Zorboquix) {
    // A robot that was dragged in died away from its arc, so the holder goes back to its scene
    // position.
    Zorboquix->SetLocalPosition(holderHome);
    Zorboquix->SetLocalRotation(0);
  }
  SetShown(GrabPointer, true);
  // Struggle stops the aim swing by this name, so the new life starts a fresh one.
  StartRoutine(TictocPointer(true), "TictocPointer");
  // Not awaited: the shield lasts InvincibleTime on its own clock while the robot goes on to Idle.
  StartRoutine(InvincibleUnit());
  SetAnimBool("Respawn", true);
  PlaySfx(Sfx::Respawn);
  blueDuration = 0;
  redDuration = 0;
  co_await eng::Seconds(kRespawnWait);
  SetAnimBool("Respawn", false);
  RespawnEnded();
  EnterState(ZorboState::Idle);
}

eng::Routine ZorboFighter::InvincibleUnit() {
  SetHolderCollider(false);
  eng::Node* shield = nullptr;
  if (shieldPrefab && Zorboquix) {
    shield = engine().Instantiate(shieldPrefab, Zorboquix->Position(), Zorboquix->Rotation());
    if (shield) shield->SetParent(Zorboquix, true);
  }
  co_await eng::Seconds(InvincibleTime);
  // The node may have gone during the wait, so the pointer is tested before use.
  if (shield && engine().IsAlive(shield)) engine().Destroy(shield);
  // A robot caught since the shield went up stays untouchable until its next
  // respawn; opening it here would let it be caught twice for one life.
  if (!Caught()) SetHolderCollider(true);
}

eng::Routine ZorboFighter::Idle() {
  while (PlayerState == ZorboState::Idle) {
    MoveZorbo();
    co_await eng::NextStep();
  }
}

void ZorboFighter::OnDead() {
  // The stopped routines can no longer hide their effects or clear their times, so both are done
  // by hand here.
  StopRoutines("GetBuff");
  SetShown(RedEffect, false);
  SetShown(BlueEffect, false);
  blueDuration = 0;
  redDuration = 0;
  BeforeDeath();
  EnterState(ZorboState::Dead);
}

eng::Routine ZorboFighter::Dead() {
  // The holder's collider, closed by Struggle, is left closed here; InvincibleUnit of the next
  // life opens it.
  SetAnimBool("Struggle", false);
  SetAnimBool("Dead", true);
  co_await eng::Seconds(RespawnTime);
  SetAnimBool("Dead", false);
  EnterState(ZorboState::Respawn);
}

// ---------------------------------------------------------------- steering and aim

void ZorboFighter::ClampToArc() {
  // Compares tRotZ, not the node's own angle, so tRotZ must be refreshed and lie in 0 to 360
  // beforehand. With a clampAngle of 60, player 1 keeps to 60 either side of 0: 75 becomes 60 and
  // 290 becomes -60. Player 2 keeps to 120 through 240: 250 becomes 240 and 100 becomes 120. Only
  // the node is corrected; tRotZ keeps the value it had.
  if (PlayerNumber == 1) {
    if (tRotZ < 180 && tRotZ > clampAngle) pTransform->SetLocalRotation(clampAngle);
    if (tRotZ > 180 && tRotZ < 360 - clampAngle) pTransform->SetLocalRotation(-clampAngle);
  } else if (PlayerNumber == 2) {
    if (tRotZ > 180 + clampAngle) pTransform->SetLocalRotation(180 + clampAngle);
    if (tRotZ < 180 - clampAngle) pTransform->SetLocalRotation(180 - clampAngle);
  }
}

void ZorboFighter::MoveZorbo() {
  float delta = rotateVelocity * float(moveDir) * kStep;
  // Comparing with exactly 0 works because GetBuff writes a plain 0 when the time has run out.
  if (redDuration != 0) delta *= GameConsts::RateOfBuffVelocity;
  TurnAlongArc(delta);
  if (Zorboquix) Zorboquix->SetLocalRotation(-kLean * float(moveDir));
  // Must follow both turns above, since the arm hangs under the pivot and the holder and was
  // carried along by them.
  KeepWindInLine();
  SetAnimBool("Walking", moveDir != 0);
}

// Each swing ends by starting the next one as a routine of its own: no
// recursion, whatever clang's check says of the call.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
// One swing across the fan. Around centre 0 the clockwise swing runs from 40 down to -37.3 in 30
// steps, and the next from -40 up to 37.3. Around 180 it runs from 220 to 142.7, then from -220,
// which is 140, back up. Mirroring by sign keeps both swings on one fan only for centres 0 and
// 180, where c and -c are the same direction.
eng::Routine ZorboFighter::TictocPointer(bool clockwise) {
  const float c = SwingCentre();
  const float sign = clockwise ? 1.0f : -1.0f;
  if (GrabPointer) GrabPointer->SetRotation(sign * (c + kSwingHalf));
  for (int i = 0; i < kSwingSteps; ++i) {
    if (GrabPointer)
      GrabPointer->SetRotation(sign * (c + kSwingHalf - kSwingWidth * float(i) / kSwingSteps));
    co_await eng::NextStep();
  }
  // The same name again, so StopRoutines ends the chain whichever swing is running.
  StartRoutine(TictocPointer(!clockwise), "TictocPointer");
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// ---------------------------------------------------------------- hook

void ZorboFighter::LaunchHook() {
  // Tests neither grabEnable nor the current state, so the caller has to decide that a throw is
  // allowed.
  EnterState(ZorboState::Grab);
  StartRoutine(CoolTime("Grab"), "CoolTime");
}

void ZorboFighter::HashState(eng::StateHash& h) const {
  // The hook's length is the cable's scale, which the node hash holds.
  h.Add(int32_t(PlayerState)), h.Add(PlayerNumber), h.Add(tRotZ);
  h.Add(flashEnable), h.Add(grabEnable), h.Add(moveDir), h.Add(play);
  // Converted to plain floats, so the hash takes the remaining times and not their guarded
  // wrapper.
  h.Add(float(blueDuration)), h.Add(float(redDuration));
  h.Add(restLength_), h.Add(windInRot_), h.Add(windingIn_);
}

// The hand is a child of the cable and would stretch with it, so it gets the inverse scale: at L =
// 0.6 the hand has 1.67 and their product stays 1. Length 0 has no inverse, so the hand then gets
// 1.
void ZorboFighter::SetHookLength(float L) {
  if (GrabString) GrabString->SetLocalScale({1, L, 1});
  if (GrabHand) GrabHand->SetLocalScale({1, L != 0 ? 1 / L : 1.0f, 1});
}

eng::Routine ZorboFighter::Grab() {
  SetAnimBool("Grab", true);
  PlaySfx(Sfx::LaunchGrab);
  // The body turns to the pointer's world angle, so the cable flies where the aim stood at launch.
  if (Zorboquix && GrabPointer) Zorboquix->SetRotation(GrabPointer->Rotation());
  if (Zorboquix) {
    // Expects the skin to be the holder's third child; adding or reordering children in front of
    // it changes which name is tested.
    eng::Node* skin = Zorboquix->Child(2);
    if (skin && skin->Name().find("Police") != std::string::npos) PlaySfx(Sfx::Siren);
  }
  // Ends a wind-in still running from the last throw, which would otherwise write its own lengths
  // over the flight and hold the arm on the old line.
  EndWindIn();
  if (GrabString) GrabString->SetLocalScale({1, 0, 1});
  if (GrabHand) GrabHand->SetLocalScale({1, 1, 1});
  for (int i = 0; i < kFlightSteps && PlayerState == ZorboState::Grab; ++i) {
    // Grows by 0.06 a step, from 0.06 to 1.2 after 20 steps. A catch, a take or being caught
    // changes PlayerState and ends the flight at the length reached.
    SetHookLength(float(i + 1) * kFullLength / kFlightSteps);
    co_await eng::NextStep();
  }
  // A fighter killed while its hook was out stays dead: entering Idle here
  // would skip the death and leave the body locked by the struggle.
  if (PlayerState == ZorboState::Pulling || PlayerState == ZorboState::Struggle ||
      PlayerState == ZorboState::Dead)
    co_return;
  EnterState(ZorboState::Idle);
  SetAnimBool("Grab", false);
  StartWindIn();
}

// Sorts what the hand touched by tag; other tags do nothing. A robot counts only during Grab, so
// one throw catches one robot at most, while buffs and minions are taken in whatever state the
// fighter is.
void ZorboFighter::GrabObject(eng::Node* obj) {
  if (!obj) return;
  const std::string& tag = obj->Tag();
  if (tag == "Player") {
    if (obj == Zorboquix || PlayerState != ZorboState::Grab) return;
    if (ShrugsOff()) return;
    PlaySfx(Sfx::Catch);
    // The hand that catches and the robot caught: a human is one of the two.
    if (GameManager::Instance().SfxOn) engine().input().Vibrate(kCatchBuzzMs);
    // Set before the state changes, because Pulling works on this node.
    enemyZorboquix = obj;
    EnterState(ZorboState::Pulling);
  } else if (tag == "Blue" || tag == "Red") {
    const bool blue = tag == "Blue";
    PlaySfx(Sfx::Catch);
    // Lets the match controller mark the pickup as gone, which starts the countdown to its next
    // one.
    SendToController(msg::GetBuff, tag);
    PaidForBuff(obj);
    BackToIdleAfterTake();
    (blue ? blueDuration : redDuration) = BuffDurationTime;
    // Started after the time is set: with a duration of 0 the routine would end at once.
    StartRoutine(GetBuff(tag), "GetBuff");
    // Comes last, because obj and its tag are still needed above.
    if (eng::Node* parent = obj->Parent()) engine().Destroy(parent);
  } else if (tag == "Minion") {
    PlaySfx(Sfx::Catch);
    SetHandCollider(false);
    BackToIdleAfterTake();
    SetHandCollider(true);
    TookMinion(obj);
    if (eng::Node* parent = obj->Parent()) engine().Destroy(parent);
  }
}

// A caught robot's hand still takes what it touches, but the robot itself
// stays caught: it has no action of its own until it respawns.
void ZorboFighter::BackToIdleAfterTake() {
  if (Caught()) return;
  EnterState(ZorboState::Idle);
  SetAnimBool("Grab", false);
  StartWindIn();
}

eng::Routine ZorboFighter::Pulling() {
  // Closed for the whole pull, so the hand takes nothing else on the way in.
  SetHandCollider(false);
  // Sent before the first pull step, so the caught robot enters Struggle and stops steering while
  // it is dragged.
  if (enemyZorboquix) engine().SendUpward(enemyZorboquix, msg::OnStruggle);
  SendToController(msg::GetScore, int(PlayerNumber));
  const float start = GrabString ? GrabString->LocalScale().y : 0.0f;
  // Whole steps that fit above the margin. From 1.2 this is int(19.17) = 19, which ends at 0.06;
  // from 0.6 it is 9, ending at 0.06 too. A start shorter than the margin gives no steps.
  const int n = int((start - kPullMargin) * kFlightSteps / kFullLength);
  for (int i = 0; i < n; ++i) {
    SetHookLength(start - float(i + 1) * kLengthStep);
    if (enemyZorboquix && GrabHand && engine().IsAlive(enemyZorboquix))
      enemyZorboquix->SetPosition(GrabHand->Position());
    co_await eng::NextStep();
  }
  float blue = 0, red = 0;
  // Must be read before OnDead is sent, since OnDead zeroes the caught robot's times. What was
  // left passes to this fighter.
  CaughtBuffTimes(&blue, &red);
  if (blue != 0) {
    blueDuration = blue;
    StartRoutine(GetBuff("Blue"), "GetBuff");
  }
  if (red != 0) {
    redDuration = red;
    StartRoutine(GetBuff("Red"), "GetBuff");
  }
  if (enemyZorboquix && engine().IsAlive(enemyZorboquix))
    engine().SendUpward(enemyZorboquix, msg::OnDead);
  SetHandCollider(true);
  SetAnimBool("Grab", false);
  EnterState(ZorboState::Idle);
  SetHookLength(restLength_);  // the pull has wound the cable in along its line
}

void ZorboFighter::OnStruggle() {
  // Grab returns early when it finds Struggle and leaves this flag set, so it is cleared here.
  SetAnimBool("Grab", false);
  EnterState(ZorboState::Struggle);
  StartWindIn();
  WhenCaught();
}

eng::Routine ZorboFighter::Struggle() {
  SetShown(GrabPointer, false);
  StopRoutines("TictocPointer");
  SetAnimBool("Struggle", true);
  if (Zorboquix) Zorboquix->SetLocalRotation(0);
  KeepWindInLine();
  // Closes the body to further catches; it stays closed through Dead. The loop below ends when
  // OnDead changes the state.
  SetHolderCollider(false);
  while (PlayerState == ZorboState::Struggle) co_await eng::NextStep();
}

// ---------------------------------------------------------------- cable wind-in

// The cable comes back along the line it was thrown on, keeping its direction
// in the arena, and only then turns with the robot: swung round at full length
// it would sweep over the other robot and look like a catch.
void ZorboFighter::StartWindIn() {
  if (!GrabString) return;
  // Two wind-ins at once would both write the cable's length.
  StopRoutines("WindIn");
  // Started again while winding (a take during the flight, then its end): the
  // line stays the one the cable was thrown on.
  if (!windingIn_) windInRot_ = GrabString->Parent() ? GrabString->Parent()->Rotation() : 0;
  windingIn_ = true;
  StartRoutine(WindIn(), "WindIn");
}

void ZorboFighter::EndWindIn() {
  // A stopped WindIn never reaches its last lines, so the flag and the arm's angle are reset here
  // instead.
  StopRoutines("WindIn");
  windingIn_ = false;
  if (GrabString && GrabString->Parent()) GrabString->Parent()->SetLocalRotation(0);
}

void ZorboFighter::KeepWindInLine() {
  // Writes a world angle, so whatever the pivot or holder has turned by is cancelled out. Call it
  // after each such turn.
  if (windingIn_ && GrabString && GrabString->Parent()) GrabString->Parent()->SetRotation(windInRot_);
}

eng::Routine ZorboFighter::WindIn() {
  eng::Node* arm = GrabString->Parent();
  const float from = GrabString->LocalScale().y;
  for (int k = 1; k <= kWindInSteps; ++k) {
    // Even steps from the current length to rest. From 1.2 to a rest of 0.2, the first step gives
    // 1.075 and the eighth lands on 0.2.
    SetHookLength(from + (restLength_ - from) * float(k) / kWindInSteps);
    KeepWindInLine();
    co_await eng::NextStep();
  }
  // Cleared before the arm straightens, so later KeepWindInLine calls leave it turning with the
  // robot.
  windingIn_ = false;
  if (arm) arm->SetLocalRotation(0);
}

// ---------------------------------------------------------------- flash, cooldowns, buffs

void ZorboFighter::OnFlash() {
  if (!flashEnable || PlayerState != ZorboState::Idle || !play) return;
  SetHolderCollider(false);
  PlaySfx(Sfx::Flash);
  if (flashEffectPrefab && Zorboquix)
    engine().Instantiate(flashEffectPrefab, Zorboquix->Position(), Zorboquix->Rotation());
  // The cooldown is spent even with moveDir 0, when the jump below covers no distance.
  StartRoutine(CoolTime("Flash"), "CoolTime");
  pTransform->Rotate(flashDistance * float(moveDir));
  // ClampToArc compares angles within 0 to 360, so the jumped angle is wrapped into tRotZ first.
  tRotZ = eng::WrapAngle360(pTransform->LocalRotation());
  ClampToArc();
  if (Zorboquix) Zorboquix->SetLocalRotation(-kLean * float(moveDir));
  KeepWindInLine();
  if (!Caught()) SetHolderCollider(true);
}

// Takes the name by value, because the routine outlives the call that started it. The matching
// enable flag stays false until the progress steps run out; an unknown name changes nothing.
eng::Routine ZorboFighter::CoolTime(std::string name) {
  bool grab;
  float T;
  if (name == "Flash") {
    grab = false;
    T = flashCoolTime;
    flashEnable = false;
  } else if (name == "Grab") {
    grab = true;
    T = grabCoolTime;
    grabEnable = false;
    if (GrabPointerSprite) GrabPointerSprite->color = eng::Color{0, 0, 0, 1};
  } else {
    co_return;
  }
  // The blue buff is looked up again at each step below, so gaining or losing it in mid-cooldown
  // counts from the next step.
  CoolBegin(grab, T);
  while (CoolStep(grab, T, blueDuration != 0)) co_await eng::NextStep();
  CoolEnd(grab);
  if (grab) {
    if (GrabPointerSprite) GrabPointerSprite->color = eng::Color::FromBytes(0, 255, 234, 255);
    grabEnable = true;
  } else {
    flashEnable = true;
  }
}

eng::Routine ZorboFighter::GetBuff(std::string buff) {
  const bool blue = buff == "Blue";
  if (!blue && buff != "Red") co_return;
  // A reference to the member, so a time changed elsewhere, such as the zero set by Respawn, is
  // seen at the next step.
  plat::GuardedFloat& duration = blue ? blueDuration : redDuration;
  eng::Node* effect = blue ? BlueEffect : RedEffect;
  SetShown(effect, true);
  for (;;) {
    if (duration > 0) {
      duration -= kStep;
      co_await eng::NextStep();
    } else {
      // The last subtraction can go below zero: with a step of 0.02, 0.01 becomes -0.01. Other
      // code tests for != 0, so it is set to exactly 0.
      duration = 0;
      SetShown(effect, false);
      co_return;
    }
  }
}

// ---------------------------------------------------------------- helpers

bool ZorboFighter::Caught() const {
  return PlayerState == ZorboState::Struggle || PlayerState == ZorboState::Dead;
}

eng::Node* ZorboFighter::Controller() {
  // Looks the controller up again if it was not found or has been destroyed; the result can still
  // be null, and SendToController then drops the message.
  if (!gameController || !engine().IsAlive(gameController))
    gameController = engine().FindWithTag("GameController");
  return gameController;
}

void ZorboFighter::SendToController(eng::Message m, const eng::MsgArg& arg) {
  if (eng::Node* gc = Controller()) engine().Send(gc, m, arg);
}

void ZorboFighter::SetAnimBool(const char* name, bool v) {
  if (anim) anim->SetBool(name, v);
}

void ZorboFighter::SetHolderCollider(bool on) {
  if (!Zorboquix) return;
  if (auto* c = Zorboquix->Get<eng::CircleCollider>()) c->SetEnabled(on);
}

void ZorboFighter::SetHandCollider(bool on) {
  if (!GrabHand) return;
  if (auto* c = GrabHand->Get<eng::CircleCollider>()) c->SetEnabled(on);
}
