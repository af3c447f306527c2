// Saved preferences in one SQLite file, DataDir()/profile.db:
//   prefs(key TEXT PRIMARY KEY, type TEXT, value TEXT, mac BLOB)  guarded
//   plain(key TEXT PRIMARY KEY, value TEXT)                       plain
// Every write is one statement in its own transaction with a rollback journal
// and synchronous=FULL, so it is on disk when the call returns. The MAC key is a
// random per-install key in DataDir()/profile.key (mode 0600).
#include "platform/prefs.h"

#include <SDL.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/trace.h"
#include "platform/pref_store.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

constexpr const char* kGuardedSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
    "value TEXT NOT NULL, mac BLOB NOT NULL)";
constexpr const char* kPlainSchema =
    "CREATE TABLE IF NOT EXISTS plain(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";

// Never destroyed: the profile may still save while statics are torn down.
std::string& DirRef() {
  static auto* dir = new std::string();
  return *dir;
}

std::unique_ptr<PrefStore>& StoreRef() {
  static auto* store = new std::unique_ptr<PrefStore>();
  return *store;
}

struct Listeners {
  std::map<int, GuardedPrefs::AlterationListener> map;
  int nextId = 1;
};
Listeners& L() {
  static auto* l = new Listeners();
  return *l;
}

void ReportAltered(const std::string& key) {
  eng::LogWarning("saved value failed its check: " + key);
  std::vector<GuardedPrefs::AlterationListener> now;
  for (auto& [id, l] : L().map)
    if (l) now.push_back(l);
  for (auto& l : now) l(key);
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

bool IsDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

void SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Moves from -> to without ever replacing `to`.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // File systems without hard links: check, then rename.
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  fs::rename(from, to, ec);
  return !ec;
}

bool ParseInt(const std::string& s, int* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto [p, ec] = std::from_chars(b, e, *out);
  return ec == std::errc() && p == e && !s.empty();
}

std::string DirOf(const std::string& path) {
  fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

}  // namespace

// ---- data folder

void SetDataDir(const std::string& dir) {
  PrefStore::Close();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) eng::LogWarning("cannot create the data folder " + dir + ": " + ec.message());
  DirRef() = dir;
}

