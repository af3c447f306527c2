// Saved preferences in one SQLite file, DataDir()/profile.db:
//   prefs(key TEXT PRIMARY KEY, type TEXT, value TEXT, mac BLOB)  guarded
//   plain(key TEXT PRIMARY KEY, value TEXT)                       plain
// Every change (or batch of changes) is one transaction with a rollback journal
// and synchronous=FULL, so it is on disk when the call returns. The MAC key is a
// random per-install key in DataDir()/profile.key (mode 0600). What this run has
// read or written is also kept in memory, so a file found unusable mid-run is
// replaced by a fresh one holding everything the game knows.
#include "platform/pref_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/trace.h"
#include "platform/pref_files.h"
#include "platform/prefs.h"
#include "platform/web_saves.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

constexpr const char* kGuardedSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
    "value TEXT NOT NULL, mac BLOB NOT NULL)";
constexpr const char* kPlainSchema =
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
std::unique_ptr<PrefStore>& StoreRef() {
  static auto* store = new std::unique_ptr<PrefStore>();
  return *store;
}
// A prepared statement that finalizes itself.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool Ok() const { return rc_ == SQLITE_OK && s_; }
  int PrepareCode() const { return rc_; }
  void Text(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  void Blob(int i, const std::string& v) {
    sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(s_); }
  std::string ColText(int i) {
    const unsigned char* p = sqlite3_column_text(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(n)) : std::string();
  }
  std::string ColBlob(int i) {
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? std::string(static_cast<const char*>(p), size_t(n)) : std::string();
  }
  int ColInt(int i) { return sqlite3_column_int(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

// Codes that come from the disk or the moment (full, read-only, locked, out of
// memory); any other failure of our fixed statements means the file itself is
// not one we can use (damaged, other tables, a view, a trigger).
bool IsUnusableCode(int rc) {
  if (rc == SQLITE_READONLY_DBMOVED) return true;  // the file was deleted or replaced
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
      return false;
    default:
      return true;
  }
}

template <class T>
void AddOnce(std::vector<T>& v, const T& x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

std::function<bool()>& CommitHook() {
  static auto* hook = new std::function<bool()>();
  return *hook;
}

}  // namespace

bool ParseSavedInt(const std::string& s, int* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, *out);
  return ec == std::errc() && p == e && !s.empty();
}

// ---- the store

std::string PrefStore::DatabasePath(const std::string& dir) {
  return (fs::path(dir) / "profile.db").string();
}
std::string PrefStore::KeyPath(const std::string& dir) {
  return (fs::path(dir) / "profile.key").string();
}

PrefStore& PrefStore::Get() {
  auto& s = StoreRef();
  if (!s) {
    s.reset(new PrefStore());
    s->Open();
  }
  return *s;
}

void PrefStore::Close() { StoreRef().reset(); }

PrefStore::~PrefStore() {
  if (db_) sqlite3_close_v2(db_);
  sodium_memzero(key_.data(), key_.size());
}

bool PrefStore::Exec(const char* sql, std::string* why) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    if (why) *why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return false;
  }
  return true;
}
PrefStore::OpenResult PrefStore::OpenFile(const std::string& path, std::string* why) {
  // A folder, a link, a FIFO or a device where the file belongs is damage like
  // a file that is not a database: it is moved aside, never opened (a FIFO
  // would block the start).
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode)    ? "it is a folder"
           : S_ISLNK(st.st_mode)  ? "it is a link"
           : S_ISFIFO(st.st_mode) ? "it is a FIFO"
                                  : "it is not a regular file";
    return OpenResult::Damaged;
  }
  // A new file is made private first (SQLite would make it 0644); an empty file
  // is a valid empty database. A link in its place is not followed.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  auto fail = [&](int code, const std::string& what) {
    *why = what;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return IsUnusableCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);

  // The first statements read the header: a file that is not a database fails here.
  char* err = nullptr;
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, &err);
  if (rc == SQLITE_OK) {
    sqlite3_free(err);
    err = nullptr;
    rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, &err);
  }
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return fail(rc, msg);
  }
  {
    Stmt check(db_, "PRAGMA quick_check");
    if (!check.Ok()) return fail(check.PrepareCode(), sqlite3_errmsg(db_));
    int src = check.Step();
    if (src != SQLITE_ROW) return fail(src, sqlite3_errmsg(db_));
    std::string verdict = check.ColText(0);
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);
  }
  // A table of ours with other columns, or without its primary key (rows would
  // pile up and the oldest win), or a view in its place, is a file we cannot
  // use; it is checked before anything is written, so a file moved aside stays
  // as it was found.
  auto columns = [&](const char* table) {
    std::string cols;
    Stmt info(db_, (std::string("PRAGMA table_info(") + table + ")").c_str());
    while (info.Ok() && info.Step() == SQLITE_ROW)
      cols += info.ColText(1) + (info.ColInt(5) ? "*," : ",");
    return cols;
  };
  std::string g = columns("prefs"), p = columns("plain");
  if ((!g.empty() && g != "key*,type,value,mac,") || (!p.empty() && p != "key*,value,"))
    return fail(SQLITE_NOTADB, "unexpected tables (prefs: " + g + " plain: " + p + ")");
  if (g.empty() || p.empty()) {
    std::string msg;
    if (!Exec("BEGIN IMMEDIATE", &msg)) return fail(sqlite3_extended_errcode(db_), msg);
    if (!Exec(kGuardedSchema, &msg) || !Exec(kPlainSchema, &msg)) {
      int code = sqlite3_extended_errcode(db_);
      Exec("ROLLBACK", nullptr);
      return fail(code, msg);
    }
    if (!Exec("COMMIT", &msg)) return fail(sqlite3_extended_errcode(db_), msg);
  }
  {
    Stmt probe(db_, "SELECT count(*) FROM prefs UNION ALL SELECT count(*) FROM plain");
    if (!probe.Ok()) return fail(probe.PrepareCode(), sqlite3_errmsg(db_));
    int src;
    while ((src = probe.Step()) == SQLITE_ROW) {}
    if (src != SQLITE_DONE) return fail(src, sqlite3_errmsg(db_));
  }
  return OpenResult::Ok;
}

