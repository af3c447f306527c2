/*
 * Turns a text script of timed input into a sorted command list and feeds it to the engine frame
 * by frame. InputScript::Load reads the bytes from a file or standard input and hands them to
 * Parse, which checks each line, sorts by frame and then checks that presses and pointers pair up.
 * ScriptPlayer::Apply keeps its place in that list between calls, so frames should be passed in
 * ascending order. It also holds the pointer ids of buttons still pressed. The small text
 * functions write sizes, floats and key names in the form the parser reads, or make script text
 * printable for error messages.
 */
#include "app/script.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/numbers.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace {
// Line feeds are not in the set because Parse has already split on them. Text of nothing but
// blanks gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// SDL's own name for a key ("escape" -> "Escape"), or empty when SDL knows no such key.
std::string CanonicalKey(std::string name) {
  // In a script '#' starts a comment, so that key is spelled "Hash"; ScriptKeyName does the
  // reverse when writing.
  if (size_t h = name.find("Hash"); h != std::string::npos) name.replace(h, 4, "#");
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) return "";
  return SDL_GetKeyName(k);
}

// The next word of the stream, and what is left after it (trimmed).
std::string Word(std::istringstream& in) {
  // At the end of the stream the word stays empty; callers treat that like any other bad word.
  std::string w;
  in >> w;
  return w;
}
std::string Rest(std::istringstream& in) {
  std::string r;
  std::getline(in, r);
  return Trim(r);
}

// Fits in a 32-bit int, so the later cast of a pointer id to int loses nothing.
constexpr long long kMaxId = 1000000000;
}  // namespace

// Nine significant digits are enough for any float to read back as the same value: 0.1f becomes
// "0.100000001".
std::string ScriptFloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

// Splits at the first 'x' and takes sides from 1 to 16384. *out is written only on success. Both
// sides must reach the canvas size for the exact-size branch; if either is smaller, Screen::Fill
// builds the screen instead.
bool ParseScreenSize(const std::string& text, eng::Screen* out) {
  size_t x = text.find('x');
  long long w = 0, h = 0;
  if (x == std::string::npos || !app::ParseNumber(text.substr(0, x), 1LL, 16384LL, &w) ||
      !app::ParseNumber(text.substr(x + 1), 1LL, 16384LL, &h))
    return false;
  if (w >= eng::kCanvasWidth && h >= eng::kCanvasHeight) {
    *out = eng::Screen{};
    out->width = int(w);
    out->height = int(h);
  } else {
    *out = eng::Screen::Fill(float(w), float(h));
  }
  return true;
}

// Writes the arguments of a "screen" command. One non-zero inset brings out all four, since the
// parser takes either none or four: a left inset of 40 ends in " 40 0 0 0".
std::string ScreenText(const eng::Screen& s) {
  std::string t = std::to_string(s.width) + "x" + std::to_string(s.height);
  if (s.left != 0 || s.top != 0 || s.right != 0 || s.bottom != 0)
    t += " " + ScriptFloatText(s.left) + " " + ScriptFloatText(s.top) + " " + ScriptFloatText(s.right) + " " +
         ScriptFloatText(s.bottom);
  return t;
}

std::string ScriptKeyName(const std::string& sdlName) {
  std::string n = sdlName;
  if (size_t h = n.find('#'); h != std::string::npos) n.replace(h, 1, "Hash");
  return n;
}

