/*
 * Drives a fighter by percentage rolls. Update casts a ray along the aim, and the tag it finds
 * picks which chance is rolled; OnPlayerGrab rolls for a dodge when the human fires. Either can
 * stop the walking routine and start it in a new direction; left alone, that routine keeps
 * restarting itself. AiDifficulty feeds both the chances and the length of each walk, and it rises
 * on death unless a level is held.
 */
#include "fighters/ai_controller.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "fighters/zorbo_grab_hand.h"
#include "profile/game_consts.h"

namespace {

constexpr float kStep = float(eng::Time::kFixedStep);
constexpr float kHoldSpread = 0.05f;
constexpr float kDodgeRayLength = 10000.0f;  // as good as unlimited in any arena

// One value shared by all computer fighters. Empty and 0 differ: a held 0 also stops the level
// from rising.
std::optional<int>& Held() {
  static std::optional<int> level;
  return level;
}

}  // namespace

void AiController::HoldDifficulty(std::optional<int> level) { Held() = level; }

// ---------------------------------------------------------------- chances

float AiController::ChanceSeen(int d) { return std::clamp(float(d) * 0.3f * float(d), 0.5f, 50.0f); }
float AiController::ChanceFlashZone(int d) {
  return std::clamp(float(d) * 0.05f * float(d) - 10.0f, 0.0f, 10.0f);
}
float AiController::ChanceMoveZone(int d) { return float(d) * 0.5f; }
// Peaks at 0.3 at level 10 and falls to about 0 at levels 0 and 20; further out it is negative,
// which no roll passes.
float AiController::ChanceNothing(int d) { return 0.3f + float(std::abs(d - 10)) * -0.03f; }
float AiController::ChanceDodge(int d) { return float(d) * 0.5f * float(d); }
float AiController::ChanceDodgeFlash(int d) { return float(d) * 0.2f * float(d); }
float AiController::HoldCentre(int d) {
  // The integer division moves the centre once every three levels: 6, 7 and 8 all subtract two
  // rates.
  return GameConsts::StartMoveDirPersistTime - GameConsts::MoveDirPersistTimeReduceRate * float(d / 3);
}

bool AiController::Roll(const char* kind, const std::string& seen, float chance) {
  const float r = engine().RandomRange(0.0f, 100.0f);
  const bool pass = r < chance;
  eng::Trace::Event("ai", {{"obj", node()->Name()},
                           {"kind", std::string(kind)},
                           {"d", int64_t(AiDifficulty)},
                           {"seen", seen},
                           {"roll", double(r)},
                           {"chance", double(chance)},
                           {"pass", pass}});
  return pass;
}

// ---------------------------------------------------------------- life cycle

void AiController::Start() {
  ZorboFighter::Start();
  AiDifficulty = Held().value_or(0);
}

void AiController::OnContinue() {
  EnterState(ZorboState::Respawn);
  play = true;
}

void AiController::RespawnEnded() { StartDirection(engine().RandomRange(-1, 2)); }

void AiController::BeforeDeath() {
  // Held() is read at each death, so a level held after Start stops the rise but leaves the
  // current level as it is.
  if (!Held()) AiDifficulty = AiDifficulty + 1;
}

// ---------------------------------------------------------------- decisions

std::string AiController::LookAlongAim() {
  const eng::Vec2 up = GrabPointer->Up();
  const eng::Vec2 aim{-up.x, -up.y};
  const eng::Vec2 from = Zorboquix->Position().xy() + aim * aimRayStart;
  // Its own body and either hand are no sight; where the body and a zone
  // meet the ray at the same distance, the body counts.
  const eng::RayHit* first = nullptr;
  std::vector<eng::RayHit> hits = engine().physics().RaycastAll(from, aim, aimRayLength);
  for (const eng::RayHit& h : hits) {
    if (!h.node || h.node == Zorboquix || h.node->Get<ZorboGrabHand>()) continue;
    // The break counts on hits coming nearest first. Hits at the same distance are still looked
    // at, so the body can win the tie.
    if (!first || (h.distance == first->distance && h.node->Tag() == "Player")) first = &h;
    else if (h.distance > first->distance) break;
  }
  return first ? first->node->Tag() : std::string();
}

void AiController::Update() {
  if (!play || PlayerState != ZorboState::Idle || !grabEnable) return;
  if (!GrabPointer || !Zorboquix) return;
  // Paused: frames still come, but a roll now would fire or flash under the
  // pause panel.
  if (engine().TimeScale() == 0) return;
  const std::string seen = LookAlongAim();
  const int d = AiDifficulty;
  const bool opponentIdle = player && player->PlayerState == ZorboState::Idle;
  if (seen == "Player" || seen == "Blue" || seen == "Red") {
    if (Roll("aim", seen, ChanceSeen(d))) OnGrab();
  } else if (seen == "IfPlayerFlash") {
    if (opponentIdle && Roll("flashzone", seen, ChanceFlashZone(d))) {
      // The running walk must end first, or two routines would set moveDir in turn.
      StopRoutines("ChangeAiDir");
      StartDirection(player->PlayerDir());
      if (moveDir != 0) OnFlash();
      // OnGrab tests grabEnable and the state again, so the hook goes out only if the fighter is
      // still Idle after the flash.
      OnGrab();
    }
  } else if (seen == "IfPlayerMove") {
    if (opponentIdle && Roll("aim", seen, ChanceMoveZone(d))) OnGrab();
  } else if (seen.empty()) {
    if (opponentIdle && Roll("aim", seen, ChanceNothing(d))) OnGrab();
  }
}

