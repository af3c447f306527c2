#pragma once
// The computer fighter: the shared fighter driven by chance. Every frame it
// looks along its aim and may fire (or, at a look-ahead zone of a human about
// to flash, turn, flash and fire); a chain of direction routines walks it to
// and fro; when the human fires it may turn away and flash. Its skill level
// rises with each of its deaths.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "fighters/ai_hooks.h"
#include "fighters/zorbo_fighter.h"

class PlayerController;

class AiController : public ZorboFighter, public AiHooks {
 public:
  void Start() override;
  void Update() override;  // the per-frame decision

  // ---- asked by the match controller and the human fighter
  void Initiate(eng::Template zorboSkin) override { ZorboFighter::Initiate(std::move(zorboSkin)); }
  void OnGameEnd() override { ZorboFighter::OnGameEnd(); }
  void OnContinue() override;
  void OnPlayerGrab(eng::Vec3 origin, eng::Vec3 direction) override;
  float BlueDuration() const override { return ZorboFighter::BlueDuration(); }
  float RedDuration() const override { return ZorboFighter::RedDuration(); }
  eng::Node* RobotHolder() const override { return Zorboquix; }
  void OnGrab();

  // Holds every computer fighter made from now on at one skill level (the
  // runner's --computer-skill); nothing: the level starts at 0 and rises.
  static void HoldDifficulty(std::optional<int> level);

  PlayerController* player = nullptr;  // scene: the human opponent
  // The aim ray: from this far out along the aim, this long (scene values,
  // in arena units; the scene sets them from the hook's reach).
  void HashState(eng::StateHash& h) const override;

  float aimRayStart = 1.5f;
  float aimRayLength = 27.0f;

  int32_t AiDifficulty = 0;

  // The chances, in percent, of a skill level d (single precision, in the
  // order the formulas are written).
  static float ChanceSeen(int d);        // the opponent's body or a buff on the aim
  static float ChanceFlashZone(int d);   // the zone where a flash of the opponent lands
  static float ChanceMoveZone(int d);    // the zone a step ahead of the opponent
  static float ChanceNothing(int d);     // nothing on the aim
  static float ChanceDodge(int d);
  static float ChanceDodgeFlash(int d);
  static float HoldCentre(int d);        // seconds a walking direction is kept, before the spread

 private:
  float tRot = 0;  // the pivot rotation being worked on in the walking step

  float HomeAngle() const override { return 0; }
  float SwingCentre() const override { return 0; }
  void RespawnEnded() override;
  void BeforeDeath() override;
  void WhenCaught() override { StopRoutines("ChangeAiDir"); }
  void TurnAlongArc(float delta) override;
  bool ShrugsOff() override;
  void TookMinion(eng::Node* minion) override;
  void CaughtBuffTimes(float* blue, float* red) override;
  void CoolBegin(bool grab, float T) override;
  bool CoolStep(bool grab, float T, bool blue) override;
  void CoolEnd(bool) override {}

  eng::Routine ChangeAiDir(int dir);
  void StartDirection(int dir);
  // Rolls r on [0, 100], traces it and says whether r < chance.
  bool Roll(const char* kind, const std::string& seen, float chance);
  // The first thing on the aim, or "" when nothing is.
  std::string LookAlongAim();

  float grabTimer_ = 0, flashTimer_ = 0;

  friend class AiTestAccess;
};