void PrefStore::OpenMemory(const std::string& why) {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  persistent_ = false;
  memoryWhy_ = why;
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK ||
      !(Exec(kGuardedSchema, nullptr) && Exec(kPlainSchema, nullptr))) {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  randombytes_buf(key_.data(), key_.size());
  // The memory copy holds everything known so far.
  for (auto& [slot, e] : known_) AddOnce(unsaved_, slot);
}

void PrefStore::Open() {
  if (sodium_init() < 0) eng::LogWarning("libsodium could not start");
  const std::string dir = DataDir();
  path_ = DatabasePath(dir);
  std::string why;
  if (!MakePrivateDirs(dir, &why)) eng::LogWarning("cannot create the data folder " + why);
  if (!LoadOrCreateKey(dir)) {
    eng::LogWarning("saved values will not be kept: no usable profile key in " + dir);
    OpenMemory("no usable profile key");
    return;
  }
  OpenResult r = OpenFile(path_, &why);
  if (r == OpenResult::Damaged) {
    std::string moved = MoveAside(path_);
    if (moved.empty()) {
      eng::LogWarning("the saved profile " + path_ + " cannot be read (" + why +
                      ") nor moved aside; saved values will not be kept");
      OpenMemory("the saved profile can be neither used nor moved aside");
      return;
    }
    eng::Log("the saved profile could not be read (" + why + "); moved it aside as " + moved +
             " and started a fresh one");
    r = OpenFile(path_, &why);
  }
  if (r != OpenResult::Ok) {
    eng::LogWarning("cannot open the saved profile " + path_ + " (" + why +
                    "); saved values will not be kept");
    OpenMemory("cannot open the saved profile");
    return;
  }
  persistent_ = true;
}

