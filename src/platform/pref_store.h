#pragma once
// The SQLite file behind GuardedPrefs and PlainPrefs (private to the platform
// layer; tests may use it to look inside).
#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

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
  bool WriteGuarded(const std::string& key, const std::string& type, const std::string& value);
  bool DeleteGuarded(const std::string& key);
  // Plain table.
  std::optional<std::string> ReadPlain(const std::string& key);
  bool WritePlain(const std::string& key, const std::string& value);

  // False when the file could not be used and values live in memory only.
  bool Persistent() const { return persistent_; }
  const std::string& Path() const { return path_; }

  // The paths of the store in a folder.
  static std::string DatabasePath(const std::string& dir);
  static std::string KeyPath(const std::string& dir);

 private:
  PrefStore() = default;
  void Open();
  enum class OpenResult { Ok, Damaged, Failed };
  OpenResult OpenFile(const std::string& path, std::string* why);
  bool OpenMemory();
  bool LoadOrCreateKey(const std::string& dir);
  // After a read or write found the file damaged: move it aside, start fresh.
  void Recover(const std::string& why);
  std::string Mac(const std::string& key, const std::string& type, const std::string& value) const;
  bool Exec(const char* sql, std::string* why);
  // Reads the text columns of the one row a keyed query finds; a damaged file
  // is moved aside and the read tried once more on the fresh one.
  std::optional<std::vector<std::string>> ReadRow(const char* sql, const std::string& key,
                                                  int columns);
  // One statement with bound parameters (?1, ?2...), in its own transaction; a
  // damaged file is moved aside and the write done once more on a fresh one.
  struct Param {
    std::string bytes;
    bool blob = false;
  };
  bool Write(const char* sql, const std::string& key, const std::vector<Param>& params);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool persistent_ = false;
  std::array<unsigned char, 32> key_{};
};

// Moves a damaged file (and its SQLite side files) to
// <path>.damaged-YYYYMMDD-HHMMSS (UTC), never replacing an existing file.
// Returns the new path, or "" when it could not be moved.
std::string MoveAside(const std::string& path);

}  // namespace plat
