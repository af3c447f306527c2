/*
 * Turns events into JSON lines and sends them to a file, to memory or to both. One state object
 * serves the whole process: SetClock stores the clock there, and Event stamps each line with
 * whatever was stored last, so the clock has to be set before the events it should date. Text
 * passes through Escape on its way into a line, which keeps the output valid whatever bytes a
 * caller hands in. The log functions print to stderr unless muted, then go through Event as well.
 */
#include "engine/core/trace.h"

#include <cmath>
#include <cstring>
#include <iostream>

namespace eng {

namespace {
// A null file means no trace file is open. The captured lines and the write error outlive Close,
// so both can be read afterwards.
struct TraceState {
  std::FILE* file = nullptr;
  std::string path, writeError;
  bool capture = false;
  std::vector<std::string> captured;
  int64_t frame = 0, steps = 0;
  double time = 0;
  bool quiet = false;
};
// Built on the first call, so code that logs during static initialisation finds it ready.
TraceState& S() {
  static TraceState s;
  return s;
}

void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  out += buf;
}

void AppendString(std::string& out, const std::string& s) {
  out += '"';
  out += Trace::Escape(s);
  out += '"';
}

// The case numbers are the positions of the types in TraceValue; a change of order there must be
// repeated here.
void AppendValue(std::string& out, const TraceValue& v) {
  switch (v.index()) {
    case 0: out += "null"; break;
    case 1: out += std::get<bool>(v) ? "true" : "false"; break;
    case 2: out += std::to_string(std::get<int64_t>(v)); break;
    case 3: AppendNumber(out, std::get<double>(v)); break;
    case 4: AppendString(out, std::get<std::string>(v)); break;
  }
}
}  // namespace

bool Trace::Open(const std::string& path, std::string* error) {
  Close();
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  S().file = f;
  S().path = path;
  // A remaining error would keep Event from writing to the new file.
  S().writeError.clear();
  return true;
}

namespace {
void WriteFailed(TraceState& s) {
  // Only the first failure is kept, as later ones tend to follow from it.
  if (s.writeError.empty())
    s.writeError = "cannot write the trace file " + s.path + ": " + std::strerror(errno);
}
}  // namespace

void Trace::Close() {
  TraceState& s = S();
  if (s.file) {
    // Closing flushes what is still buffered, so it can fail too. The pointer is dropped either
    // way, since a stream may not be used after fclose.
    if (std::fclose(s.file) != 0) WriteFailed(s);
    s.file = nullptr;
  }
}

const std::string& Trace::WriteError() { return S().writeError; }

bool Trace::Enabled() { return S().file != nullptr || S().capture; }

void Trace::SetClock(int64_t frame, int64_t steps, double time) {
  S().frame = frame;
  S().steps = steps;
  S().time = time;
}

void Trace::Capture(bool on) { S().capture = on; }
std::vector<std::string>& Trace::Captured() { return S().captured; }

namespace {
// Length of the well-formed UTF-8 sequence at s[i], 0 when the bytes there are
// not one (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
size_t Utf8Length(const std::string& s, size_t i) {
  // Past the end this gives 0, which no continuation range accepts, so a sequence cut short fails
  // without a length check.
  auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xbf) {
    unsigned c = at(k);
    return c >= lo && c <= hi;
  };
  unsigned c = at(0);
  if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
  if (c == 0xe0) return cont(1, 0xa0) && cont(2) ? 3 : 0;
  // ED A0 80 would encode the surrogate U+D800: A0 is above 9F, so the answer is 0.
  if (c == 0xed) return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 0;
  if (c >= 0xe1 && c <= 0xef) return cont(1) && cont(2) ? 3 : 0;
  if (c == 0xf0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (c >= 0xf1 && c <= 0xf3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (c == 0xf4) return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}
}  // namespace

// A JSON string body that is valid UTF-8 whatever the bytes: a byte that does
// not start a well-formed sequence becomes U+FFFD.
std::string Trace::Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = Utf8Length(s, i);
      if (n) {
        out.append(s, i, n);
        i += n;
      } else {
        out += "\\ufffd";
        // Steps over one byte only, so a good character after a broken lead survives: C3 41 gives
        // the replacement, then A.
        ++i;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

void Trace::Event(const std::string& ev, const TraceFields& fields) {
  TraceState& s = S();
  if (!s.file && !s.capture) return;
  std::string line = "{\"f\":" + std::to_string(s.frame) + ",\"s\":" + std::to_string(s.steps) +
                     ",\"t\":";
  AppendNumber(line, s.time);
  line += ",\"ev\":";
  AppendString(line, ev);
  for (auto& [k, v] : fields) {
    line += ',';
    AppendString(line, k);
    line += ':';
    AppendValue(line, v);
  }
  line += '}';
  // Stored without the newline, and still stored after the file has failed.
  if (s.capture) s.captured.push_back(line);
  if (s.file && s.writeError.empty()) {
    line += '\n';
    // Flushed at once: a killed run keeps what it did.
    if (std::fwrite(line.data(), 1, line.size(), s.file) != line.size() || std::fflush(s.file) != 0)
      WriteFailed(s);
  }
}

namespace {
// The whole line in one write: stderr is unbuffered, and each write is a
// call into the page in the browser.
void PrintLine(const std::string& line) { std::cerr << (line + '\n') << std::flush; }
}  // namespace

void Log(const std::string& text) {
  if (!S().quiet) PrintLine("[log] " + text);
  Trace::Event("log", {{"text", text}});
}

void LogWarning(const std::string& text) {
  if (!S().quiet) PrintLine("[log] warning: " + text);
  Trace::Event("log", {{"text", "warning: " + text}});
}

void SetLogQuiet(bool quiet) { S().quiet = quiet; }

}  // namespace eng
