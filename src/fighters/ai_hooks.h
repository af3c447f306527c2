#pragma once
// What the human fighter asks of the computer fighter in solo play. The
// computer fighter's component implements it; PlayerController finds it on the
// node tagged "Computer".
#include "engine/math.h"

class AiHooks {
 public:
  virtual ~AiHooks() = default;
  // The human fired its hook from origin along direction (both world space).
  virtual void OnPlayerGrab(eng::Vec3 origin, eng::Vec3 direction) = 0;
  // Buff time left, seconds (0: none).
  virtual float BlueDuration() const = 0;
  virtual float RedDuration() const = 0;
};
