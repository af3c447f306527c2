// The skin catalogue, its bonuses and their texts.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <set>

#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile_test_util.h"

using profile_test::ProfileEnv;
using Bonus = GameConsts::SkinInfo::BonusEffect;

namespace {

// The expected entry for one skin, written out by hand so that a changed price, name or bonus
// shows up as a failing row.
struct Row {
  SkinList skin;
  const char* en;
  const char* kr;
  int cost;
  int shield;
  // Same order as the arguments of Bonus after the shield: buff duration, play time, gold
  // percentage. Swapping two of these would shift the columns of the whole table.
  float buff, time, gold;
  const char* id;
};

// Rows stand in the order of the SkinList values, because the test below uses one index for this
// table, the enum and GameConsts::Skins. A new skin has to go in at the same place in all three.
const Row kCatalogue[] = {
    {SkinList::Basic, "Basic", "기본 스킨", 0, 0, 0, 0, 0, "basic"},
    {SkinList::CromaBlack, "Croma Black", "크로마 블랙", 2000, 0, 0, 0, 2.5f, "cromablack"},
    {SkinList::CromaBlue, "Croma Blue", "크로마 블루", 2000, 0, 0, 0, 2.5f, "cromablue"},
    {SkinList::CromaPurple, "Croma Purple", "크로마 퍼플", 2000, 0, 0, 0, 2.5f, "cromapurple"},
    {SkinList::CromaRed, "Croma Red", "크로마 레드", 2000, 0, 0, 0, 2.5f, "cromared"},
    {SkinList::Nuke, "Boom-Boom", "핵펀치", 5000, 0, 0, 0, 5, "nuke"},
    {SkinList::Nuke_Deathmetal, "Death Metal", "데스메탈", 5000, 1, 0, 0, 0, "nuke_deathmetal"},
    {SkinList::Clockwork, "Clockwork", "클록워크", 5000, 0, 0, 0, 5, "clockwork"},
    {SkinList::Clockwork_Demon, "Demon Zorbo", "데몬", 7500, 1, 0, 0, 0, "clockwork_demon"},
    {SkinList::Circuit, "Circuit", "서킷", 7500, 0, 0, 2, 0, "circuit"},
    {SkinList::Circuit_Megavolt, "Megavolt", "메가볼트", 7500, 0, 1, 0, 0, "circuit_megavolt"},
    {SkinList::Circuit_Storm, "StormCore", "폭풍의 코어", 6666, 0, 0, 3, 0, "circuit_storm"},
    {SkinList::Police, "Police Zorbo", "경찰 조르보", 15000, 0, 1, 0, 0, "police"},
    {SkinList::Police_Bulletproof, "Bulletproof", "방탄 조르보", 15000, 1, 0, 0, 0,
     "police_bulletproof"},
    {SkinList::Chicken2017, "Chicken-Quix", "꼬꼬 조르보", 15000, 0, 0, 0, 0, "chicken2017"},
    {SkinList::Dezudoz, "Dezudoz Zorbo", "데즈우도즈 조르보", 0, 2, 0, 0, 0, "dezudoz"},
    {SkinList::Captain, "Captain Zorbo", "새우잡이 조르보", 0, 0, 0, 0, 10, "captain"},
    {SkinList::Desert, "Desert", "사막", 20000, 0, 0, 5, 0, "desert"},
    {SkinList::Seal, "SEAL", "바다", 20000, 0, 1, 0, 0, "seal"},
    {SkinList::BOSS, "BOSS", "중간보스", 25000, 0, 0, 5, 0, "boss"},
    {SkinList::Marine, "Marine", "해병", 25000, 2, 0, 0, 0, "marine"},
    {SkinList::LegendaryZorovu, "Legendary Zorovu", "레전드 조로부", 0, 0, 0, 5, 0,
     "legendaryzorovu"},
};

// Replaces the whole unlock list through the reference SkinUnlock returns, so no gold or purchase
// is involved and nothing is left from an earlier call. Skins are listed by their English names.
void Own(std::vector<std::string> names) { GameManager::Instance().SkinUnlock() = std::move(names); }

}  // namespace

