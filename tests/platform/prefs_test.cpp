/*
 * Checks the saved preferences: a guarded store whose rows carry a check value, and a plain one
 * without, both kept in one SQLite file with a separate key file beside it. Tests write through
 * GuardedPrefs and PlainPrefs, close the store, sometimes change the files directly, then read
 * again, since the next access reopens the store. Two outcomes are kept apart throughout: an
 * edited row is reported to the alteration listeners and reads as absent, while an unusable file
 * is moved aside under a "damaged" name and replaced without a report. When the disk takes
 * nothing, values live on in memory.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "platform/pref_store.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Gives each test its own data folder and collects the keys reported as altered in altered_. Tests
// that switch to another folder close the store and switch back before that folder is removed.
class PlatformPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogQuiet(true);
    ASSERT_FALSE(dir_.path().empty());
    plat::SetDataDir(dir_.path());
    listener_ = plat::GuardedPrefs::AddAlterationListener(
        [this](const std::string& key) { altered_.push_back(key); });
  }
  void TearDown() override {
    // The listener writes into altered_, so it is removed while the fixture still exists. Closing
    // the store next releases the database before dir_ deletes the folder.
    plat::GuardedPrefs::RemoveAlterationListener(listener_);
    plat::GuardedPrefs::Reset();
    eng::Trace::Capture(false);
    eng::Trace::Captured().clear();
    eng::SetLogQuiet(false);
  }
  // Closes the store, as a restart of the game would.
  void Restart() { plat::GuardedPrefs::Reset(); }
  std::string Db() const { return dir_ / "profile.db"; }
  // Runs SQL on the file behind the game's back.
  void Sql(const std::string& sql) {
    // The store is closed first so that the edit goes to a file nobody holds open and the game's
    // next read has to load it afresh.
    Restart();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before SQLite's buffer is freed, and the result is asserted only after
    // the handle is closed, so a failing statement leaks neither. A failed assertion ends only
    // this helper; the calling test carries on.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
  }
  std::vector<std::string> DamagedFiles() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_.path())) {
      std::string name = e.path().filename().string();
      // Matches names that start with this prefix. A key file moved aside is named
      // "profile.key.damaged-..." and is therefore not counted here.
      if (name.rfind("profile.db.damaged-", 0) == 0) out.push_back(e.path().string());
    }
    return out;
  }

  TempDir dir_;
  int listener_ = 0;
  std::vector<std::string> altered_;
};

TEST_F(PlatformPrefs, AbsentKeysReadAsTheirDefaults) {
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 0);
  // A default other than zero shows that the caller's value comes back, not a fixed 0.
  EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", -7), -7);
  EXPECT_EQ(plat::GuardedPrefs::GetString("GameLanguage", "Default"), "Default");
  EXPECT_EQ(plat::GuardedPrefs::GetString("SkinUnlock_v2", ""), "");
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
  EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", "False"), "False");
  EXPECT_EQ(plat::PlainPrefs::GetInt("Count", 3), 3);
  EXPECT_FALSE(plat::PlainPrefs::HasKey("AlreadyRate"));
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, ValuesSurviveARestart) {
  struct IntCase { const char* key; int value; };
  // Covers both ends of the int range and a stored 0, which has to stay distinct from an absent
  // key.
  const std::vector<IntCase> ints = {
      {"Gold_v1", 1234}, {"HighScore_v1", 0}, {"Debt", -50}, {"Max", INT_MAX}, {"Min", INT_MIN}};
  struct TextCase { const char* key; std::string value; };
  // An empty text is a stored value, not an absent one. "Embedded" has length 3 with a zero byte
  // inside, so it would come back as "a" if the length were taken from a terminator.
  const std::vector<TextCase> texts = {
      {"SkinUnlock_v2", "Basic,Croma Blue"},
      {"GameLanguage", "Korean"},
      {"Empty", ""},
      {"Hangul", "\xEA\xB4\x91\xEA\xB3\xA0"},
      {"Embedded", std::string("a\0b", 3)},
  };
  for (auto& c : ints) plat::GuardedPrefs::SetInt(c.key, c.value);
  for (auto& c : texts) plat::GuardedPrefs::SetString(c.key, c.value);
  Restart();
  for (auto& c : ints) {
    EXPECT_TRUE(plat::GuardedPrefs::HasKey(c.key)) << c.key;
    // No stored value equals 99, so a lost key cannot pass by returning its default.
    EXPECT_EQ(plat::GuardedPrefs::GetInt(c.key, 99), c.value) << c.key;
  }
  for (auto& c : texts) EXPECT_EQ(plat::GuardedPrefs::GetString(c.key, "?"), c.value) << c.key;
  EXPECT_TRUE(altered_.empty());
}

// A page's start warms the store's code up on a store in memory: the data
// folder stays untouched, and neither the saved values nor later writes
// notice, whether it runs before the store opens or while it is open.
TEST_F(PlatformPrefs, TheWarmUpTouchesNoFileAndNoSavedValue) {
  ASSERT_GE(plat::PrefsWarmUpSteps(), 2);
  for (int i = 0; i < plat::PrefsWarmUpSteps(); ++i) plat::WarmUpPrefs(i);
  // Must come before the first write below, because that write creates the profile files.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  plat::GuardedPrefs::SetInt("Gold_v1", 70);
  plat::PlainPrefs::SetString("AlreadyRate", "True");
  plat::WarmUpPrefs(-1);  // out of range: nothing
  plat::WarmUpPrefs(plat::PrefsWarmUpSteps());
  // Runs again with the store open and two values saved; the write after it must still land in the
  // real profile.
  for (int i = 0; i < plat::PrefsWarmUpSteps(); ++i) plat::WarmUpPrefs(i);
  plat::GuardedPrefs::SetInt("HighScore_v1", 9);
  Restart();
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 70);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", 0), 9);
  EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", "False"), "True");
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("k"));
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, OverwriteAndDeleteKeepOneValuePerKey) {
  plat::GuardedPrefs::SetInt("Gold_v1", 10);
  plat::GuardedPrefs::SetInt("Gold_v1", 20);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 20);
  // A key read with the other type reads as absent.
  EXPECT_EQ(plat::GuardedPrefs::GetString("Gold_v1", "none"), "none");
  // A key has one row whatever its type: storing text replaces the number, so the int read below
  // falls back to -1.
  plat::GuardedPrefs::SetString("Gold_v1", "lots");
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", -1), -1);
  EXPECT_EQ(plat::GuardedPrefs::GetString("Gold_v1", ""), "lots");
  plat::GuardedPrefs::DeleteKey("Gold_v1");
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
  Restart();
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, PlainStoreIsSeparateFromTheGuardedOne) {
  plat::PlainPrefs::SetString("AlreadyRate", "True");
  plat::PlainPrefs::SetInt("Launches", 3);
  plat::GuardedPrefs::SetString("AlreadyRate", "guarded");
  Restart();
  EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", "False"), "True");
  EXPECT_EQ(plat::PlainPrefs::GetInt("Launches", 0), 3);
  EXPECT_EQ(plat::PlainPrefs::GetInt("AlreadyRate", -1), -1);  // not a number
  EXPECT_EQ(plat::GuardedPrefs::GetString("AlreadyRate", ""), "guarded");
  // Plain values carry no check: editing them is not an alteration.
  Sql("UPDATE plain SET value = 'False' WHERE key = 'AlreadyRate'");
  EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", ""), "False");
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, HostileKeysAndValuesAreStoredAsData) {
  const std::vector<std::string> words = {
      "'; DROP TABLE prefs; --",
      "\"; DROP TABLE plain; --",
      "Robert'); DELETE FROM prefs WHERE ('1'='1",
      "a,b;c'd\"e",
      "%_*?\\",
      "SELECT * FROM prefs",
  };
  for (size_t i = 0; i < words.size(); ++i) {
    plat::GuardedPrefs::SetString(words[i], words[i]);
    // The "#n" suffix gives the number a key of its own; under the same key it would replace the
    // text written just before.
    plat::GuardedPrefs::SetInt(words[i] + "#n", int(i));
    plat::PlainPrefs::SetString(words[i], words[i] + "!");
  }
  // An ordinary row as a control: if one of the words ran as SQL and emptied or dropped the table,
  // this value would be gone.
  plat::GuardedPrefs::SetInt("Gold_v1", 77);
  Restart();
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(plat::GuardedPrefs::GetString(words[i], ""), words[i]);
    EXPECT_EQ(plat::GuardedPrefs::GetInt(words[i] + "#n", -1), int(i));
    EXPECT_EQ(plat::PlainPrefs::GetString(words[i], ""), words[i] + "!");
  }
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 77);
  // Patterns are not wildcards.
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("%"));
  EXPECT_TRUE(altered_.empty());
}

// Edits made to the file outside the game, and what they must do.
TEST_F(PlatformPrefs, EditedValuesAreReportedAndReadAsAbsent) {
  struct Case {
    const char* what;
    std::string sql;
  };
  // Each statement changes one part of the Gold_v1 row. In the copied-row case the value, type and
  // mac all come unchanged from a valid row, yet it must fail under the other key, so the check
  // has to depend on the key as well.
  const std::vector<Case> cases = {
      {"value raised", "UPDATE prefs SET value = '999999' WHERE key = 'Gold_v1'"},
      {"type changed", "UPDATE prefs SET type = 'text' WHERE key = 'Gold_v1'"},
      {"mac cut short", "UPDATE prefs SET mac = substr(mac, 1, 8) WHERE key = 'Gold_v1'"},
      {"mac zeroed", "UPDATE prefs SET mac = zeroblob(32) WHERE key = 'Gold_v1'"},
      {"row of another key copied",
       "INSERT OR REPLACE INTO prefs(key, type, value, mac) "
       "SELECT 'Gold_v1', type, value, mac FROM prefs WHERE key = 'HighScore_v1'"},
      {"value stored as a number",
       "UPDATE prefs SET value = CAST(value AS INTEGER) + 1 WHERE key = 'Gold_v1'"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    altered_.clear();
    // Both rows are written anew for each case, as the previous one left Gold_v1 at 3.
    plat::GuardedPrefs::SetInt("Gold_v1", 100);
    plat::GuardedPrefs::SetInt("HighScore_v1", 5000);
    Sql(c.sql);
    // The altered row gives the caller's default, and this single read reports the key once.
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 0);
    EXPECT_EQ(altered_, std::vector<std::string>{"Gold_v1"});
    // HasKey checks the row too, so it answers false and reports a second time. That is why
    // altered_ holds two entries below.
    EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
    // Untouched values still read.
    EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", 0), 5000);
    EXPECT_EQ(altered_.size(), 2u);
    // Writing the key again replaces the bad row.
    plat::GuardedPrefs::SetInt("Gold_v1", 3);
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 3);
    // Replacing the bad row and reading the new one adds no report.
    EXPECT_EQ(altered_.size(), 2u);
  }
}

TEST_F(PlatformPrefs, AListenerMayRewriteTheAlteredKey) {
  plat::GuardedPrefs::SetString("SkinUnlock_v2", "Basic");
  Sql("UPDATE prefs SET value = 'Basic,Boss' WHERE key = 'SkinUnlock_v2'");
  // The listener writes to the store while a read of the same key is still under way, so reporting
  // has to cope with being re-entered.
  int id = plat::GuardedPrefs::AddAlterationListener([](const std::string& key) {
    plat::GuardedPrefs::SetString(key, "");  // as the profile's wipe does
  });
  // The read that found the edit still returns its default, even though the listener has stored ""
  // by then. Only the next read sees the new value.
  EXPECT_EQ(plat::GuardedPrefs::GetString("SkinUnlock_v2", "absent"), "absent");
  plat::GuardedPrefs::RemoveAlterationListener(id);
  EXPECT_EQ(plat::GuardedPrefs::GetString("SkinUnlock_v2", "absent"), "");
  EXPECT_EQ(altered_.size(), 1u);
}

TEST_F(PlatformPrefs, DamagedFilesAreMovedAsideAndTheGameStartsOnDefaults) {
  // A real database to cut short.
  std::string goodDb;
  {
    // Built in a folder of its own so that dir_ stays free of a profile. The store is closed
    // before the file is read, so the bytes are those of a finished database, and the data folder
    // is set back before this one is deleted.
    TempDir other;
    plat::SetDataDir(other.path());
    for (int i = 0; i < 300; ++i)
      plat::GuardedPrefs::SetString("k" + std::to_string(i), std::string(200, 'x'));
    plat::GuardedPrefs::Reset();
    goodDb = ReadFile(other / "profile.db");
    plat::SetDataDir(dir_.path());
  }
  // 300 values of 200 characters come to at least 60,000 bytes, so half of the file is still a
  // sizeable piece of a database.
  ASSERT_GT(goodDb.size(), 8192u);
  // Makes a valid SQLite file with the wrong layout: prefs lacks the type and mac columns and
  // there is no plain table. Opening it succeeds, so the tables themselves have to be checked.
  auto wrongSchema = [&] {
    sqlite3* db = nullptr;
    sqlite3_open(Db().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"garbage bytes", [&] { WriteFile(Db(), std::string(5000, '\x5a') + "not a database"); }},
      {"header only", [&] { WriteFile(Db(), goodDb.substr(0, 100)); }},
      {"cut short", [&] { WriteFile(Db(), goodDb.substr(0, goodDb.size() / 2)); }},
      {"pages scribbled",
       [&] {
         std::string bad = goodDb;
         // Changes every seventh byte from offset 4096 on and leaves the start of the file, with
         // SQLite's header, intact. For example, at i = 4103 the product is 127193, which is
         // stored as the byte 217.
         for (size_t i = 4096; i < bad.size(); i += 7) bad[i] = char(i * 31);
         WriteFile(Db(), bad);
       }},
      {"wrong tables", wrongSchema},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    // Clears what the previous case left, so that the count of one below belongs to this case
    // alone.
    for (auto& f : DamagedFiles()) fs::remove(f);
    fs::remove(Db());
    c.damage();
    // Taken before the store opens the file, to prove later that it was moved as it was and not
    // repaired or written to.
    const std::string before = ReadFile(Db());

    // This first read opens the store, which finds the damage, moves the file aside and starts an
    // empty one.
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 0);
    EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", "False"), "False");
    auto damaged = DamagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_TRUE(ReadFile(damaged[0]) == before) << "the damaged file changed";
    // The fresh store works and keeps what is written.
    plat::GuardedPrefs::SetInt("Gold_v1", 40);
    Restart();
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 40);
    // The second start finds a good file, so nothing more is moved aside.
    EXPECT_EQ(DamagedFiles().size(), 1u);
    EXPECT_TRUE(ReadFile(damaged[0]) == before) << "the damaged file changed";
  }
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, AFileDamagedWhileTheGameRunsIsMovedAsideToo) {
  plat::GuardedPrefs::SetInt("Gold_v1", 70);
  ASSERT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 70);  // the store is open now
  const std::string garbage(8192, '\x33');
  // Overwrites the file under the open store, so the damage can show only at a later access, not
  // at opening.
  WriteFile(Db(), garbage);
  // What this run knew goes into the fresh file.
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 70);
  auto damaged = DamagedFiles();
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(ReadFile(damaged[0]) == garbage) << "the damaged file changed";
  // Writes made after the switch must go to the fresh file: 71 has to survive the restart, not
  // just the 70 carried over.
  plat::GuardedPrefs::SetInt("Gold_v1", 71);
  Restart();
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 71);
  EXPECT_TRUE(plat::PrefStore::Get().Persistent());
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, ASecondDamageInTheSameSecondKeepsBothFiles) {
  WriteFile(Db(), "first damaged file, long enough to be no database at all......");
  // The defaults 1 and 2 differ so that each read shows its own fallback and not a value left from
  // the other round.
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 1), 1);
  Restart();
  WriteFile(Db(), "second damaged file, also no database at all.....................");
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 2), 2);
  auto damaged = DamagedFiles();
  ASSERT_EQ(damaged.size(), 2u);
  // Two names alone would not prove that both files were kept whole; two different contents do.
  std::set<std::string> contents;
  for (auto& f : damaged) contents.insert(ReadFile(f));
  EXPECT_EQ(contents.size(), 2u);
}

TEST_F(PlatformPrefs, KeyFileIsPrivateAndALostKeyMovesTheProfileAside) {
  plat::GuardedPrefs::SetInt("Gold_v1", 10);
  const std::string key = dir_ / "profile.key";
  struct stat st{};
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  // The mask drops the file type and leaves the permissions: read and write for the owner, nothing
  // for others.
  EXPECT_EQ(st.st_mode & 0777, 0600);
  EXPECT_EQ(st.st_size, 32);
  const std::string keyBytes = ReadFile(key);

  Restart();
  EXPECT_TRUE(ReadFile(key) == keyBytes);  // the same key on the next start
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 10);

  // Without its key the old values cannot be checked: the file is kept aside,
  // not reported as edited.
  Restart();
  // Read after the store is closed and before the key is removed, so it can be compared with the
  // file that gets moved aside.
  const std::string before = ReadFile(Db());
  fs::remove(key);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 0);
  EXPECT_TRUE(altered_.empty());
  // A new key has been made, and it is not the old one again.
  EXPECT_FALSE(ReadFile(key) == keyBytes);
  auto damaged = DamagedFiles();
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(ReadFile(damaged[0]) == before);

  // A key file of the wrong size is moved aside and replaced.
  Restart();
  WriteFile(key, "short");
  // This write opens the store, which finds a key of 5 bytes where 32 are needed. The value must
  // be readable at once under the replacement key.
  plat::GuardedPrefs::SetInt("Gold_v1", 5);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 5);
  EXPECT_EQ(ReadFile(key).size(), 32u);
  // DamagedFiles() lists only databases, so the old key is looked for by its own prefix, and its
  // content must be unchanged.
  bool keptAside = false;
  for (auto& e : fs::directory_iterator(dir_.path()))
    if (e.path().filename().string().rfind("profile.key.damaged-", 0) == 0)
      keptAside = ReadFile(e.path().string()) == "short";
  EXPECT_TRUE(keptAside);
}

// The data folder and the files in it are the user's alone, and a link planted
// where the game makes a file is never followed.
TEST_F(PlatformPrefs, FilesAreMadePrivateAndPlantedLinksAreNotFollowed) {
  TempDir root;
  const std::string data = root / "a/b";
  const std::string victim = root / "victim";
  WriteFile(victim, "precious");
  plat::SetDataDir(data);
  // SetDataDir has just created the folder, so the link can be placed only now, and it must be
  // there before the first write makes the key. If that name were opened through the link, the
  // victim's text would be overwritten.
  ASSERT_EQ(symlink(victim.c_str(), (data + "/profile.key.tmp").c_str()), 0);
  plat::GuardedPrefs::SetInt("Gold_v1", 1);
  EXPECT_EQ(ReadFile(victim), "precious");
  // Uses lstat so that a link is judged as a link and not by its target. Comparing with S_IFREG |
  // 0600 then demands a regular file as well as private permissions; -1 means that the path is
  // missing.
  auto mode = [](const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 ? int(st.st_mode) : -1;
  };
  EXPECT_EQ(mode(root / "a") & 07777, 0700);
  EXPECT_EQ(mode(data) & 07777, 0700);
  EXPECT_EQ(mode(data + "/profile.db"), S_IFREG | 0600);
  EXPECT_EQ(mode(data + "/profile.key"), S_IFREG | 0600);
  // Reopening shows that the files made with the link in place form a complete profile.
  plat::GuardedPrefs::Reset();
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 1);
  EXPECT_TRUE(plat::PrefStore::Get().Persistent());
  // root is deleted when the test body ends, before TearDown runs, so the store is closed and
  // pointed back to dir_ here.
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(dir_.path());
}

TEST_F(PlatformPrefs, EveryWriteIsTraced) {
  eng::Trace::Captured().clear();
  eng::Trace::Capture(true);
  plat::GuardedPrefs::SetInt("Gold_v1", 250);
  plat::GuardedPrefs::SetString("GameLanguage", "English");
  plat::PlainPrefs::SetString("AlreadyRate", "True");
  std::vector<std::string> prefs;
  // The quotes are part of the search, so "pref_memory" events do not match.
  for (auto& line : eng::Trace::Captured())
    if (line.find("\"pref\"") != std::string::npos) prefs.push_back(line);
  ASSERT_EQ(prefs.size(), 3u);
  EXPECT_NE(prefs[0].find("Gold_v1"), std::string::npos);
  EXPECT_NE(prefs[0].find("250"), std::string::npos);
  EXPECT_NE(prefs[1].find("English"), std::string::npos);
  EXPECT_NE(prefs[2].find("AlreadyRate"), std::string::npos);
}

// A "pref" event means the value is on disk; a change the disk would not take
// is traced as kept in memory, read back from there and saved with the next one.
TEST_F(PlatformPrefs, WritesKeptOnlyInMemoryAreTracedAsSuch) {
  struct Case {
    const char* what;
    bool diskFull;  // else: no usable folder at all
  } cases[] = {{"no usable folder", false}, {"disk full", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string blocker = dir / "blocker";
    WriteFile(blocker, "x");
    // blocker is a plain file, so no folder can be made below it. The other case uses a good
    // folder and makes the commits fail instead.
    plat::SetDataDir(c.diskFull ? dir.path() : blocker + "/data");
    // The read opens the store before the hook is set and the capture starts, so the failing
    // commits affect only the writes below and the trace holds only their events.
    ASSERT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 0);  // opened
    if (c.diskFull) plat::PrefStore::SetCommitHookForTest([] { return false; });
    eng::Trace::Captured().clear();
    eng::Trace::Capture(true);
    plat::GuardedPrefs::SetInt("Gold_v1", 9);
    plat::PlainPrefs::SetString("AlreadyRate", "True");
    // Lists the captured events of one kind as "key=value" in the order they were traced. It reads
    // the capture anew at each call, so it can be used again after a clear.
    auto events = [](const char* ev) {
      std::vector<std::string> out;
      for (auto& l : eng::Trace::Captured())
        if (test_support::Field(l, "ev") == ev)
          out.push_back(test_support::Field(l, "key") + "=" + test_support::Field(l, "value"));
      return out;
    };
    EXPECT_TRUE(events("pref").empty());
    EXPECT_EQ(events("pref_memory"), (std::vector<std::string>{"Gold_v1=9", "AlreadyRate=True"}));
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 9);
    EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", ""), "True");
    if (c.diskFull) {
      // Room again: the next change takes the earlier ones with it.
      plat::PrefStore::SetCommitHookForTest(nullptr);
      // Drops the earlier "pref_memory" lines, so what follows comes from the next write alone.
      eng::Trace::Captured().clear();
      plat::GuardedPrefs::SetInt("HighScore_v1", 4);
      // One write brings three events, the two held-back changes first in their original order and
      // then the new one.
      EXPECT_EQ(events("pref"),
                (std::vector<std::string>{"Gold_v1=9", "AlreadyRate=True", "HighScore_v1=4"}));
      Restart();
      EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 9);
      EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", ""), "True");
      EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", 0), 4);
    }
    eng::Trace::Capture(false);
    // The hook belongs to the whole process and would make later tests fail to save. The store is
    // closed after it, before this round's folder is deleted.
    plat::PrefStore::SetCommitHookForTest(nullptr);
    plat::GuardedPrefs::Reset();
  }
  plat::SetDataDir(dir_.path());
}

// A file that takes no write, or keeps the oldest of piled-up rows, is moved
// aside once and a fresh one takes the writes.
TEST_F(PlatformPrefs, AFileTheGameCannotWriteIsMovedAsideOnce) {
  struct Case {
    const char* what;
    const char* sql;
    bool valuesKept;  // the values read before the first write reach the fresh file
  } cases[] = {
      {"no primary key",
       "ALTER TABLE prefs RENAME TO old; CREATE TABLE prefs(key TEXT NOT NULL, type TEXT NOT "
       "NULL, value TEXT NOT NULL, mac BLOB NOT NULL); INSERT INTO prefs SELECT * FROM old; "
       "DROP TABLE old",
       false},
      {"a view", "ALTER TABLE prefs RENAME TO rows; CREATE VIEW prefs AS SELECT * FROM rows", false},
      {"an aborting trigger",
       "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END", true},
      {"a trigger that drops the row",
       "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(IGNORE); END", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new profile with two good rows, which Sql() then changes.
    Restart();
    for (auto& f : DamagedFiles()) fs::remove(f);
    fs::remove(Db());
    plat::GuardedPrefs::SetInt("Gold_v1", 10);
    plat::GuardedPrefs::SetInt("HighScore_v1", 7);
    Sql(c.sql);
    // Behind a trigger the rows are still readable, so 7 is read here and carried over. Without
    // the primary key, or with a view in place of the table, the old rows are not used and the
    // default 0 comes back.
    EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", 0), c.valuesKept ? 7 : 0);
    // Several writes in a row show that the file is replaced once and not at each write. The last
    // value, 40, must win: if rows piled up under one key, an older one could be read instead.
    for (int gold : {20, 30, 40}) plat::GuardedPrefs::SetInt("Gold_v1", gold);
    Restart();
    EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 40);
    EXPECT_EQ(plat::GuardedPrefs::GetInt("HighScore_v1", 0), c.valuesKept ? 7 : 0);
    // A single moved file after three writes and a restart means that the replacement takes writes
    // normally.
    EXPECT_EQ(DamagedFiles().size(), 1u);
  }
  EXPECT_TRUE(altered_.empty());
}

TEST_F(PlatformPrefs, DataDirIsCreatedWithItsParents) {
  TempDir root;
  const std::string nested = root / "a/b/c";
  plat::SetDataDir(nested);
  EXPECT_EQ(plat::DataDir(), nested);
  // The folder and its parents exist as soon as SetDataDir returns, before anything is stored.
  EXPECT_TRUE(fs::is_directory(nested));
  plat::GuardedPrefs::SetInt("Gold_v1", 1);
  EXPECT_TRUE(fs::exists(nested + "/profile.db"));
  plat::GuardedPrefs::Reset();
  plat::SetDataDir(dir_.path());
  // Back in the first folder the key is absent, so nothing is carried from one data folder to the
  // other once the store is closed.
  EXPECT_FALSE(plat::GuardedPrefs::HasKey("Gold_v1"));
}

TEST_F(PlatformPrefs, AnUnusableFolderKeepsValuesInMemory) {
  // A plain file where the folder should be: nothing can be created there.
  const std::string blocker = dir_ / "blocker";
  WriteFile(blocker, "x");
  plat::SetDataDir(blocker + "/data");
  plat::GuardedPrefs::SetInt("Gold_v1", 9);
  EXPECT_EQ(plat::GuardedPrefs::GetInt("Gold_v1", 0), 9);
  // The value reads back as usual, so Persistent() is how a caller can tell that it will not
  // outlive the run.
  EXPECT_FALSE(plat::PrefStore::Get().Persistent());
  // The file in the way is left as it was, neither replaced by a folder nor moved aside.
  EXPECT_EQ(ReadFile(blocker), "x");
}

}  // namespace
