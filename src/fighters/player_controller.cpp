#include "fighters/player_controller.h"

#include <cmath>
#include <variant>

#include "engine/input.h"
#include "engine/physics.h"
#include "engine/trace.h"
#include "fighters/ai_hooks.h"
#include "profile/game_consts.h"
#include "services/sound_manager.h"

namespace {

constexpr float kStep = float(eng::Time::kFixedStep);
constexpr int kFlightSteps = 20;
constexpr float kFullLength = 1.2f;
constexpr float kLengthStep = kFullLength / kFlightSteps;  // 0.06
constexpr float kPullMargin = 0.05f;
constexpr float kLean = 50.0f;
constexpr float kSwingHalf = 40.0f;
constexpr float kSwingWidth = 80.0f;
constexpr int kSwingSteps = 30;
constexpr float kHolderOut = 13.0f;
constexpr float kRespawnWait = 0.34f;
constexpr int kWindInSteps = 8;  // a missed cable shrinks back over this many physics steps

void PlaySfx(Sfx s) {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlaySfx(s);
}

// "0.0": one decimal, halves away from zero, "." whatever the locale.
std::string OneDecimal(float v) {
  const long long tenths = std::llround(double(v) * 10.0);
  const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
  const long long frac = (tenths < 0 ? -tenths : tenths) % 10;
  return std::string(tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(frac);
}

void SetShown(eng::Component* c, bool on) {
  if (c && c->node()) c->node()->SetActive(on);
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
  return "Unknown";
}

PlayerController::PlayerController() { defensiveMatrix = 0; }

// Start-up that needs nothing from the rest of the scene runs here, so an
// Initiate made before the first frame is never undone by Start.
void PlayerController::Awake() {
  pTransform = node();
  SetShown(GrabPointer, false);
  PlayerState = ZorboState::None;
  moveDir = 0;
  flashEnable = grabEnable = play = false;

  OnMessage("GrabObject", [this](const eng::MsgArg& a) {
    if (auto* n = std::get_if<eng::Node*>(&a)) GrabObject(*n);
  });
  OnMessage("OnStruggle", [this](const eng::MsgArg&) { OnStruggle(); });
  OnMessage("OnDead", [this](const eng::MsgArg&) { OnDead(); });
}

void PlayerController::Start() {
  gameController = engine().FindWithTag("GameController");
  isSoloPlay = engine().ActiveSceneName() == "PlayerVsComputer";
  if (isSoloPlay) {
    Com = nullptr;
    if (eng::Node* computer = engine().FindWithTag("Computer")) {
      for (auto& c : computer->Components())
        if (auto* hooks = dynamic_cast<AiHooks*>(c.get())) { Com = hooks; break; }
    }
    GameConsts::SkinInfo::BonusEffect bonus = GameConsts::TotalBonus();
    BuffDurationTime += bonus.BonusBuffDuration;
    defensiveMatrix = bonus.BonusShield;
  } else {
    Com = nullptr;
  }
}

void PlayerController::Update() {
  if (play && PlayerState == ZorboState::Idle) ButtonInput();
}

// ---------------------------------------------------------------- life cycle

void PlayerController::Initiate(eng::Template zorboSkin) {
  if (zorboSkin && Zorboquix) {
    eng::Node* skin = engine().Instantiate(zorboSkin, {}, 0);
    if (skin) {
      skin->SetParent(Zorboquix, true);
      skin->SetLocalPosition({0, 0, 0});
      skin->SetLocalRotation(0);
      anim = skin->Get<eng::Animator>();
      eng::Node* arm = skin->FindChild("Grab_Arm_Right");
      GrabString = arm ? arm->FindChild("Grab_String") : nullptr;
      GrabHand = GrabString ? GrabString->FindChild("Grab_Hand") : nullptr;
      if (GrabString) restLength_ = GrabString->LocalScale().y;
    }
  }
  EnterState(ZorboState::Respawn);
  StartRoutine(MainLoop());
  play = flashEnable = grabEnable = true;
}

void PlayerController::OnGameEnd() { play = false; }

void PlayerController::OnContinue() {
  play = true;
  leftBtnPointers = rightBtnPointers = 0;
  EnterState(ZorboState::Respawn);
}

void PlayerController::EnterState(ZorboState s) {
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

eng::Routine PlayerController::MainLoop() {
  for (;;) {
    co_await eng::NextFrame();
    if (mStateDelegator) co_await mStateDelegator();
  }
}

eng::Routine PlayerController::Respawn() {
  pTransform->SetLocalRotation(PlayerNumber == 1 ? 0.0f : 180.0f);
  if (Zorboquix) {
    Zorboquix->SetLocalPosition({0, kHolderOut, 0});
    Zorboquix->SetLocalRotation(0);
  }
  SetShown(GrabPointer, true);
  StartRoutine(TictocPointer(true), "TictocPointer");
  StartRoutine(InvincibleUnit());
  SetAnimBool("Respawn", true);
  PlaySfx(Sfx::Respawn);
  blueDuration = 0;
  redDuration = 0;
  co_await eng::Seconds(kRespawnWait);
  SetAnimBool("Respawn", false);
  EnterState(ZorboState::Idle);
}

eng::Routine PlayerController::InvincibleUnit() {
  SetHolderCollider(false);
  eng::Node* shield = nullptr;
  if (shieldPrefab && Zorboquix) {
    shield = engine().Instantiate(shieldPrefab, Zorboquix->Position(), Zorboquix->Rotation());
    if (shield) shield->SetParent(Zorboquix, true);
  }
  co_await eng::Seconds(InvincibleTime);
  if (shield && engine().IsAlive(shield)) engine().Destroy(shield);
  // A robot caught since the shield went up stays untouchable until its next
  // respawn; opening it here would let it be caught twice for one life.
  if (!Caught()) SetHolderCollider(true);
}

eng::Routine PlayerController::Idle() {
  while (PlayerState == ZorboState::Idle) {
    MoveZorbo();
    co_await eng::NextStep();
  }
}

void PlayerController::OnDead() {
  StopRoutines("GetBuff");
  SetShown(RedEffect, false);
  SetShown(BlueEffect, false);
  blueDuration = 0;
  redDuration = 0;
  EnterState(ZorboState::Dead);
}

eng::Routine PlayerController::Dead() {
  SetAnimBool("Struggle", false);
  SetAnimBool("Dead", true);
  co_await eng::Seconds(RespawnTime);
  SetAnimBool("Dead", false);
  EnterState(ZorboState::Respawn);
}

// ---------------------------------------------------------------- steering and aim

void PlayerController::ButtonEnter(std::string btn) {
  if (btn == "left") ++leftBtnPointers;
  else if (btn == "right") ++rightBtnPointers;
}

void PlayerController::ButtonExit(std::string btn) {
  if (btn == "left") { if (leftBtnPointers > 0) --leftBtnPointers; }
  else if (btn == "right") { if (rightBtnPointers > 0) --rightBtnPointers; }
}

void PlayerController::ButtonInput() {
  if (leftBtnPointers == 0 && rightBtnPointers == 0) moveDir = 0;
  else if (leftBtnPointers > 0 && rightBtnPointers == 0) moveDir = -1;
  else if (leftBtnPointers == 0 && rightBtnPointers > 0) moveDir = 1;
}

// The keys and the stick steer only while pushed: an idle keyboard leaves the
// direction the on-screen buttons gave this frame, so the two sources never
// cancel each other.
void PlayerController::KeyboardInput() {
  const std::string n = std::to_string(PlayerNumber);
  eng::Input& in = engine().input();
  const int axis = int(std::trunc(in.GetAxisRaw("Horizontal" + n)));
  if (axis != 0) moveDir = axis > 0 ? 1 : -1;
  if (in.GetButtonDown("Fire" + n)) OnGrab();
  if (in.GetButtonDown("Flash" + n)) OnFlash();
}

void PlayerController::ClampToArc() {
  if (PlayerNumber == 1) {
    if (tRotZ < 180 && tRotZ > clampAngle) pTransform->SetLocalRotation(clampAngle);
    if (tRotZ > 180 && tRotZ < 360 - clampAngle) pTransform->SetLocalRotation(-clampAngle);
  } else if (PlayerNumber == 2) {
    if (tRotZ > 180 + clampAngle) pTransform->SetLocalRotation(180 + clampAngle);
    if (tRotZ < 180 - clampAngle) pTransform->SetLocalRotation(180 - clampAngle);
  }
}

void PlayerController::MoveZorbo() {
  float delta = rotateVelocity * float(moveDir) * kStep;
  if (redDuration != 0) delta *= GameConsts::RateOfBuffVelocity;
  pTransform->Rotate(delta);
  tRotZ = eng::WrapAngle360(pTransform->LocalRotation());
  ClampToArc();
  if (Zorboquix) Zorboquix->SetLocalRotation(-kLean * float(moveDir));
  KeepWindInLine();
  SetAnimBool("Walking", moveDir != 0);
}

eng::Routine PlayerController::TictocPointer(bool clockwise) {
  const float c = PlayerNumber == 1 ? 0.0f : 180.0f;
  const float sign = clockwise ? 1.0f : -1.0f;
  if (GrabPointer) GrabPointer->SetRotation(sign * (c + kSwingHalf));
  for (int i = 0; i < kSwingSteps; ++i) {
    if (GrabPointer)
      GrabPointer->SetRotation(sign * (c + kSwingHalf - kSwingWidth * float(i) / kSwingSteps));
    co_await eng::NextStep();
  }
  StartRoutine(TictocPointer(!clockwise), "TictocPointer");
}

// ---------------------------------------------------------------- hook

void PlayerController::OnGrab() {
  if (!grabEnable || PlayerState != ZorboState::Idle || !play) return;
  if (isSoloPlay && Com && Zorboquix && GrabPointer) {
    eng::Vec2 up = GrabPointer->Up();
    Com->OnPlayerGrab(Zorboquix->Position(), eng::Vec3{-up.x, -up.y, 0});
  }
  EnterState(ZorboState::Grab);
  StartRoutine(CoolTime("Grab"), "CoolTime");
}

void PlayerController::SetHookLength(float L) {
  if (GrabString) GrabString->SetLocalScale({1, L, 1});
  if (GrabHand) GrabHand->SetLocalScale({1, L != 0 ? 1 / L : 1.0f, 1});
}

eng::Routine PlayerController::Grab() {
  SetAnimBool("Grab", true);
  PlaySfx(Sfx::LaunchGrab);
  if (Zorboquix && GrabPointer) Zorboquix->SetRotation(GrabPointer->Rotation());
  if (Zorboquix) {
    eng::Node* skin = Zorboquix->Child(2);
    if (skin && skin->Name().find("Police") != std::string::npos) PlaySfx(Sfx::Siren);
  }
  EndWindIn();
  if (GrabString) GrabString->SetLocalScale({1, 0, 1});
  if (GrabHand) GrabHand->SetLocalScale({1, 1, 1});
  for (int i = 0; i < kFlightSteps && PlayerState == ZorboState::Grab; ++i) {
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

void PlayerController::GrabObject(eng::Node* obj) {
  if (!obj) return;
  const std::string& tag = obj->Tag();
  if (tag == "Player") {
    if (obj == Zorboquix || PlayerState != ZorboState::Grab) return;
    PlaySfx(Sfx::Catch);
    enemyZorboquix = obj;
    EnterState(ZorboState::Pulling);
  } else if (tag == "Blue" || tag == "Red") {
    const bool blue = tag == "Blue";
    PlaySfx(Sfx::Catch);
    SendToController("GetBuff", tag);
    if (isSoloPlay) {
      eng::Vec3 p = obj->Position();
      SendToController("GetGold", eng::ValueAt{GameConsts::BuffGold, p});
    }
    BackToIdleAfterTake();
    (blue ? blueDuration : redDuration) = BuffDurationTime;
    StartRoutine(GetBuff(tag), "GetBuff");
    if (eng::Node* parent = obj->Parent()) engine().Destroy(parent);
  } else if (tag == "Minion") {
    PlaySfx(Sfx::Catch);
    SetHandCollider(false);
    BackToIdleAfterTake();
    SetHandCollider(true);
    SendToController("GetMinion", eng::ValueAt{0, obj->Position()});
    if (eng::Node* parent = obj->Parent()) engine().Destroy(parent);
  }
}

eng::Routine PlayerController::Pulling() {
  SetHandCollider(false);
  if (enemyZorboquix) engine().SendUpward(enemyZorboquix, "OnStruggle");
  SendToController("GetScore", int(PlayerNumber));
  const float start = GrabString ? GrabString->LocalScale().y : 0.0f;
  const int n = int((start - kPullMargin) * kFlightSteps / kFullLength);
  for (int i = 0; i < n; ++i) {
    SetHookLength(start - float(i + 1) * kLengthStep);
    if (enemyZorboquix && GrabHand && engine().IsAlive(enemyZorboquix))
      enemyZorboquix->SetPosition(GrabHand->Position());
    co_await eng::NextStep();
  }
  float blue = 0, red = 0;
  if (isSoloPlay) {
    if (Com) { blue = Com->BlueDuration(); red = Com->RedDuration(); }
  } else if (enemyZorboquix && enemyZorboquix->Parent()) {
    if (auto* other = enemyZorboquix->Parent()->Get<PlayerController>()) {
      blue = other->BlueDuration();
      red = other->RedDuration();
    }
  }
  if (blue != 0) {
    blueDuration = blue;
    StartRoutine(GetBuff("Blue"), "GetBuff");
  }
  if (red != 0) {
    redDuration = red;
    StartRoutine(GetBuff("Red"), "GetBuff");
  }
  if (enemyZorboquix && engine().IsAlive(enemyZorboquix))
    engine().SendUpward(enemyZorboquix, "OnDead");
  SetHandCollider(true);
  SetAnimBool("Grab", false);
  EnterState(ZorboState::Idle);
  SetHookLength(restLength_);  // the pull has wound the cable in along its line
}

void PlayerController::OnStruggle() {
  SetAnimBool("Grab", false);
  EnterState(ZorboState::Struggle);
  StartWindIn();
}

eng::Routine PlayerController::Struggle() {
  SetShown(GrabPointer, false);
  StopRoutines("TictocPointer");
  SetAnimBool("Struggle", true);
  if (Zorboquix) Zorboquix->SetLocalRotation(0);
  KeepWindInLine();
  SetHolderCollider(false);
  while (PlayerState == ZorboState::Struggle) co_await eng::NextStep();
}

void PlayerController::DefenseGrab() {
  StartRoutine(InvincibleUnit());
  --defensiveMatrix;
}

// ---------------------------------------------------------------- flash, cooldowns, buffs

void PlayerController::OnFlash() {
  if (!flashEnable || PlayerState != ZorboState::Idle || !play) return;
  SetHolderCollider(false);
  PlaySfx(Sfx::Flash);
  if (flashEffectPrefab && Zorboquix)
    engine().Instantiate(flashEffectPrefab, Zorboquix->Position(), Zorboquix->Rotation());
  StartRoutine(CoolTime("Flash"), "CoolTime");
  pTransform->Rotate(flashDistance * float(moveDir));
  tRotZ = eng::WrapAngle360(pTransform->LocalRotation());
  ClampToArc();
  if (Zorboquix) Zorboquix->SetLocalRotation(-kLean * float(moveDir));
  KeepWindInLine();
  if (!Caught()) SetHolderCollider(true);
}

float PlayerController::CoolFill(bool grab) const {
  eng::Image* img = grab ? GrabCoolTimer : FlashCoolTimer;
  if (img) return img->FillAmount();
  return grab ? grabFillFallback_ : flashFillFallback_;
}

void PlayerController::SetCoolFill(bool grab, float f) {
  f = f < 0 ? 0 : (f > 1 ? 1 : f);
  if (eng::Image* img = grab ? GrabCoolTimer : FlashCoolTimer) img->SetFill(f);
  (grab ? grabFillFallback_ : flashFillFallback_) = f;
}

eng::Routine PlayerController::CoolTime(std::string name) {
  bool grab;
  float T;
  eng::Text* label;
  if (name == "Flash") {
    grab = false;
    T = flashCoolTime;
    label = FlashCoolText;
    flashEnable = false;
  } else if (name == "Grab") {
    grab = true;
    T = grabCoolTime;
    label = GrabCoolText;
    grabEnable = false;
    if (GrabPointerSprite) GrabPointerSprite->color = eng::Color{0, 0, 0, 1};
  } else {
    co_return;
  }
  SetShown(label, true);
  SetCoolFill(grab, 1);
  for (;;) {
    const float f = CoolFill(grab);
    // A negative length would never run down; no length at all is one step.
    if (f <= 0 || T < 0) break;
    const bool blue = blueDuration != 0;
    float shown = f * T;
    if (blue) shown /= GameConsts::RateOfBuffCoolTime;
    if (label) label->SetText(OneDecimal(shown));
    float dec = T > 0 ? kStep / T : 1.0f;
    if (blue) dec *= GameConsts::RateOfBuffCoolTime;
    SetCoolFill(grab, f - dec);
    co_await eng::NextStep();
  }
  SetCoolFill(grab, 0);
  SetShown(label, false);
  if (grab) {
    if (GrabPointerSprite) GrabPointerSprite->color = eng::Color::FromBytes(0, 255, 234, 255);
    grabEnable = true;
  } else {
    flashEnable = true;
  }
}

eng::Routine PlayerController::GetBuff(std::string buff) {
  const bool blue = buff == "Blue";
  if (!blue && buff != "Red") co_return;
  plat::GuardedFloat& duration = blue ? blueDuration : redDuration;
  eng::Node* effect = blue ? BlueEffect : RedEffect;
  SetShown(effect, true);
  for (;;) {
    if (duration > 0) {
      duration -= kStep;
      co_await eng::NextStep();
    } else {
      duration = 0;
      SetShown(effect, false);
      co_return;
    }
  }
}

// A caught robot's hand still takes what it touches, but the robot itself
// stays caught: it has no action of its own until it respawns.
void PlayerController::BackToIdleAfterTake() {
  if (Caught()) return;
  EnterState(ZorboState::Idle);
  SetAnimBool("Grab", false);
  StartWindIn();
}

// ---------------------------------------------------------------- cable wind-in

// The cable comes back along the line it was thrown on, keeping its direction
// in the arena, and only then turns with the robot: swung round at full length
// it would sweep over the other robot and look like a catch.
void PlayerController::StartWindIn() {
  if (!GrabString) return;
  StopRoutines("WindIn");
  // Started again while winding (a take during the flight, then its end): the
  // line stays the one the cable was thrown on.
  if (!windingIn_) windInRot_ = GrabString->Parent() ? GrabString->Parent()->Rotation() : 0;
  windingIn_ = true;
  StartRoutine(WindIn(), "WindIn");
}

void PlayerController::EndWindIn() {
  StopRoutines("WindIn");
  windingIn_ = false;
  if (GrabString && GrabString->Parent()) GrabString->Parent()->SetLocalRotation(0);
}

void PlayerController::KeepWindInLine() {
  if (windingIn_ && GrabString && GrabString->Parent()) GrabString->Parent()->SetRotation(windInRot_);
}

eng::Routine PlayerController::WindIn() {
  eng::Node* arm = GrabString->Parent();
  const float from = GrabString->LocalScale().y;
  for (int k = 1; k <= kWindInSteps; ++k) {
    SetHookLength(from + (restLength_ - from) * float(k) / kWindInSteps);
    KeepWindInLine();
    co_await eng::NextStep();
  }
  windingIn_ = false;
  if (arm) arm->SetLocalRotation(0);
}

// ---------------------------------------------------------------- helpers

bool PlayerController::Caught() const {
  return PlayerState == ZorboState::Struggle || PlayerState == ZorboState::Dead;
}

eng::Node* PlayerController::Controller() {
  if (!gameController || !engine().IsAlive(gameController))
    gameController = engine().FindWithTag("GameController");
  return gameController;
}

void PlayerController::SendToController(const std::string& name, const eng::MsgArg& arg) {
  if (eng::Node* gc = Controller()) engine().Send(gc, name, arg);
}

void PlayerController::SetAnimBool(const char* name, bool v) {
  if (anim) anim->SetBool(name, v);
}

void PlayerController::SetHolderCollider(bool on) {
  if (!Zorboquix) return;
  if (auto* c = Zorboquix->Get<eng::CircleCollider>()) c->SetEnabled(on);
}

void PlayerController::SetHandCollider(bool on) {
  if (!GrabHand) return;
  if (auto* c = GrabHand->Get<eng::CircleCollider>()) c->SetEnabled(on);
}