TEST(CatalogueSkins, EveryRowAsListed) {
  ProfileEnv env;
  // Both sizes are asserted, not just expected: the loop indexes both arrays up to 21, and a
  // shorter one would be read past its end.
  ASSERT_EQ(GameConsts::Skins.size(), 22u);
  ASSERT_EQ(std::size(kCatalogue), 22u);
  for (size_t i = 0; i < 22; ++i) {
    const Row& r = kCatalogue[i];
    SCOPED_TRACE(r.en);
    // Ties the enum value to the position, which is what lets other code write
    // Skins[size_t(skin)].
    EXPECT_EQ(static_cast<size_t>(r.skin), i);
    const auto& s = GameConsts::Skins[i];
    EXPECT_EQ(s.SkinName_EN, r.en);
    EXPECT_EQ(s.SkinName_KR, r.kr);
    EXPECT_EQ(s.SkinCost, r.cost);
    EXPECT_EQ(s.SkinEffect.BonusShield, r.shield);
    EXPECT_EQ(s.SkinEffect.BonusBuffDuration, r.buff);
    EXPECT_EQ(s.SkinEffect.BonusPlayTime, r.time);
    EXPECT_EQ(s.SkinEffect.BonusGold, r.gold);
    EXPECT_EQ(SkinId(r.skin), r.id);
    // Each comparison counts as 0 or 1, so the sum is the number of bonuses in the row. Basic and
    // Chicken2017 give 0 and Marine gives 1, hence "at most one" and not "exactly one".
    int nonZero = (r.shield != 0) + (r.buff != 0) + (r.time != 0) + (r.gold != 0);
    EXPECT_LE(nonZero, 1) << "at most one bonus per skin";
  }
  // One past the last skin and one before the first: both ends out of range must give an empty id.
  EXPECT_EQ(SkinId(static_cast<SkinList>(22)), "");
  EXPECT_EQ(SkinId(static_cast<SkinList>(-1)), "");
}

// Uniqueness matters as well, since owned skins are told apart by this name alone.
TEST(CatalogueSkins, EnglishNamesAreUniqueAndHoldNoComma) {
  // The unlock list is saved joined with ",": a comma in a name would split it.
  std::set<std::string> names;
  for (const auto& s : GameConsts::Skins) {
    EXPECT_EQ(s.SkinName_EN.find(','), std::string::npos) << s.SkinName_EN;
    names.insert(s.SkinName_EN);
  }
  // The set drops repeats, so the sizes agree only when no two skins share an English name.
  EXPECT_EQ(names.size(), GameConsts::Skins.size());
}

TEST(CatalogueConstants, ArraysAndValues) {
  // The extra parentheses keep the commas in the array type and its braces from being taken as
  // separators between the macro's arguments.
  EXPECT_EQ(GameConsts::AchievementUnlockScore, (std::array<int32_t, 7>{3, 5, 10, 15, 20, 25, 30}));
  EXPECT_EQ(GameConsts::MinionGold, (std::array<int32_t, 3>{10, 20, 30}));
  EXPECT_FALSE(GameConsts::PCTEST);
  EXPECT_FALSE(GameConsts::PlayGamesDebugLogsEnabled);
  EXPECT_EQ(GameConsts::RateOfBuffCoolTime, 2.0f);
  EXPECT_EQ(GameConsts::RateOfBuffVelocity, 2.0f);
  EXPECT_EQ(GameConsts::PlusTime, 5.0f);
  EXPECT_EQ(GameConsts::AddTime, 30.0f);
  EXPECT_EQ(GameConsts::BuffGold, 20);
  EXPECT_EQ(GameConsts::ZorboKillGold, 10);
  EXPECT_EQ(GameConsts::StartMoveDirPersistTime, 1.2f);
  EXPECT_EQ(GameConsts::MinMoveDirPersistTime, 0.3f);
  EXPECT_EQ(GameConsts::MaxMoveDirPersistTime, 1.3f);
  EXPECT_EQ(GameConsts::MoveDirPersistTimeReduceRate, 0.1f);
  EXPECT_FALSE(GameConsts::RatingURL().empty());
}