void PrefStore::Recover(const std::string& why) {
  if (!persistent_) return;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  // A file that is gone needs no moving.
  const bool gone = !HasSavedProfile(path_);
  std::string moved = gone ? std::string() : MoveAside(path_);
  std::string reason;
  if ((gone || !moved.empty()) && OpenFile(path_, &reason) == OpenResult::Ok) {
    eng::Log("the saved profile became unusable (" + why + "); " +
             (gone ? std::string("the file is gone;") : "moved it aside as " + moved + " and") +
             " started a fresh one with every value of this run");
    for (auto& [slot, e] : known_) AddOnce(unsaved_, slot);
    return;
  }
  eng::LogWarning("the saved profile became unusable (" + why +
                  "); saved values will not be kept");
  OpenMemory("the saved profile became unusable");
}

std::string PrefStore::Mac(const std::string& key, const std::string& type,
                           const std::string& value) const {
  // Length-prefixed fields, so no two (key, type, value) give the same message.
  std::string msg = "zorbo-pref-1";
  for (const std::string* f : {&key, &type, &value}) {
    uint64_t n = f->size();
    for (int i = 0; i < 8; ++i) msg.push_back(char((n >> (8 * i)) & 0xff));
    msg += *f;
  }
  unsigned char out[crypto_auth_BYTES];
  crypto_auth(out, reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), key_.data());
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::optional<std::vector<std::string>> PrefStore::ReadRow(const char* sql,
                                                          const std::string& key, int columns) {
  for (int attempt = 0; attempt < 2 && db_; ++attempt) {
    Stmt s(db_, sql);
    int rc = s.Ok() ? SQLITE_OK : s.PrepareCode();
    if (rc == SQLITE_OK) {
      s.Text(1, key);
      rc = s.Step();
      if (rc == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i) row.push_back(s.ColBlob(i));
        return row;
      }
      if (rc == SQLITE_DONE) return std::nullopt;
    }
    std::string msg = sqlite3_errmsg(db_);
    if (!IsUnusableCode(rc)) {
      eng::LogWarning("cannot read saved value " + key + ": " + msg);
      return std::nullopt;
    }
    Recover(msg);
    Flush();  // the fresh file gets what this run knows before it is read
  }
  return std::nullopt;
}

const PrefStore::Entry* PrefStore::Unsaved(const Slot& slot) const {
  if (std::find(unsaved_.begin(), unsaved_.end(), slot) == unsaved_.end()) return nullptr;
  auto it = known_.find(slot);
  return it == known_.end() ? nullptr : &it->second;
}

std::optional<PrefStore::Row> PrefStore::ReadGuarded(const std::string& key) {
  const Slot slot{Table::Guarded, key};
  auto fromMemory = [](const Entry& e) {
    return e.present ? std::optional<Row>(Row{e.type, e.value, true}) : std::nullopt;
  };
  if (const Entry* e = Unsaved(slot)) return fromMemory(*e);
  auto cols = ReadRow("SELECT type, value, mac FROM prefs WHERE key = ?1", key, 3);
  if (const Entry* e = Unsaved(slot)) return fromMemory(*e);  // the file was replaced meanwhile
  if (!cols) return std::nullopt;
  Row row{(*cols)[0], (*cols)[1], false};
  const std::string& mac = (*cols)[2];
  row.macOk = mac.size() == crypto_auth_BYTES &&
              sodium_memcmp(mac.data(), Mac(key, row.type, row.value).data(), mac.size()) == 0;
  if (row.macOk) known_[slot] = Entry{true, row.type, row.value};
  return row;
}

std::optional<std::string> PrefStore::ReadPlain(const std::string& key) {
  const Slot slot{Table::Plain, key};
  auto fromMemory = [](const Entry& e) {
    return e.present ? std::optional<std::string>(e.value) : std::nullopt;
  };
  if (const Entry* e = Unsaved(slot)) return fromMemory(*e);
  auto cols = ReadRow("SELECT value FROM plain WHERE key = ?1", key, 1);
  if (const Entry* e = Unsaved(slot)) return fromMemory(*e);
  if (!cols) return std::nullopt;
  auto& known = known_[slot];
  if (known.type.empty()) known.type = "text";
  known.present = true;
  known.value = (*cols)[0];
  return (*cols)[0];
}

