#pragma once
// --record: a window-mode play written down as an input script that the
// headless runner replays exactly: the seed, every frame length that differs
// from the one before, and every input the engine heard, frame by frame.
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
  // Step 1 of each frame, before any input: the frame's length when it changed.
  void BeginFrame(const eng::Engine& e);
  // The run is over after lastFrame: "<lastFrame> quit", then the file closes.
  // False with a message when the file could not be written.
  bool Finish(int64_t lastFrame, std::string* error);

 private:
  void Write(int64_t frame, const std::string& text);
  void Heard(const eng::Engine& e, const eng::InputEvent& ev);
  std::FILE* f_ = nullptr;
  std::string path_;
  double length_ = 0;  // the frame length the replay uses now
  bool failed_ = false;
};
