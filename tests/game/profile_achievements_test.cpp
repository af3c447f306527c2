// Score achievements handed on from the best score, in order, on every call;
// the trophies the game shows are reached by the same rule.
#include <gtest/gtest.h>

#include <set>

#include "platform/prefs.h"
#include "profile/game_ids.h"
#include "profile/game_manager.h"
#include "profile/trophies.h"
#include "profile_test_util.h"

using profile_test::Events;
using profile_test::Field;
using profile_test::ProfileEnv;
using Ach = GameIds::Achievement;

namespace {
// Gives the ids handed on since the trace was last cleared, in order and with repeats, so a test
// that wants one call's ids clears the trace before it.
std::vector<std::string> Unlocked() {
  std::vector<std::string> ids;
  for (const std::string& l : Events("achievement")) ids.push_back(Field(l, "id"));
  return ids;
}
}  // namespace

TEST(ProfileAchievements, IdentifiersInThresholdOrder) {
  // The order is part of the rule: a best score hands on the first ids of this array, so swapping
  // two would unlock the wrong one.
  EXPECT_EQ(Ach::ScoreAchievement,
            (std::array<std::string, 5>{Ach::Bronze5, Ach::BronzeMaster, Ach::Gold, Ach::Platinum,
                                        Ach::Master}));
  std::set<std::string> distinct(Ach::ScoreAchievement.begin(), Ach::ScoreAchievement.end());
  EXPECT_EQ(distinct.size(), 5u);
  for (const std::string& id : Ach::ScoreAchievement) EXPECT_FALSE(id.empty());
  EXPECT_FALSE(GameIds::LeaderboardId.empty());
}

TEST(ProfileAchievements, ReachedByBestScore) {
  // The expected ids are a prefix of this list. A best of 9 reaches 3 and 5 but not 10, so its
  // count is 2 and the first two are expected.
  const std::vector<std::string> all(Ach::ScoreAchievement.begin(), Ach::ScoreAchievement.end());
  struct Case {
    int best;
    size_t count;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3},
               {14, 3}, {15, 4}, {19, 4}, {20, 5}, {25, 5}, {30, 5}, {1000, 5}};
  for (const Case& c : cases) {
    ProfileEnv env;
    // Stored before the restart, so the profile loads it as a saved best score.
    plat::GuardedPrefs::SetInt("HighScore_v1", c.best);
    env.Restart();
    eng::Trace::Captured().clear();
    GameManager::Instance().UnlockScoreAchievement();
    std::vector<std::string> expected(all.begin(), all.begin() + long(c.count));
    EXPECT_EQ(Unlocked(), expected) << "best " << c.best;
    // Nothing is remembered: the next call hands everything on again.
    eng::Trace::Captured().clear();
    GameManager::Instance().UnlockScoreAchievement();
    EXPECT_EQ(Unlocked(), expected) << "best " << c.best << ", second call";
    // Trophies are numbered from 1, so trophy n is reached exactly when n is at most the count.
    for (int n = 1; n <= Trophies::Count; ++n)
      EXPECT_EQ(Trophies::Reached(n, c.best), size_t(n) <= c.count) << "trophy " << n << ", best " << c.best;
  }
}

// A threshold counts when it lies above the old best and not above the new one, and the highest
// such trophy wins. From 0 to 12 passes 3, 5 and 10 and gives 3; from 3 to 4 passes none and gives
// 0, as does a falling score.
TEST(ProfileAchievements, TrophyFirstReachedByARisingBest) {
  struct Case {
    int before, after, first;  // the highest trophy reached for the first time
  } cases[] = {{0, 2, 0}, {0, 3, 1}, {2, 3, 1}, {3, 4, 0}, {3, 3, 0}, {4, 5, 2}, {0, 12, 3},
               {9, 10, 3}, {10, 14, 0}, {14, 15, 4}, {0, 20, 5}, {19, 30, 5}, {20, 30, 0}, {12, 5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Trophies::FirstReached(c.before, c.after), c.first) << c.before << " -> " << c.after;
  EXPECT_EQ(Trophies::Need(1), 3);
  EXPECT_EQ(Trophies::Need(5), 20);
  // Numbers outside 1 to 5 are no trophies and stay unreached however high the score.
  EXPECT_FALSE(Trophies::Reached(0, 100));
  EXPECT_FALSE(Trophies::Reached(6, 100));
}

TEST(ProfileAchievements, FollowsARaisedBestScore) {
  ProfileEnv env;
  GameManager::Instance().UnlockScoreAchievement();
  EXPECT_TRUE(Unlocked().empty());
  GameManager::Instance().SetHighScore(10);
  GameManager::Instance().UnlockScoreAchievement();
  // The trace is not cleared in this test, so exactly three ids also show that raising the best
  // score hands on none by itself.
  EXPECT_EQ(Unlocked(), (std::vector<std::string>{Ach::Bronze5, Ach::BronzeMaster, Ach::Gold}));
}
