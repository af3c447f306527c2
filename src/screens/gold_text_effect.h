#pragma once
// The floating gold gain: "+N" in digit pictures beside the word for gold,
// jumping up where the gold was earned, drifting a little higher for 20
// physics steps and then removing itself. A second effect (a sparkle) is left
// at the starting point.
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/core/routine.h"

class GoldTextEffect : public eng::Component {
 public:
  // Template fields, in declaration order.
  std::array<eng::Sprite, 10> Number;         // digit pictures 0..9
  eng::Sprite plus;
  std::vector<eng::SpriteRenderer*> Numbers;  // slots, right to left: 0 is the units digit
  eng::Template goldEffectPrefab;             // the sparkle left at the start point
  eng::SpriteRenderer* GoldText = nullptr;    // the word picture
  std::array<eng::Sprite, 2> GoldTextImg;     // 0 Korean, 1 English

  // Called by the match right after creating the effect; returns at once.
  void ShowGoldEffect(int gold);

  void Start() override;

  static constexpr int kRiseSteps = 20;
  static constexpr float kJump = 0.5f;
  static constexpr float kDrift = 0.2f;

 private:
  eng::Routine ShowGoldEffectAnimation(int gold);
};
