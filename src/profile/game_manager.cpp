#include "profile/game_manager.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "engine/core/trace.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "profile/game_ids.h"
#include "profile/strings.h"
#include "profile/trophies.h"

namespace {

// Splits at every ","; empty pieces stay, so "a,,b" gives three pieces.
std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, comma - start));
    start = comma + 1;
  }
}

// Records count up and never wrap round.
int SaturatingAdd(int value, int amount) {
  if (amount <= 0) return value;
  const int64_t sum = int64_t(value) + amount;
  return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(sum);
}

const std::string& StartingSkinName() {
  return GameConsts::Skins[static_cast<size_t>(SkinList::Basic)].SkinName_EN;
}

}  // namespace

GameManager* GameManager::sInstance = nullptr;

GameManager& GameManager::Instance() {
  if (!sInstance) sInstance = new GameManager();
  return *sInstance;
}

void GameManager::ResetInstanceForTest() {
  delete sInstance;
  sInstance = nullptr;
}

GameManager::GameManager() {
  BgmOn = true;
  SfxOn = true;
  // Listen before the first read: a value altered outside the game is reported
  // while it is read.
  alterationListener_ =
      plat::GuardedPrefs::AddAlterationListener([this](const std::string&) { OnCheatingDetected(); });
  loading_ = true;

  mHighScore = plat::GuardedPrefs::GetInt(Strings::PrefsKey_HighScore, 0);
  mGold = plat::GuardedPrefs::GetInt(Strings::PrefsKey_Gold, 0);
  // A profile saved before the records existed starts them at 0.
  mRecordMatches = plat::GuardedPrefs::GetInt(Strings::PrefsKey_RecordMatches, 0);
  mRecordCatches = plat::GuardedPrefs::GetInt(Strings::PrefsKey_RecordCatches, 0);
  mRecordGold = plat::GuardedPrefs::GetInt(Strings::PrefsKey_RecordGold, 0);
  mSkinUnlock.clear();

  std::string unlocks = plat::GuardedPrefs::GetString(Strings::PrefsKey_SkinUnlock_v2, "");
  if (!unlocks.empty()) {
    // Taken as it stands: names not in the catalogue are kept, just never matched.
    for (std::string& name : SplitComma(unlocks)) mSkinUnlock.push_back(std::move(name));
  } else {
    // Migration from the legacy record: one "True"/"False" word per catalogue
    // index. Words past the end of the catalogue are ignored.
    std::string legacy =
        plat::GuardedPrefs::GetString(Strings::PrefsKey_SkinUnlock, GameConsts::SkinInitiate());
    std::vector<std::string> words = SplitComma(legacy);
    for (size_t i = 0; i < words.size() && i < GameConsts::Skins.size(); ++i)
      if (words[i] == "True") mSkinUnlock.push_back(GameConsts::Skins[i].SkinName_EN);
    // The starting skin is always owned: an empty list would leave the skin
    // chooser nothing to stop on.
    if (mSkinUnlock.empty()) mSkinUnlock.push_back(StartingSkinName());
    SaveSkinData();
  }

  SetLanguage(plat::GuardedPrefs::GetString(Strings::PrefsKey_GameLanguage, "Default"));

  loading_ = false;
  // A value found altered while loading wipes what was just loaded as well.
  if (wipePending_) {
    wipePending_ = false;
    Wipe();
  }
}

GameManager::~GameManager() {
  if (alterationListener_ >= 0) plat::GuardedPrefs::RemoveAlterationListener(alterationListener_);
}

void GameManager::OnCheatingDetected() {
  // While loading, the store is in the middle of a read: wipe once loading is done.
  if (loading_) {
    wipePending_ = true;
    return;
  }
  Wipe();
}

void GameManager::Wipe() {
  eng::Log("saved profile was altered outside the game: best score, gold, records and skins reset");
  plat::PrefsBatch together;  // all reset or none
  mHighScore = 0;
  mGold = 0;
  mRecordMatches = 0;
  mRecordCatches = 0;
  mRecordGold = 0;
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_HighScore, 0);
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_Gold, 0);
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordMatches, 0);
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordCatches, 0);
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordGold, 0);
  mSkinUnlock.clear();
  mSkinUnlock.push_back(StartingSkinName());  // the starting skin stays owned
  SaveSkinData();
  Changed();
}

int GameManager::AddChangeListener(std::function<void()> listener) {
  const int id = nextChangeListener_++;
  changeListeners_[id] = std::move(listener);
  return id;
}

void GameManager::RemoveChangeListener(int id) { changeListeners_.erase(id); }