const std::string& DataDir() {
  std::string& dir = DirRef();
  if (dir.empty()) {
    if (char* p = SDL_GetPrefPath("zorbo", "zorbo")) {
      dir = p;
      SDL_free(p);
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    } else {
      dir = "zorbo-data";
      eng::LogWarning(std::string("no per-user data folder (") + SDL_GetError() +
                      "); using ./zorbo-data");
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
  }
  return dir;
}

std::string MoveAside(const std::string& path) {
  std::string base = path + ".damaged-" + UtcStamp();
  std::string target = base;
  bool moved = false;
  for (int n = 2; n < 1000; ++n) {
    if (MoveNoReplace(path, target)) {
      moved = true;
      break;
    }
    std::error_code ec;
    if (!fs::exists(target, ec)) break;  // could not move for another reason
    target = base + "-" + std::to_string(n);
  }
  if (!moved) return "";
  // A journal belongs to its database: keep the pair together.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    std::error_code ec;
    if (fs::exists(path + side, ec)) MoveNoReplace(path + side, target + side);
  }
  SyncDir(DirOf(path));
  return target;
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

bool PrefStore::LoadOrCreateKey(const std::string& dir) {
  const std::string path = KeyPath(dir);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    unsigned char buf[64];
    ssize_t got = 0, n;
    while (got < ssize_t(sizeof buf) && (n = ::read(fd, buf + got, sizeof buf - size_t(got))) > 0)
      got += n;
    ::close(fd);
    if (got == ssize_t(key_.size())) {
      std::memcpy(key_.data(), buf, key_.size());
      sodium_memzero(buf, sizeof buf);
      return true;
    }
    sodium_memzero(buf, sizeof buf);
    std::string moved = MoveAside(path);
    eng::LogWarning("the profile key file was damaged; moved it aside as " +
                    (moved.empty() ? std::string("(could not move)") : moved) +
                    " and made a new key, so saved values will fail their check");
    if (moved.empty()) return false;
  } else if (errno != ENOENT) {
    eng::LogWarning("cannot read the profile key file " + path + ": " + std::strerror(errno));
    return false;
  }

  // A new key: written to a side file, flushed, then renamed into place, so a
  // crash never leaves a half-written key.
  randombytes_buf(key_.data(), key_.size());
  const std::string tmp = path + ".tmp";
  fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    eng::LogWarning("cannot create the profile key file " + path + ": " + std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0600);
  size_t done = 0;
  bool ok = true;
  while (done < key_.size()) {
    ssize_t n = ::write(fd, key_.data() + done, key_.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ok = false;
      break;
    }
    done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    eng::LogWarning("cannot write the profile key file " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(dir);
  return true;
}

PrefStore::OpenResult PrefStore::OpenFile(const std::string& path, std::string* why) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code, const std::string& what) {
    *why = what;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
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
  // A table of ours with other columns is a file we cannot read; it is checked
  // before anything is written, so a file moved aside stays as it was found.
  auto columns = [&](const char* table) {
    std::string cols;
    Stmt info(db_, (std::string("PRAGMA table_info(") + table + ")").c_str());
    while (info.Ok() && info.Step() == SQLITE_ROW) cols += info.ColText(1) + ",";
    return cols;
  };
  std::string g = columns("prefs"), p = columns("plain");
  if ((!g.empty() && g != "key,type,value,mac,") || (!p.empty() && p != "key,value,"))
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

bool PrefStore::OpenMemory() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  persistent_ = false;
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  randombytes_buf(key_.data(), key_.size());
  return Exec(kGuardedSchema, nullptr) && Exec(kPlainSchema, nullptr);
}

void PrefStore::Open() {
  if (sodium_init() < 0) eng::LogWarning("libsodium could not start");
  const std::string dir = DataDir();
  path_ = DatabasePath(dir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!LoadOrCreateKey(dir)) {
    eng::LogWarning("saved values will not be kept: no usable profile key in " + dir);
    OpenMemory();
    return;
  }
  std::string why;
  OpenResult r = OpenFile(path_, &why);
  if (r == OpenResult::Damaged) {
    std::string moved = MoveAside(path_);
    if (moved.empty()) {
      eng::LogWarning("the saved profile " + path_ + " cannot be read (" + why +
                      ") nor moved aside; saved values will not be kept");
      OpenMemory();
      return;
    }
    eng::Log("the saved profile could not be read (" + why + "); moved it aside as " + moved +
             " and started a fresh one");
    r = OpenFile(path_, &why);
  }
  if (r != OpenResult::Ok) {
    eng::LogWarning("cannot open the saved profile " + path_ + " (" + why +
                    "); saved values will not be kept");
    OpenMemory();
    return;
  }
  persistent_ = true;
}

void PrefStore::Recover(const std::string& why) {
  if (!persistent_) return;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  std::string moved = MoveAside(path_);
  std::string reason;
  if (!moved.empty() && OpenFile(path_, &reason) == OpenResult::Ok) {
    eng::Log("the saved profile became unreadable (" + why + "); moved it aside as " + moved +
             " and started a fresh one");
    return;
  }
  eng::LogWarning("the saved profile became unreadable (" + why +
                  "); saved values will not be kept");
  OpenMemory();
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
    if (!IsDamageCode(rc)) {
      eng::LogWarning("cannot read saved value " + key + ": " + sqlite3_errmsg(db_));
      return std::nullopt;
    }
    Recover(sqlite3_errmsg(db_));
  }
  return std::nullopt;
}

std::optional<PrefStore::Row> PrefStore::ReadGuarded(const std::string& key) {
  auto cols = ReadRow("SELECT type, value, mac FROM prefs WHERE key = ?1", key, 3);
  if (!cols) return std::nullopt;
  Row row{(*cols)[0], (*cols)[1], false};
  const std::string& mac = (*cols)[2];
  row.macOk = mac.size() == crypto_auth_BYTES &&
              sodium_memcmp(mac.data(), Mac(key, row.type, row.value).data(), mac.size()) == 0;
  return row;
}

bool PrefStore::Write(const char* sql, const std::string& key, const std::vector<Param>& params) {
  for (int attempt = 0; attempt < 2 && db_; ++attempt) {
    Stmt s(db_, sql);
    int rc = s.Ok() ? SQLITE_OK : s.PrepareCode();
    if (rc == SQLITE_OK) {
      for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].blob)
          s.Blob(int(i) + 1, params[i].bytes);
        else
          s.Text(int(i) + 1, params[i].bytes);
      }
      rc = s.Step();
      if (rc == SQLITE_DONE) return true;
    }
    std::string msg = sqlite3_errmsg(db_);
    if (!IsDamageCode(rc)) {
      eng::LogWarning("cannot save " + key + ": " + msg);
      return false;
    }
    Recover(msg);  // then once more on the fresh file
  }
  return false;
}

