/*
 * Turns the input events of a play into lines of text, each led by the number of the game frame it
 * arrived in. Open writes a commented replay command and the seed, Attach subscribes to the
 * engine's input, and from then on each event passes through Heard to Write. A failed write sets a
 * flag that Write, Open and Finish share, so later lines are dropped and the error surfaces when
 * Finish closes the file.
 */
#include "app/recorder.h"

#include <cerrno>
#include <cstring>

#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "platform/device.h"
#include "platform/prefs.h"

Recorder::~Recorder() {
  // Covers runs that return before Finish; after Finish the pointer is null and nothing is closed
  // twice.
  if (f_) std::fclose(f_);
}

bool Recorder::Open(const std::string& path, const RunOptions& o, std::string* error) {
  f_ = std::fopen(path.c_str(), "wb");
  if (!f_) {
    *error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  // The device's language is resolved now, so the replay command names it even when --lang was not
  // given.
  std::string lang = o.lang.empty() ? plat::SystemLanguage() : o.lang;
  std::string replay = "zorbo --headless --input " + path + " --scene " + o.scene + " --lang " + lang +
                       " --ads " + o.ads + (o.fps != 60 ? " --fps " + std::to_string(o.fps) : "") +
                       (o.installedApps.empty() ? "" : " --installed-apps " + o.installedApps) +
                       (o.computerSkill >= 0 ? " --computer-skill " + std::to_string(o.computerSkill) : "");
  std::fprintf(f_,
               "# A window-mode play of zorbo, recorded with --record. Replay it with\n"
               "#   %s --data-dir COPY\n"
               "# where COPY is a copy of the profile folder as it was before the play\n"
               "# (%s).\n",
               replay.c_str(), plat::DataDir().empty() ? "the per-user folder" : plat::DataDir().c_str());
  Write(0, "seed " + std::to_string(o.seed));
  return !failed_ || (*error = "cannot write the recording " + path_, false);
}

void Recorder::Attach(eng::Engine& e) {
  // The listener holds this recorder and the engine by reference, so both must outlive the
  // delivery of input.
  e.input().SetListener([this, &e](const eng::InputEvent& ev) { Heard(e, ev); });
}

void Recorder::Heard(const eng::Engine& e, const eng::InputEvent& ev) {
  using K = eng::InputEvent::Kind;
  auto pointer = [&](const char* cmd) {
    std::string at = std::to_string(ev.id) + " " + ScriptFloatText(ev.pos.x) + " " + ScriptFloatText(ev.pos.y);
    return std::string(cmd) + " " + at + (ev.name.empty() ? "" : " " + ev.name);
  };
  std::string pad = "pad " + std::to_string(ev.id) + " ";
  std::string line;
  switch (ev.kind) {
    case K::PointerDown: line = pointer("touch"); break;
    case K::PointerMove: line = pointer("slide"); break;
    case K::PointerUp: line = pointer("lift"); break;
    case K::KeyDown: line = "key " + ScriptKeyName(ev.name); break;
    case K::KeyUp: line = "keyup " + ScriptKeyName(ev.name); break;
    case K::PadAxis: line = pad + "axis " + std::to_string(ev.axis) + " " + ScriptFloatText(ev.value); break;
    case K::PadButtonDown: line = pad + "down " + ev.name; break;
    case K::PadButtonUp: line = pad + "up " + ev.name; break;
    case K::PadAdded: line = pad + "added" + (ev.name.empty() ? "" : " " + ev.name); break;
    case K::PadRemoved: line = pad + "removed"; break;
    case K::FocusLost: line = "focus lost"; break;
    case K::FocusGained: line = "focus gained"; break;
    case K::Background: line = "background"; break;
    case K::Foreground: line = "foreground"; break;
    case K::Screen: line = "screen " + ScreenText(ev.screen); break;
  }
  // An event with pad id 1 removed while Frame() is 90 becomes "90 pad 1 removed".
  Write(e.Frame(), line);
}

void Recorder::Write(int64_t frame, const std::string& text) {
  if (!f_ || failed_) return;
  if (std::fprintf(f_, "%lld %s\n", static_cast<long long>(frame), text.c_str()) < 0) failed_ = true;
}

bool Recorder::Finish(int64_t lastFrame, std::string* error) {
  if (!f_) return true;
  // The runner passes Frame() - 1: after 600 frames that gives "599 quit", and with no frame run
  // it is -1 and no quit is written.
  if (lastFrame >= 0) Write(lastFrame, "quit");
  bool ok = !failed_ && std::fflush(f_) == 0;
  // fclose stands first so that the file is closed even when an earlier write or the flush failed.
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (!ok) *error = "cannot write the recording " + path_;
  return ok;
}
