/*
 * Decides which score trophies a best score reaches, by comparing it with their thresholds.
 */
#include "profile/trophies.h"

#include "profile/game_consts.h"
#include "profile/game_ids.h"

static_assert(Trophies::Count == int(GameIds::Achievement::ScoreAchievement.size()),
              "one trophy per score achievement");

int Trophies::Need(int n) { return GameConsts::AchievementUnlockScore[size_t(n - 1)]; }

// The range check must come first, since Need indexes unchecked.
bool Trophies::Reached(int n, int best) { return n >= 1 && n <= Count && best >= Need(n); }

int Trophies::FirstReached(int before, int after) {
  // Counts down, so a jump past several trophies reports the highest.
  for (int n = Count; n >= 1; --n)
    if (Reached(n, after) && !Reached(n, before)) return n;
  return 0;
}