void AiController::OnPlayerGrab(eng::Vec3 origin, eng::Vec3 direction) {
  if (!Zorboquix) return;
  const eng::Vec2 dir{direction.x, direction.y};
  for (const eng::RayHit& h : engine().physics().RaycastAll(origin.xy(), dir.Normalized(), kDodgeRayLength)) {
    if (h.node != Zorboquix) continue;
    const int d = AiDifficulty;
    if (!Roll("dodge", h.node->Tag(), ChanceDodge(d))) continue;
    StopRoutines("ChangeAiDir");
    const float z = eng::WrapAngle360(pTransform->LocalRotation());
    // Negative angles wrap to large ones: with a clampAngle of 40, -20 reads 340 and gives 1,
    // while 20 gives -1, so it heads back across the centre.
    StartDirection(z > clampAngle ? 1 : -1);
    if (Roll("dodgeflash", h.node->Tag(), ChanceDodgeFlash(d))) OnFlash();
  }
}

void AiController::OnGrab() {
  if (!grabEnable || PlayerState != ZorboState::Idle) return;
  LaunchHook();
}

// ---------------------------------------------------------------- walking

void AiController::StartDirection(int dir) { StartRoutine(ChangeAiDir(dir), "ChangeAiDir"); }

// One link of the walking chain: it sets the direction, waits, picks the next one and starts its
// own successor under the same name, so StopRoutines can end the chain at whatever link it has
// reached.
eng::Routine AiController::ChangeAiDir(int dir) {
  moveDir = dir;
  const float centre = HoldCentre(AiDifficulty);
  const float hold = std::clamp(engine().RandomRange(centre - kHoldSpread, centre + kHoldSpread),
                                GameConsts::MinMoveDirPersistTime, GameConsts::MaxMoveDirPersistTime);
  eng::Trace::Event("ai", {{"kind", std::string("dir")}, {"dir", int64_t(dir)}, {"hold", double(hold)}});
  co_await eng::Seconds(hold);
  const float z = eng::WrapAngle360(pTransform->LocalRotation());
  int next;
  // An exact comparison can match because TurnAlongArc sets the pivot to exactly clampAngle or
  // -clampAngle at the ends.
  if (z == clampAngle) {
    next = -1;
  } else if (z == 360 - clampAngle) {
    next = 1;
  } else {
    do next = engine().RandomRange(-1, 2);
    while (next == dir);
  }
  StartDirection(next);
}

// The computer's arc is always 0 +- clampAngle, clamped at every step.
void AiController::HashState(eng::StateHash& h) const {
  ZorboFighter::HashState(h);
  h.Add(AiDifficulty), h.Add(tRot), h.Add(grabTimer_), h.Add(flashTimer_);
}

void AiController::TurnAlongArc(float delta) {
  tRot = pTransform->LocalRotation() + delta;
  float z = eng::WrapAngle360(tRot);
  // The clamp needs signed angles: 350 becomes -10, where the raw 350 would be clamped to
  // +clampAngle at the far end.
  if (z > 180) z -= 360;
  tRotZ = std::clamp(z, -clampAngle, clampAngle);
  pTransform->SetLocalRotation(tRotZ);
}

// ---------------------------------------------------------------- hook

bool AiController::ShrugsOff() {
  if (!player || !player->IgnoreGrab()) return false;
  // A true answer costs the human one shield charge, so ask once per catch.
  player->DefenseGrab();
  return true;
}

void AiController::TookMinion(eng::Node*) { SendToController(msg::GetMinionByCom); }

void AiController::CaughtBuffTimes(float* blue, float* red) {
  if (!player) return;
  *blue = player->BlueDuration();
  *red = player->RedDuration();
}

// ---------------------------------------------------------------- cooldowns: a timer, nothing shown

void AiController::CoolBegin(bool grab, float T) { (grab ? grabTimer_ : flashTimer_) = T; }

bool AiController::CoolStep(bool grab, float, bool blue) {
  float& timer = grab ? grabTimer_ : flashTimer_;
  // The step that takes the timer to 0 or below still returns true; the next call returns false.
  if (!(timer > 0)) return false;
  timer -= blue ? kStep * GameConsts::RateOfBuffCoolTime : kStep;
  return true;
}
