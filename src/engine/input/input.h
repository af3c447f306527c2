#pragma once
// Keyboard, gamepad and named inputs. Keys are named like SDL's key names
// ("Escape", "Left", "Right", "Space", "A", "Return"...). Named axes and
// buttons are bound to keys and gamepads by whoever uses them; a fresh Input
// knows no names.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/screen.h"

namespace eng {

class Engine;

// One input the game heard, as it reached the engine: what a recording of a
// play holds. Only inputs that change something are reported.
struct InputEvent {
  enum class Kind {
    PointerDown, PointerMove, PointerUp,  // id, pos (canvas), name: the button under it or ""
    KeyDown, KeyUp,                       // name
    PadAxis,                              // id (pad), axis, value
    PadButtonDown, PadButtonUp,           // id (pad), name
    PadAdded, PadRemoved,                 // id (pad), name (added: the pad's name)
    FocusLost, FocusGained, Background, Foreground,
    Screen,                               // screen: the window took another size or insets
  };
  Kind kind = Kind::KeyDown;
  int id = 0;
  int axis = 0;
  Vec2 pos{};
  float value = 0;
  std::string name;
  eng::Screen screen;
};

// The window lost or got back the focus, or the app went to or came back
// from the background (a hidden or minimised window is in the background).
// A loss lifts every pointer, key and pad button (nothing clicks); losing a
// focus the window had, or going to the background, is looking away (a
// running match pauses), and in the background every sound holds until the
// game is back. Reported to the input listener like any input, so a replay
// does the same.
void FocusChanged(Engine& e, InputEvent::Kind kind);

class Input {
 public:
  Input();
  ~Input();  // a game that goes away in the background lets its sound go on
  // Frame boundary: keys pressed/released this frame become "last frame".
  void BeginFrame();

  // Raw key events (from the window or an input script).
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  bool GetKey(const std::string& key) const;       // held
  bool GetKeyDown(const std::string& key) const;   // went down this frame
  bool GetKeyUp(const std::string& key) const;     // went up this frame
  // Uses up this frame's press: true when the key went down this frame, and
  // from then on GetKeyDown reports it no more (the key stays held).
  bool TakeKeyDown(const std::string& key);

  // Gamepads by index: axis value -1..1 and buttons.
  void SetPadAxis(int pad, int axis, float value);
  void SetPadButton(int pad, const std::string& button, bool down);
  // A pad came or went (logged).
  void PadAdded(int pad, const std::string& name);
  void PadRemoved(int pad);

  // Named inputs.
  float GetAxisRaw(const std::string& name) const;       // -1, 0 or 1 for keys; stick value for pads
  bool GetButtonDown(const std::string& name) const;     // went down this frame
  bool GetButton(const std::string& name) const;

  // A pad's stick axis (padAxis) and, optionally, two pad buttons (the d-pad).
  struct AxisBinding {
    std::string negativeKey, positiveKey;
    int pad = -1;
    int padAxis = 0;
    std::string padNegativeButton, padPositiveButton;
  };
  // Stick values nearer 0 than this read as 0.
  static constexpr float kDeadZone = 0.25f;
  struct ButtonBinding { std::vector<std::string> keys; int pad = -1; std::string padButton; };
  void BindAxis(const std::string& name, std::vector<AxisBinding> b) { axes_[name] = std::move(b); }
  void BindButton(const std::string& name, ButtonBinding b) { buttons_[name] = std::move(b); }
  // Forgets every binding, as a new Input starts.
  void ResetBindings();

  // Focus lost: every key and pad button lifts.
  void ReleaseAll();

  // The player looked away this frame: the window lost the focus it had, was
  // minimised, or the app went to the background. A running match pauses.
  void LookAway() { lookedAway_ = true; }
  bool LookedAway() const { return lookedAway_; }

  // A short buzz in the player's hand: the phone vibrates where the browser
  // can, pads rumble on the desktop. Traced as "vibrate" with its length in
  // ms; the window sets how (headless, only the trace).
  void Vibrate(int milliseconds);
  void SetVibrator(std::function<void(int)> v) { vibrator_ = std::move(v); }
  // Hears every input that reaches the engine (keys, pads, pointers, focus).
  void SetListener(std::function<void(const InputEvent&)> l) { listener_ = std::move(l); }
  bool Listening() const { return bool(listener_); }
  void Report(const InputEvent& ev) const {
    if (listener_) listener_(ev);
  }

 private:
  bool PadButtonHeld(int pad, const std::string& b) const;
  bool PadButtonDown(int pad, const std::string& b) const;
  std::set<std::string> held_, down_, up_;
  bool lookedAway_ = false;
  bool focused_ = false;  // a focus loss counts only after a gain
  bool hidden_ = false;   // minimised or in the background: the sound holds
  std::map<int, std::map<int, float>> padAxes_;
  std::map<int, std::set<std::string>> padHeld_, padDown_;
  std::map<std::string, std::vector<AxisBinding>> axes_;
  std::map<std::string, ButtonBinding> buttons_;
  std::function<void(const InputEvent&)> listener_;
  std::function<void(int)> vibrator_;
  friend void FocusChanged(Engine& e, InputEvent::Kind kind);
};

}  // namespace eng
