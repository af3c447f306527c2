#pragma once
// Input scripts: one command per line, "<frame> <command> [argument]", '#'
// starts a comment. Frames count from 0 at program start.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng { class Engine; }

struct ScriptCommand {
  enum class Kind { Down, Up, Click, Key, KeyUp, Quit };
  int64_t frame = 0;
  Kind kind = Kind::Quit;
  std::string arg;  // button node name or key name
  int line = 0;     // 1-based line in the file, for messages
};

struct InputScript {
  std::string file;                     // shown in messages
  std::vector<ScriptCommand> commands;  // sorted by frame, file order kept within a frame

  // Parses the text. On a bad line: false and "file:line: what is wrong".
  static bool Parse(const std::string& text, const std::string& file, InputScript* out,
                    std::string* error);
  static bool Load(const std::string& path, InputScript* out, std::string* error);
};

// Plays a script into the engine, one frame at a time (step 1 of the frame).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(const InputScript& s) : script_(s) {}
  // Applies the commands of this frame. False with a message when a command
  // cannot be carried out (no such active button, nothing to lift).
  bool Apply(eng::Engine& e, int64_t frame, std::string* error);
  bool Finished() const { return next_ >= script_.commands.size(); }

 private:
  std::string Where(const ScriptCommand& c) const;
  const InputScript& script_;
  size_t next_ = 0;
  std::map<std::string, std::vector<int>> held_;  // button -> its pointers, last "down" last
  int nextPointer_ = 1000;           // script pointers never clash with touch ids
};
