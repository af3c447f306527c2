#pragma once
// What the human and the computer fighter share: one robot that walks its
// arc, swings its aim pointer, fires an extending hook, flashes, takes buffs,
// and can be hooked and dragged in itself. The component sits on the pivot
// node; each state runs as one routine. The two drivers add only their
// decisions and the few places where they differ (the virtual steps below).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/core/routine.h"
#include "engine/core/state_hash.h"
#include "fighters/arena_geometry.h"
#include "fighters/zorbo_state.h"
#include "platform/guarded.h"

class ZorboFighter : public eng::Component {
 public:
  using StateDelegator = std::function<eng::Routine()>;

  void Awake() override;
  void Start() override;
  void HashState(eng::StateHash& h) const override;

  void Initiate(eng::Template zorboSkin);
  void OnGameEnd() { play = false; }
  float BlueDuration() const { return blueDuration; }
  float RedDuration() const { return redDuration; }
  void OnFlash();
  // Answer to "GrabObject" from the own hand.
  void GrabObject(eng::Node* obj);

 protected:
  StateDelegator mStateDelegator;
  eng::Node* gameController = nullptr;
  eng::Node* pTransform = nullptr;
  // Where the scene put the holder: a respawn brings it back there.
  eng::Vec3 holderHome{0, arena_geometry::kArcRadius, 0};
  eng::Animator* anim = nullptr;

 public:
  eng::Node* Zorboquix = nullptr;       // scene: the robot holder
  eng::Node* enemyZorboquix = nullptr;  // code: holder of the fighter caught by the hook
  ZorboState PlayerState = ZorboState::None;
  int32_t PlayerNumber = 0;             // scene
  float rotateVelocity = 0;             // scene, degrees per second
  float clampAngle = 0;                 // scene, degrees

 protected:
  float tRotZ = 0;

 public:
  float flashDistance = 0;              // scene, degrees
  float flashCoolTime = 0;              // scene, seconds

 protected:
  bool flashEnable = false;

 public:
  eng::Template flashEffectPrefab;      // scene
  eng::Node* GrabPointer = nullptr;     // scene
  eng::SpriteRenderer* GrabPointerSprite = nullptr;  // scene

 protected:
  eng::Node* GrabHand = nullptr;
  eng::Node* GrabString = nullptr;

 public:
  float grabCoolTime = 0;               // scene, seconds

 protected:
  bool grabEnable = false;
  int32_t moveDir = 0;

 public:
  eng::Template shieldPrefab;           // scene
  float RespawnTime = 0;                // scene, seconds
  float InvincibleTime = 0;             // scene, seconds
  float BuffDurationTime = 0;           // scene
  eng::Node* BlueEffect = nullptr;      // scene
  eng::Node* RedEffect = nullptr;       // scene

 protected:
  plat::GuardedFloat blueDuration;
  plat::GuardedFloat redDuration;
  bool play = false;

  // ---- where the two drivers differ
  virtual float HomeAngle() const = 0;     // pivot angle of a respawn
  virtual float SwingCentre() const = 0;   // middle of the aim fan
  virtual void RespawnEnded() {}           // "Respawn" cleared, Idle not yet entered
  virtual void BeforeDeath() {}            // OnDead, before entering Dead
  virtual void WhenCaught() {}             // OnStruggle, after entering Struggle
  // Walking step 2 to 4: turn the pivot by delta and keep it on its arc.
  virtual void TurnAlongArc(float delta) = 0;
  // The hand touched the other robot's body: true when the catch is shrugged off.
  virtual bool ShrugsOff() { return false; }
  virtual void PaidForBuff(eng::Node* /*buff*/) {}
  virtual void TookMinion(eng::Node* minion) = 0;
  // Buff times left of the fighter just pulled in.
  virtual void CaughtBuffTimes(float* blue, float* red) = 0;
  // Cooldown progress: set up, one physics step (false once it has run out), finish.
  virtual void CoolBegin(bool grab, float T) = 0;
  virtual bool CoolStep(bool grab, float T, bool blue) = 0;
  virtual void CoolEnd(bool grab) = 0;

  // ---- state machine
  void EnterState(ZorboState s);
  eng::Routine MainLoop();
  eng::Routine Respawn();
  eng::Routine InvincibleUnit();
  eng::Routine Idle();
  eng::Routine Dead();
  void OnDead();

  // ---- steering and aim
  void MoveZorbo();
  void ClampToArc();
  eng::Routine TictocPointer(bool clockwise);

  // ---- hook
  void LaunchHook();  // enter Grab and start the hook cooldown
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

  // ---- cooldowns, buffs
  eng::Routine CoolTime(std::string name);
  eng::Routine GetBuff(std::string buff);

  // ---- helpers
  bool Caught() const;  // Struggle or Dead
  eng::Node* Controller();
  void SetAnimBool(const char* name, bool v);
  void SetHolderCollider(bool on);
  void SetHandCollider(bool on);
  void SendToController(eng::Message m, const eng::MsgArg& arg = {});

 private:
  float restLength_ = 0;  // the skin's cable scale at rest
  float windInRot_ = 0;   // world rotation of the arm while the cable winds in
  bool windingIn_ = false;

  friend class FighterTestAccess;
};
