#pragma once
// Shared set-up of the profile tests: a fresh data folder, a chosen device
// language, a new profile singleton and captured trace events.
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "support/fresh_profile.h"
#include "support/trace_lines.h"

namespace profile_test {

using ProfileEnv = test_support::FreshProfile;
using test_support::Field;

// Captured trace lines of one event kind.
inline std::vector<std::string> Events(const std::string& ev) {
  std::vector<std::string> out;
  for (const std::string& l : eng::Trace::Captured())
    if (Field(l, "ev") == ev) out.push_back(l);
  return out;
}

// Texts of the captured "log" events.
inline std::vector<std::string> LogLines() {
  std::vector<std::string> out;
  for (const std::string& l : Events("log")) out.push_back(Field(l, "text"));
  return out;
}

inline bool Logged(const std::string& text) {
  for (const std::string& l : LogLines())
    if (l == text) return true;
  return false;
}

}  // namespace profile_test
