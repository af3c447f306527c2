#pragma once
// Presses on-screen buttons of a real scene at given frames, the way the
// runner's input scripts do: "down" holds a pointer on a button until its
// "up", "click" presses and lifts in the same frame. Frames count from 0 at
// the first frame the engine runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace test_support {

struct ScenePress {
  int64_t frame;
  std::string what;  // "down", "up" or "click"
  std::string button;
};

class SceneScript {
 public:
  explicit SceneScript(std::vector<ScenePress> presses) : presses_(std::move(presses)) {}

  // Installs the presses as the engine's event source.
  void Attach(eng::Engine& e) {
    e.SetHooks({[this](eng::Engine& en) { Apply(en); }, {}});
  }

 private:
  void Apply(eng::Engine& e) {
    for (const ScenePress& p : presses_) {
      if (p.frame != e.Frame()) continue;
      if (p.what == "up") {
        ASSERT_TRUE(held_.count(p.button)) << "up " << p.button << " at " << p.frame;
        e.ui().PointerUpOn(held_[p.button]);
        held_.erase(p.button);
        continue;
      }
      const int id = next_++;
      ASSERT_TRUE(e.ui().PointerDownOn(id, p.button)) << p.button << " at " << p.frame;
      if (p.what == "click") e.ui().PointerUpOn(id);
      else held_[p.button] = id;
    }
  }
  std::vector<ScenePress> presses_;
  std::map<std::string, int> held_;
  int next_ = 1000;
};

}  // namespace test_support
