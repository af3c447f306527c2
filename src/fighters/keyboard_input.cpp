#include "fighters/keyboard_input.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "fighters/player_controller.h"

void BindFighterInputs(eng::Input& in) {
  // Player 1 sits at the top of the phone, turned round: D and A are swapped so
  // each key moves the robot the way it points on the screen.
  in.BindAxis("Horizontal1", {{"D", "A", 0, 0, "dpleft", "dpright"}});
  in.BindButton("Fire1", {{"W"}, 0, "a"});
  in.BindButton("Flash1", {{"S"}, 0, "b"});
  in.BindAxis("Horizontal2", {{"Left", "Right", 1, 0, "dpleft", "dpright"}});
  in.BindButton("Fire2", {{"Up"}, 1, "a"});
  in.BindButton("Flash2", {{"Down"}, 1, "b"});
}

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