void PrefStore::Put(Table table, const std::string& key, const std::string& type,
                    const std::string& value) {
  Change(table, key, Entry{true, type, value});
}

void PrefStore::Delete(Table table, const std::string& key) { Change(table, key, Entry{false, "", ""}); }

void PrefStore::Change(Table table, const std::string& key, Entry e) {
  Slot slot{table, key};
  known_[slot] = std::move(e);
  AddOnce(unsaved_, slot);
  AddOnce(untraced_, slot);
  Flush();
}

void PrefStore::EndBatch() {
  if (batch_ > 0) --batch_;
  Flush();
}

int PrefStore::WriteEntry(const Slot& slot, const Entry& e, std::string* why) {
  const bool guarded = slot.first == Table::Guarded;
  const char* sql = !e.present ? (guarded ? "DELETE FROM prefs WHERE key = ?1"
                                          : "DELETE FROM plain WHERE key = ?1")
                    : guarded ? "INSERT OR REPLACE INTO prefs(key, type, value, mac) VALUES(?1, ?2, ?3, ?4)"
                              : "INSERT OR REPLACE INTO plain(key, value) VALUES(?1, ?2)";
  Stmt s(db_, sql);
  int rc = s.Ok() ? SQLITE_OK : s.PrepareCode();
  if (rc == SQLITE_OK) {
    s.Text(1, slot.second);
    if (e.present && guarded) {
      s.Text(2, e.type);
      s.Text(3, e.value);
      s.Blob(4, Mac(slot.second, e.type, e.value));
    } else if (e.present) {
      s.Text(2, e.value);
    }
    rc = s.Step();
    if (rc == SQLITE_DONE) {
      // A trigger may quietly drop the row: that is no write either.
      if (!e.present || sqlite3_changes(db_) > 0) return SQLITE_OK;
      *why = "the row of " + slot.second + " was not kept";
      return SQLITE_CONSTRAINT;
    }
  }
  *why = sqlite3_errmsg(db_);
  return rc;
}

int PrefStore::CommitUnsaved(std::string* why) {
  if (!db_) {
    *why = "no database";
    return SQLITE_CANTOPEN;
  }
  if (!Exec("BEGIN IMMEDIATE", why)) return sqlite3_extended_errcode(db_);
  int rc = SQLITE_OK;
  for (const Slot& slot : unsaved_) {
    rc = WriteEntry(slot, known_[slot], why);
    if (rc != SQLITE_OK) break;
  }
  if (rc == SQLITE_OK && persistent_ && CommitHook() && !CommitHook()()) {
    rc = SQLITE_FULL;
    *why = sqlite3_errstr(rc);
  }
  if (rc == SQLITE_OK && !Exec("COMMIT", why)) rc = sqlite3_extended_errcode(db_);
  if (rc != SQLITE_OK) Exec("ROLLBACK", nullptr);
  return rc;
}

void PrefStore::Flush() {
  if (batch_ > 0 || unsaved_.empty()) return;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string why;
    const bool toFile = persistent_;
    int rc = CommitUnsaved(&why);
    if (rc == SQLITE_OK) {
      if (toFile) {
        AfterDurableWrite(unsaved_);
      } else {
        TraceKeptInMemory(untraced_, memoryWhy_);
      }
      unsaved_.clear();
      untraced_.clear();
      return;
    }
    if (!toFile) break;
    if (!IsUnusableCode(rc)) {
      // The disk, not the file: keep the change and send it with the next one.
      eng::LogWarning("cannot save now (" + why +
                      "); the values stay in memory and are saved with the next change");
      TraceKeptInMemory(untraced_, why);
      untraced_.clear();
      return;
    }
    // The file takes no write: replaced once; if the fresh one fails too,
    // values live in memory from now on.
    if (attempt == 0) {
      Recover(why);
    } else {
      eng::LogWarning("the fresh saved profile takes no write either (" + why +
                      "); saved values will not be kept");
      OpenMemory("the saved profile takes no write");
    }
  }
  eng::LogWarning("cannot keep saved values even in memory");
  TraceKeptInMemory(untraced_, memoryWhy_);
  unsaved_.clear();
  untraced_.clear();
}