// One entry per skin in catalogue order, 1 + 21 = 22, with only the first, Basic, owned. A longer
// catalogue needs a longer string here.
TEST(CatalogueSkins, SkinInitiateIsTrueThenTwentyOneFalse) {
  std::string s = GameConsts::SkinInitiate();
  std::string expected = "True";
  for (int i = 0; i < 21; ++i) expected += ",False";
  EXPECT_EQ(s, expected);
}

// Bonuses add up over the distinct owned names, matched exactly, case included. With every skin
// owned, the shield is 1+1+1+2+2 = 7, buff 1+1+1 = 3, time 2+3+5+5+5 = 20 and gold 4 x 2.5 + 5 + 5
// + 10 = 30. Two entries of Croma Black still give 2.5, not 5.
TEST(CatalogueBonus, TotalsOverOwnedSkins) {
  ProfileEnv env;
  std::vector<std::string> all;
  for (const auto& s : GameConsts::Skins) all.push_back(s.SkinName_EN);
  struct Case {
    const char* name;
    std::vector<std::string> owned;
    int shield;
    float buff, time, gold;
  } cases[] = {
      {"only Basic", {"Basic"}, 0, 0, 0, 0},
      {"every skin", all, 7, 3, 20, 30},
      {"nothing", {}, 0, 0, 0, 0},
      {"case differs", {"basic", "croma black", "DEATH METAL"}, 0, 0, 0, 0},
      {"duplicates count once", {"Croma Black", "Croma Black", "Death Metal", "Death Metal"}, 1,
       0, 0, 2.5f},
      {"unknown names add nothing", {"Basic", "Golden Zorbo", ""}, 0, 0, 0, 0},
      {"one of each kind", {"Marine", "SEAL", "BOSS", "Captain Zorbo"}, 2, 1, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Own(c.owned);
    Bonus b = GameConsts::TotalBonus();
    EXPECT_EQ(b.BonusShield, c.shield);
    EXPECT_FLOAT_EQ(b.BonusBuffDuration, c.buff);
    EXPECT_FLOAT_EQ(b.BonusPlayTime, c.time);
    EXPECT_FLOAT_EQ(b.BonusGold, c.gold);
  }
}

// Calls TotalBonus on both sides of a purchase: a total kept from the first call would still be 0
// at the second.
TEST(CatalogueBonus, TotalFollowsTheLiveList) {
  ProfileEnv env;
  EXPECT_EQ(GameConsts::TotalBonus().BonusShield, 0);
  // Exactly the price of Death Metal in the table above, whose bonus is one shield.
  GameManager::Instance().AddGold(5000);
  GameManager::Instance().GetSkin(SkinList::Nuke_Deathmetal);
  EXPECT_EQ(GameConsts::TotalBonus().BonusShield, 1);
}

namespace {
// Shared by the plain test and the comma locale test, so both hold the same texts to the same
// standard. It changes the current language and leaves the last one set; the caller provides the
// ProfileEnv.
void CheckEffectTexts() {
  struct Case {
    SkinList skin;
    const char* lang;
    const char* text;
  } cases[] = {
      {SkinList::CromaBlack, "English", "Bonus Gold + 2.5%"},
      {SkinList::CromaBlack, "Korean", "추가 골드 + 2.5%"},
      {SkinList::Nuke_Deathmetal, "Korean", "그랩 방어 + 1"},
      {SkinList::Nuke_Deathmetal, "English", "Defensive Matrix + 1"},
      {SkinList::Circuit_Megavolt, "English", "Buff Duration + 1"},
      {SkinList::Circuit_Megavolt, "Korean", "버프 지속 시간 + 1"},
      {SkinList::Desert, "English", "Bonus Time + 5"},
      {SkinList::Circuit_Storm, "Korean", "추가 시간 + 3"},
      {SkinList::Captain, "English", "Bonus Gold + 10%"},
      {SkinList::Nuke, "French", "Bonus Gold + 5%"},
      {SkinList::Basic, "English", ""},
      {SkinList::Basic, "Korean", ""},
      {SkinList::Chicken2017, "English", ""},
      {SkinList::Chicken2017, "Korean", ""},
  };
  // Gold is the one bonus shown with a percent sign. A language other than Korean, such as French,
  // gets the English text, and a skin without a bonus gets an empty string in either language.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + GameConsts::Skins[size_t(c.skin)].SkinName_EN);
    GameManager::Instance().SetLanguage(c.lang);
    EXPECT_EQ(GameConsts::Skins[size_t(c.skin)].SkinEffect.EffectInfo(), c.text);
  }
}
}  // namespace

