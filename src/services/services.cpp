#include "services/services.h"

#include "engine/core/engine.h"
#include "services/ad_manager.h"
#include "services/sound_manager.h"

namespace {
// Any live one counts, active or not: a second one would never be returned by
// Instance() and would only play over the first.
template <class T>
bool HasLive(const eng::Engine& e) {
  for (const auto& n : e.Nodes())
    if (!n->IsDestroyed() && n->Get<T>()) return true;
  return false;
}
}  // namespace

void EnsureServices(eng::Engine& e) {
  if (!HasLive<SoundManager>(e)) BuildSoundManager(e);
  if (!HasLive<AdManager>(e)) BuildAdManager(e);
}
