#include "profile/game_consts.h"

#include <charconv>
#include <system_error>

#include "profile/config.h"
#include "profile/game_manager.h"
#include "profile/strings.h"

namespace {

using BonusEffect = GameConsts::SkinInfo::BonusEffect;
using SkinInfo = GameConsts::SkinInfo;

}  // namespace

// Shortest fixed form that reads back as the same float, always with "." as
// the decimal point whatever the locale: "2.5", "5", "10".
std::string ShortNumber(float v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string ShortNumber(int32_t v) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

GameConsts::SkinInfo::BonusEffect::BonusEffect(int32_t bonusShield, float bonusBuffDuration,
                                               float bonusPlayTime, float bonusGold)
    : BonusShield(bonusShield),
      BonusBuffDuration(bonusBuffDuration),
      BonusPlayTime(bonusPlayTime),
      BonusGold(bonusGold) {}

std::string GameConsts::SkinInfo::BonusEffect::EffectInfo() const {
  // Each entry carries at most one bonus; were there several, the last one wins.
  std::string info;
  if (BonusShield != 0) info = Strings::BonusShield() + " + " + ShortNumber(BonusShield);
  if (BonusBuffDuration != 0)
    info = Strings::BonusBuffDuration() + " + " + ShortNumber(BonusBuffDuration);
  if (BonusPlayTime != 0) info = Strings::BonusPlayTime() + " + " + ShortNumber(BonusPlayTime);
  if (BonusGold != 0) info = Strings::BonusGold() + " + " + ShortNumber(BonusGold) + "%";
  return info;
}

GameConsts::SkinInfo::SkinInfo(std::string en, std::string kr, int32_t cost, BonusEffect e)
    : SkinName_EN(std::move(en)), SkinName_KR(std::move(kr)), SkinCost(cost), SkinEffect(e) {}

std::string GameConsts::SkinInfo::SkinName() const {
  return Strings::IsKorean(GameManager::Instance().GameLanguage()) ? SkinName_KR : SkinName_EN;
}

// English names are the saved identity of a purchase: never change them.
const std::vector<GameConsts::SkinInfo> GameConsts::Skins = {
    SkinInfo("Basic", "기본 스킨", 0, BonusEffect(0, 0, 0, 0)),
    SkinInfo("Croma Black", "크로마 블랙", 2000, BonusEffect(0, 0, 0, 2.5f)),
    SkinInfo("Croma Blue", "크로마 블루", 2000, BonusEffect(0, 0, 0, 2.5f)),
    SkinInfo("Croma Purple", "크로마 퍼플", 2000, BonusEffect(0, 0, 0, 2.5f)),
    SkinInfo("Croma Red", "크로마 레드", 2000, BonusEffect(0, 0, 0, 2.5f)),
    SkinInfo("Boom-Boom", "핵펀치", 5000, BonusEffect(0, 0, 0, 5)),
    SkinInfo("Death Metal", "데스메탈", 5000, BonusEffect(1, 0, 0, 0)),
    SkinInfo("Clockwork", "클록워크", 5000, BonusEffect(0, 0, 0, 5)),
    SkinInfo("Demon Zorbo", "데몬", 7500, BonusEffect(1, 0, 0, 0)),
    SkinInfo("Circuit", "서킷", 7500, BonusEffect(0, 0, 2, 0)),
    SkinInfo("Megavolt", "메가볼트", 7500, BonusEffect(0, 1, 0, 0)),
    SkinInfo("StormCore", "폭풍의 코어", 6666, BonusEffect(0, 0, 3, 0)),
    SkinInfo("Police Zorbo", "경찰 조르보", 15000, BonusEffect(0, 1, 0, 0)),
    SkinInfo("Bulletproof", "방탄 조르보", 15000, BonusEffect(1, 0, 0, 0)),
    SkinInfo("Chicken-Quix", "꼬꼬 조르보", 15000, BonusEffect(0, 0, 0, 0)),
    SkinInfo("Dezudoz Zorbo", "데즈우도즈 조르보", 0, BonusEffect(2, 0, 0, 0)),
    SkinInfo("Captain Zorbo", "새우잡이 조르보", 0, BonusEffect(0, 0, 0, 10)),
    SkinInfo("Desert", "사막", 20000, BonusEffect(0, 0, 5, 0)),
    SkinInfo("SEAL", "바다", 20000, BonusEffect(0, 1, 0, 0)),
    SkinInfo("BOSS", "중간보스", 25000, BonusEffect(0, 0, 5, 0)),
    SkinInfo("Marine", "해병", 25000, BonusEffect(2, 0, 0, 0)),
    SkinInfo("Legendary Zorovu", "레전드 조로부", 0, BonusEffect(0, 0, 5, 0)),
};

const std::array<int32_t, 7> GameConsts::AchievementUnlockScore = {3, 5, 10, 15, 20, 25, 30};
const std::array<int32_t, 3> GameConsts::MinionGold = {10, 20, 30};

std::string GameConsts::RatingURL() { return config::kRatingUrl; }

GameConsts::SkinInfo::BonusEffect GameConsts::TotalBonus() {
  const std::vector<std::string>& owned = GameManager::Instance().SkinUnlock();
  int32_t shield = 0;
  float buff = 0, playTime = 0, gold = 0;
  // Over the catalogue, not the list: a name listed twice counts once.
  for (const SkinInfo& skin : Skins) {
    bool has = false;
    for (const std::string& name : owned)
      if (name == skin.SkinName_EN) { has = true; break; }
    if (!has) continue;
    shield += skin.SkinEffect.BonusShield;
    buff += skin.SkinEffect.BonusBuffDuration;
    playTime += skin.SkinEffect.BonusPlayTime;
    gold += skin.SkinEffect.BonusGold;
  }
  return BonusEffect(shield, buff, playTime, gold);
}

std::string GameConsts::SkinInitiate() {
  std::string s = "True";
  for (size_t i = 1; i < Skins.size(); ++i) s += ",False";
  return s;
}

std::string SkinId(SkinList s) {
  static const char* const kIds[] = {
      "basic",     "cromablack",      "cromablue",     "cromapurple",     "cromared",
      "nuke",      "nuke_deathmetal", "clockwork",     "clockwork_demon", "circuit",
      "circuit_megavolt", "circuit_storm", "police",   "police_bulletproof", "chicken2017",
      "dezudoz",   "captain",         "desert",        "seal",            "boss",
      "marine",    "legendaryzorovu"};
  static_assert(sizeof kIds / sizeof kIds[0] == 22);
  auto i = static_cast<int32_t>(s);
  if (i < 0 || i >= 22) return "";
  return kIds[i];
}