TEST(CatalogueBonus, EffectInfoTexts) {
  ProfileEnv env;
  CheckEffectTexts();
}

namespace {
// A decimal comma for the C++ side; installed C locales are tried as well.
struct CommaPoint : std::numpunct<char> {
  // With these three overrides a stream would print 2.5 as "2,5" and group thousands with points,
  // so a text formatted through the global locale fails the comparison.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(CatalogueBonus, EffectInfoUsesAPointInEveryLocale) {
  ProfileEnv env;
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  // setlocale returns null for a locale that is not installed, so this stops at the first one that
  // takes. If none does, the C side stays as it was and only the C++ side is put to the test.
  for (const char* c : candidates)
    if (std::setlocale(LC_ALL, c)) break;
  // The locale takes ownership of the facet and deletes it with its last user, so the bare new
  // needs no delete. The call returns the previous global locale, kept for restoring below.
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  CheckEffectTexts();
  // Both sides are put back, since the locale belongs to the whole process and would otherwise
  // reach the tests that run after this one.
  std::locale::global(saved);
  std::setlocale(LC_ALL, "C");
}

// No catalogue row has two bonuses, so these are built by hand. The text names a single bonus, the
// last non-zero one in the order shield, buff, time, gold: (2, 1.5, 0, 0) shows the buff and (1,
// 1, 1, 0.25) shows the gold. The fractions also check that no trailing zeros are printed.
TEST(CatalogueBonus, SeveralBonusesLastOneWins) {
  ProfileEnv env;
  GameManager::Instance().SetLanguage("English");
  struct Case {
    Bonus b;
    const char* text;
  } cases[] = {
      {Bonus(2, 1.5f, 0, 0), "Buff Duration + 1.5"},
      {Bonus(1, 0, 3, 0), "Bonus Time + 3"},
      {Bonus(1, 1, 1, 0.25f), "Bonus Gold + 0.25%"},
      {Bonus(3, 0, 0, 0), "Defensive Matrix + 3"},
      {Bonus(0, 0, 12.75f, 0), "Bonus Time + 12.75"},
      {Bonus(0, 0, 0, 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.b.EffectInfo(), c.text);
}

// Only the exact word "Korean" selects the Korean name; "korean", an unlisted language and an
// empty one all fall back to English.
TEST(CatalogueSkins, SkinNameFollowsTheLanguage) {
  ProfileEnv env;
  const auto& police = GameConsts::Skins[size_t(SkinList::Police)];
  struct Case {
    const char* lang;
    const char* name;
  } cases[] = {{"Korean", "경찰 조르보"}, {"English", "Police Zorbo"},
               {"korean", "Police Zorbo"}, {"French", "Police Zorbo"}, {"", "Police Zorbo"}};
  // The same skin reference is asked again after each change, so the name must be chosen at the
  // call and not stored beforehand.
  for (const Case& c : cases) {
    GameManager::Instance().SetLanguage(c.lang);
    EXPECT_EQ(police.SkinName(), c.name) << c.lang;
  }
}
