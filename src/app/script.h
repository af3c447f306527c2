#pragma once
// Input scripts: one command per line, "<frame> <command> [argument]", '#'
// starts a comment. Frames count from 0 at program start.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/screen.h"

namespace eng { class Engine; }

// A key's name as a script writes it: "#" starts a comment, so it is "Hash".
std::string ScriptKeyName(const std::string& sdlName);

// Shortest text that reads back as the same float (canvas points, stick values).
std::string ScriptFloatText(float v);

// "WxH" (--screen and the "screen" command): the canvas's size in canvas
// pixels. A size smaller than the play area (1080x1920) in either direction
// is taken as a shape, and the canvas is that shape just large enough to hold
// the play area. False when it is not two whole numbers from 1 to 16384.
bool ParseScreenSize(const std::string& text, eng::Screen* out);
// The screen as a "screen" command writes it: "WxH", then the insets
// "L T R B" when any is not 0.
std::string ScreenText(const eng::Screen& s);

struct ScriptCommand {
  enum class Kind {
    Down, Up, Click, Key, KeyUp, Quit,
    // A recorded play: pointers by id at canvas points, pads, focus.
    Touch, Slide, Lift, PadAxis, PadDown, PadUp, PadAdded, PadRemoved,
    FocusLost, FocusGained, Background, Foreground,
    Screen,  // the window took another size or safe-area insets
  };
  int64_t frame = 0;
  Kind kind = Kind::Quit;
  std::string arg;  // button node name, key name, pad button or pad name
  int id = 0;       // pointer id or pad index
  int axis = 0;
  eng::Vec2 pos{};
  float value = 0;
  eng::Screen screen;
  int line = 0;     // 1-based line in the file, for messages
};

struct InputScript {
  std::string file;                     // shown in messages
  std::vector<ScriptCommand> commands;  // sorted by frame, file order kept within a frame
  std::optional<uint64_t> seed;         // "0 seed S"

  // Parses the text. On a bad line: false and "file:line: what is wrong".
  static bool Parse(const std::string& text, const std::string& file, InputScript* out,
                    std::string* error);
  // From a file, or from standard input for "-" (messages then say "stdin").
  static bool Load(const std::string& path, InputScript* out, std::string* error);
};

// A name or word from a script as it is shown in a message: at most 40
// characters, control bytes, backslashes and broken UTF-8 as \xNN, so a long
// or binary name cannot flood or garble the terminal.
std::string ScriptEcho(const std::string& s);

// Plays a script into the engine, one frame at a time (step 1 of the frame).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(const InputScript& s) : script_(s) {}
  // Applies the commands of this frame. False with a message when a command
  // cannot be carried out (no such active button, nothing to lift, a recorded
  // pointer that finds another button than it found when it was recorded).
  bool Apply(eng::Engine& e, int64_t frame, std::string* error);
  bool Finished() const { return next_ >= script_.commands.size(); }
  // Online runs: a press of a button that is not there (the match has not
  // reached it, or is over) lands on nothing, as a finger's would.
  void SkipMissingPresses(bool on) { skipMissing_ = on; }

 private:
  std::string Where(const ScriptCommand& c) const;
  const InputScript& script_;
  size_t next_ = 0;
  std::map<std::string, std::vector<int>> held_;  // button -> its pointers, last "down" last
  int nextPointer_ = 1000;           // script pointers never clash with touch ids
  bool skipMissing_ = false;
};
