#pragma once
// --record: a window-mode play written down as an input script that the
// headless runner replays exactly: the seed and every input the engine heard,
// game frame by game frame. Game frames have one length whatever the display
// did, so that is all a replay needs.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/options.h"

namespace eng { class Engine; struct InputEvent; }

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Opens the file (truncating it) and writes the header. False with a message.
  bool Open(const std::string& path, const RunOptions& o, std::string* error);
  bool IsOpen() const { return f_ != nullptr; }
  // Listens to every input that reaches the engine.
  void Attach(eng::Engine& e);
  // The run is over after lastFrame: "<lastFrame> quit", then the file closes.
  // False with a message when the file could not be written.
  bool Finish(int64_t lastFrame, std::string* error);

 private:
  void Write(int64_t frame, const std::string& text);
  void Heard(const eng::Engine& e, const eng::InputEvent& ev);
  std::FILE* f_ = nullptr;
  std::string path_;
  bool failed_ = false;
};
