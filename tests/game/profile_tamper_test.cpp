// A saved profile edited outside the game is wiped; a damaged file is moved
// aside and the game starts on a fresh profile without crashing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"
#include "profile_test_util.h"

using profile_test::LogLines;
using profile_test::ProfileEnv;
using Strs = std::vector<std::string>;

namespace {

GameManager& GM() { return GameManager::Instance(); }

// Changes a saved value behind the store's back, as an outside editor would.
void EditOutside(ProfileEnv& env, const std::string& key, const std::string& value) {
  GameManager::ResetInstanceForTest();
  plat::GuardedPrefs::Reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plat::PrefStore::DatabasePath(env.dir).c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE prefs SET value = ?1 WHERE key = ?2", -1, &st, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(st, 1, value.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1) << key << " was not saved";
  sqlite3_finalize(st);
  sqlite3_close(db);
  env.Restart();
}

// A profile worth losing: gold, a best score, records, skins and a language.
void SaveRichProfile() {
  GM().AddGold(9000);
  GM().SetHighScore(17);
  GM().AddRecords(12, 40, 3100);
  GM().GetSkin(SkinList::CromaBlue);
  GM().GetSkin(SkinList::Nuke);
  GM().SetLanguage("Korean");
}

void ExpectNoRecords() {
  EXPECT_EQ(GM().RecordMatches(), 0);
  EXPECT_EQ(GM().RecordCatches(), 0);
  EXPECT_EQ(GM().RecordGold(), 0);
  EXPECT_EQ(GM().RecordBest(), 0);
}

void ExpectWiped(ProfileEnv& env) {
  EXPECT_EQ(GM().Gold(), 0);
  EXPECT_EQ(GM().HighScore(), 0);
  ExpectNoRecords();
  EXPECT_EQ(GM().SkinUnlock(), Strs{"Basic"}) << "the starting skin stays owned";
  EXPECT_EQ(GM().GameLanguage(), "Korean") << "the language is not part of the wipe";
  // The store holds the wiped values, with valid checks.
  env.Restart();
  EXPECT_EQ(GM().Gold(), 0);
  EXPECT_EQ(GM().HighScore(), 0);
  EXPECT_EQ(GM().SkinUnlock(), Strs{"Basic"});
  EXPECT_EQ(plat::GuardedPrefs::GetString("SkinUnlock_v2", ""), "Basic");
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", -1), 0);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", -1), 0);
  ExpectNoRecords();
  for (const char* key : {"RecordMatches_v1", "RecordCatches_v1", "RecordGold_v1"})
    EXPECT_EQ(plat::GuardedPrefs::GetInt(key, -1), 0) << key;
}

}  // namespace

TEST(ProfileTamper, EditedValueFoundAtStartWipesTheProfile) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Gold_v1", "999999"},
      {"HighScore_v1", "500"},
      {"HighScore_v1", "1"},  // lowered counts as well: any edit is an alteration
      // An edited unlock list must not fall back to the legacy record either.
      {"SkinUnlock_v2", "Basic,Croma Blue,Boom-Boom,BOSS,Marine"},
      {"RecordMatches_v1", "13"},
      {"RecordCatches_v1", "4000"},
      {"RecordGold_v1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ProfileEnv env;
    plat::GuardedPrefs::SetString("SkinUnlock_v1", "True,True,True,True");
    SaveRichProfile();
    EditOutside(env, c.key, c.value);
    GM();
    bool told = false;
    for (const std::string& l : LogLines())
      if (l.find("altered") != std::string::npos) told = true;
    EXPECT_TRUE(told) << "a clear line says why the profile was reset";
    ExpectWiped(env);
  }
}

TEST(ProfileTamper, AlterationReportedLaterWipesTheLiveProfile) {
  ProfileEnv env;
  SaveRichProfile();
  env.Restart();
  ASSERT_EQ(GM().Gold(), 2000);
  ASSERT_EQ(GM().SkinUnlock(), (Strs{"Basic", "Croma Blue", "Boom-Boom"}));
  std::vector<std::string>& live = GM().SkinUnlock();

  // Another saved value is edited while the game runs; a later read finds it.
  plat::GuardedPrefs::SetString("Probe", "x");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plat::PrefStore::DatabasePath(env.dir).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 'y' WHERE key = 'Probe'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  plat::GuardedPrefs::GetString("Probe", "");  // the store reports the edit

  EXPECT_EQ(GM().Gold(), 0);
  EXPECT_EQ(GM().HighScore(), 0);
  EXPECT_EQ(&GM().SkinUnlock(), &live) << "the live list is emptied in place";
  EXPECT_EQ(live, Strs{"Basic"});
  ExpectWiped(env);
}

