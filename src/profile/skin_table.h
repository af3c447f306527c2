#pragma once
// The skin catalogue: one row a skin, the one list the SkinList enum, the
// catalogue GameConsts::Skins, the robot templates and the asset tools are
// made from or checked against (tools/skin_table.py reads it; the configure
// step refuses a row without its robot folder in assets/robots/).
//
// Rows are only ever appended, never reordered or removed: a skin's place is
// its SkinList value and the index into every per-skin array, and old
// profiles' unlock lists depend on the order. The English name is a
// purchase's saved identity: never rename it.
//
// X(member, English name, Korean name, price, hook shields, extra buff
//   seconds, extra play-time seconds, extra gold percent)
// The robot's art sits in assets/robots/<member in lower case>/.
#define ZORBO_SKINS(X) \
  X(Basic, "Basic", "기본 스킨", 0, 0, 0, 0, 0) \
  X(CromaBlack, "Croma Black", "크로마 블랙", 2000, 0, 0, 0, 2.5f) \
  X(CromaBlue, "Croma Blue", "크로마 블루", 2000, 0, 0, 0, 2.5f) \
  X(CromaPurple, "Croma Purple", "크로마 퍼플", 2000, 0, 0, 0, 2.5f) \
  X(CromaRed, "Croma Red", "크로마 레드", 2000, 0, 0, 0, 2.5f) \
  X(Nuke, "Boom-Boom", "핵펀치", 5000, 0, 0, 0, 5) \
  X(Nuke_Deathmetal, "Death Metal", "데스메탈", 5000, 1, 0, 0, 0) \
  X(Clockwork, "Clockwork", "클록워크", 5000, 0, 0, 0, 5) \
  X(Clockwork_Demon, "Demon Zorbo", "데몬", 7500, 1, 0, 0, 0) \
  X(Circuit, "Circuit", "서킷", 7500, 0, 0, 2, 0) \
  X(Circuit_Megavolt, "Megavolt", "메가볼트", 7500, 0, 1, 0, 0) \
  X(Circuit_Storm, "StormCore", "폭풍의 코어", 6666, 0, 0, 3, 0) \
  X(Police, "Police Zorbo", "경찰 조르보", 15000, 0, 1, 0, 0) \
  X(Police_Bulletproof, "Bulletproof", "방탄 조르보", 15000, 1, 0, 0, 0) \
  X(Chicken2017, "Chicken-Quix", "꼬꼬 조르보", 15000, 0, 0, 0, 0) \
  X(Dezudoz, "Dezudoz Zorbo", "데즈우도즈 조르보", 0, 2, 0, 0, 0) \
  X(Captain, "Captain Zorbo", "새우잡이 조르보", 0, 0, 0, 0, 10) \
  X(Desert, "Desert", "사막", 20000, 0, 0, 5, 0) \
  X(Seal, "SEAL", "바다", 20000, 0, 1, 0, 0) \
  X(BOSS, "BOSS", "중간보스", 25000, 0, 0, 5, 0) \
  X(Marine, "Marine", "해병", 25000, 2, 0, 0, 0) \
  X(LegendaryZorovu, "Legendary Zorovu", "레전드 조로부", 0, 0, 0, 5, 0)
