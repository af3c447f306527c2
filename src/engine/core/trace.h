#pragma once
// JSON Lines trace of what the game did, and the debug log. Every event carries
// f (frame), s (physics steps so far), t (scaled game time) and ev.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

using TraceValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

class Trace {
 public:
  // Opens the file (truncating it). Returns false with a message when it cannot.
  static bool Open(const std::string& path, std::string* error);
  static void Close();
  // Empty while every event has reached the file; else what went wrong (a
  // full disk, a failing device). Nothing more is written after a failure.
  static const std::string& WriteError();
  static bool Enabled();
  // Writes one event; cheap no-op when no trace is open.
  static void Event(const std::string& ev, const TraceFields& fields = {});
  // Called by the engine so events carry the clock.
  static void SetClock(int64_t frame, int64_t steps, double time);
  // Test helper: keeps events in memory too (cleared by Captured().clear()).
  static void Capture(bool on);
  static std::vector<std::string>& Captured();
  static std::string Escape(const std::string& s);
};

// Debug log: one line to stderr and a "log" trace event.
void Log(const std::string& text);
// Warnings go to the same log; kept separate so they can be found.
void LogWarning(const std::string& text);
// Mute stderr output (tests); trace events are still written.
void SetLogQuiet(bool quiet);

}  // namespace eng
