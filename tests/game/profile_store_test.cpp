// The profile singleton: first start, migration of the legacy unlock record,
// every change written at once, language rule, skins and seats.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/device.h"
#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "profile_test_util.h"

using profile_test::Events;
using profile_test::Field;
using profile_test::Logged;
using profile_test::ProfileEnv;
using Strs = std::vector<std::string>;

namespace {

GameManager& GM() { return GameManager::Instance(); }

// What a fresh process would read from the store on disk.
std::string SavedString(ProfileEnv& env, const std::string& key, const std::string& def = "<absent>") {
  GameManager::ResetInstanceForTest();
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(env.dir);
  return plat::GuardedPrefs::GetString(key, def);
}
int SavedInt(ProfileEnv& env, const std::string& key, int def = -999999) {
  GameManager::ResetInstanceForTest();
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(env.dir);
  return plat::GuardedPrefs::GetInt(key, def);
}

// Seeds the store before the profile is first touched.
void Seed(ProfileEnv& env, const std::vector<std::pair<std::string, std::string>>& strings,
          const std::vector<std::pair<std::string, int>>& ints = {}) {
  for (auto& [k, v] : strings) plat::GuardedPrefs::SetString(k, v);
  for (auto& [k, v] : ints) plat::GuardedPrefs::SetInt(k, v);
  env.Restart();
  eng::Trace::Captured().clear();
}

// n words "False" joined by ",".
std::string FalseWords(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? ",False" : "False";
  return s;
}

int PrefWrites(const std::string& key) {
  int n = 0;
  for (const std::string& l : Events("pref"))
    if (Field(l, "key") == key) ++n;
  return n;
}

// Runs `fn` in a child process (which a commit hook may kill) and waits for it.
bool InChild(const std::function<void()>& fn) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    fn();
    _exit(0);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid;
}

}  // namespace

TEST(ProfileStore, FirstStartOnAnEmptyStore) {
  for (const char* device : {"Korean", "English", "Japanese"}) {
    SCOPED_TRACE(device);
    ProfileEnv env(device);
    GameManager& gm = GM();
    EXPECT_EQ(gm.SkinUnlock(), Strs{"Basic"});
    EXPECT_EQ(gm.Gold(), 0);
    EXPECT_EQ(gm.HighScore(), 0);
    std::string lang = std::string(device) == "Korean" ? "Korean" : "English";
    EXPECT_EQ(gm.GameLanguage(), lang);
    EXPECT_EQ(gm.PlayerSkin(), SkinList::Basic);
    EXPECT_EQ(gm.Player1Skin(), SkinList::Basic);
    EXPECT_EQ(gm.Player2Skin(), SkinList::Basic);
    EXPECT_TRUE(gm.BgmOn);
    EXPECT_TRUE(gm.SfxOn);
    EXPECT_EQ(SavedString(env, "SkinUnlock_v2"), "Basic");
    EXPECT_EQ(SavedString(env, "GameLanguage"), lang);
    // The legacy record is only ever read.
    EXPECT_EQ(SavedString(env, "SkinUnlock_v1"), "<absent>");
    // Gold and best score are written by their changes only, not by loading.
    EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
    EXPECT_FALSE(plat::GuardedPrefs::HasKey("HighScore_v1"));
  }
}