TEST(ProfileTamper, DamagedFileIsMovedAsideAndTheGameStartsFresh) {
  ProfileEnv env;
  SaveRichProfile();
  GameManager::ResetInstanceForTest();
  plat::GuardedPrefs::Reset();
  const std::string db = plat::PrefStore::DatabasePath(env.dir);
  {
    std::ofstream f(db, std::ios::binary | std::ios::trunc);
    f << "this is not a database, just some bytes written over it\n";
    for (int i = 0; i < 200; ++i) f << char(i * 37);
  }
  env.Restart();
  EXPECT_EQ(GM().Gold(), 0);
  EXPECT_EQ(GM().SkinUnlock(), Strs{"Basic"});
  bool told = false;
  for (const std::string& l : LogLines())
    if (l.find("moved it aside") != std::string::npos) told = true;
  EXPECT_TRUE(told);
  // The damaged bytes are kept beside the new store, not thrown away.
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(env.dir))
    if (entry.path().filename().string().find("profile.db.damaged-") == 0) ++aside;
  EXPECT_GE(aside, 1);
  // The new store works.
  GM().AddGold(40);
  env.Restart();
  EXPECT_EQ(GM().Gold(), 40);
}

// Damage found while the game runs: the fresh file gets every value the game
// holds, not only the keys written afterwards.
TEST(ProfileTamper, DamageFoundWhileRunningLosesNothingTheGameKnows) {
  struct Case {
    const char* what;
    int goldAdded;  // 0: the damage is found by a read
    bool deleted;   // the file is removed instead of overwritten
  } cases[] = {
      {"found by a write", 5, false},
      {"found by a read", 0, false},
      {"the file deleted, then a write", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileEnv env;
    SaveRichProfile();
    env.Restart();
    ASSERT_EQ(GM().Gold(), 2000);
    if (c.deleted) {
      std::filesystem::remove(plat::PrefStore::DatabasePath(env.dir));
    } else {
      std::ofstream f(plat::PrefStore::DatabasePath(env.dir), std::ios::binary | std::ios::trunc);
      f << std::string(8192, '\x33');
    }
    if (c.goldAdded)
      GM().AddGold(c.goldAdded);
    else
      plat::PlainPrefs::GetString("AlreadyRate", "False");
    env.Restart();
    EXPECT_EQ(GM().Gold(), 2000 + c.goldAdded);
    EXPECT_EQ(GM().HighScore(), 17);
    EXPECT_EQ(GM().SkinUnlock(), (Strs{"Basic", "Croma Blue", "Boom-Boom"}));
    EXPECT_EQ(GM().GameLanguage(), "Korean");
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(env.dir))
      if (entry.path().filename().string().find("profile.db.damaged-") == 0) ++aside;
    EXPECT_EQ(aside, c.deleted ? 0 : 1);
  }
}

