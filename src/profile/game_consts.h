#pragma once
// The fixed data of the game: the skin catalogue with its bonuses, lookup
// arrays and the tuning constants other parts read.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "profile/skin_table.h"

// A skin's value is its catalogue index and the index into every per-skin
// array; the members are the rows of the skin table.
enum class SkinList : int32_t {
#define ZORBO_SKIN_MEMBER(member, ...) member,
  ZORBO_SKINS(ZORBO_SKIN_MEMBER)
#undef ZORBO_SKIN_MEMBER
};
#define ZORBO_SKIN_ONE(...) +1
inline constexpr int kSkinCount = 0 ZORBO_SKINS(ZORBO_SKIN_ONE);
#undef ZORBO_SKIN_ONE

class GameConsts {
 public:
  class SkinInfo {
   public:
    class BonusEffect {
     public:
      int32_t BonusShield;
      float BonusBuffDuration;
      float BonusPlayTime;
      float BonusGold;
      BonusEffect(int32_t bonusShield, float bonusBuffDuration, float bonusPlayTime,
                  float bonusGold);
      // The bonus as one line in the profile's language ("" when there is none).
      std::string EffectInfo() const;
    };

    std::string SkinName_EN;  // identity in the saved unlock list: never rename
    std::string SkinName_KR;
    int32_t SkinCost;
    BonusEffect SkinEffect;
    SkinInfo(std::string en, std::string kr, int32_t cost, BonusEffect e);
    // Name in the profile's language.
    std::string SkinName() const;
  };

  static const std::vector<SkinInfo> Skins;  // the skin table's rows, index = SkinList
  static const std::array<int32_t, 7> AchievementUnlockScore;
  static const std::array<int32_t, 3> MinionGold;

  static constexpr bool PCTEST = false;
  static constexpr bool PlayGamesDebugLogsEnabled = false;
  static constexpr float RateOfBuffCoolTime = 2.0f;
  static constexpr float RateOfBuffVelocity = 2.0f;
  static constexpr float PlusTime = 5.0f;
  static constexpr float AddTime = 30.0f;
  static constexpr int32_t BuffGold = 20;
  static constexpr int32_t ZorboKillGold = 10;
  static constexpr float StartMoveDirPersistTime = 1.2f;
  static constexpr float MinMoveDirPersistTime = 0.3f;
  static constexpr float MaxMoveDirPersistTime = 1.3f;
  static constexpr float MoveDirPersistTimeReduceRate = 0.1f;

  // The game's own store page.
  static std::string RatingURL();
  // Sum of the bonuses of every owned skin (each catalogue entry counts once).
  static SkinInfo::BonusEffect TotalBonus();
  // Default of the legacy unlock record: "True" then ",False" for every other skin.
  static std::string SkinInitiate();
};

// Lower-case asset id of a skin ("basic", "nuke_deathmetal", ...); "" out of range.
std::string SkinId(SkinList s);

// Shortest decimal form of a bonus number, "." as the decimal point: "2.5", "5", "10".
std::string ShortNumber(float v);
std::string ShortNumber(int32_t v);
