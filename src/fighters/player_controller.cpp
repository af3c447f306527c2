/*
 * Turns button presses, keys and sticks into the shared fighter's moveDir, hook and flash. While
 * the fighter takes commands, Update sets moveDir from counts of held buttons, and KeyboardInput,
 * run after it, may override that. In solo play Start finds the computer fighter, and OnGrab tells
 * it about a shot before launching. Cooldowns are stored as a fraction falling from 1 to 0, in the
 * timer image or a fallback field, rather than as seconds.
 */
#include "fighters/player_controller.h"

#include <cmath>

#include "engine/input/input.h"
#include "fighters/ai_hooks.h"
#include "fighters/messages.h"
#include "profile/game_consts.h"

namespace {

constexpr float kStep = float(eng::Time::kFixedStep);

// "0.0": one decimal, halves away from zero, "." whatever the locale.
std::string OneDecimal(float v) {
  // Rounding comes first, so sign and digits agree: 1.25 gives 13 tenths and "1.3", and -0.04
  // gives "0.0" with no minus.
  const long long tenths = std::llround(double(v) * 10.0);
  const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
  const long long frac = (tenths < 0 ? -tenths : tenths) % 10;
  return std::string(tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(frac);
}

void SetShown(eng::Component* c, bool on) {
  if (c && c->node()) c->node()->SetActive(on);
}

}  // namespace

PlayerController::PlayerController() { defensiveMatrix = 0; }

void PlayerController::HashState(eng::StateHash& h) const {
  ZorboFighter::HashState(h);
  // The cooldowns live in their timer images, which the hash leaves out as view.
  h.Add(CoolFill(true)), h.Add(CoolFill(false));
  h.Add(leftBtnPointers), h.Add(rightBtnPointers), h.Add(isSoloPlay);
  h.Add(int32_t(defensiveMatrix));
}

void PlayerController::Start() {
  ZorboFighter::Start();
  isSoloPlay = engine().ActiveSceneName() == "PlayerVsComputer";
  Com = nullptr;
  if (isSoloPlay) {
    if (eng::Node* computer = engine().FindWithTag("Computer")) {
      for (auto& c : computer->Components())
        if (auto* hooks = dynamic_cast<AiHooks*>(c.get())) { Com = hooks; break; }
    }
    GameConsts::SkinInfo::BonusEffect bonus = GameConsts::TotalBonus();
    // Added on top of the current value, so a second Start would add the bonus again.
    BuffDurationTime += bonus.BonusBuffDuration;
    defensiveMatrix = bonus.BonusShield;
  }
}

void PlayerController::Update() {
  if (play && PlayerState == ZorboState::Idle) ButtonInput();
}

void PlayerController::OnContinue() {
  play = true;
  // A finger still down must press again; its late exit does nothing because ButtonExit stops at
  // 0.
  leftBtnPointers = rightBtnPointers = 0;
  EnterState(ZorboState::Respawn);
}

// ---------------------------------------------------------------- steering

void PlayerController::ButtonEnter(std::string btn) {
  // Counted rather than flagged, so that with two fingers on one button, lifting the first keeps
  // it pressed.
  if (btn == "left") ++leftBtnPointers;
  else if (btn == "right") ++rightBtnPointers;
}

void PlayerController::ButtonExit(std::string btn) {
  if (btn == "left") { if (leftBtnPointers > 0) --leftBtnPointers; }
  else if (btn == "right") { if (rightBtnPointers > 0) --rightBtnPointers; }
}

void PlayerController::ButtonInput() {
  // With both sides held no branch fits, and moveDir keeps its last value.
  if (leftBtnPointers == 0 && rightBtnPointers == 0) moveDir = 0;
  else if (leftBtnPointers > 0 && rightBtnPointers == 0) moveDir = -1;
  else if (leftBtnPointers == 0 && rightBtnPointers > 0) moveDir = 1;
}

// The keys and the stick steer only while pushed: an idle keyboard leaves the
// direction the on-screen buttons gave this frame, so the two sources never
// cancel each other.
void PlayerController::KeyboardInput() {
  if (inputNamesOf_ != PlayerNumber) {
    inputNamesOf_ = PlayerNumber;
    const std::string n = std::to_string(PlayerNumber);
    horizontalName_ = "Horizontal" + n;
    fireName_ = "Fire" + n;
    flashName_ = "Flash" + n;
  }
  eng::Input& in = engine().input();
  // Truncation drops partial pushes: a stick at 0.9 gives 0 and does not steer.
  const int axis = int(std::trunc(in.GetAxisRaw(horizontalName_)));
  if (axis != 0) moveDir = axis > 0 ? 1 : -1;
  if (in.GetButtonDown(fireName_)) OnGrab();
  if (in.GetButtonDown(flashName_)) OnFlash();
}

void PlayerController::TurnAlongArc(float delta) {
  pTransform->Rotate(delta);
  tRotZ = eng::WrapAngle360(pTransform->LocalRotation());
  ClampToArc();
}

// ---------------------------------------------------------------- hook

void PlayerController::OnGrab() {
  if (!grabEnable || PlayerState != ZorboState::Idle || !play) return;
  if (isSoloPlay && Com && Zorboquix && GrabPointer) {
    eng::Vec2 up = GrabPointer->Up();
    // The computer hears of the shot before the hook starts; the direction passed is the opposite
    // of the pointer's Up.
    Com->OnPlayerGrab(Zorboquix->Position(), eng::Vec3{-up.x, -up.y, 0});
  }
  LaunchHook();
}

void PlayerController::PaidForBuff(eng::Node* buff) {
  if (isSoloPlay) SendToController(msg::GetGold, eng::ValueAt{GameConsts::BuffGold, buff->Position()});
}

void PlayerController::TookMinion(eng::Node* minion) {
  SendToController(msg::GetMinion, eng::ValueAt{0, minion->Position()});
}

void PlayerController::CaughtBuffTimes(float* blue, float* red) {
  if (isSoloPlay) {
    if (Com) { *blue = Com->BlueDuration(); *red = Com->RedDuration(); }
  } else if (enemyZorboquix && enemyZorboquix->Parent()) {
    // Outside solo play the other controller is looked up on the parent of the enemy's Zorboquix.
    // If none is found, the outputs stay as the caller set them.
    if (auto* other = enemyZorboquix->Parent()->Get<PlayerController>()) {
      *blue = other->BlueDuration();
      *red = other->RedDuration();
    }
  }
}

void PlayerController::DefenseGrab() {
  StartRoutine(InvincibleUnit());
  // Needs IgnoreGrab to be true beforehand: from 0 this would go to -1, which IgnoreGrab also
  // takes as a shield.
  --defensiveMatrix;
}

// ---------------------------------------------------------------- cooldown faces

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

void PlayerController::CoolBegin(bool grab, float) {
  SetShown(grab ? GrabCoolText : FlashCoolText, true);
  SetCoolFill(grab, 1);
}

bool PlayerController::CoolStep(bool grab, float T, bool blue) {
  const float f = CoolFill(grab);
  // A negative length would never run down; no length at all is one step.
  if (f <= 0 || T < 0) return false;
  // f is the part left, so half of a 4 second cooldown shows 2.0, or 1.0 with a buff rate of 2.
  float shown = f * T;
  if (blue) shown /= GameConsts::RateOfBuffCoolTime;
  if (eng::Text* label = grab ? GrabCoolText : FlashCoolText) label->SetText(OneDecimal(shown));
  // One call takes off one fixed step's share of T. A T of 0 empties the fill at once, and the
  // next call returns false.
  float dec = T > 0 ? kStep / T : 1.0f;
  if (blue) dec *= GameConsts::RateOfBuffCoolTime;
  SetCoolFill(grab, f - dec);
  return true;
}

void PlayerController::CoolEnd(bool grab) {
  SetCoolFill(grab, 0);
  SetShown(grab ? GrabCoolText : FlashCoolText, false);
}
