// The real binary: a match with a best of 10 marks its new trophy on the
// result card, lights the first three in the room and counts one match and its
// catches; the room from the title and back; a record edited outside the game
// wipes the profile as any other saved value does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "support/png_shot.h"
#include "support/pva_aimer.h"
#include "support/run_binary.h"
#include "support/saved_prefs.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using test_support::ReadLines;
using test_support::RunZorbo;
using test_support::TempDir;
using test_support::Values;
using Strs = std::vector<std::string>;

struct Profile {
  TempDir dir{"zorbo_e2e_trophies"};
  std::string Data() const { return dir / "data"; }

  void Seed() {
    plat::GuardedPrefs::Reset();
    plat::SetDataDir(Data());
    plat::GuardedPrefs::SetInt("Gold_v1", 900);
    plat::GuardedPrefs::SetInt("HighScore_v1", 12);
    plat::GuardedPrefs::SetInt("RecordMatches_v1", 6);
    plat::GuardedPrefs::SetInt("RecordCatches_v1", 31);
    plat::GuardedPrefs::SetInt("RecordGold_v1", 2200);
    plat::GuardedPrefs::SetString("SkinUnlock_v2", "Basic,Croma Blue");
    plat::GuardedPrefs::Reset();
  }
  // Changes a saved value behind the store's back, as an outside editor would.
  void EditOutside(const std::string& key, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(plat::PrefStore::DatabasePath(Data()).c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE prefs SET value = '" + value + "' WHERE key = '" + key + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1) << key << " was not saved";
    sqlite3_close(db);
  }
  int SavedInt(const std::string& key) { return test_support::SavedGuardedInt(Data(), key); }
  Strs Run(const std::string& script, long frames, const std::string& lang = "English",
           const std::string& flags = "") {
    std::ofstream(dir / "play.txt") << script;
    EXPECT_EQ(RunZorbo("--headless --scene Main --frames " + std::to_string(frames) + " --input " + (dir / "play.txt") +
                       " --trace " + (dir / "trace.jsonl") + " --data-dir " + Data() + " --lang " + lang + " " + flags),
              0);
    return ReadLines(dir / "trace.jsonl");
  }
};

Strs Reached(const Strs& trace) { return Values(trace, "trophy", "reached"); }

}  // namespace

TEST(TrophiesE2E, AMatchWithABestOfTenLightsTheFirstThreeAndCountsOnce) {
  // Ten catches of the computer held at its lowest skill, found run by run.
  test_support::Aimer aim;
  aim.flags = "--computer-skill 0";
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(aim.NextCatch()) << "catch " << k + 1;
  const std::string flags = "--seed 7 --ads house --computer-skill 0";
  std::map<std::string, std::vector<float>> cards;
  for (const char* lang : {"English", "Korean"}) {
    SCOPED_TRACE(lang);
    const bool korean = std::string(lang) == "Korean";
    Profile p;  // empty: a first start
    const long frozen = test_support::FrameOf(p.Run(aim.script, 30000, lang, flags), "timescale", "value", "0");
    ASSERT_GT(frozen, 0);
    auto at = [&](long d) { return std::to_string(frozen + d); };
    std::filesystem::remove_all(p.Data());  // the same match again, from the same first start
    // Past the interstitial to the title, and into the room.
    const std::string card = p.dir / "card.png", room = p.dir / "room.png";
    const Strs t = p.Run(aim.script + at(20) + " click AdClose\n" + at(60) + " click Home\n" + at(100) +
                             " click Trophies\n",
                         frozen + 130, lang,
                         flags + " --screenshot " + at(50) + ":" + card + " --screenshot " + at(120) + ":" + room);
    EXPECT_EQ(Values(t, "scene", "name"), (Strs{"Main", "PlayerVsComputer", "Main", "Trophies"}));
    EXPECT_EQ(Values(t, "text", "value", "node", "ResultScoreText"), Strs{"10"});
    // The result card marks the highest trophy the match reached first.
    EXPECT_EQ(Values(t, "text", "value", "node", "NewTrophyCaption"), Strs{korean ? "새 트로피!" : "New trophy!"});
    EXPECT_EQ(Values(t, "text", "value", "node", "NewTrophyName"), Strs{korean ? "골드" : "Gold"});
    // The room lights the first three and shows what the others need.
    EXPECT_EQ(Reached(t), (Strs{"true", "true", "true", "false", "false"}));
    EXPECT_EQ(Values(t, "text", "value", "node", "TrophyNeed4"), Strs{korean ? "최고 점수 15" : "Best score 15"});
    EXPECT_EQ(Values(t, "text", "value", "node", "RecordMatches"), Strs{"1"});
    EXPECT_EQ(Values(t, "text", "value", "node", "RecordCatches"), Strs{"10"});
    EXPECT_EQ(Values(t, "text", "value", "node", "RecordGold"), Values(t, "text", "value", "node", "ResultGoldText"));
    EXPECT_EQ(Values(t, "text", "value", "node", "RecordBest"), Strs{"10"});
    EXPECT_EQ(p.SavedInt("RecordMatches_v1"), 1);
    EXPECT_EQ(p.SavedInt("RecordCatches_v1"), 10);
    for (const std::string& shot : {card, room}) {
      test_support::Shot png(shot);
      ASSERT_FALSE(test_support::GreyGrid(png).empty()) << shot;
    }
    cards[lang] = test_support::GreyGrid(test_support::Shot(card));
  }
  // The mark's words differ between the languages.
  EXPECT_GT(test_support::GreyMeanDiff(cards["English"], cards["Korean"]), 0.02);
}

