/*
 * Translates SDL events into engine input: pointers go to the UI in canvas coordinates, keys and
 * pads to Input, focus and background changes to FocusChanged. Handle sorts the events and uses a
 * Letterbox to map window positions to a canvas with its origin in the middle and y pointing up.
 * SDL's finger and joystick ids become small indices, lowest free one first, so numbers are
 * reused. mouseHeld_ and fingers_ decide whether later moves and releases are passed on, so they
 * are cleared whenever the UI lifts its pointers for a focus loss.
 */
#include "engine/input/input_sdl.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/draw/render.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

namespace eng {

// Scales the canvas by the smaller of the two ratios and centres it. A 1280x720 canvas in a
// 1920x1200 window gets min(1.5, 1.67) = 1.5, so it covers 1920x1080 with bars of 60 above and
// below.
Letterbox Letterbox::Fit(int windowW, int windowH, int canvasW, int canvasH) {
  Letterbox b;
  b.canvasW = std::max(1, canvasW);
  b.canvasH = std::max(1, canvasH);
  b.w = float(b.canvasW);
  b.h = float(b.canvasH);
  // A window without a size yet gets the canvas at scale 1. The canvas sides are at least 1, so
  // the division below never meets a 0.
  if (windowW <= 0 || windowH <= 0) return b;
  float s = std::min(float(windowW) / float(b.canvasW), float(windowH) / float(b.canvasH));
  b.w = float(b.canvasW) * s;
  b.h = float(b.canvasH) * s;
  b.x = (float(windowW) - b.w) * 0.5f;
  b.y = (float(windowH) - b.h) * 0.5f;
  return b;
}

// For a 1280x720 canvas shown at 1920x1080 with y = 60, window point (960, 600) becomes (0, 0) and
// (0, 60) becomes (-640, 360). Nothing is clamped, so a point in the bars lands outside the
// canvas: (0, 0) gives y = 400.
Vec2 Letterbox::ToCanvas(float wx, float wy) const {
  float u = w > 0 ? (wx - x) / w : 0.5f, v = h > 0 ? (wy - y) / h : 0.5f;
  return {(u - 0.5f) * float(canvasW), (0.5f - v) * float(canvasH)};
}

SdlInput::~SdlInput() {
  for (auto& [id, p] : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
}

std::string SdlInput::KeyName(int32_t keycode) {
  if (keycode == SDLK_AC_BACK) return "Escape";  // the phone's back key
  const char* n = SDL_GetKeyName(SDL_Keycode(keycode));
  // SDL gives an empty name for a key it has none for; Handle drops those.
  return n ? std::string(n) : std::string();
}

// The raw stick value scaled to -1..1; Input applies its own dead zone.
float SdlInput::StickValue(int16_t raw) { return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f); }

// Gives a finger a pointer id that stays the same until it lifts. With fingers on 0 and 1, lifting
// the first frees 0 for the next touch while the other keeps 1. Without create, an unknown finger
// gives -1.
int SdlInput::TouchPointer(int64_t fingerId, bool create) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end()) return kFirstTouchPointer + it->second;
  if (!create) return -1;
  std::set<int> used;
  for (auto& [f, i] : fingers_) used.insert(i);
  int idx = 0;
  while (used.count(idx)) ++idx;
  fingers_[fingerId] = idx;
  return kFirstTouchPointer + idx;
}

// -1 for a pad that is not open here; Handle drops the events of such a pad.
int SdlInput::PadIndexFor(int32_t instanceId) const {
  auto it = pads_.find(instanceId);
  return it == pads_.end() ? -1 : it->second.index;
}

// Forgets the mouse press and the fingers before FocusChanged lifts the pointers in the UI. A move
// or release that still arrives for one of them is then ignored until a new press.
void SdlInput::FocusEvent(Engine& e, InputEvent::Kind kind) {
  if (kind == InputEvent::Kind::FocusLost || kind == InputEvent::Kind::Background) {
    mouseHeld_ = false;
    fingers_.clear();
  }
  FocusChanged(e, kind);
}

