#include "app/script.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace {
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// SDL's own name for a key ("escape" -> "Escape"), or empty when SDL knows no such key.
std::string CanonicalKey(const std::string& name) {
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) return "";
  return SDL_GetKeyName(k);
}
}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& file, InputScript* out,
                        std::string* error) {
  out->file = file;
  out->commands.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    *error = file + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    if (size_t h = line.find('#'); h != std::string::npos) line.erase(h);
    line = Trim(line);
    if (line.empty()) continue;

    std::istringstream ls(line);
    std::string frameTok, cmd;
    ls >> frameTok >> cmd;
    std::string rest;
    std::getline(ls, rest);
    rest = Trim(rest);

    if (frameTok.empty() || frameTok.find_first_not_of("0123456789") != std::string::npos)
      return fail("frame number expected, got \"" + frameTok + "\"");
    errno = 0;
    char* end = nullptr;
    long long frame = std::strtoll(frameTok.c_str(), &end, 10);
    if (errno == ERANGE || frame < 0) return fail("frame number out of range: " + frameTok);
    if (cmd.empty()) return fail("command expected after the frame number");

    ScriptCommand c;
    c.frame = frame;
    c.line = lineNo;
    if (cmd == "down" || cmd == "up" || cmd == "click") {
      c.kind = cmd == "down" ? ScriptCommand::Kind::Down
               : cmd == "up" ? ScriptCommand::Kind::Up
                             : ScriptCommand::Kind::Click;
      if (rest.empty()) return fail("\"" + cmd + "\" needs a button name");
      c.arg = rest;
    } else if (cmd == "key" || cmd == "keyup") {
      c.kind = cmd == "key" ? ScriptCommand::Kind::Key : ScriptCommand::Kind::KeyUp;
      if (rest.empty()) return fail("\"" + cmd + "\" needs a key name");
      c.arg = CanonicalKey(rest);
      if (c.arg.empty()) return fail("unknown key \"" + rest + "\"");
    } else if (cmd == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (!rest.empty()) return fail("\"quit\" takes no argument");
    } else {
      return fail("unknown command \"" + cmd + "\" (down, up, click, key, keyup or quit)");
    }
    out->commands.push_back(std::move(c));
  }
  std::stable_sort(out->commands.begin(), out->commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  // Every "up" needs a "down" on that button before it, in frame order.
  std::map<std::string, int> held;
  for (const ScriptCommand& c : out->commands) {
    if (c.kind == ScriptCommand::Kind::Down) ++held[c.arg];
    if (c.kind == ScriptCommand::Kind::Up) {
      if (held[c.arg] == 0) {
        lineNo = c.line;
        return fail("\"up " + c.arg + "\" without a \"down\" on it before");
      }
      --held[c.arg];
    }
  }
  return true;
}

bool InputScript::Load(const std::string& path, InputScript* out, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *error = "cannot read input script " + path + ": no such file";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot read input script " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str(), path, out, error);
}

std::string ScriptPlayer::Where(const ScriptCommand& c) const {
  return script_.file + ":" + std::to_string(c.line) + ": ";
}

bool ScriptPlayer::Apply(eng::Engine& e, int64_t frame, std::string* error) {
  // Commands for frames already gone by (none when frames ascend) run now.
  while (next_ < script_.commands.size() && script_.commands[next_].frame <= frame) {
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Down:
      case ScriptCommand::Kind::Click: {
        int id = nextPointer_++;
        std::string cover;
        if (!e.ui().PointerDownOn(id, c.arg, &cover)) {
          // A finger could not press it either: say what is in the way.
          *error = Where(c) +
                   (cover.empty() ? "no active button \"" + c.arg + "\""
                                  : "button \"" + c.arg + "\" is " + cover) +
                   " at frame " + std::to_string(frame);
          return false;
        }
        if (c.kind == ScriptCommand::Kind::Click)
          e.ui().PointerUpOn(id);
        else
          held_[c.arg].push_back(id);
        break;
      }
      case ScriptCommand::Kind::Up: {
        auto it = held_.find(c.arg);
        if (it == held_.end() || it->second.empty()) {
          *error = Where(c) + "\"up " + c.arg + "\" without a \"down\" on it before";
          return false;
        }
        int id = it->second.back();
        it->second.pop_back();
        e.ui().PointerUpOn(id);  // a pointer its button took away has lifted already
        break;
      }
      case ScriptCommand::Kind::Key: e.input().KeyDown(c.arg); break;
      case ScriptCommand::Kind::KeyUp: e.input().KeyUp(c.arg); break;
      case ScriptCommand::Kind::Quit: e.RequestQuit(); break;
    }
  }
  return true;
}
