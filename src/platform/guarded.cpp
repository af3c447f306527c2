// Guarded numbers: the value is kept XOR a per-process random key, beside a
// check word made from the value with a second key through a keyed mix. An
// outside edit of either word breaks the pair; the next read reports it.
#include "platform/guarded.h"

#include <sodium.h>

#include <bit>
#include <map>
#include <vector>

#include "engine/core/trace.h"

namespace plat {
namespace {

struct Keys {
  uint32_t mask = 0, check = 0, mul = 0;
  Keys() {
    if (sodium_init() < 0) {
      // randombytes still works from the OS source; sodium_init only fails
      // when that source is missing, and then any fixed key is as good.
      mask = 0x5bd1e995u, check = 0x9e3779b9u, mul = 0x85ebca6bu;
      return;
    }
    randombytes_buf(&mask, sizeof mask);
    randombytes_buf(&check, sizeof check);
    randombytes_buf(&mul, sizeof mul);
  }
};

const Keys& K() {
  static const Keys keys;
  return keys;
}

// A keyed 32-bit mix (bijective in v): a changed value always changes the check.
uint32_t CheckOf(uint32_t v) {
  const Keys& k = K();
  uint32_t h = v ^ k.check;
  h ^= h >> 16;
  h *= (k.mul | 1u);
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

struct Detector {
  std::map<int, TamperDetector::Listener> listeners;
  int nextId = 1;
  int reports = 0;
};

Detector& D() {
  static auto* d = new Detector();  // never destroyed: guarded values may outlive it
  return *d;
}

}  // namespace

int TamperDetector::AddListener(Listener l) {
  Detector& d = D();
  int id = d.nextId++;
  d.listeners[id] = std::move(l);
  return id;
}

void TamperDetector::RemoveListener(int id) { D().listeners.erase(id); }

void TamperDetector::Report(const std::string& what) {
  Detector& d = D();
  ++d.reports;
  eng::LogWarning("tamper detected: " + what);
  // A listener may add or remove listeners while we call them.
  std::vector<Listener> now;
  for (auto& [id, l] : d.listeners)
    if (l) now.push_back(l);
  for (auto& l : now) l();
}

int TamperDetector::Reports() { return D().reports; }

// ---- GuardedInt

GuardedInt::GuardedInt(int32_t v) { Set(v); }

GuardedInt& GuardedInt::operator=(int32_t v) {
  Set(v);
  return *this;
}

void GuardedInt::Set(int32_t v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  hidden_ = u ^ K().mask;
  check_ = CheckOf(u);
}

int32_t GuardedInt::Get() const {
  uint32_t u = hidden_ ^ K().mask;
  if (CheckOf(u) != check_) {
    // Report once per edit: the pair is sealed again around what memory holds.
    check_ = CheckOf(u);
    TamperDetector::Report("guarded integer");
  }
  return std::bit_cast<int32_t>(u);
}

void GuardedInt::CorruptForTest() { hidden_ ^= 0x00010001u; }

// ---- GuardedFloat

GuardedFloat::GuardedFloat(float v) { Set(v); }

GuardedFloat& GuardedFloat::operator=(float v) {
  Set(v);
  return *this;
}

void GuardedFloat::Set(float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  hidden_ = u ^ K().mask;
  check_ = CheckOf(u);
}

float GuardedFloat::Get() const {
  uint32_t u = hidden_ ^ K().mask;
  if (CheckOf(u) != check_) {
    check_ = CheckOf(u);
    TamperDetector::Report("guarded float");
  }
  return std::bit_cast<float>(u);
}

void GuardedFloat::CorruptForTest() { hidden_ ^= 0x00400000u; }

}  // namespace plat
