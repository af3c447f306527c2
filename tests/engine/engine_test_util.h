#pragma once
// Small helpers shared by the engine tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"

namespace enginetest {

// A component whose lifecycle calls run the given functions (when set) and
// append to a shared log.
struct Probe : eng::Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  std::function<void()> onStart, onUpdate, onFixed;
  std::function<void(eng::Node*)> onTrigger;
  int starts = 0, updates = 0, fixeds = 0, triggers = 0, destroys = 0, enables = 0,
      disables = 0;
  std::vector<eng::Node*> touched;

  void Note(const std::string& what) {
    if (log) log->push_back(tag.empty() ? what : tag + ":" + what);
  }
  void Start() override { ++starts; Note("Start"); if (onStart) onStart(); }
  void Update() override { ++updates; Note("Update"); if (onUpdate) onUpdate(); }
  void FixedUpdate() override { ++fixeds; Note("Fixed"); if (onFixed) onFixed(); }
  void OnTriggerEnter(eng::Node* other) override {
    ++triggers;
    touched.push_back(other);
    Note("Trigger");
    if (onTrigger) onTrigger(other);
  }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; Note("Destroy"); }
};

inline void RunFrames(eng::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.RunFrame();
}

// Keeps the trace in memory for one test and mutes the log on stderr.
struct CaptureTrace {
  CaptureTrace() {
    eng::SetLogQuiet(true);
    eng::Trace::Captured().clear();
    eng::Trace::Capture(true);
  }
  ~CaptureTrace() {
    eng::Trace::Capture(false);
    eng::Trace::Captured().clear();
    eng::SetLogQuiet(false);
  }
  std::vector<std::string> With(const std::string& needle) const {
    std::vector<std::string> out;
    for (auto& l : eng::Trace::Captured())
      if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
  }
};

}  // namespace enginetest