void GameManager::Changed() {
  // A listener may add or remove listeners.
  std::vector<std::function<void()>> now;
  for (auto& [id, l] : changeListeners_)
    if (l) now.push_back(l);
  for (auto& l : now) l();
}

void GameManager::SetLanguage(std::string language) {
  if (language == "Default")
    language = Strings::IsKorean(plat::SystemLanguage()) ? "Korean" : "English";
  mGameLanguage = std::move(language);
  plat::GuardedPrefs::SetString(Strings::PrefsKey_GameLanguage, mGameLanguage);
}

void GameManager::SetPlayerSkin(int playerNumber, SkinList skin) {
  switch (playerNumber) {
    case 0: mPlayerSkin = skin; break;
    case 1: mPlayer1Skin = skin; break;
    case 2: mPlayer2Skin = skin; break;
    default: break;
  }
}

void GameManager::SetHighScore(int score) {
  if (mHighScore.Get() >= score) return;
  mHighScore = score;
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_HighScore, mHighScore.Get());
}

void GameManager::AddGold(int gold) {
  mGold += gold;
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_Gold, mGold.Get());
  Changed();
}

void GameManager::UseGold(int gold) {
  mGold -= gold;
  plat::GuardedPrefs::SetInt(Strings::PrefsKey_Gold, mGold.Get());
  Changed();
}

void GameManager::AddRecords(int matches, int catches, int gold) {
  plat::PrefsBatch together;
  if (matches > 0) {
    mRecordMatches = SaturatingAdd(mRecordMatches.Get(), matches);
    plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordMatches, mRecordMatches.Get());
  }
  if (catches > 0) {
    mRecordCatches = SaturatingAdd(mRecordCatches.Get(), catches);
    plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordCatches, mRecordCatches.Get());
  }
  if (gold > 0) {
    mRecordGold = SaturatingAdd(mRecordGold.Get(), gold);
    plat::GuardedPrefs::SetInt(Strings::PrefsKey_RecordGold, mRecordGold.Get());
  }
}

void GameManager::EarnGold(int gold) {
  plat::PrefsBatch together;
  AddGold(gold);
  AddRecords(0, 0, gold);
}

void GameManager::SaveSkinData() {
  std::string joined;
  for (size_t i = 0; i < mSkinUnlock.size(); ++i) {
    if (i) joined += ",";
    joined += mSkinUnlock[i];
  }
  plat::GuardedPrefs::SetString(Strings::PrefsKey_SkinUnlock_v2, joined);
}

void GameManager::GetSkin(SkinList skin) {
  auto index = static_cast<int32_t>(skin);
  if (index < 0 || static_cast<size_t>(index) >= GameConsts::Skins.size()) {
    eng::LogWarning("GetSkin: no skin " + std::to_string(index));
    return;
  }
  const GameConsts::SkinInfo& info = GameConsts::Skins[static_cast<size_t>(index)];
  bool owned = false;
  for (const std::string& name : mSkinUnlock)
    if (name == info.SkinName_EN) { owned = true; break; }
  // The price and the unlock list go to disk in one write: a kill or a full
  // disk between them must never take the gold without the skin.
  plat::PrefsBatch together;
  if (!owned) {
    mSkinUnlock.push_back(info.SkinName_EN);
    UseGold(info.SkinCost);
  }
  SaveSkinData();
  Changed();
}

bool GameManager::IsAppInstalled(const std::string& bundleID) {
  eng::Log(" ********LaunchOtherApp ");
  try {
    return plat::IsAppInstalled(bundleID);
  } catch (const std::exception& ex) {
    eng::Log(std::string("exception") + ex.what());
    return false;
  }
}

namespace {
std::function<void()>& InterstitialHook() {
  static auto* hook = new std::function<void()>();
  return *hook;
}
}  // namespace

void GameManager::SetInterstitialHook(std::function<void()> show) { InterstitialHook() = std::move(show); }

void GameManager::ShowInterstitial() {
  if (!InterstitialHook()) {
    eng::Log("no AdManager: interstitial skipped");
    return;
  }
  InterstitialHook()();
}

void GameManager::UnlockScoreAchievement() {
  // The trophies the game shows are these achievements: one rule for both.
  for (int n = 1; n <= Trophies::Count; ++n)
    if (Trophies::Reached(n, HighScore())) UnlockAchievement(GameIds::Achievement::ScoreAchievement[size_t(n - 1)]);
}

void GameManager::UnlockAchievement(const std::string& achId) {
  // No game-services client is connected: nothing leaves the device.
  eng::Trace::Event("achievement", {{"id", achId}});
}
