// The records a single-player match leaves in the profile: one match, its
// catches and the gold it paid, a continued match counted once.
#include <gtest/gtest.h>

#include "match_pva_fixture.h"
#include "platform/prefs.h"

using pva_test::Own;
using pva_test::PvaFixture;

namespace {

GameManager& GM() { return GameManager::Instance(); }

struct Records {
  int matches, catches, gold;
};

void ExpectRecords(Records want) {
  EXPECT_EQ(GM().RecordMatches(), want.matches);
  EXPECT_EQ(GM().RecordCatches(), want.catches);
  EXPECT_EQ(GM().RecordGold(), want.gold);
  // Saved as they are held (a record never written reads as 0).
  EXPECT_EQ(plat::GuardedPrefs::GetInt("RecordMatches_v1", 0), want.matches);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("RecordCatches_v1", 0), want.catches);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("RecordGold_v1", 0), want.gold);
}

}  // namespace

TEST(MatchPvaRecords, AResultCountsTheMatchItsCatchesAndTheGoldPaid) {
  PvaFixture f(1);
  Own(1);  // 2.5 % gold bonus
  GM().AddRecords(2, 5, 300);  // earlier play
  f.Start();
  f.Score(2, 3);  // 10 + 20 + 30 kill gold
  f.Score(0);     // the computer's catches are not the player's
  f.Gold(120);    // 180 in all
  ExpectRecords({2, 5, 300});  // nothing before the result
  f.RunToResult();
  ExpectRecords({3, 8, 300 + 180 + 4});  // 4.5 rounds to 4
}

TEST(MatchPvaRecords, AContinuedMatchCountsOnce) {
  PvaFixture f(1);
  Own(1);
  f.Start();
  f.Score(2, 2);  // 30 gold
  f.Gold(120);    // 150, bonus 3.75 -> 4
  f.RunToResult();
  f.env.Frames(60);
  ExpectRecords({1, 2, 154});

  f.c->FinishedViewAds();
  ExpectRecords({1, 2, 154});  // the continue takes no record back
  f.Score(2);  // 30 more: 180, bonus 4.5 -> 4
  f.RunToResult();
  ExpectRecords({1, 3, 184});
  EXPECT_EQ(GM().Gold(), 184) << "the records follow the gold the match paid";
}

TEST(MatchPvaRecords, AMatchWithoutCatchesStillCounts) {
  PvaFixture f(1);
  f.Start();
  f.RunToResult();
  ExpectRecords({1, 0, 0});
}