void SdlInput::Handle(const SDL_Event& ev, Engine& e, const Letterbox& box, int windowW,
                      int windowH) {
  switch (ev.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: FocusEvent(e, InputEvent::Kind::FocusLost); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: FocusEvent(e, InputEvent::Kind::FocusGained); break;
        // A hidden or minimised window is the desktop's background.
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: FocusEvent(e, InputEvent::Kind::Background); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: FocusEvent(e, InputEvent::Kind::Foreground); break;
        default: break;
      }
      break;
    // SDL sends both the will and the did event for one switch. Handling both is harmless, as
    // FocusChanged changes the sound only on the first.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      FocusEvent(e, InputEvent::Kind::Background);
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      FocusEvent(e, InputEvent::Kind::Foreground);
      break;

    // Mouse: the left button held is a pointer. Touch screens also send
    // mouse events; those are handled as touches.
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      mouseHeld_ = true;
      e.ui().PointerDown(kMousePointer, box.ToCanvas(float(ev.button.x), float(ev.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
      e.ui().PointerMove(kMousePointer, box.ToCanvas(float(ev.motion.x), float(ev.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      // Without mouseHeld_ the press was never passed on or has already been lifted by a focus
      // loss, so the UI must not get another release.
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouseHeld_ = false;
      e.ui().PointerUp(kMousePointer, box.ToCanvas(float(ev.button.x), float(ev.button.y)));
      break;

    case SDL_FINGERDOWN: {
      int id = TouchPointer(int64_t(ev.tfinger.fingerId), true);
      // SDL gives finger positions as a share of the window, so 0.5 in a window 1920 wide is 960.
      // The window size has to be in the units the box was fitted with.
      e.ui().PointerDown(id, box.ToCanvas(ev.tfinger.x * float(windowW), ev.tfinger.y * float(windowH)));
      break;
    }
    case SDL_FINGERMOTION: {
      int id = TouchPointer(int64_t(ev.tfinger.fingerId), false);
      if (id < 0) break;
      e.ui().PointerMove(id, box.ToCanvas(ev.tfinger.x * float(windowW), ev.tfinger.y * float(windowH)));
      break;
    }
    case SDL_FINGERUP: {
      int id = TouchPointer(int64_t(ev.tfinger.fingerId), false);
      if (id < 0) break;
      // The id is already worked out, so the finger can be forgotten first; its index is free for
      // the next touch.
      fingers_.erase(int64_t(ev.tfinger.fingerId));
      e.ui().PointerUp(id, box.ToCanvas(ev.tfinger.x * float(windowW), ev.tfinger.y * float(windowH)));
      break;
    }

    case SDL_KEYDOWN:
      if (ev.key.repeat) break;
      if (std::string k = KeyName(ev.key.keysym.sym); !k.empty()) e.input().KeyDown(k);
      break;
    case SDL_KEYUP:
      if (std::string k = KeyName(ev.key.keysym.sym); !k.empty()) e.input().KeyUp(k);
      break;

    case SDL_CONTROLLERDEVICEADDED: {
      // In this event which is a device index, while the other controller events carry an instance
      // id. The id therefore has to be read from the opened controller.
      SDL_GameController* gc = SDL_GameControllerOpen(ev.cdevice.which);
      if (!gc) break;
      int32_t inst = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
      if (pads_.count(inst)) {  // already open (added twice at start-up)
        // SDL counts opens of the same controller, so this gives back only the second one and the
        // pad stays usable.
        SDL_GameControllerClose(gc);
        break;
      }
      // The lowest free index is taken, so when pad 0 of two is unplugged, the next one connected
      // becomes pad 0 and fits the bindings made for it.
      std::set<int> used;
      for (auto& [i, p] : pads_) used.insert(p.index);
      int idx = 0;
      while (used.count(idx)) ++idx;
      pads_[inst] = Pad{gc, idx};
      const char* name = SDL_GameControllerName(gc);
      e.input().PadAdded(idx, name ? name : "");
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(ev.cdevice.which);
      if (it == pads_.end()) break;
      // Input is told while the entry still exists, since the index is lost once it is erased.
      e.input().PadRemoved(it->second.index);
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int pad = PadIndexFor(ev.caxis.which);
      if (pad >= 0) e.input().SetPadAxis(pad, ev.caxis.axis, StickValue(ev.caxis.value));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int pad = PadIndexFor(ev.cbutton.which);
      // SDL's own button names are what the pad buttons in bindings have to match. A button SDL
      // has no name for gives null and is skipped.
      const char* b = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(ev.cbutton.button));
      if (pad >= 0 && b) e.input().SetPadButton(pad, b, ev.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default:
      break;
  }
}

void SdlInput::Vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (navigator.vibrate) navigator.vibrate($0);
  }, milliseconds);
#endif
  // Runs in the browser as well, after the phone's vibration. The strengths are out of 0xFFFF:
  // about 62% for the low-frequency motor and 75% for the high-frequency one. A new rumble
  // replaces one still running.
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerRumble(pad.controller, 0xA000, 0xC000, Uint32(milliseconds));
}

}  // namespace eng
