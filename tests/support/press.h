#pragma once
// Driving a headless scene the way a player does: a finger pressing and
// lifting an on-screen button, and frames run until something shows.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace test_support {

// Presses and lifts the on-screen button of that name with that finger; false
// when the press does not land on it (absent, hidden or covered).
inline bool PressButton(eng::Engine& e, int finger, const std::string& button) {
  if (!e.ui().PointerDownOn(finger, button)) return false;
  e.ui().PointerUpOn(finger);
  return true;
}

// Runs frame() until cond holds; false when it still does not after max frames.
template <class Cond, class Frame>
bool RunUntil(Cond cond, Frame frame, int max) {
  for (int i = 0; i < max; ++i) {
    if (cond()) return true;
    frame();
  }
  return cond();
}

}  // namespace test_support
