/*
 * Fills the trophy rows and the record texts from the profile when the screen starts, then only
 * watches for the key that leaves it. The best score decides between lit and locked art for each
 * trophy, and Start traces the same result, one event a trophy. No profile value is kept here, so
 * another SetUI call repaints from the current ones.
 */
#include "screens/trophy_gui.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

void TrophyGui::Start() {
  SetUI();
  const int best = GameManager::Instance().HighScore();
  for (int n = 1; n <= Trophies::Count; ++n)
    eng::Trace::Event("trophy", {{"n", int64_t(n)}, {"reached", Trophies::Reached(n, best)}});
}

void TrophyGui::Update() {
  if (engine().input().GetKeyDown("Escape")) BackToMain();
}

void TrophyGui::BackToMain() {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::Button);
  engine().LoadScene("Main");
}

void TrophyGui::SetUI() {
  GameManager& gm = GameManager::Instance();
  for (int n = 1; n <= Trophies::Count; ++n) {
    // Trophies are numbered from 1 and the arrays from 0, so trophy 1 takes index 0.
    const Row& row = Rows[size_t(n - 1)];
    const bool reached = Trophies::Reached(n, gm.HighScore());
    if (row.Frame) row.Frame->sprite = reached ? RowLit : RowLocked;
    if (row.Picture) row.Picture->sprite = reached ? LitImg[size_t(n - 1)] : LockedImg[size_t(n - 1)];
    if (row.ReachedMark) row.ReachedMark->SetActive(reached);
    if (row.Name) {
      row.Name->color = reached ? NameLit : NameLocked;
      row.Name->SetText(Strings::TrophyName(n));
    }
    if (row.Need) row.Need->SetText(Strings::TrophyNeed(n));
  }
  auto show = [](eng::Text* t, int value) {
    if (t) t->SetText(std::to_string(value));
  };
  show(RecordMatches, gm.RecordMatches());
  show(RecordCatches, gm.RecordCatches());
  show(RecordGold, gm.RecordGold());
  show(RecordBest, gm.RecordBest());
}
