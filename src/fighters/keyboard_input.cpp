#include "fighters/keyboard_input.h"

#include "engine/engine.h"
#include "fighters/player_controller.h"

// Runs after the controller's own Update (added after it on the same node), so
// a pushed key or stick wins over the on-screen buttons for this frame.
void KeyboardInput::Update() {
  if (!controller_) controller_ = node()->Get<PlayerController>();
  if (!controller_) return;
  // While paused the pause panel covers the on-screen buttons; the keys wait too.
  if (engine().TimeScale() == 0) return;
  if (controller_->play && controller_->PlayerState == ZorboState::Idle)
    controller_->KeyboardInput();
}
