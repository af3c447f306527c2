#pragma once
// What the rest of the solo arena asks of the computer fighter. The computer
// fighter's component implements it; PlayerController finds it on the node
// tagged "Computer", and the match controller is wired to it by the scene.
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/node.h"

class AiHooks {
 public:
  virtual ~AiHooks() = default;
  // The human fired its hook from origin along direction (both world space).
  virtual void OnPlayerGrab(eng::Vec3 origin, eng::Vec3 direction) = 0;
  // Buff time left, seconds (0: none).
  virtual float BlueDuration() const = 0;
  virtual float RedDuration() const = 0;

  // ---- asked by the match controller (a stand-in that plays no match keeps these)
  // The match starts: the robot of this skin.
  virtual void Initiate(eng::Template zorboSkin) { (void)zorboSkin; }
  // The clock has run out: stop acting.
  virtual void OnGameEnd() {}
  // The match goes on after a continue: respawn and play.
  virtual void OnContinue() {}
  // The robot holder ("Zorboquix"), where the kill gold is shown.
  virtual eng::Node* RobotHolder() const { return nullptr; }
};