// Makes script text fit for a one-line message. Control bytes, broken UTF-8 and the backslash
// itself come out as \x and two hex digits, so a backslash in the result always belongs to an
// escape: a tab becomes \x09.
std::string ScriptEcho(const std::string& s) {
  constexpr size_t kShownChars = 40;
  std::string out;
  size_t chars = 0, i = 0;
  auto hex = [&](unsigned char c) {
    static const char* const kDigits = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  };
  // The limit counts characters, not bytes: a four-byte sequence or an escape is one step.
  for (; i < s.size() && chars < kShownChars; ++chars) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A whole UTF-8 sequence passes; a broken one shows its first byte.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length test comes first and keeps the next loop inside the string. A three-byte lead E2
    // with one byte after it fails here and shows as \xe2; the byte after it is then judged by
    // itself.
    bool whole = len > 1 && i + len <= s.size();
    for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
    if (len == 1 && c >= 0x20 && c != 0x7f && c != '\\') {
      out += char(c);
      ++i;
    } else if (whole) {
      out.append(s, i, len);
      i += len;
    } else {
      hex(c);
      ++i;
    }
  }
  // Bytes are left over only when the limit stopped the loop; the total is that of the whole
  // input.
  if (i < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

// Works in two passes: lines are read in file order, then pairing is checked in frame order. On
// false *error names the line, and *out may hold part of the script.
bool InputScript::Parse(const std::string& text, const std::string& file, InputScript* out,
                        std::string* error) {
  out->file = file;
  out->commands.clear();
  // The fail lambda reads this by reference, so whoever changes it changes the line that the next
  // message names.
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    *error = file + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  // A byte-order mark may lead; lines end in LF, CR LF or a lone CR.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size()) {
    size_t eol = text.find_first_of("\r\n", at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    // On a last line without an ending, eol equals text.size(), which compare accepts as a start;
    // the position then passes the end and the loop stops.
    at = eol + (text.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
    // Counted before blank and comment lines are skipped, so messages match the line numbers of
    // the file.
    ++lineNo;
    if (size_t h = line.find('#'); h != std::string::npos) line.erase(h);
    line = Trim(line);
    if (line.empty()) continue;

    std::istringstream ls(line);
    std::string frameTok, cmd;
    ls >> frameTok >> cmd;
    std::string rest;
    // The rest is taken as one piece because names may contain spaces: "10 down Play Again" gives
    // the argument "Play Again".
    std::getline(ls, rest);
    rest = Trim(rest);

    // Checking for digits first separates "-5" or "1.5", which are no frame number, from a digit
    // string too large for the type, which gets the range message below.
    if (frameTok.empty() || frameTok.find_first_not_of("0123456789") != std::string::npos)
      return fail("frame number expected, got \"" + ScriptEcho(frameTok) + "\"");
    long long frame = 0;
    if (!app::ParseNumber(frameTok, 0LL, LLONG_MAX, &frame))
      return fail("frame number out of range: " + ScriptEcho(frameTok));
    if (cmd.empty()) return fail("command expected after the frame number");

    ScriptCommand c;
    c.frame = frame;
    c.line = lineNo;
    std::istringstream args(rest);
    long long n = 0;
    if (cmd == "down" || cmd == "up" || cmd == "click") {
      c.kind = cmd == "down" ? ScriptCommand::Kind::Down
               : cmd == "up" ? ScriptCommand::Kind::Up
                             : ScriptCommand::Kind::Click;
      if (rest.empty()) return fail("\"" + ScriptEcho(cmd) + "\" needs a button name");
      // The name is not compared with real buttons here; that has to wait until Apply has the UI
      // of the given frame.
      c.arg = rest;
    } else if (cmd == "key" || cmd == "keyup") {
      c.kind = cmd == "key" ? ScriptCommand::Kind::Key : ScriptCommand::Kind::KeyUp;
      if (rest.empty()) return fail("\"" + ScriptEcho(cmd) + "\" needs a key name");
      // Stores SDL's spelling, so "key escape" and "key Escape" reach the input code as the same
      // name.
      c.arg = CanonicalKey(rest);
      if (c.arg.empty()) return fail("unknown key \"" + ScriptEcho(rest) + "\"");
    } else if (cmd == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (!rest.empty()) return fail("\"quit\" takes no argument");
    } else if (cmd == "touch" || cmd == "slide" || cmd == "lift") {
      c.kind = cmd == "touch" ? ScriptCommand::Kind::Touch
               : cmd == "slide" ? ScriptCommand::Kind::Slide
                                : ScriptCommand::Kind::Lift;
      // Each declarator is finished before the next starts, so the words are read in order.
      // Passing three Word calls as arguments of one function would not guarantee that.
      std::string id = Word(args), xs = Word(args), ys = Word(args);
      if (!app::ParseNumber(id, 0LL, kMaxId, &n) || !app::ParseNumber(xs, -FLT_MAX, FLT_MAX, &c.pos.x) ||
          !app::ParseNumber(ys, -FLT_MAX, FLT_MAX, &c.pos.y))
        return fail("\"" + cmd + "\" needs a pointer id and a canvas point: " + cmd + " ID X Y [Button]");
      c.id = int(n);
      // What remains is the button recorded under the point, or empty for none; Apply compares it
      // with what it finds. "12 touch 1 640 360 Play" gives id 1, point (640, 360) and "Play".
      c.arg = Rest(args);
    } else if (cmd == "pad") {
      std::string pad = Word(args), what = Word(args);
      if (!app::ParseNumber(pad, 0LL, 255LL, &n)) return fail("\"pad\" needs a pad number from 0 to 255");
      c.id = int(n);
      if (what == "axis") {
        c.kind = ScriptCommand::Kind::PadAxis;
        std::string a = Word(args), v = Word(args);
        // SDL_CONTROLLER_AXIS_MAX is the number of axes, so the last valid index is one below it.
        // The Rest test refuses extra words.
        if (!app::ParseNumber(a, 0LL, (long long)SDL_CONTROLLER_AXIS_MAX - 1, &n) ||
            !app::ParseNumber(v, -1.0f, 1.0f, &c.value) || !Rest(args).empty())
          return fail("\"pad axis\" needs an axis from 0 to " + std::to_string(SDL_CONTROLLER_AXIS_MAX - 1) +
                      " and a value from -1 to 1");
        c.axis = int(n);
      } else if (what == "down" || what == "up") {
        c.kind = what == "down" ? ScriptCommand::Kind::PadDown : ScriptCommand::Kind::PadUp;
        c.arg = Rest(args);
        // The lookup serves only as a check; the text itself is stored and later passed to
        // SetPadButton.
        if (SDL_GameControllerGetButtonFromString(c.arg.c_str()) == SDL_CONTROLLER_BUTTON_INVALID)
          return fail("unknown pad button \"" + c.arg + "\" (a, b, x, y, dpleft, dpright, start...)");
      } else if (what == "added") {
        c.kind = ScriptCommand::Kind::PadAdded;
        c.arg = Rest(args);
      } else if (what == "removed") {
        c.kind = ScriptCommand::Kind::PadRemoved;
        if (!Rest(args).empty()) return fail("\"pad removed\" takes nothing more");
      } else {
        return fail("\"pad " + pad + "\" needs axis, down, up, added or removed");
      }
    } else if (cmd == "focus") {
      if (rest != "lost" && rest != "gained") return fail("\"focus\" needs lost or gained");
      c.kind = rest == "lost" ? ScriptCommand::Kind::FocusLost : ScriptCommand::Kind::FocusGained;
    } else if (cmd == "background" || cmd == "foreground") {
      c.kind = cmd == "background" ? ScriptCommand::Kind::Background : ScriptCommand::Kind::Foreground;
      if (!rest.empty()) return fail("\"" + cmd + "\" takes no argument");
    } else if (cmd == "screen") {
      c.kind = ScriptCommand::Kind::Screen;
      std::string size = Word(args);
      float in[4] = {0, 0, 0, 0};
      std::string insets = Rest(args);
      // The insets get a stream of their own, so a fifth word is still there to be noticed after
      // four have been read.
      std::istringstream insetArgs(insets);
      bool insetsOk = true;
      if (!insets.empty())
        for (float& v : in) insetsOk = insetsOk && app::ParseNumber(Word(insetArgs), 0.0f, FLT_MAX, &v);
      if (!ParseScreenSize(size, &c.screen) || !insetsOk || !Rest(insetArgs).empty())
        return fail("\"screen\" needs a size and maybe the safe-area insets: screen WxH [LEFT TOP RIGHT BOTTOM]");
      // Set after ParseScreenSize, which replaces the whole screen and would wipe them.
      c.screen.left = in[0];
      c.screen.top = in[1];
      c.screen.right = in[2];
      c.screen.bottom = in[3];
      // Equality is refused too: left plus right equal to the width would leave a safe area of
      // zero width.
      if (c.screen.left + c.screen.right >= float(c.screen.width) ||
          c.screen.top + c.screen.bottom >= float(c.screen.height))
        return fail("\"screen\" insets leave no screen");
    } else if (cmd == "seed") {
      uint64_t seed = 0;
      if (!app::ParseNumber(rest, uint64_t{0}, UINT64_MAX, &seed))
        return fail("\"seed\" needs a whole number >= 0");
      if (frame != 0) return fail("\"seed\" belongs to frame 0");
      if (out->seed) return fail("a second \"seed\"");
      out->seed = seed;
      // The seed is kept beside the commands, not among them, so this skips the push_back and the
      // player does not meet it.
      continue;
    } else if (cmd == "dt") {
      // Recordings once set frame lengths; game frames now all last 1/60 s.
      return fail("\"dt\" belongs to a recording made before frames had one length; record the play again");
    } else {
      return fail("unknown command \"" + ScriptEcho(cmd) +
                  "\" (down, up, click, key, keyup, quit, touch, slide, lift, pad, focus, background, "
                  "foreground, screen or seed)");
    }
    out->commands.push_back(std::move(c));
  }
  // Lines may come in any frame order, but Apply walks the list once from the front. The sort must
  // be stable: "5 down A" followed by "5 up A" has to stay in that order.
  std::stable_sort(out->commands.begin(), out->commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  // Every "up" needs a "down" on that button before it, in frame order, and
  // a pointer slides or lifts only after it has touched.
  std::map<std::string, int> held;
  // Ids are not removed on a lift, so this checks only that some touch came earlier.
  std::set<int> touched;
  for (const ScriptCommand& c : out->commands) {
    // Points the fail lambda at the command's own line, as sorting may have moved it.
    lineNo = c.line;
    // A click is not counted, since it lets go at once and leaves nothing for an "up" to release.
    if (c.kind == ScriptCommand::Kind::Down) ++held[c.arg];
    if (c.kind == ScriptCommand::Kind::Up) {
      if (held[c.arg] == 0) return fail("\"up " + ScriptEcho(c.arg) + "\" without a \"down\" on it before");
      --held[c.arg];
    }
    if (c.kind == ScriptCommand::Kind::Touch) touched.insert(c.id);
    if ((c.kind == ScriptCommand::Kind::Slide || c.kind == ScriptCommand::Kind::Lift) && !touched.count(c.id))
      return fail("pointer " + std::to_string(c.id) + " moves before it touches");
  }
  return true;
}

bool InputScript::Load(const std::string& path, InputScript* out, std::string* error) {
  // "-" is standard input; devices and pipes (/dev/stdin) are read like files.
  constexpr size_t kMaxBytes = size_t(16) << 20;
  const bool fromStdin = path == "-";
  // Also passed to Parse as the file name, so messages for standard input start with "stdin:" and
  // the line.
  const std::string shown = fromStdin ? "stdin" : path;
  auto fail = [&](const std::string& why) {
    *error = "cannot read input script " + shown + ": " + why;
    return false;
  };
  std::ifstream file;
  std::istream* in = &std::cin;
  if (!fromStdin) {
    std::error_code ec;
    // The error_code form does not throw. A status that cannot be determined also fails the exists
    // test and is reported as "no such file".
    auto st = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(st)) return fail("no such file");
    // On POSIX systems a folder can often be opened and fails only when read, so it is refused
    // beforehand.
    if (std::filesystem::is_directory(st)) return fail("it is a folder");
    file.open(path, std::ios::binary);
    if (!file) return fail(std::strerror(errno));
    in = &file;
  }
  std::string text;
  char buf[1 << 16];
  // The last block is usually short: read then reports failure although bytes arrived, and gcount
  // keeps them. 70000 bytes come as 65536 and then 4464.
  while (in->read(buf, sizeof buf) || in->gcount() > 0) {
    text.append(buf, size_t(in->gcount()));
    // Tested after each block, so an endless pipe is given up at most one block past the limit.
    if (text.size() > kMaxBytes) return fail("larger than 16 MiB");
  }
  // Reaching the end sets the eof and fail bits but not bad, so an ordinary end passes here.
  if (in->bad()) return fail("read error");
  return Parse(text, shown, out, error);
}

std::string ScriptPlayer::Where(const ScriptCommand& c) const {
  return script_.file + ":" + std::to_string(c.line) + ": ";
}

namespace {
std::string Point(eng::Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", double(p.x), double(p.y));
  return buf;
}
}  // namespace

// Runs the commands due by this frame and leaves the later ones for the next calls. On false the
// failing command has already been passed over, and those before it have taken effect.
bool ScriptPlayer::Apply(eng::Engine& e, int64_t frame, std::string* error) {
  // Commands for frames already gone by (none when frames ascend) run now.
  while (next_ < script_.commands.size() && script_.commands[next_].frame <= frame) {
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Down:
      case ScriptCommand::Kind::Click: {
        // Each press gets a fresh pointer id, so one button can be held several times at once and
        // every hold released separately.
        int id = nextPointer_++;
        std::string cover;
        if (!e.ui().PointerDownOn(id, c.arg, &cover)) {
          // The skipped press leaves nothing in held_, so the "up" that belongs to it is dropped
          // below in the same way.
          if (skipMissing_) break;
          // A finger could not press it either: say what is in the way.
          *error = Where(c) +
                   (cover.empty() ? "no active button \"" + ScriptEcho(c.arg) + "\""
                                  : "button \"" + ScriptEcho(c.arg) + "\" is " + cover) +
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
          if (skipMissing_) break;
          *error = Where(c) + "\"up " + ScriptEcho(c.arg) + "\" without a \"down\" on it before";
          return false;
        }
        // The newest press lifts first: with pointers 7 and 8 down on one button, the first "up"
        // lifts 8 and the second 7.
        int id = it->second.back();
        it->second.pop_back();
        e.ui().PointerUpOn(id);  // a pointer its button took away has lifted already
        break;
      }
      case ScriptCommand::Kind::Key: e.input().KeyDown(c.arg); break;
      case ScriptCommand::Kind::KeyUp: e.input().KeyUp(c.arg); break;
      case ScriptCommand::Kind::Quit: e.RequestQuit(); break;
      case ScriptCommand::Kind::Touch:
      case ScriptCommand::Kind::Slide:
      case ScriptCommand::Kind::Lift: {
        // The pointer must find the button it found when it was recorded:
        // else the game or its profile is not the one that was played.
        bool live = c.kind == ScriptCommand::Kind::Touch || e.ui().HasPointer(c.id);
        eng::Button* b = e.ui().HitTest(c.pos);
        // A button that is not interactable counts as no button. The lookup is done before the
        // event is delivered, since the event itself may change the UI.
        std::string found = b && b->interactable ? b->node()->Name() : "";
        // A slide or lift whose pointer the UI no longer holds is not compared, but is still
        // passed on.
        if (live && found != c.arg) {
          *error = Where(c) + "pointer " + std::to_string(c.id) + " at " + Point(c.pos) + " finds " +
                   (found.empty() ? "no button" : found) + ", the recording says " +
                   (c.arg.empty() ? "no button" : c.arg) + " at frame " + std::to_string(frame) +
                   " (another game version, profile or set of flags than the recorded one?)";
          return false;
        }
        if (c.kind == ScriptCommand::Kind::Touch) e.ui().PointerDown(c.id, c.pos);
        if (c.kind == ScriptCommand::Kind::Slide) e.ui().PointerMove(c.id, c.pos);
        if (c.kind == ScriptCommand::Kind::Lift) e.ui().PointerUp(c.id, c.pos);
        break;
      }
      case ScriptCommand::Kind::PadAxis: e.input().SetPadAxis(c.id, c.axis, c.value); break;
      case ScriptCommand::Kind::PadDown: e.input().SetPadButton(c.id, c.arg, true); break;
      case ScriptCommand::Kind::PadUp: e.input().SetPadButton(c.id, c.arg, false); break;
      case ScriptCommand::Kind::PadAdded: e.input().PadAdded(c.id, c.arg); break;
      case ScriptCommand::Kind::PadRemoved: e.input().PadRemoved(c.id); break;
      case ScriptCommand::Kind::FocusLost: eng::FocusChanged(e, eng::InputEvent::Kind::FocusLost); break;
      case ScriptCommand::Kind::FocusGained: eng::FocusChanged(e, eng::InputEvent::Kind::FocusGained); break;
      case ScriptCommand::Kind::Background: eng::FocusChanged(e, eng::InputEvent::Kind::Background); break;
      case ScriptCommand::Kind::Foreground: eng::FocusChanged(e, eng::InputEvent::Kind::Foreground); break;
      case ScriptCommand::Kind::Screen: e.ui().SetScreen(c.screen); break;
    }
  }
  return true;
}
