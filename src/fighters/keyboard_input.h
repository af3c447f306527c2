#pragma once
// Desktop keyboard / gamepad source beside the on-screen buttons. Sits on the
// fighter's pivot after its PlayerController and reads "Horizontal<N>",
// "Fire<N>" and "Flash<N>" every frame while the fighter takes commands.
#include "engine/node.h"

class PlayerController;

class KeyboardInput : public eng::Component {
 public:
  void Update() override;

 private:
  PlayerController* controller_ = nullptr;
};