TEST(ProfileStore, LegacyRecordMigration) {
  struct Case {
    const char* name;
    std::string legacy;
    Strs unlocks;
    const char* saved;
  } cases[] = {
      {"three words", "True,False,True", {"Basic", "Croma Blue"}, "Basic,Croma Blue"},
      {"only later skins", "False,True,False,False,True", {"Croma Black", "Croma Red"},
       "Croma Black,Croma Red"},
      // No "True" at all: the starting skin stays owned.
      {"no True", "False,False,False", {"Basic"}, "Basic"},
      {"empty record", "", {"Basic"}, "Basic"},
      // "true" and " True" are not the word True.
      {"not exactly True", "true, True,TRUE,True", {"Croma Purple"}, "Croma Purple"},
      // Words past the catalogue's end are ignored.
      {"longer than the catalogue",
       GameConsts::SkinInitiate() + ",True,True,True", {"Basic"}, "Basic"},
      {"last entry", FalseWords(21) + ",True", {"Legendary Zorovu"}, "Legendary Zorovu"},
      {"one past the last entry", FalseWords(22) + ",True", {"Basic"}, "Basic"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileEnv env;
    Seed(env, {{"SkinUnlock_v1", c.legacy}});
    EXPECT_EQ(GM().SkinUnlock(), c.unlocks);
    EXPECT_EQ(SavedString(env, "SkinUnlock_v2"), c.saved);
    EXPECT_EQ(SavedString(env, "SkinUnlock_v1"), c.legacy) << "legacy key left alone";
  }
}

TEST(ProfileStore, SavedListWinsOverTheLegacyRecord) {
  ProfileEnv env;
  Seed(env, {{"SkinUnlock_v1", "True,True,True,True"}, {"SkinUnlock_v2", "Basic,SEAL"}});
  EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "SEAL"}));
  EXPECT_EQ(PrefWrites("SkinUnlock_v2"), 0) << "a saved list is not rewritten at start";
}

TEST(ProfileStore, SavedListTakenAsItStands) {
  struct Case {
    const char* saved;
    Strs unlocks;
  } cases[] = {
      {"Basic,Croma Blue", {"Basic", "Croma Blue"}},
      {"Croma Blue", {"Croma Blue"}},
      {"Basic,,Golden Zorbo", {"Basic", "", "Golden Zorbo"}},
      {",", {"", ""}},
      {"SEAL,SEAL", {"SEAL", "SEAL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    ProfileEnv env;
    Seed(env, {{"SkinUnlock_v2", c.saved}});
    EXPECT_EQ(GM().SkinUnlock(), c.unlocks);
    // Written back unchanged by the next save.
    GM().GetSkin(SkinList::Basic);
    if (std::find(c.unlocks.begin(), c.unlocks.end(), "Basic") != c.unlocks.end()) {
      EXPECT_EQ(SavedString(env, "SkinUnlock_v2"), c.saved);
    }
  }
}

TEST(ProfileStore, ValuesSurviveARestart) {
  ProfileEnv env;
  GM().AddGold(2500);
  GM().SetHighScore(12);
  GM().GetSkin(SkinList::CromaRed);
  GM().SetLanguage("Korean");
  env.Restart();
  EXPECT_EQ(GM().Gold(), 500);
  EXPECT_EQ(GM().HighScore(), 12);
  EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "Croma Red"}));
  EXPECT_EQ(GM().GameLanguage(), "Korean");
  // Seats and switches are not saved.
  GM().SetPlayerSkin(0, SkinList::CromaRed);
  GM().BgmOn = false;
  env.Restart();
  EXPECT_EQ(GM().PlayerSkin(), SkinList::Basic);
  EXPECT_TRUE(GM().BgmOn);
}

TEST(ProfileStore, EveryChangeIsWrittenAtOnce) {
  ProfileEnv env;
  GM();
  eng::Trace::Captured().clear();
  GM().AddGold(30);
  EXPECT_EQ(SavedInt(env, "Gold_v1"), 30);
  GM().UseGold(100);
  EXPECT_EQ(GM().Gold(), -70);
  EXPECT_EQ(SavedInt(env, "Gold_v1"), -70);
  GM().SetHighScore(4);
  EXPECT_EQ(SavedInt(env, "HighScore_v1"), 4);
  GM().SetLanguage("English");
  EXPECT_EQ(SavedString(env, "GameLanguage"), "English");
}

