#pragma once
// A hash of the game's state, bit-exact: two runs (or two devices) that hold
// the same hash hold the same simulation. It covers the clock, the random
// generator and every live node of the world with its place and the state its
// components report (Component::HashState); widgets and cameras are the view,
// not the game, and stay out. Online devices compare it once a second.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace eng {

class Engine;

// FNV-1a over 64 bits, fed whole values by their bytes, little end first, so
// every build reaches the same number. Floats go in by their bits: -0 and 0
// differ, as they would in the next step.
class StateHash {
 public:
  void Add(uint64_t v);
  void Add(int64_t v) { Add(uint64_t(v)); }
  void Add(int32_t v) { Add(uint64_t(uint32_t(v))); }
  void Add(bool v) { Add(uint64_t(v ? 1 : 0)); }
  void Add(float v);
  void Add(double v);
  void Add(Vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const std::string& s);  // its length, then its bytes
  uint64_t Value() const { return h_; }

 private:
  void Byte(uint8_t b) { h_ = (h_ ^ b) * 0x100000001b3ULL; }
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The state the engine holds now.
uint64_t GameStateHash(const Engine& e);
// As the trace writes it: 16 lower-case hex digits.
std::string StateHashHex(uint64_t h);

}  // namespace eng
