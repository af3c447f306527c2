#pragma once
// Animation state the drawing reads to pose the procedural art.
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

// Boolean parameters and a named state that can be played.
class Animator : public Component {
 public:
  // Run on unscaled time (a card that animates while the game is frozen).
  bool useUnscaledTime = false;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
  }
  void Play(const std::string& state) { state_ = state; stateTime_ = 0; }
  const std::string& State() const { return state_; }
  double StateTime() const { return stateTime_; }  // seconds in the state (scaled unless useUnscaledTime)
  void Update() override;
  const std::map<std::string, bool>& Bools() const { return bools_; }

 private:
  std::map<std::string, bool> bools_;
  std::string state_;
  double stateTime_ = 0;
};

// Named clips of set lengths. The first clip marked autoPlay starts when the
// component wakes. Runs on scaled time.
class ClipAnimation : public Component {
 public:
  struct Clip {
    std::string name;
    float length = 1;   // seconds
    bool loop = false;
    bool autoPlay = false;
  };
  std::vector<Clip> clips;
  bool useUnscaledTime = false;  // see Animator

  void Awake() override;
  void Update() override;
  bool Play(const std::string& name);  // false when there is no such clip
  void Stop();
  bool IsPlaying() const { return playing_; }
  const std::string& Current() const { return current_; }
  float ClipTime() const { return clipTime_; }   // seconds into the current clip
  float Progress() const;                         // 0..1 of the current clip

 private:
  const Clip* Find(const std::string& name) const;
  std::string current_;
  float clipTime_ = 0;
  bool playing_ = false;
};

}  // namespace eng
