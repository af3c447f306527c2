#pragma once
// Timed routines as C++20 coroutines.
//
//   eng::Routine Blink(std::string what) {      // parameters BY VALUE: the frame
//     co_await eng::NextFrame();                // outlives the caller's arguments
//     co_await eng::Seconds(0.5f);              // scaled game time
//     co_await eng::NextStep();                 // next physics step
//     co_await Other();                         // nested routine, resumes us at its end
//   }
//   StartRoutine(Blink("x"), "Blink");          // first step runs inside this call
//
// A routine belongs to the component that started it; stopping by name, destroying
// or deactivating the component's node ends it for good (it is never resumed).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace eng {

class Component;
struct RoutineTask;

enum class WaitKind { None, Frame, Seconds, Step };

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;  // parent awaiting this routine, if nested
    RoutineTask* task = nullptr;           // the top-level task this frame runs under
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return bool(h_); }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a routine runs it now as a nested routine of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Reset() { if (h_) { h_.destroy(); h_ = {}; } }
  Handle h_;
};

// Shared bookkeeping of one top-level routine; owned by the engine's scheduler.
struct RoutineTask {
  Component* owner = nullptr;
  uint64_t id = 0;
  std::string name;        // empty when started without a name
  Routine::Handle root;
  std::coroutine_handle<> current;  // innermost suspended frame to resume
  WaitKind wait = WaitKind::None;
  int64_t waitFrame = 0;   // frame in which a frame wait began
  int64_t waitStep = 0;    // physics steps counted when a step wait began
  double wakeTime = 0;     // scaled time at which a seconds wait ends
  uint64_t waitPass = 0;   // scheduler pass in which the wait began
  bool running = false;
  bool hop = false;        // control passes to `current` (child start or child end)
  bool done = false;
  bool stopped = false;
};

struct WaitFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitSecondsAwaiter {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitStepAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

inline WaitFrameAwaiter NextFrame() { return {}; }
inline WaitSecondsAwaiter Seconds(float s) { return {s}; }
inline WaitStepAwaiter NextStep() { return {}; }

}  // namespace eng
