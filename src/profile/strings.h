#pragma once
// Interface texts in Korean and English, read afresh on every access (Korean
// when the profile's language is exactly "Korean"), and the saved-key and
// partner-app constants.
#include <string>

class Strings {
 public:
  static std::string GoldGained();  // begins with a blank: follows a number
  static std::string BoxMsg();
  static std::string Download();
  static std::string Exit();
  static std::string TotalBonus();
  static std::string BonusShield();
  static std::string BonusBuffDuration();
  static std::string BonusPlayTime();
  static std::string BonusGold();
  static std::string Owned();
  static std::string GetSkin();
  static std::string GetCaptainZorbo();
  static std::string GetLegendaryZorovu();
  static std::string GetDezudozZorbo();
  // Trophy n (1..5): its name, and what it needs ("Best score 10").
  static std::string TrophyName(int n);
  static std::string TrophyNeed(int n);
  static std::string NewTrophy();  // the result card's mark over a trophy reached there

  // The online screens' texts and messages.
  enum class Online {
    ModeLabel, Title, Host, Join, Home, Cancel, Back, Connecting, Joining, YourCode, ShareHint, EnterCode,
    PickSkin, WaitPartner, Waiting, Rematch, PartnerRematch, YouWin, YouLose, Draw, Unreachable, NoSuchRoom, Full,
    Refused, Version, PartnerLeft, Desync, Broken, NoRelay, LeaveMatch, Erase, PartnerMalformed, RelayMalformed, Count
  };
  static std::string OnlineText(Online t);  // in the profile's language
  static const char* OnlineText(Online t, bool korean);

  static constexpr const char* PrefsKey_HighScore = "HighScore_v1";
  static constexpr const char* PrefsKey_Gold = "Gold_v1";
  static constexpr const char* PrefsKey_SkinUnlock = "SkinUnlock_v1";
  static constexpr const char* PrefsKey_SkinUnlock_v2 = "SkinUnlock_v2";
  static constexpr const char* PrefsKey_GameLanguage = "GameLanguage";
  static constexpr const char* PrefsKey_RecordMatches = "RecordMatches_v1";
  static constexpr const char* PrefsKey_RecordCatches = "RecordCatches_v1";
  static constexpr const char* PrefsKey_RecordGold = "RecordGold_v1";

  static const std::string CaptainApplicationBundleId;
  static const std::string CaptainApplicationURL;
  static const std::string DezudozApplicationBundleId;
  static const std::string DezudozApplicationURL;
  static const std::string ZorovuApplicationBundleId;
  static const std::string ZorovuApplicationURL;

  // True when the language rule picks Korean for this value.
  static bool IsKorean(const std::string& language) { return language == "Korean"; }
};
