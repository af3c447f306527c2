#pragma once
// Numbers that read and write like plain 32-bit values but keep them obfuscated
// in memory with a per-process random key and a check copy. A mismatch (memory
// edited from outside) is reported to the tamper detector.
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

class TamperDetector {
 public:
  using Listener = std::function<void()>;
  // Returns an id for RemoveListener.
  static int AddListener(Listener l);
  static void RemoveListener(int id);
  static void Report(const std::string& what);  // calls every listener
  static int Reports();                         // how many so far (tests)
};

class GuardedInt {
 public:
  GuardedInt(int32_t v = 0);
  GuardedInt& operator=(int32_t v);
  operator int32_t() const { return Get(); }
  int32_t Get() const;
  // Wraps like the 32-bit register it stands for instead of overflowing.
  GuardedInt& operator+=(int32_t d) { return *this = int32_t(uint32_t(Get()) + uint32_t(d)); }
  GuardedInt& operator-=(int32_t d) { return *this = int32_t(uint32_t(Get()) - uint32_t(d)); }
  GuardedInt& operator++() { return *this += 1; }
  GuardedInt& operator--() { return *this -= 1; }
  // Test hook: damage the stored value as an outside editor would.
  void CorruptForTest();

 private:
  void Set(int32_t v);
  uint32_t hidden_ = 0;
  mutable uint32_t check_ = 0;  // resealed after a report
};

class GuardedFloat {
 public:
  GuardedFloat(float v = 0);
  GuardedFloat& operator=(float v);
  operator float() const { return Get(); }
  float Get() const;
  GuardedFloat& operator+=(float d) { return *this = Get() + d; }
  GuardedFloat& operator-=(float d) { return *this = Get() - d; }
  void CorruptForTest();

 private:
  void Set(float v);
  uint32_t hidden_ = 0;
  mutable uint32_t check_ = 0;  // resealed after a report
};

}  // namespace plat