TEST(ProfileStore, HighScoreOnlyRises) {
  ProfileEnv env;
  Seed(env, {}, {{"HighScore_v1", 7}});
  ASSERT_EQ(GM().HighScore(), 7);
  eng::Trace::Captured().clear();
  struct Step {
    int score, best, writes;
  } steps[] = {{5, 7, 0}, {7, 7, 0}, {-3, 7, 0}, {8, 8, 1}, {8, 8, 1}, {100, 100, 2}};
  for (const Step& s : steps) {
    GM().SetHighScore(s.score);
    EXPECT_EQ(GM().HighScore(), s.best) << s.score;
    EXPECT_EQ(PrefWrites("HighScore_v1"), s.writes) << s.score;
  }
  EXPECT_EQ(SavedInt(env, "HighScore_v1"), 100);
}

TEST(ProfileStore, GoldGoesBelowZeroAndIsSaved) {
  ProfileEnv env;
  GM().AddGold(50);
  GM().UseGold(100);
  EXPECT_EQ(GM().Gold(), -50);
  EXPECT_EQ(SavedInt(env, "Gold_v1"), -50);
  EXPECT_EQ(GM().Gold(), -50);
}

TEST(ProfileStore, GetSkinChargesOnlyNewSkins) {
  ProfileEnv env;
  GM().AddGold(10000);
  GM().GetSkin(SkinList::Circuit_Storm);
  EXPECT_EQ(GM().Gold(), 10000 - 6666);
  EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "StormCore"}));
  EXPECT_EQ(SavedString(env, "SkinUnlock_v2"), "Basic,StormCore");
  EXPECT_EQ(SavedInt(env, "Gold_v1"), 10000 - 6666);

  // Already owned: nothing charged, list unchanged, but written again.
  eng::Trace::Captured().clear();
  GM().GetSkin(SkinList::Circuit_Storm);
  EXPECT_EQ(GM().Gold(), 10000 - 6666);
  EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "StormCore"}));
  EXPECT_EQ(PrefWrites("SkinUnlock_v2"), 1);
  EXPECT_EQ(PrefWrites("Gold_v1"), 0);

  // Partner skins cost nothing; a price above the balance is the caller's check.
  GM().GetSkin(SkinList::LegendaryZorovu);
  GM().GetSkin(SkinList::Marine);
  EXPECT_EQ(GM().Gold(), 10000 - 6666 - 25000);
  EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "StormCore", "Legendary Zorovu", "Marine"}));
  EXPECT_EQ(SavedString(env, "SkinUnlock_v2"), "Basic,StormCore,Legendary Zorovu,Marine");
}

