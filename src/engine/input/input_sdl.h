#pragma once
// SDL events into the engine: pointers (mouse = id 0, touches = 100 + finger
// index) to the UI canvas through the letterbox, keys by SDL key name, gamepads
// by index, focus loss, minimising and the app's background, window close.
#include <cstdint>
#include <map>
#include <string>

#include "engine/input/input.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"

union SDL_Event;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace eng {

class Engine;

// Where the canvas sits in the window (window coordinates). A canvas of the
// window's shape fills it; another leaves bars.
struct Letterbox {
  float x = 0, y = 0, w = 1080, h = 1920;
  int canvasW = kCanvasWidth, canvasH = kCanvasHeight;
  // Fits a canvas of that size into a window of that size, centred, keeping its shape.
  static Letterbox Fit(int windowW, int windowH, int canvasW = kCanvasWidth, int canvasH = kCanvasHeight);
  // Window point to canvas coordinates (origin at the centre, y up).
  Vec2 ToCanvas(float wx, float wy) const;
};

class SdlInput {
 public:
  static constexpr int kMousePointer = 0;
  static constexpr int kFirstTouchPointer = 100;

  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // One event. windowW/H are the window's size in the units of mouse events.
  void Handle(const SDL_Event& ev, Engine& e, const Letterbox& box, int windowW, int windowH);
  bool CloseRequested() const { return closeRequested_; }
  // Focus or background change; a loss lifts every pointer, key and pad button.
  void FocusEvent(Engine& e, InputEvent::Kind kind);

  // The key name used for a key code ("Escape" for the Android back key).
  static std::string KeyName(int32_t keycode);
  static float StickValue(int16_t raw);

  int PadCount() const { return int(pads_.size()); }
  // Rumbles every pad that can; in a browser the phone vibrates instead.
  void Vibrate(int milliseconds);

 private:
  int TouchPointer(int64_t fingerId, bool create);
  int PadIndexFor(int32_t instanceId) const;

  bool mouseHeld_ = false;
  bool closeRequested_ = false;
  std::map<int64_t, int> fingers_;  // SDL finger id -> finger index
  struct Pad {
    SDL_GameController* controller = nullptr;
    int index = 0;
  };
  std::map<int32_t, Pad> pads_;  // joystick instance id -> pad
};

}  // namespace eng
