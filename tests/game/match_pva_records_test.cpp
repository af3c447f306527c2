// The records a single-player match leaves in the profile (one match, its
// catches and the gold it paid, a continued match counted once) and the
// result card's mark of a trophy reached for the first time.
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

TEST(MatchPvaNewTrophy, TheResultMarksTheHighestTrophyItReachedFirst) {
  struct Case {
    const char* lang;
    int best, score;  // the best before the match, the match's score
    int trophy;       // marked; 0 for no mark
    const char* caption;
    const char* name;
  } cases[] = {
      {"English", 0, 2, 0, "", ""},
      {"English", 0, 3, 1, "New trophy!", "Bronze"},
      {"Korean", 0, 3, 1, "새 트로피!", "브론즈"},
      {"English", 2, 12, 3, "New trophy!", "Gold"},  // three at once: the highest is marked
      {"Korean", 4, 5, 2, "새 트로피!", "브론즈 마스터"},
      {"English", 10, 14, 0, "", ""},  // a new best, but no new trophy
      {"English", 20, 20, 0, "", ""},  // no new best
      {"English", 19, 25, 5, "New trophy!", "Master"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.best) + " -> " + std::to_string(c.score));
    PvaFixture f(1, c.lang);
    GM().SetHighScore(c.best);
    f.Start();
    f.Score(2, c.score);
    f.RunToResult();
    EXPECT_EQ(f.Shown(f.c->NewTrophy), c.trophy > 0);
    if (c.trophy > 0) {
      EXPECT_EQ(f.c->NewTrophyImage->sprite.path, "trophy" + std::to_string(c.trophy));
      EXPECT_EQ(f.c->NewTrophyCaption->Value(), c.caption);
      EXPECT_EQ(f.c->NewTrophyName->Value(), c.name);
    }
  }
}

TEST(MatchPvaNewTrophy, AfterAContinueOnlyWhatTheSecondResultReachedIsNew) {
  struct Case {
    int first, more;  // catches before the continue, and after it
    const char *firstMark, *secondMark;  // "" for no mark
  } cases[] = {{3, 1, "Bronze", ""}, {4, 1, "Bronze", "Bronze Master"}, {0, 3, "", "Bronze"}, {2, 0, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.more));
    PvaFixture f(1);
    f.Start();
    f.Score(2, c.first);
    f.RunToResult();
    f.env.Frames(60);  // the card is down
    EXPECT_EQ(f.Shown(f.c->NewTrophy) ? f.c->NewTrophyName->Value() : "", c.firstMark);
    f.c->FinishedViewAds();
    f.Score(2, c.more);
    f.RunToResult();
    EXPECT_EQ(f.Shown(f.c->NewTrophy) ? f.c->NewTrophyName->Value() : "", c.secondMark);
  }
}
