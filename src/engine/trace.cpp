/*
 * Turns events into one JSON object per line and sends each to an open file, to a list in memory,
 * or to both. All functions share one static state, which holds the two outputs, the clock and the
 * quiet flag. SetClock must run before the events it is to stamp, since Event copies whatever
 * frame, step and time were set last. Log and LogWarning print to stderr and then pass through
 * Event as well.
 */
#include "engine/trace.h"

#include <cmath>
#include <cstring>
#include <iostream>

namespace eng {

namespace {
struct TraceState {
  std::FILE* file = nullptr;
  bool capture = false;
  std::vector<std::string> captured;
  int64_t frame = 0, steps = 0;
  double time = 0;
  bool quiet = false;
};
// Built on first use, so a log call made while other statics are still being constructed finds it
// ready.
TraceState& S() {
  static TraceState s;
  return s;
}

void AppendNumber(std::string& out, double v) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[40];
  // Nine significant digits: 0.1 stays 0.1, and 1234567.891 becomes 1234567.89.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  out += buf;
}

void AppendString(std::string& out, const std::string& s) {
  out += '"';
  out += Trace::Escape(s);
  out += '"';
}

void AppendValue(std::string& out, const TraceValue& v) {
  // The case numbers follow the order of the alternatives in TraceValue. Reordering that variant
  // without these cases makes std::get throw.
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
  // The old file is closed first, so a failed open leaves no file output at all.
  Close();
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  S().file = f;
  return true;
}

void Trace::Close() {
  if (S().file) {
    std::fclose(S().file);
    S().file = nullptr;
  }
}

bool Trace::Enabled() { return S().file != nullptr || S().capture; }

void Trace::SetClock(int64_t frame, int64_t steps, double time) {
  S().frame = frame;
  S().steps = steps;
  S().time = time;
}

void Trace::Capture(bool on) { S().capture = on; }
std::vector<std::string>& Trace::Captured() { return S().captured; }

std::string Trace::Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  // Unsigned, because a signed char would make UTF-8 bytes negative and they would pass the test
  // for control characters below.
  for (unsigned char c : s) {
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
          out += char(c);  // UTF-8 passes through
        }
    }
  }
  return out;
}

void Trace::Event(const std::string& ev, const TraceFields& fields) {
  TraceState& s = S();
  if (!s.file && !s.capture) return;
  // A finished line looks like {"f":12,"s":30,"t":0.5,"ev":"log","text":"hi"}, with the caller's
  // fields last in the order given.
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
  // Stored before the newline is added, so captured lines carry none.
  if (s.capture) s.captured.push_back(line);
  if (s.file) {
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fflush(s.file);  // a killed run keeps what it did
  }
}

void Log(const std::string& text) {
  if (!S().quiet) std::cerr << "[log] " << text << std::endl;
  Trace::Event("log", {{"text", text}});
}

void LogWarning(const std::string& text) {
  if (!S().quiet) std::cerr << "[log] warning: " << text << std::endl;
  Trace::Event("log", {{"text", "warning: " + text}});
}

void SetLogQuiet(bool quiet) { S().quiet = quiet; }

}  // namespace eng
