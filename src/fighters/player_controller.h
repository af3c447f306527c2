#pragma once
// The human fighter: one robot that walks its arc, swings its aim pointer,
// fires an extending hook, flashes, and can be hooked and dragged in itself.
// The component sits on the pivot node; each state runs as one routine.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "fighters/zorbo_state.h"
#include "platform/guarded.h"

class AiHooks;
class KeyboardInput;

class PlayerController : public eng::Component {
 public:
  using StateDelegator = std::function<eng::Routine()>;

  PlayerController();

  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- commands and queries used by the match controllers, buttons and the computer
  void Initiate(eng::Template zorboSkin);
  void OnGameEnd();
  void OnContinue();
  int PlayerDir() const { return moveDir; }
  float BlueDuration() const { return blueDuration; }
  float RedDuration() const { return redDuration; }
  bool IgnoreGrab() const { return defensiveMatrix != 0; }
  void DefenseGrab();
  void OnGrab();
  void OnFlash();
  void ButtonEnter(std::string btn);
  void ButtonExit(std::string btn);
  // Answer to "GrabObject" from the own hand.
  void GrabObject(eng::Node* obj);

 private:
  StateDelegator mStateDelegator;
  eng::Node* gameController = nullptr;
  eng::Node* pTransform = nullptr;
  eng::Animator* anim = nullptr;

 public:
  eng::Node* Zorboquix = nullptr;       // scene: the robot holder
  eng::Node* enemyZorboquix = nullptr;  // code: holder of the fighter caught by the hook
  ZorboState PlayerState = ZorboState::None;
  int32_t PlayerNumber = 0;             // scene
  float rotateVelocity = 0;             // scene, degrees per second

  float clampAngle = 0;                 // scene, degrees

 private:
  float tRotZ = 0;

 public:
  float flashDistance = 0;              // scene, degrees
  float flashCoolTime = 0;              // scene, seconds

 private:
  bool flashEnable = false;

 public:
  eng::Template flashEffectPrefab;      // scene
  eng::Node* GrabPointer = nullptr;     // scene
  eng::SpriteRenderer* GrabPointerSprite = nullptr;  // scene

 private:
  eng::Node* GrabHand = nullptr;
  eng::Node* GrabString = nullptr;

 public:
  float grabCoolTime = 0;               // scene, seconds

 private:
  bool grabEnable = false;
  int32_t moveDir = 0;

 public:
  eng::Template shieldPrefab;           // scene
  float RespawnTime = 0;                // scene, seconds
  float InvincibleTime = 0;             // scene, seconds
  float BuffDurationTime = 0;           // scene; solo play adds the skin bonus at start
  eng::Node* BlueEffect = nullptr;      // scene
  eng::Node* RedEffect = nullptr;       // scene

 private:
  plat::GuardedFloat blueDuration;
  plat::GuardedFloat redDuration;

 public:
  eng::Image* GrabCoolTimer = nullptr;  // scene
  eng::Image* FlashCoolTimer = nullptr; // scene
  eng::Text* GrabCoolText = nullptr;    // scene
  eng::Text* FlashCoolText = nullptr;   // scene

 private:
  int32_t leftBtnPointers = 0;
  int32_t rightBtnPointers = 0;
  bool play = false;
  AiHooks* Com = nullptr;
  bool isSoloPlay = false;
  plat::GuardedInt defensiveMatrix;

  // ---- state machine
  void EnterState(ZorboState s);
  eng::Routine MainLoop();
  eng::Routine Respawn();
  eng::Routine InvincibleUnit();
  eng::Routine Idle();
  eng::Routine Dead();
  void OnDead();

  // ---- steering and aim
  void ButtonInput();
  // Keys and sticks, called every frame by the KeyboardInput component while
  // play is set and the state is Idle (after ButtonInput).
  void KeyboardInput();
  void MoveZorbo();
  void ClampToArc();
  eng::Routine TictocPointer(bool clockwise);

  // ---- hook
  eng::Routine Grab();
  eng::Routine Pulling();
  void OnStruggle();
  eng::Routine Struggle();
  void SetHookLength(float L);
  void BackToIdleAfterTake();
  void StartWindIn();
  void EndWindIn();
  void KeepWindInLine();
  eng::Routine WindIn();
  float restLength_ = 0;  // the skin's cable scale at rest
  float windInRot_ = 0;   // world rotation of the arm while the cable winds in
  bool windingIn_ = false;

  // ---- flash, cooldowns, buffs
  eng::Routine CoolTime(std::string name);
  eng::Routine GetBuff(std::string buff);

  // ---- helpers
  bool Caught() const;  // Struggle or Dead
  eng::Node* Controller();
  void SetAnimBool(const char* name, bool v);
  void SetHolderCollider(bool on);
  void SetHandCollider(bool on);
  void SendToController(const std::string& name, const eng::MsgArg& arg);
  // Cooldown progress; kept in the timer image, or here when the scene has none.
  float CoolFill(bool grab) const;
  void SetCoolFill(bool grab, float f);
  float grabFillFallback_ = 0, flashFillFallback_ = 0;

  friend class ::KeyboardInput;
  friend class FighterTestAccess;  // tests read the private state
};