TEST(TrophiesE2E, FromTheTitleAndBackShowingTheSavedProfile) {
  Profile p;
  p.Seed();
  const Strs t = p.Run("30 click Trophies\n60 click Home\n90 click Trophies\n120 key Escape\n", 150);
  EXPECT_EQ(Values(t, "scene", "name"), (Strs{"Main", "Trophies", "Main", "Trophies", "Main"}));
  EXPECT_EQ(Values(t, "trophy", "n"), (Strs{"1", "2", "3", "4", "5", "1", "2", "3", "4", "5"}));
  EXPECT_EQ(Reached(t), (Strs{"true", "true", "true", "false", "false", "true", "true", "true", "false", "false"}));
  // Each visit shows them afresh.
  EXPECT_EQ(Values(t, "text", "value", "node", "RecordMatches"), (Strs{"6", "6"}));
  EXPECT_EQ(Values(t, "text", "value", "node", "RecordCatches"), (Strs{"31", "31"}));
  EXPECT_EQ(Values(t, "text", "value", "node", "RecordGold"), (Strs{"2200", "2200"}));
  EXPECT_EQ(Values(t, "text", "value", "node", "RecordBest"), (Strs{"12", "12"}));
  EXPECT_EQ(p.SavedInt("Gold_v1"), 900) << "looking pays nothing";
}

TEST(TrophiesE2E, ARecordEditedOutsideTheGameWipesTheProfile) {
  for (const char* key : {"RecordMatches_v1", "RecordCatches_v1", "RecordGold_v1"}) {
    SCOPED_TRACE(key);
    Profile p;
    p.Seed();
    p.EditOutside(key, "99999");
    const Strs t = p.Run("30 click Trophies\n", 60);
    bool told = false;
    for (const std::string& line : Values(t, "log", "text"))
      if (line.find("altered") != std::string::npos) told = true;
    EXPECT_TRUE(told) << "a clear line says why";
    EXPECT_EQ(Reached(t), (Strs{"false", "false", "false", "false", "false"}));
    for (const char* shown : {"RecordMatches", "RecordCatches", "RecordGold", "RecordBest"})
      EXPECT_EQ(Values(t, "text", "value", "node", shown), Strs{"0"}) << shown;
    for (const char* saved : {"Gold_v1", "HighScore_v1", "RecordMatches_v1", "RecordCatches_v1", "RecordGold_v1"})
      EXPECT_EQ(p.SavedInt(saved), 0) << saved;
  }
}
