#pragma once
// The human fighter: the shared fighter driven by the on-screen buttons (and
// keys), with its cooldowns shown on screen and, in solo play, the skin bonus,
// the hook shield and the calls into the computer fighter.
#include <cstdint>
#include <string>

#include "engine/ui/ui.h"
#include "fighters/zorbo_fighter.h"

class AiHooks;
class KeyboardInput;

class PlayerController : public ZorboFighter {
 public:
  PlayerController();

  void Start() override;
  void Update() override;
  void HashState(eng::StateHash& h) const override;

  // ---- commands and queries used by the match controllers, buttons and the computer
  void OnContinue();
  int PlayerDir() const { return moveDir; }
  bool IgnoreGrab() const { return defensiveMatrix != 0; }
  void DefenseGrab();
  void OnGrab();
  void ButtonEnter(std::string btn);
  void ButtonExit(std::string btn);

  eng::Image* GrabCoolTimer = nullptr;  // scene
  eng::Image* FlashCoolTimer = nullptr; // scene
  eng::Text* GrabCoolText = nullptr;    // scene
  eng::Text* FlashCoolText = nullptr;   // scene

 private:
  int32_t leftBtnPointers = 0;
  int32_t rightBtnPointers = 0;
  AiHooks* Com = nullptr;
  bool isSoloPlay = false;
  plat::GuardedInt defensiveMatrix;

  float HomeAngle() const override { return PlayerNumber == 1 ? 0.0f : 180.0f; }
  float SwingCentre() const override { return PlayerNumber == 1 ? 0.0f : 180.0f; }
  void TurnAlongArc(float delta) override;
  void PaidForBuff(eng::Node* buff) override;
  void TookMinion(eng::Node* minion) override;
  void CaughtBuffTimes(float* blue, float* red) override;
  void CoolBegin(bool grab, float T) override;
  bool CoolStep(bool grab, float T, bool blue) override;
  void CoolEnd(bool grab) override;

  void ButtonInput();
  // Keys and sticks, called every frame by the KeyboardInput component while
  // play is set and the state is Idle (after ButtonInput).
  void KeyboardInput();
  // The input names of this player's number, made once per number: asked for
  // every frame.
  int64_t inputNamesOf_ = INT64_MIN;  // no number yet
  std::string horizontalName_, fireName_, flashName_;

  // Cooldown progress; kept in the timer image, or here when the scene has none.
  float CoolFill(bool grab) const;
  void SetCoolFill(bool grab, float f);
  float grabFillFallback_ = 0, flashFillFallback_ = 0;

  friend class ::KeyboardInput;
  friend class FighterTestAccess;  // tests read the private state
};
