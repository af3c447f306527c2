#pragma once
// Runs the drawn frames. On the desktop a plain loop; in the browser each
// drawn frame is one callback from the browser's animation clock, so the page
// never blocks. Either way step runs one drawn frame, and the engine's clock
// decides how many game frames (60 a second) it holds.
#include <chrono>
#include <functional>

namespace eng {

// Calls step until it returns false. With handOff (a browser page) the call
// returns to the browser at once and step runs once per animation frame; what
// follows the call then never runs.
void RunMainLoop(std::function<bool()> step, bool handOff);

// True where frames are paced by the browser rather than by our own clock.
bool BrowserPacesFrames();

// A loop that paces itself (the headless online match) waits here. Under
// Node it is a true sleep: the network's sockets live in a thread of their
// own meanwhile (web/node_ws.js). False where the build cannot wait in the
// middle of a call: the page, whose frames the browser calls.
bool CanWaitInLoop();
void WaitUntil(std::chrono::steady_clock::time_point when);

}  // namespace eng
