/*
 * Writes a gold gain into digit sprites, leaves a sparkle and a trace event at the starting point,
 * then lifts its own node in a routine that ends by destroying it. Start separately picks the word
 * picture by language.
 */
#include "screens/gold_text_effect.h"

#include <cmath>
#include <string>

#include "engine/core/trace.h"
#include "profile/game_manager.h"

void GoldTextEffect::ShowGoldEffect(int gold) { StartRoutine(ShowGoldEffectAnimation(gold)); }

eng::Routine GoldTextEffect::ShowGoldEffectAnimation(int gold) {
  const int F = kRiseSteps;
  const std::string t = std::to_string(gold < 0 ? 0 : gold);  // gains are never negative
  const int L = int(t.size());
  for (int k = 0; k < int(Numbers.size()); ++k) {
    eng::SpriteRenderer* slot = Numbers[size_t(k)];
    if (!slot) continue;
    // Slots fill from the right. With 150, L is 3: slots 0, 1 and 2 take the digits 0, 5 and 1,
    // slot 3 the plus, and higher slots are emptied.
    if (k > L)
      slot->sprite = {};
    else if (k == L)
      slot->sprite = plus;
    else
      slot->sprite = Number[size_t(t[size_t(L - 1 - k)] - '0')];
  }
  eng::Engine& e = engine();
  const eng::Vec3 start = node()->Position();
  // Traced to a ten-thousandth of a unit: -5.2f reads -5.2, not its float digits.
  auto at = [](float v) { return std::round(double(v) * 1e4) / 1e4; };
  eng::Trace::Event("gold", {{"amount", int64_t(gold)}, {"x", at(start.x)}, {"y", at(start.y)}});
  if (goldEffectPrefab) e.Instantiate(goldEffectPrefab, start, 0);

  auto rise = [this](float dy) {
    eng::Vec3 p = node()->Position();
    node()->SetPosition({p.x, p.y + dy, p.z});
  };
  rise(kJump);
  for (int i = 0; i < F; ++i) {
    // Twenty steps of 0.01 add 0.2 to the jump of 0.5, so the node ends 0.7 above its start.
    rise(kDrift / float(F));
    co_await eng::NextStep();
  }
  e.Destroy(node());
}

void GoldTextEffect::Start() {
  if (!GoldText) return;
  if (GameManager::Instance().GameLanguage() == "Korean") {
    GoldText->sprite = GoldTextImg[0];
  } else {
    GoldText->sprite = GoldTextImg[1];
    GoldText->node()->SetLocalPosition({0.48f, 0, 0});
  }
}
