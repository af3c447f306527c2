#pragma once
// The headless runner's online match: into a room of the relay (host or
// joiner), a ready panel confirmed with the profile's skin, then the shared
// match in lockstep, paced at real time.
#include <functional>

#include "app/options.h"
#include "app/script.h"

namespace eng {
class Engine;
class Window;
}  // namespace eng

// The exit code: 0 when the frames ran out (a partner who left included), 1
// when no match started within 60 s, on a desync or a broken link, 2 for a
// script that presses other buttons than Left, Right, Grab and Flash.
int RunOnlineMatch(const RunOptions& opts, eng::Engine& engine, eng::Window* window, const InputScript& script,
                   const std::function<bool()>& stopped);