// A lost or damaged key is damage, not an edit: the profile it checked is moved
// aside whole (with the old key), never wiped, and the game starts on defaults.
// No kind of key file may block the start.
TEST(ProfileTamper, ALostKeyMovesTheProfileAsideInsteadOfWipingIt) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& key)> damage;
    bool oldKeyKept;  // a damaged key file is moved aside too
  } cases[] = {
      {"missing", [](const std::string& k) { fs::remove(k); }, false},
      {"a line added", [](const std::string& k) { std::ofstream(k, std::ios::app) << "\n"; }, true},
      {"cut short", [](const std::string& k) { fs::resize_file(k, 16); }, true},
      {"empty", [](const std::string& k) { fs::resize_file(k, 0); }, true},
      {"a folder", [](const std::string& k) { fs::remove(k); fs::create_directory(k); }, true},
      {"a dangling link",
       [](const std::string& k) { fs::remove(k); fs::create_symlink(k + ".gone", k); }, true},
      {"a FIFO", [](const std::string& k) { fs::remove(k); ASSERT_EQ(mkfifo(k.c_str(), 0600), 0); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileEnv env;
    GM().SetHighScore(77);
    GM().AddGold(1234);
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    const std::string db = plat::PrefStore::DatabasePath(env.dir);
    const std::string key = plat::PrefStore::KeyPath(env.dir);
    std::ifstream in(db, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    c.damage(key);
    env.Restart();

    EXPECT_EQ(GM().HighScore(), 0);
    EXPECT_EQ(GM().Gold(), 0);
    EXPECT_EQ(GM().SkinUnlock(), Strs{"Basic"});
    bool told = false, wiped = false;
    for (const std::string& l : LogLines()) {
      if (l.find("profile key file") != std::string::npos &&
          l.find("moved it aside") != std::string::npos)
        told = true;
      if (l.find("altered") != std::string::npos) wiped = true;
    }
    EXPECT_TRUE(told) << "a plain line says why the profile was put aside";
    EXPECT_FALSE(wiped) << "a lost key is no edit";
    int dbAside = 0, keyAside = 0;
    for (const auto& e : fs::directory_iterator(env.dir)) {
      std::string name = e.path().filename().string();
      if (name.find("profile.db.damaged-") == 0) {
        ++dbAside;
        std::ifstream f(e.path(), std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(f), {}) == saved)
            << "the kept copy is the profile as it was";
      }
      if (name.find("profile.key.damaged-") == 0) ++keyAside;
    }
    EXPECT_EQ(dbAside, 1);
    EXPECT_EQ(keyAside, c.oldKeyKept ? 1 : 0);
    // The fresh profile has a good key and keeps what is saved.
    GM().AddGold(5);
    env.Restart();
    EXPECT_EQ(GM().Gold(), 5);
  }
}

// The wipe resets everything in one write: a kill in the middle of it can
// never leave the gold of an altered profile beside a reset best score.
TEST(ProfileTamper, TheWipeIsOneWrite) {
  ProfileEnv env;
  SaveRichProfile();
  env.Restart();
  ASSERT_EQ(GM().Gold(), 2000);
  plat::GuardedPrefs::SetString("Probe", "x");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(plat::PrefStore::DatabasePath(env.dir).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 'y' WHERE key = 'Probe'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  int commits = 0;
  plat::PrefStore::SetCommitHookForTest([&] { return ++commits, true; });
  plat::GuardedPrefs::GetString("Probe", "");  // the store reports the edit: the wipe
  plat::PrefStore::SetCommitHookForTest(nullptr);
  EXPECT_EQ(commits, 1);
  ExpectWiped(env);
}

// Something other than a file where the saved profile belongs is damage as
// well: it is moved aside, the log says so, and a fresh profile is kept on
// disk (never a run held in memory only, showing 0 gold at every start).
TEST(ProfileTamper, AProfileThatIsNoFileIsMovedAside) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& db)> make;
  } cases[] = {
      {"a folder", [](const std::string& db) { fs::create_directory(db); }},
      {"a dangling link", [](const std::string& db) { fs::create_symlink(db + ".gone", db); }},
      {"a link to a file", [](const std::string& db) {
         std::ofstream(db + ".elsewhere") << "";
         fs::create_symlink(db + ".elsewhere", db);
       }},
      {"a FIFO", [](const std::string& db) { ASSERT_EQ(mkfifo(db.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileEnv env;
    GM().AddGold(1234);
    GameManager::ResetInstanceForTest();
    plat::GuardedPrefs::Reset();
    const std::string db = plat::PrefStore::DatabasePath(env.dir);
    fs::remove(db);
    c.make(db);
    env.Restart();
    EXPECT_EQ(GM().Gold(), 0);
    EXPECT_TRUE(plat::PrefStore::Get().Persistent()) << "the fresh profile is on disk";
    bool told = false;
    for (const std::string& l : LogLines())
      if (l.find("moved it aside") != std::string::npos) told = true;
    EXPECT_TRUE(told);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(env.dir))
      if (e.path().filename().string().find("profile.db.damaged-") == 0) ++aside;
    EXPECT_EQ(aside, 1);
    GM().AddGold(5);
    env.Restart();
    EXPECT_EQ(GM().Gold(), 5);
  }
}
