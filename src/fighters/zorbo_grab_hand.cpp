/*
 * Forwards each non-null trigger contact upward as GrabObject, leaving the choice to the fighter.
 */
#include "fighters/zorbo_grab_hand.h"

#include "engine/core/engine.h"
#include "fighters/messages.h"

void ZorboGrabHand::OnTriggerEnter(eng::Node* other) {
  if (!other) return;
  engine().SendUpward(node(), msg::GrabObject, other);
}
