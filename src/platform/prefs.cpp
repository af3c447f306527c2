// The two front ends over the store: guarded values checked by their MAC, and
// plain ones.
#include "platform/prefs.h"

#include <map>
#include <vector>

#include "engine/core/trace.h"
#include "platform/pref_store.h"

namespace plat {
namespace {

// The registered callbacks by id. Ids count up from 1 and are not reused after a removal, so an
// old id cannot remove a later listener.
struct Listeners {
  std::map<int, GuardedPrefs::AlterationListener> map;
  int nextId = 1;
};
// Allocated once and not destroyed, so it stays usable while other static objects are torn down at
// exit.
Listeners& L() {
  static auto* l = new Listeners();
  return *l;
}

void ReportAltered(const std::string& key) {
  eng::LogWarning("saved value failed its check: " + key);
  // The callbacks are copied first, so a listener may add or remove listeners while it runs
  // without upsetting the loop over the map. One removed during this round is still called if it
  // was copied. Empty functions are left out, since calling one throws.
  std::vector<GuardedPrefs::AlterationListener> now;
  for (auto& [id, l] : L().map)
    if (l) now.push_back(l);
  for (auto& l : now) l(key);
}

// The row of a guarded key when its check holds and its type is `type`.
std::optional<std::string> GuardedValue(const std::string& key, const char* type) {
  auto row = PrefStore::Get().ReadGuarded(key);  // statement finished before listeners run
  if (!row) return std::nullopt;
  if (!row->macOk) {
    ReportAltered(key);
    return std::nullopt;
  }
  // A type mismatch is not an alteration: text "5" read through GetInt gives the default and no
  // listener hears of it.
  if (row->type != type) return std::nullopt;
  return row->value;
}
}  // namespace

int GuardedPrefs::GetInt(const std::string& key, int defaultValue) {
  auto v = GuardedValue(key, "int");
  int out;
  // The whole text must be a number that fits an int: "12x" or "99999999999" gives the default.
  // `out` is read only after a successful parse.
  return v && ParseSavedInt(*v, &out) ? out : defaultValue;
}

std::string GuardedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = GuardedValue(key, "text");
  return v ? *v : defaultValue;
}

void GuardedPrefs::SetInt(const std::string& key, int value) {
  PrefStore::Get().Put(PrefStore::Table::Guarded, key, "int", std::to_string(value));
}

void GuardedPrefs::SetString(const std::string& key, const std::string& value) {
  PrefStore::Get().Put(PrefStore::Table::Guarded, key, "text", value);
}

// The type is not compared, so this is true for a text value even though GetInt gives its default
// for the same key.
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
  PrefStore::Get().Delete(PrefStore::Table::Guarded, key);
}

int GuardedPrefs::AddAlterationListener(AlterationListener l) {
  int id = L().nextId++;
  L().map[id] = std::move(l);
  return id;
}

void GuardedPrefs::RemoveAlterationListener(int id) { L().map.erase(id); }

// Both front ends share one store, so this closes the plain values too, and drops changes still
// held only in memory.
void GuardedPrefs::Reset() { PrefStore::Close(); }

// Batches nest by a counter in the store: with two alive, the inner one's end writes nothing and
// the outer one's end commits both.
PrefsBatch::PrefsBatch() { PrefStore::Get().BeginBatch(); }
PrefsBatch::~PrefsBatch() { PrefStore::Get().EndBatch(); }

// ---- plain store

std::string PlainPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto v = PrefStore::Get().ReadPlain(key);
  return v ? *v : defaultValue;
}

void PlainPrefs::SetString(const std::string& key, const std::string& value) {
  PrefStore::Get().Put(PrefStore::Table::Plain, key, "text", value);
}

// Plain rows carry no type, so text "7" saved by SetString reads here as 7, unlike in the guarded
// store.
int PlainPrefs::GetInt(const std::string& key, int defaultValue) {
  auto v = PrefStore::Get().ReadPlain(key);
  int out;
  return v && ParseSavedInt(*v, &out) ? out : defaultValue;
}

void PlainPrefs::SetInt(const std::string& key, int value) {
  PrefStore::Get().Put(PrefStore::Table::Plain, key, "int", std::to_string(value));
}

bool PlainPrefs::HasKey(const std::string& key) { return PrefStore::Get().ReadPlain(key).has_value(); }

void PlainPrefs::Reset() { PrefStore::Close(); }

}  // namespace plat
