#pragma once
// Saved preferences. The guarded store keeps typed values (integer, text) in a
// SQLite database in the data folder, each with a keyed MAC; a value whose MAC
// fails is reported to the alteration listeners and reads as absent. The plain
// store sits beside it without a MAC. A write is durable before it returns and
// is traced as a "pref" event; one the disk would not take (full, read-only,
// no usable folder) is kept in memory, traced as "pref_memory", and saved with
// the next write that goes through.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {

// The data folder (set once at start from --data-dir or the per-user default).
void SetDataDir(const std::string& dir);
const std::string& DataDir();

class PrefStore;

class GuardedPrefs {
 public:
  static int GetInt(const std::string& key, int defaultValue);
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Called with the key when a saved value fails its check.
  using AlterationListener = std::function<void(const std::string& key)>;
  static int AddAlterationListener(AlterationListener l);
  static void RemoveAlterationListener(int id);
  // Closes the database (the next call opens it again, from DataDir()).
  static void Reset();
};

// Writes of both stores made while a batch lives are saved together, in one
// transaction, when the outermost batch ends: a kill or a full disk keeps all
// of them or none. Reads see the batch's values at once.
class PrefsBatch {
 public:
  PrefsBatch();
  ~PrefsBatch();
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;
};

// A browser compiles each function at its first call, which makes the first
// opening of the store one long task. A page runs these steps first, one a
// frame (0 .. PrefsWarmUpSteps() - 1): the same work on a store in memory
// that touches no file.
int PrefsWarmUpSteps();
void WarmUpPrefs(int step);

class PlainPrefs {
 public:
  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static void SetString(const std::string& key, const std::string& value);
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  static void Reset();
};

}  // namespace plat
