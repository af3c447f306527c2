#pragma once
// Desktop keyboard / gamepad source beside the on-screen buttons. Sits on the
// fighter's pivot after its PlayerController and reads "Horizontal<N>",
// "Fire<N>" and "Flash<N>" every frame while the fighter takes commands.
#include "engine/core/node.h"

namespace eng { class Input; }
class PlayerController;

// Binds "Horizontal1", "Fire1", "Flash1" and the same for player 2 to their
// keys and gamepads. Binding again changes nothing.
void BindFighterInputs(eng::Input& in);

class KeyboardInput : public eng::Component {
 public:
  void Update() override;

 private:
  PlayerController* controller_ = nullptr;
};
