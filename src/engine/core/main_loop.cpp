#include "engine/core/main_loop.h"

#include <algorithm>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__
namespace {
std::function<bool()>& Step() {
  static std::function<bool()> step;
  return step;
}
void BrowserFrame() {
  if (!Step()()) {
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.onGameStopped) Module.onGameStopped(); });
  }
}
}  // namespace
#endif

void RunMainLoop(std::function<bool()> step, bool handOff) {
#ifdef __EMSCRIPTEN__
  if (handOff) {
    Step() = std::move(step);
    // 0: the browser's own frame rate (its animation frames, 60, 90, 120 or
    // 144 a second); each call is one drawn frame, which runs the game frames
    // its time holds, 60 a second at any rate. true: this call does not
    // return, so the caller's locals stay alive for the frames.
    emscripten_set_main_loop(BrowserFrame, 0, true);
    return;
  }
#else
  (void)handOff;
#endif
  while (step()) {
  }
}

bool CanWaitInLoop() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return Module.zorboWait ? 1 : 0; }) != 0;
#else
  return true;
#endif
}

void WaitUntil(std::chrono::steady_clock::time_point when) {
#ifdef __EMSCRIPTEN__
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
  // Under Node a true sleep (web/node_ws.js): the sockets hear meanwhile in a thread of their own.
  EM_ASM({ Module.zorboWait($0); }, int(std::max<long long>(ms, 0)));
#else
  std::this_thread::sleep_until(when);
#endif
}

bool BrowserPacesFrames() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

}  // namespace eng
