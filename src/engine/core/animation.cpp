/*
 * Moves the time of animation states and clips forward each frame, scaled or unscaled, looking the
 * current clip up by name every time so that its entry may change or vanish between frames.
 */
#include "engine/core/animation.h"

#include <cmath>

#include "engine/core/engine.h"

namespace eng {

void Animator::Update() {
  stateTime_ += useUnscaledTime ? engine().UnscaledDeltaTime() : engine().DeltaTime();
}

const ClipAnimation::Clip* ClipAnimation::Find(const std::string& name) const {
  for (const Clip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void ClipAnimation::Awake() {
  for (const Clip& c : clips)
    if (c.autoPlay) {
      Play(c.name);
      break;
    }
}

bool ClipAnimation::Play(const std::string& name) {
  if (!Find(name)) return false;
  current_ = name;
  clipTime_ = 0;
  playing_ = true;
  return true;
}

void ClipAnimation::Stop() { playing_ = false; }

void ClipAnimation::Update() {
  if (!playing_) return;
  const Clip* c = Find(current_);
  if (!c) {
    playing_ = false;
    return;
  }
  clipTime_ += float(useUnscaledTime ? engine().UnscaledDeltaTime() : engine().DeltaTime());
  if (clipTime_ >= c->length) {
    if (c->loop && c->length > 0) {
      // The overshoot is kept so that a loop does not drift: 1.25 s into a clip of 1 s goes on
      // from 0.25.
      clipTime_ = std::fmod(clipTime_, c->length);
    } else {
      clipTime_ = c->length;
      playing_ = false;
    }
  }
}

float ClipAnimation::Progress() const {
  const Clip* c = Find(current_);
  // Without a usable length there is nothing to divide by: playing reads as 0, stopped as 1.
  if (!c || c->length <= 0) return playing_ ? 0.0f : 1.0f;
  float p = clipTime_ / c->length;
  return p < 0 ? 0 : (p > 1 ? 1 : p);
}

}  // namespace eng
