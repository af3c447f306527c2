#include "app/online_run.h"

#include <algorithm>
#include <array>

bool CheckOnlineScript(const InputScript& s, std::string* error) {
  static constexpr std::array<const char*, 10> kButtons = {"Left",   "Right",   "Grab", "Flash",   "Pause",
                                                          "Resume", "PauseHome", "Rematch", "Home", "AdClose"};
  for (const ScriptCommand& c : s.commands) {
    using K = ScriptCommand::Kind;
    if (c.kind == K::Quit) continue;
    bool button = c.kind == K::Down || c.kind == K::Up || c.kind == K::Click;
    if (!button || std::find_if(kButtons.begin(), kButtons.end(), [&](const char* b) { return c.arg == b; }) ==
                       kButtons.end())
      return *error = s.file + ":" + std::to_string(c.line) +
                      ": an online run's script presses Left, Right, Grab and Flash only (and, on their "
                      "panels, Pause, Resume, PauseHome, Rematch, Home and AdClose)",
             false;
  }
  return true;
}
