#pragma once
// Runs the game's frames. On the desktop a plain loop; in the browser each
// frame is one callback from the browser's animation clock, so the page never
// blocks.
#include <functional>

namespace eng {

// Calls step until it returns false. With handOff (a browser page) the call
// returns to the browser at once and step runs once per animation frame; what
// follows the call then never runs.
void RunMainLoop(std::function<bool()> step, bool handOff);

// True where frames are paced by the browser rather than by our own clock.
bool BrowserPacesFrames();

}  // namespace eng
