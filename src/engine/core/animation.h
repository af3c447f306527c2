#pragma once
// Animation state the drawing reads to pose the procedural art.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/node.h"

namespace eng {

// Boolean parameters and a named state that can be played.
class Animator : public Component {
 public:
  // Run on unscaled time (a card that animates while the game is frozen).
  bool useUnscaledTime = false;
  void SetBool(std::string_view name, bool v) {
    int i = Find(name);
    if (i >= 0) bools_[size_t(i)].second = v;
    else bools_.emplace_back(std::string(name), v);
  }
  bool GetBool(std::string_view name) const {  // false when never set
    int i = Find(name);
    return i >= 0 && bools_[size_t(i)].second;
  }
  void Play(const std::string& state) { state_ = state; stateTime_ = 0; }
  const std::string& State() const { return state_; }
  double StateTime() const { return stateTime_; }  // seconds in the state (scaled unless useUnscaledTime)
  void Update() override;
  // In the order first set.
  const std::vector<std::pair<std::string, bool>>& Bools() const { return bools_; }

 private:
  // A handful of names, read every frame by the looks: a plain list beats a tree.
  int Find(std::string_view name) const {
    for (size_t i = 0; i < bools_.size(); ++i)
      if (bools_[i].first == name) return int(i);
    return -1;
  }
  std::vector<std::pair<std::string, bool>> bools_;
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