// Whatever stops the save of a purchase (a kill, a full disk) at its first or
// second write, the price is never taken without the skin.
TEST(ProfileStore, APurchaseIsSavedInOneWrite) {
  struct Case {
    const char* what;
    bool kill;  // else the disk is full
    int stopAt;  // the commit that does not happen
  } cases[] = {
      {"full disk at the first write", false, 1},
      {"full disk at the second write", false, 2},
      {"killed at the first write", true, 1},
      {"killed at the second write", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileEnv env;
    GM().AddGold(3000);
    env.Restart();  // no database open across the fork
    int commits = -1;  // counted once the profile is loaded (loading writes the language)
    plat::PrefStore::SetCommitHookForTest([&] {
      if (commits < 0 || ++commits != c.stopAt) return true;
      if (c.kill) _exit(0);
      return false;
    });
    auto buy = [&] {
      GM();
      commits = 0;
      GM().GetSkin(SkinList::CromaBlue);
    };
    if (c.kill) {
      ASSERT_TRUE(InChild(buy));
    } else {
      buy();
      EXPECT_EQ(GM().Gold(), 1000) << "the game holds the purchase";
    }
    plat::PrefStore::SetCommitHookForTest(nullptr);
    env.Restart();
    const Strs& owned = GM().SkinUnlock();
    bool hasSkin = std::find(owned.begin(), owned.end(), "Croma Blue") != owned.end();
    EXPECT_EQ(GM().Gold(), hasSkin ? 1000 : 3000) << (hasSkin ? "with" : "without") << " the skin";
  }
}

TEST(ProfileRecords, StartAtZeroOnAnOldProfileAndOnlyGrow) {
  ProfileEnv env;
  // Saved before the records existed: gold and a best score, no record keys.
  Seed(env, {{"SkinUnlock_v2", "Basic"}}, {{"Gold_v1", 700}, {"HighScore_v1", 9}});
  EXPECT_EQ(GM().RecordMatches(), 0);
  EXPECT_EQ(GM().RecordCatches(), 0);
  EXPECT_EQ(GM().RecordGold(), 0);
  EXPECT_EQ(GM().RecordBest(), 9) << "the best score is the best record";
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("RecordMatches_v1")) << "reading writes nothing";

  struct Step {
    int matches, catches, gold;  // added
    int wantMatches, wantCatches, wantGold, writes;
  } steps[] = {
      {1, 4, 130, 1, 4, 130, 3},
      {0, 2, 0, 1, 6, 130, 1},     // only what changed is written
      {-1, -5, -100, 1, 6, 130, 0},  // records never go down
      {1, 0, INT32_MAX, 2, 6, INT32_MAX, 2},  // and never wrap round
      {0, 0, 5, 2, 6, INT32_MAX, 1},
  };
  for (const Step& st : steps) {
    eng::Trace::Captured().clear();
    GM().AddRecords(st.matches, st.catches, st.gold);
    EXPECT_EQ(GM().RecordMatches(), st.wantMatches);
    EXPECT_EQ(GM().RecordCatches(), st.wantCatches);
    EXPECT_EQ(GM().RecordGold(), st.wantGold);
    EXPECT_EQ(PrefWrites("RecordMatches_v1") + PrefWrites("RecordCatches_v1") + PrefWrites("RecordGold_v1"),
              st.writes);
  }
  EXPECT_EQ(GM().Gold(), 700) << "records pay nothing";
  EXPECT_EQ(SavedInt(env, "RecordMatches_v1"), 2);
  EXPECT_EQ(SavedInt(env, "RecordCatches_v1"), 6);
  EXPECT_EQ(SavedInt(env, "RecordGold_v1"), INT32_MAX);
}

TEST(ProfileRecords, EarnedGoldIsPaidAndRecordedTogether) {
  for (bool kill : {false, true}) {
    SCOPED_TRACE(kill ? "killed at the write" : "written");
    ProfileEnv env;
    GM().AddGold(40);
    env.Restart();
    bool armed = false;
    plat::PrefStore::SetCommitHookForTest([&] {
      if (armed && kill) _exit(0);
      return true;
    });
    auto earn = [&] {
      GM();
      armed = true;
      GM().EarnGold(100);
    };
    if (kill)
      ASSERT_TRUE(InChild(earn));
    else
      earn();
    plat::PrefStore::SetCommitHookForTest(nullptr);
    env.Restart();
    // Both or neither: gold paid is never missing from the record, nor the other way round.
    EXPECT_EQ(GM().Gold(), kill ? 40 : 140);
    EXPECT_EQ(GM().RecordGold(), kill ? 0 : 100);
  }
}

TEST(ProfileStore, GetSkinOutsideTheCatalogueChangesNothing) {
  ProfileEnv env;
  GM().AddGold(100);
  GM().GetSkin(static_cast<SkinList>(22));
  GM().GetSkin(static_cast<SkinList>(-1));
  EXPECT_EQ(GM().Gold(), 100);
  EXPECT_EQ(GM().SkinUnlock(), Strs{"Basic"});
}

