#include "engine/core/state_hash.h"

#include <cstring>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

namespace eng {

void StateHash::Add(uint64_t v) {
  for (int i = 0; i < 8; ++i) Byte(uint8_t(v >> (8 * i)));
}

void StateHash::Add(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Add(uint64_t(bits));
}

void StateHash::Add(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Add(bits);
}

void StateHash::Add(const std::string& s) {
  Add(uint64_t(s.size()));
  for (char c : s) Byte(uint8_t(c));
}

namespace {

// A view node: what the screen shows and how, not what the game is.
bool IsView(const Node& n) {
  for (auto& c : n.Components())
    if (dynamic_cast<const Widget*>(c.get()) || dynamic_cast<const Camera*>(c.get())) return true;
  return false;
}

}  // namespace

uint64_t Engine::HashRandom() const {
  // The standard fixes the generator's outputs but not the text form of its
  // state, which differs between C++ libraries: a copy's next 312 outputs,
  // as many words as the state holds, stand for it.
  std::mt19937_64 copy = rng_;
  StateHash h;
  for (int i = 0; i < 312; ++i) h.Add(uint64_t(copy()));
  return h.Value();
}

uint64_t GameStateHash(const Engine& e) {
  StateHash h;
  const Time& t = e.time();
  h.Add(t.frame), h.Add(t.steps), h.Add(t.time), h.Add(t.timeScale), h.Add(t.accumulator);
  h.Add(e.HashRandom());
  h.Add(e.ActiveSceneName());
  // Nodes in the order they were made, which the game's own order decides.
  for (auto& n : e.Nodes()) {
    if (n->IsDestroyed() || !e.IsAlive(n.get()) || IsView(*n)) continue;
    h.Add(n->Name());
    h.Add(n->ActiveSelf());
    h.Add(n->LocalPosition()), h.Add(n->LocalRotation()), h.Add(n->LocalScale());
    for (auto& c : n->Components()) {
      h.Add(c->Enabled());
      c->HashState(h);
    }
  }
  return h.Value();
}

std::string StateHashHex(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = kDigits[v & 15];
  return s;
}

}  // namespace eng
