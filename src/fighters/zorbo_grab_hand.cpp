#include "fighters/zorbo_grab_hand.h"

#include "engine/core/engine.h"

void ZorboGrabHand::OnTriggerEnter(eng::Node* other) {
  if (!other) return;
  engine().SendUpward(node(), "GrabObject", other);
}
