/*
 * Holds the state of keys, pads and named inputs that the game queries, and reports changes to the
 * listener. Raw events update the held sets and the per-frame down and up sets; the named queries
 * read those through the bindings. BeginFrame empties the per-frame sets, so it has to run before
 * a frame's events are fed in, or their presses are lost. FocusChanged joins this state with the
 * UI's pointers and the sound when the window loses focus or goes to the background.
 */
#include "engine/input/input.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

namespace eng {

void FocusChanged(Engine& e, InputEvent::Kind kind) {
  using K = InputEvent::Kind;
  Input& in = e.input();
  InputEvent ev;
  ev.kind = kind;
  // Reported before anything lifts. Input::ReleaseAll sends no key-up events of its own, so a
  // listener has to take the loss itself as the release.
  in.Report(ev);
  if (kind == K::FocusLost || kind == K::Background) {
    e.ui().ReleaseAll();
    in.ReleaseAll();
  }
  switch (kind) {
    case K::FocusGained: in.focused_ = true; break;
    case K::FocusLost:
      // A window that never had the focus (the offscreen driver's) has not
      // been looked away from.
      if (in.focused_) in.LookAway();
      // A second loss without a gain in between is then not another look away.
      in.focused_ = false;
      break;
    case K::Background:
      in.LookAway();
      // hidden_ makes the sound call happen once per stretch in the background, even when several
      // Background events arrive in a row.
      if (!in.hidden_) audio::SetInBackground(true);
      in.hidden_ = true;
      break;
    case K::Foreground:
      // The match stays paused until the player resumes it; only the sound goes on.
      if (in.hidden_) audio::SetInBackground(false);
      in.hidden_ = false;
      break;
    default: break;
  }
}

Input::Input() = default;

Input::~Input() {
  if (hidden_) audio::SetInBackground(false);
}

void Input::ResetBindings() {
  axes_.clear();
  buttons_.clear();
}

// Held keys, held buttons and stick values carry over; only what belongs to a single frame is
// cleared.
void Input::BeginFrame() {
  lookedAway_ = false;
  down_.clear();
  up_.clear();
  padDown_.clear();
}

void Input::KeyDown(const std::string& key) {
  if (!held_.insert(key).second) return;  // key repeat is not a new press
  down_.insert(key);
  Report({InputEvent::Kind::KeyDown, 0, 0, {}, 0, key, {}});
}

void Input::KeyUp(const std::string& key) {
  // A key already lifted by ReleaseAll is no longer held, so its real key-up arriving later is
  // ignored.
  if (!held_.erase(key)) return;
  up_.insert(key);
  Report({InputEvent::Kind::KeyUp, 0, 0, {}, 0, key, {}});
}

// The key stays in held_, so a repeat cannot bring the press back; it has to go up first.
bool Input::TakeKeyDown(const std::string& key) { return down_.erase(key) > 0; }

bool Input::GetKey(const std::string& key) const { return held_.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) const { return down_.count(key) > 0; }
bool Input::GetKeyUp(const std::string& key) const { return up_.count(key) > 0; }

void Input::SetPadAxis(int pad, int axis, float value) {
  // Only NaN differs from itself. It would slip through the clamp and never equal the stored
  // value, so every call would be reported.
  if (!(value == value)) value = 0;
  value = value < -1 ? -1 : (value > 1 ? 1 : value);
  auto& axes = padAxes_[pad];
  auto it = axes.find(axis);
  // The first value of an axis is stored and reported even when it is 0.
  if (it != axes.end() && it->second == value) return;
  axes[axis] = value;
  Report({InputEvent::Kind::PadAxis, pad, axis, {}, value, {}, {}});
}

void Input::SetPadButton(int pad, const std::string& button, bool down) {
  auto& held = padHeld_[pad];
  if (down) {
    if (!held.insert(button).second) return;
    // Stays until BeginFrame even if the button lifts within the same frame, so a quick tap is
    // still seen.
    padDown_[pad].insert(button);
  } else if (!held.erase(button)) {
    return;
  }
  Report({down ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp, pad, 0, {}, 0, button, {}});
}

void Input::PadAdded(int pad, const std::string& name) {
  Report({InputEvent::Kind::PadAdded, pad, 0, {}, 0, name, {}});
  Log("input: gamepad " + std::to_string(pad) + " connected (" + (name.empty() ? "unnamed" : name) + ")");
}

// Drops what the pad held without reporting button-ups; the PadRemoved event stands for them.
void Input::PadRemoved(int pad) {
  padAxes_.erase(pad);
  padHeld_.erase(pad);
  padDown_.erase(pad);
  Report({InputEvent::Kind::PadRemoved, pad, 0, {}, 0, {}, {}});
  Log("input: gamepad " + std::to_string(pad) + " removed");
}

bool Input::PadButtonHeld(int pad, const std::string& b) const {
  // An empty name in a binding means no button is bound.
  if (b.empty()) return false;
  auto it = padHeld_.find(pad);
  return it != padHeld_.end() && it->second.count(b);
}

bool Input::PadButtonDown(int pad, const std::string& b) const {
  if (b.empty()) return false;
  auto it = padDown_.find(pad);
  return it != padDown_.end() && it->second.count(b);
}

// The value furthest from 0 among all bindings wins, and on a tie the one considered first. A key
// giving -1 beats a stick at 0.6; both keys of one binding held cancel to 0.
float Input::GetAxisRaw(const std::string& name) const {
  // Asked every frame for every player: with no key, button or stick in
  // play there is nothing to look up.
  if (held_.empty() && padHeld_.empty() && padAxes_.empty()) return 0;
  auto it = axes_.find(name);
  if (it == axes_.end()) return 0;
  float best = 0;
  auto consider = [&best](float v) {
    if (std::fabs(v) > std::fabs(best)) best = v;
  };
  for (const AxisBinding& b : it->second) {
    float k = 0;
    if (!b.positiveKey.empty() && GetKey(b.positiveKey)) k += 1;
    if (!b.negativeKey.empty() && GetKey(b.negativeKey)) k -= 1;
    consider(k);
    if (b.pad >= 0) {
      float d = 0;
      if (PadButtonHeld(b.pad, b.padPositiveButton)) d += 1;
      if (PadButtonHeld(b.pad, b.padNegativeButton)) d -= 1;
      consider(d);
      auto pa = padAxes_.find(b.pad);
      if (pa != padAxes_.end()) {
        auto ax = pa->second.find(b.padAxis);
        // Past the dead zone the value is not rescaled: 0.2 is dropped, 0.25 comes through as
        // 0.25.
        if (ax != pa->second.end() && std::fabs(ax->second) >= kDeadZone) consider(ax->second);
      }
    }
  }
  return best;
}

bool Input::GetButtonDown(const std::string& name) const {
  if (down_.empty() && padDown_.empty()) return false;  // nothing went down this frame
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  for (const std::string& k : it->second.keys)
    if (GetKeyDown(k)) return true;
  // A pad of -1, the default, means the binding has keys only.
  return it->second.pad >= 0 && PadButtonDown(it->second.pad, it->second.padButton);
}

bool Input::GetButton(const std::string& name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) return false;
  for (const std::string& k : it->second.keys)
    if (GetKey(k)) return true;
  return it->second.pad >= 0 && PadButtonHeld(it->second.pad, it->second.padButton);
}

// Held keys move to up_, so GetKeyUp sees them this frame, while down_ is left alone and a press
// from this frame still counts. Sticks go to 0 but keep their entries, so a pad that then sends 0
// reports nothing new.
void Input::ReleaseAll() {
  for (const std::string& k : held_) up_.insert(k);
  held_.clear();
  padHeld_.clear();
  for (auto& [pad, axes] : padAxes_)
    for (auto& [a, v] : axes) v = 0;
}

void Input::Vibrate(int milliseconds) {
  // Traced before the check, so the event is there even with no vibrator set.
  Trace::Event("vibrate", {{"ms", int64_t(milliseconds)}});
  if (vibrator_) vibrator_(milliseconds);
}

}  // namespace eng