namespace {
eng::TraceFields PrefFields(const std::string& key, bool present, const std::string& type,
                            const std::string& value) {
  eng::TraceValue v = std::monostate{};
  int n;
  if (present && type == "int" && ParseSavedInt(value, &n))
    v = int64_t(n);
  else if (present)
    v = value;
  return {{"key", key}, {"value", v}};
}
}  // namespace

// Browser builds copy the file to lasting storage here, and trace the
// events once that copy is in.
void PrefStore::AfterDurableWrite(const std::vector<Slot>& written) {
  std::vector<eng::TraceFields> events;
  for (const Slot& slot : written) {
    const Entry& e = known_[slot];
    events.push_back(PrefFields(slot.second, e.present, e.type, e.value));
  }
  SavesWritten(std::move(events));
}

void PrefStore::TraceKeptInMemory(const std::vector<Slot>& slots, const std::string& why) {
  for (const Slot& slot : slots) {
    const Entry& e = known_[slot];
    eng::TraceFields f = PrefFields(slot.second, e.present, e.type, e.value);
    f.emplace_back("why", why);
    eng::Trace::Event("pref_memory", f);
  }
}

void PrefStore::SetCommitHookForTest(std::function<bool()> hook) { CommitHook() = std::move(hook); }

// The same statements on a database in memory, one or two a step: no file
// is touched and nothing is kept.
namespace {
sqlite3*& WarmDb() {
  static sqlite3* db = nullptr;
  return db;
}
void WarmRun(const char* sql) {
  Stmt s(WarmDb(), sql);
  if (s.Ok())
    while (s.Step() == SQLITE_ROW) {}
}
const std::vector<void (*)()>& WarmSteps() {
  static const std::vector<void (*)()> steps = {
      [] {
        if (sodium_init() < 0) return;
        unsigned char key[crypto_auth_KEYBYTES] = {}, out[crypto_auth_BYTES];
        crypto_auth(out, key, sizeof key, key);
      },
      [] {
        if (sqlite3_open_v2(":memory:", &WarmDb(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
          sqlite3_close_v2(WarmDb());
          WarmDb() = nullptr;
        }
      },
      // (the first statement's parse and its run are apart: each brings much
      // code in for the first time)
      [] { Stmt parsedOnly(WarmDb(), "PRAGMA journal_mode=DELETE"); },
      [] { WarmRun("PRAGMA journal_mode=DELETE"); },
      [] { WarmRun("PRAGMA synchronous=FULL"); },
      [] { WarmRun("PRAGMA quick_check"); },
      [] { WarmRun("PRAGMA table_info(prefs)"); },
      [] {
        WarmRun("BEGIN IMMEDIATE");
        WarmRun(kGuardedSchema);
      },
      [] {
        WarmRun(kPlainSchema);
        WarmRun("COMMIT");
      },
      [] {
        Stmt put(WarmDb(), "INSERT OR REPLACE INTO prefs(key, type, value, mac) VALUES(?1, ?2, ?3, ?4)");
        if (!put.Ok()) return;
        put.Text(1, "k");
        put.Text(2, "int");
        put.Text(3, "0");
        put.Blob(4, "m");
        put.Step();
      },
      [] {
        {
          Stmt get(WarmDb(), "SELECT type, value, mac FROM prefs WHERE key = ?1");
          if (get.Ok()) {
            get.Text(1, "k");
            if (get.Step() == SQLITE_ROW) get.ColBlob(0);
          }
        }
        WarmRun("SELECT count(*) FROM prefs UNION ALL SELECT count(*) FROM plain");
        sqlite3_close_v2(WarmDb());
        WarmDb() = nullptr;
      },
  };
  return steps;
}
}  // namespace

int PrefsWarmUpSteps() { return int(WarmSteps().size()); }

void WarmUpPrefs(int step) {
  // Past the opening step every one needs the database (a failed open leaves none).
  if (step < 0 || step >= PrefsWarmUpSteps() || (step > 1 && !WarmDb())) return;
  WarmSteps()[size_t(step)]();
}

}  // namespace plat
