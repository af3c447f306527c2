#pragma once
// The SQLite file behind GuardedPrefs and PlainPrefs (private to the platform
// layer; tests may use it to look inside).
#include <sqlite3.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pref_files.h"

namespace plat {

class PrefStore {
 public:
  // The open store, opened from DataDir() on first use.
  static PrefStore& Get();
  // Closes the store; the next Get() opens it again.
  static void Close();

  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  struct Row {
    std::string type, value;
    bool macOk = true;
  };
  // Guarded table: type "int" or "text"; the row's MAC is checked here.
  std::optional<Row> ReadGuarded(const std::string& key);
  // Plain table.
  std::optional<std::string> ReadPlain(const std::string& key);

  // A change is kept in memory at once and committed to the file at once, or
  // when the outermost batch ends. A change the file would not take (a full
  // disk) stays in memory, is read back from there, and goes with the next
  // commit. `type` is "int" or "text" (for the plain table it only shapes the
  // trace).
  enum class Table { Guarded, Plain };
  void Put(Table table, const std::string& key, const std::string& type, const std::string& value);
  void Delete(Table table, const std::string& key);
  void BeginBatch() { ++batch_; }
  void EndBatch();

  // False when the file could not be used and values live in memory only.
  bool Persistent() const { return persistent_; }
  const std::string& Path() const { return path_; }

  // The paths of the store in a folder.
  static std::string DatabasePath(const std::string& dir);
  static std::string KeyPath(const std::string& dir);

  // Test hook, run before every commit to the file: returning false makes the
  // commit fail as a full disk would. Empty: no hook.
  static void SetCommitHookForTest(std::function<bool()> hook);

 private:
  PrefStore() = default;
  void Open();
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult OpenFile(const std::string& path, std::string* why);
  // Keeps values in memory only from now on; `why` says so in the trace.
  void OpenMemory(const std::string& why);
  // A missing or damaged key moves the profile it checked aside first.
  bool LoadOrCreateKey(const std::string& dir);
  bool MakeKey(const std::string& dir);
  // The file cannot be used: move it aside, start a fresh one (or memory) and
  // queue every value known in this run for it.
  void Recover(const std::string& why);
  std::string Mac(const std::string& key, const std::string& type, const std::string& value) const;
  bool Exec(const char* sql, std::string* why);
  // Reads the text columns of the one row a keyed query finds; an unusable
  // file is moved aside and the read tried once more on the fresh one.
  std::optional<std::vector<std::string>> ReadRow(const char* sql, const std::string& key,
                                                  int columns);

  using Slot = std::pair<Table, std::string>;
  struct Entry {
    bool present = true;  // false: deleted
    std::string type, value;
  };
  void Change(Table table, const std::string& key, Entry e);
  const Entry* Unsaved(const Slot& slot) const;
  // Commits every unsaved change in one transaction; SQLite's code.
  int CommitUnsaved(std::string* why);
  int WriteEntry(const Slot& slot, const Entry& e, std::string* why);
  void Flush();
  // The one place that runs after changes are on disk.
  void AfterDurableWrite(const std::vector<Slot>& written);
  void TraceKeptInMemory(const std::vector<Slot>& slots, const std::string& why);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool persistent_ = false;
  std::string memoryWhy_;  // why values live in memory only
  std::array<unsigned char, 32> key_{};
  std::map<Slot, Entry> known_;  // last value read or written in this run, per key
  std::vector<Slot> unsaved_;    // changed, not on disk yet (in order of change)
  std::vector<Slot> untraced_;   // changed since the last commit was tried
  int batch_ = 0;
};

// An int as the store keeps it: decimal text, nothing else around it.
bool ParseSavedInt(const std::string& s, int* out);

}  // namespace plat