TEST(ProfileStore, SeatsZeroOneTwoOnly) {
  struct Case {
    int seat;
    SkinList p, p1, p2;
  } cases[] = {
      {0, SkinList::Seal, SkinList::Basic, SkinList::Basic},
      {1, SkinList::Basic, SkinList::Seal, SkinList::Basic},
      {2, SkinList::Basic, SkinList::Basic, SkinList::Seal},
      {3, SkinList::Basic, SkinList::Basic, SkinList::Basic},
      {-1, SkinList::Basic, SkinList::Basic, SkinList::Basic},
      {100, SkinList::Basic, SkinList::Basic, SkinList::Basic},
  };
  for (const Case& c : cases) {
    ProfileEnv env;
    GM();
    eng::Trace::Captured().clear();
    GM().SetPlayerSkin(c.seat, SkinList::Seal);
    EXPECT_EQ(GM().PlayerSkin(), c.p) << c.seat;
    EXPECT_EQ(GM().Player1Skin(), c.p1) << c.seat;
    EXPECT_EQ(GM().Player2Skin(), c.p2) << c.seat;
    EXPECT_TRUE(Events("pref").empty()) << "seats are not saved";
  }
}

TEST(ProfileLanguage, DefaultResolvedOnceAndKept) {
  ProfileEnv env("Korean");
  EXPECT_EQ(GM().GameLanguage(), "Korean");
  // The device changes language: the saved name no longer follows it.
  plat::OverrideSystemLanguage("English");
  env.Restart();
  EXPECT_EQ(GM().GameLanguage(), "Korean");
  GM().SetLanguage("English");
  plat::OverrideSystemLanguage("Korean");
  env.Restart();
  EXPECT_EQ(GM().GameLanguage(), "English");
  // Asking for "Default" again resolves from the device of this moment.
  GM().SetLanguage("Default");
  EXPECT_EQ(GM().GameLanguage(), "Korean");
  EXPECT_EQ(SavedString(env, "GameLanguage"), "Korean");
}

TEST(ProfileLanguage, SavedNamesKeptAsTheyAre) {
  for (const char* saved : {"French", "korean", "English", "Korean"}) {
    ProfileEnv env("Korean");
    Seed(env, {{"GameLanguage", saved}});
    EXPECT_EQ(GM().GameLanguage(), saved);
    EXPECT_EQ(Strings::Owned(), std::string(saved) == "Korean" ? "보유" : "Owned") << saved;
    // Written back on every start.
    EXPECT_EQ(PrefWrites("GameLanguage"), 1);
  }
}

TEST(ProfileApps, InstalledAppQuery) {
  ProfileEnv env;
  plat::SetInstalledApps("com.example.partner_a,com.example.other");
  EXPECT_TRUE(GM().IsAppInstalled("com.example.partner_a"));
  EXPECT_TRUE(GM().IsAppInstalled("com.example.other"));
  EXPECT_FALSE(GM().IsAppInstalled("com.example.partner_b"));
  EXPECT_FALSE(GM().IsAppInstalled(""));
  EXPECT_TRUE(Logged(" ********LaunchOtherApp "));
  plat::SetInstalledApps("");
  EXPECT_FALSE(GM().IsAppInstalled("com.example.partner_a"));
}

TEST(ProfileApps, InstalledAppsFromTheDataFolder) {
  ProfileEnv env;
  plat::SetInstalledApps("");
  {
    std::ofstream f(std::filesystem::path(env.dir) / "installed-apps.txt");
    f << "com.example.partner_b\n";
  }
  EXPECT_TRUE(GM().IsAppInstalled("com.example.partner_b"));
  EXPECT_FALSE(GM().IsAppInstalled("com.example.partner_a"));
}

TEST(ProfileApps, UnreadableListCountsAsNotInstalled) {
  ProfileEnv env;
  plat::SetInstalledApps("");
  // A folder where the list file should be: the query fails, nothing crashes.
  std::filesystem::create_directory(std::filesystem::path(env.dir) / "installed-apps.txt");
  EXPECT_FALSE(GM().IsAppInstalled("com.example.partner_b"));
}

TEST(ProfileAds, InterstitialWithoutAdManagerIsSkipped) {
  ProfileEnv env;
  GM().ShowInterstitial();  // no engine, no manager: nothing to show, no crash
  EXPECT_TRUE(Logged("no AdManager: interstitial skipped"));
}