bool PrefStore::WriteGuarded(const std::string& key, const std::string& type,
                             const std::string& value) {
  return Write("INSERT OR REPLACE INTO prefs(key, type, value, mac) VALUES(?1, ?2, ?3, ?4)", key,
               {{key}, {type}, {value}, {Mac(key, type, value), true}});
}

bool PrefStore::DeleteGuarded(const std::string& key) {
  return Write("DELETE FROM prefs WHERE key = ?1", key, {{key}});
}

std::optional<std::string> PrefStore::ReadPlain(const std::string& key) {
  auto cols = ReadRow("SELECT value FROM plain WHERE key = ?1", key, 1);
  if (!cols) return std::nullopt;
  return (*cols)[0];
}

bool PrefStore::WritePlain(const std::string& key, const std::string& value) {
  return Write("INSERT OR REPLACE INTO plain(key, value) VALUES(?1, ?2)", key, {{key}, {value}});
}

// ---- guarded store

namespace {
// The row of a guarded key when its check holds and its type is `type`.
std::optional<std::string> GuardedValue(const std::string& key, const char* type) {
  auto row = PrefStore::Get().ReadGuarded(key);  // statement finished before listeners run
  if (!row) return std::nullopt;
  if (!row->macOk) {
    ReportAltered(key);
    return std::nullopt;
  }
  if (row->type != type) return std::nullopt;
  return row->value;
}
}  // namespace

int GuardedPrefs::GetInt(const std::string& key, int defaultValue) {
  auto v = GuardedValue(key, "int");
  int out;
  return v && ParseInt(*v, &out) ? out : defaultValue;
}

std::string GuardedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = GuardedValue(key, "text");
  return v ? *v : defaultValue;
}

void GuardedPrefs::SetInt(const std::string& key, int value) {
  if (PrefStore::Get().WriteGuarded(key, "int", std::to_string(value)))
    eng::Trace::Event("pref", {{"key", key}, {"value", int64_t(value)}});
}

void GuardedPrefs::SetString(const std::string& key, const std::string& value) {
  if (PrefStore::Get().WriteGuarded(key, "text", value))
    eng::Trace::Event("pref", {{"key", key}, {"value", value}});
}

bool GuardedPrefs::HasKey(const std::string& key) {
  auto row = PrefStore::Get().ReadGuarded(key);
  if (!row) return false;
  if (!row->macOk) {
    ReportAltered(key);
    return false;
  }
  return true;
}

void GuardedPrefs::DeleteKey(const std::string& key) {
  if (PrefStore::Get().DeleteGuarded(key))
    eng::Trace::Event("pref", {{"key", key}, {"value", std::monostate{}}});
}

int GuardedPrefs::AddAlterationListener(AlterationListener l) {
  int id = L().nextId++;
  L().map[id] = std::move(l);
  return id;
}

void GuardedPrefs::RemoveAlterationListener(int id) { L().map.erase(id); }

void GuardedPrefs::Reset() { PrefStore::Close(); }

// ---- plain store

std::string PlainPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = PrefStore::Get().ReadPlain(key);
  return v ? *v : defaultValue;
}

void PlainPrefs::SetString(const std::string& key, const std::string& value) {
  if (PrefStore::Get().WritePlain(key, value))
    eng::Trace::Event("pref", {{"key", key}, {"value", value}});
}

int PlainPrefs::GetInt(const std::string& key, int defaultValue) {
  auto v = PrefStore::Get().ReadPlain(key);
  int out;
  return v && ParseInt(*v, &out) ? out : defaultValue;
}

void PlainPrefs::SetInt(const std::string& key, int value) {
  if (PrefStore::Get().WritePlain(key, std::to_string(value)))
    eng::Trace::Event("pref", {{"key", key}, {"value", int64_t(value)}});
}

bool PlainPrefs::HasKey(const std::string& key) { return PrefStore::Get().ReadPlain(key).has_value(); }

void PlainPrefs::Reset() { PrefStore::Close(); }

}  // namespace plat
