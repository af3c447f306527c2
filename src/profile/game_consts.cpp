/*
 * Builds the skin catalogue from the skin table and answers questions about it: names, bonus
 * texts, the summed bonus of the owned skins and asset ids. Language and ownership are read from
 * GameManager at each call, so nothing here needs refreshing when the profile changes. Ownership
 * is matched by English name, while asset ids are found by catalogue index.
 */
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
  // Fixed form can be long: the largest float has 39 digits before the point, and tiny ones need
  // over 40 characters.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string ShortNumber(int32_t v) {
  // The longest value, -2147483648, takes 11 characters.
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
  // Gold is a percentage, so a bonus of 2.5 ends in " + 2.5%"; the other bonuses are shown without
  // a unit.
  if (BonusGold != 0) info = Strings::BonusGold() + " + " + ShortNumber(BonusGold) + "%";
  return info;
}

GameConsts::SkinInfo::SkinInfo(std::string en, std::string kr, int32_t cost, BonusEffect e)
    : SkinName_EN(std::move(en)), SkinName_KR(std::move(kr)), SkinCost(cost), SkinEffect(e) {}

std::string GameConsts::SkinInfo::SkinName() const {
  return Strings::IsKorean(GameManager::Instance().GameLanguage()) ? SkinName_KR : SkinName_EN;
}

// The skin table's rows (profile/skin_table.h).
const std::vector<GameConsts::SkinInfo> GameConsts::Skins = {
#define ZORBO_SKIN_INFO(member, en, kr, cost, shield, buff, playTime, gold) \
  SkinInfo(en, kr, cost, BonusEffect(shield, buff, playTime, gold)),
    ZORBO_SKINS(ZORBO_SKIN_INFO)
#undef ZORBO_SKIN_INFO
};

// GameIds::Achievement::ScoreAchievement pairs by index with the first five scores, 3 to 20; it
// has no entry for 25 and 30.
const std::array<int32_t, 7> GameConsts::AchievementUnlockScore = {3, 5, 10, 15, 20, 25, 30};
const std::array<int32_t, 3> GameConsts::MinionGold = {10, 20, 30};

std::string GameConsts::RatingURL() { return config::kRatingUrl; }

// Owned names that match no catalogue entry add nothing. Owning Death Metal (1 shield), Marine (2
// shields) and Croma Red (2.5 gold) gives 3 shields and 2.5 gold.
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

// GameManager falls back on this when neither unlock record is stored. The single "True" sits at
// index 0, so a new profile owns just the Basic skin.
std::string GameConsts::SkinInitiate() {
  std::string s = "True";
  for (size_t i = 1; i < Skins.size(); ++i) s += ",False";
  return s;
}

// The ids stand in SkinList order, so Captain, value 16, gives "captain". A skin appended to the
// table needs its id appended here too, with both counts of 22 raised.
std::string SkinId(SkinList s) {
  static const char* const kIds[] = {
      "basic",     "cromablack",      "cromablue",     "cromapurple",     "cromared",
      "nuke",      "nuke_deathmetal", "clockwork",     "clockwork_demon", "circuit",
      "circuit_megavolt", "circuit_storm", "police",   "police_bulletproof", "chicken2017",
      "dezudoz",   "captain",         "desert",        "seal",            "boss",
      "marine",    "legendaryzorovu"};
  static_assert(sizeof kIds / sizeof kIds[0] == 22);
  // The signed value lets the range check turn away negative numbers before they index the array.
  auto i = static_cast<int32_t>(s);
  if (i < 0 || i >= 22) return "";
  return kIds[i];
}
