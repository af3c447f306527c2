// Interface texts in both languages and the string constants.
#include <gtest/gtest.h>

#include "profile/config.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "profile_test_util.h"

using profile_test::ProfileEnv;

TEST(StringsTexts, KoreanAndEnglish) {
  ProfileEnv env;
  struct Case {
    // A function pointer, not a stored string, so the text is fetched anew at each comparison,
    // under the language set at that moment.
    std::string (*text)();
    const char* kr;
    const char* en;
  } cases[] = {
      {Strings::GoldGained, " 골드 획득!", " Gold Gained!"},
      {Strings::BoxMsg, "광고 보기", "Watch AD"},
      {Strings::Download, "다운로드", "Download"},
      {Strings::Exit, "나가기", "Exit"},
      {Strings::TotalBonus, "누적 효과", "Total Bonus"},
      {Strings::BonusShield, "그랩 방어", "Defensive Matrix"},
      {Strings::BonusBuffDuration, "버프 지속 시간", "Buff Duration"},
      {Strings::BonusPlayTime, "추가 시간", "Bonus Time"},
      {Strings::BonusGold, "추가 골드", "Bonus Gold"},
      {Strings::Owned, "보유", "Owned"},
      {Strings::GetSkin, "스킨 받기", "Get Skin"},
      {Strings::GetCaptainZorbo, "다운받고 새우잡이 조르보 획득!", "Download and get Captain Zorbo!"},
      {Strings::GetLegendaryZorovu, "다운받고 레전드 조로부 획득!",
       "Download and get Legendary Zorovu!"},
      {Strings::GetDezudozZorbo, "다운받고 데즈우도즈 조르보 획득!", "Download and get DezUdoz Zorbo!"},
  };
  // Every read follows the language of that moment: nothing is cached.
  for (const char* lang : {"Korean", "English", "korean", "French", "Korean "}) {
    // The match is exact: "korean" and "Korean " with its trailing space both give the English
    // texts, as an unknown language does.
    GameManager::Instance().SetLanguage(lang);
    bool korean = std::string(lang) == "Korean";
    // The function returns a std::string, so this compares contents and not pointers.
    for (const Case& c : cases) EXPECT_EQ(c.text(), korean ? c.kr : c.en) << lang;
  }
}

// The text carries its own leading space, so callers append it straight to the number. Trimming it
// would give "100Gold Gained!".
TEST(StringsTexts, GoldGainedFollowsANumber) {
  ProfileEnv env;
  GameManager::Instance().SetLanguage("English");
  EXPECT_EQ(std::to_string(100) + Strings::GoldGained(), "100 Gold Gained!");
  GameManager::Instance().SetLanguage("Korean");
  EXPECT_EQ(std::to_string(100) + Strings::GoldGained(), "100 골드 획득!");
}

// The keys are spelled out here on purpose: a changed key would no longer find values saved under
// the old one.
TEST(StringsConstants, SavedKeysAndPartnerApps) {
  EXPECT_STREQ(Strings::PrefsKey_HighScore, "HighScore_v1");
  EXPECT_STREQ(Strings::PrefsKey_Gold, "Gold_v1");
  EXPECT_STREQ(Strings::PrefsKey_SkinUnlock, "SkinUnlock_v1");
  EXPECT_STREQ(Strings::PrefsKey_SkinUnlock_v2, "SkinUnlock_v2");
  EXPECT_STREQ(Strings::PrefsKey_GameLanguage, "GameLanguage");
  // Partner app A grants two skins under one identifier and address.
  EXPECT_EQ(Strings::DezudozApplicationBundleId, Strings::ZorovuApplicationBundleId);
  EXPECT_EQ(Strings::DezudozApplicationURL, Strings::ZorovuApplicationURL);
  // The identifiers and addresses come from the configuration, so the test follows a change there.
  EXPECT_EQ(Strings::DezudozApplicationBundleId, config::kPartnerAId);
  EXPECT_EQ(Strings::CaptainApplicationBundleId, config::kPartnerBId);
  EXPECT_EQ(Strings::CaptainApplicationURL, config::kPartnerBUrl);
  EXPECT_EQ(Strings::ZorovuApplicationURL, config::kPartnerAUrl);
  // The two partner apps must differ, or having one installed would also count as having the other
  // and grant its skin.
  EXPECT_NE(Strings::CaptainApplicationBundleId, Strings::DezudozApplicationBundleId);
}
