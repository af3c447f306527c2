#pragma once
// The player's profile: gold, best score, owned skins, language, the records
// of all play, the skin of each seat and the sound switches. Created on first touch, loaded from the
// guarded store at once, and every change is written straight back.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/guarded.h"
#include "profile/game_consts.h"

class GameManager {
 public:
  static GameManager& Instance();  // created (and loaded) on first touch

  const std::string& GameLanguage() const { return mGameLanguage; }
  int HighScore() const { return mHighScore.Get(); }
  int Gold() const { return mGold.Get(); }
  std::vector<std::string>& SkinUnlock() { return mSkinUnlock; }  // the live list
  // Matches against the computer played to a result, the catches made in
  // them, all gold earned (matches and ads), and the best score.
  int RecordMatches() const { return mRecordMatches.Get(); }
  int RecordCatches() const { return mRecordCatches.Get(); }
  int RecordGold() const { return mRecordGold.Get(); }
  int RecordBest() const { return HighScore(); }
  SkinList PlayerSkin() const { return mPlayerSkin; }
  SkinList Player1Skin() const { return mPlayer1Skin; }
  SkinList Player2Skin() const { return mPlayer2Skin; }

  bool BgmOn = true;
  bool SfxOn = true;

  // "Default" is resolved from the device language; the result is saved.
  void SetLanguage(std::string language);
  // Seat 0: single play, 1 and 2: the two seats of a shared match; others ignored.
  void SetPlayerSkin(int playerNumber, SkinList skin);
  void SetHighScore(int score);  // raises only
  void AddGold(int gold);
  void UseGold(int gold);        // may go below zero: callers check the price
  // Adds to the records, all in one write; records only grow, so an amount
  // below zero counts as none, and a sum past the largest int stays there.
  void AddRecords(int matches, int catches, int gold);
  // Gold earned outside a match (an ad's reward): paid and recorded in one write.
  void EarnGold(int gold);
  void GetSkin(SkinList skin);   // owns it, paying its price if new
  // Called after every change of the gold balance or the owned skins, so a
  // screen showing them shows the saved values at once. Returns an id.
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);
  bool IsAppInstalled(const std::string& bundleID);
  void ShowInterstitial();
  // The ad layer lives on a higher floor: it sets this when its manager
  // wakes. Unset, ShowInterstitial only logs.
  static void SetInterstitialHook(std::function<void()> show);
  void UnlockScoreAchievement();
  void UnlockAchievement(const std::string& achId);

  // Drops the singleton so the next Instance() loads afresh (tests only).
  static void ResetInstanceForTest();

  ~GameManager();
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

 private:
  GameManager();
  void SaveSkinData();
  void OnCheatingDetected();
  void Wipe();
  void Changed();

  // Never freed at exit: the stores it talks to may already be gone by then.
  static GameManager* sInstance;

  SkinList mPlayerSkin = SkinList::Basic;
  SkinList mPlayer1Skin = SkinList::Basic;
  SkinList mPlayer2Skin = SkinList::Basic;
  plat::GuardedInt mHighScore;
  plat::GuardedInt mGold;
  plat::GuardedInt mRecordMatches;
  plat::GuardedInt mRecordCatches;
  plat::GuardedInt mRecordGold;
  std::vector<std::string> mSkinUnlock;
  std::string mGameLanguage;
  int alterationListener_ = -1;
  std::map<int, std::function<void()>> changeListeners_;
  int nextChangeListener_ = 1;
  bool loading_ = false;       // inside construction: reads of the store are running
  bool wipePending_ = false;   // an alteration was reported while loading
};
