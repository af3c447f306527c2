// Making a frame ready ahead of drawing it: a pass through the frame that
// draws nothing and uploads its pictures and renders its strings a time
// budget at a time, so that no single frame pays for all of a new scene.
#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/draw/render_sdl.h"
#include "engine/ui/ui.h"

namespace eng {

bool SdlRenderer::Prepare(Engine& e, double seconds) {
  if (direct_) return true;  // the blitter draws from the pixels as they are
  SetCanvasSize(e.ui().screen().width, e.ui().screen().height);
  World w = CollectWorld(e);
  const uint64_t now = SDL_GetPerformanceCounter();
  prepareUntil_ = now + uint64_t(seconds > 0 ? seconds * double(SDL_GetPerformanceFrequency()) : 0);
  prepareLeft_ = false;
  prepareWorked_ = false;
  preparing_ = true;
  DrawFrom(e, w, 0);
  preparing_ = false;
  xf_ = Affine{};
  return !prepareLeft_;
}

bool SdlRenderer::MayPrepare() {
  if (prepareWorked_ && SDL_GetPerformanceCounter() >= prepareUntil_) {
    prepareLeft_ = true;
    return false;
  }
  prepareWorked_ = true;
  return true;
}

}  // namespace eng
