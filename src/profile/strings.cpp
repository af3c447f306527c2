#include "profile/strings.h"

#include <iterator>

#include "profile/config.h"
#include "profile/game_manager.h"
#include "profile/trophies.h"

namespace {
// Read afresh each time: a change of language shows at the next read.
std::string Pick(const char* korean, const char* english) {
  return Strings::IsKorean(GameManager::Instance().GameLanguage()) ? korean : english;
}
}  // namespace

std::string Strings::GoldGained() { return Pick(" 골드 획득!", " Gold Gained!"); }
std::string Strings::BoxMsg() { return Pick("광고 보기", "Watch AD"); }
std::string Strings::Download() { return Pick("다운로드", "Download"); }
std::string Strings::Exit() { return Pick("나가기", "Exit"); }
std::string Strings::TotalBonus() { return Pick("누적 효과", "Total Bonus"); }
std::string Strings::BonusShield() { return Pick("그랩 방어", "Defensive Matrix"); }
std::string Strings::BonusBuffDuration() { return Pick("버프 지속 시간", "Buff Duration"); }
std::string Strings::BonusPlayTime() { return Pick("추가 시간", "Bonus Time"); }
std::string Strings::BonusGold() { return Pick("추가 골드", "Bonus Gold"); }
std::string Strings::Owned() { return Pick("보유", "Owned"); }
std::string Strings::GetSkin() { return Pick("스킨 받기", "Get Skin"); }
std::string Strings::GetCaptainZorbo() {
  return Pick("다운받고 새우잡이 조르보 획득!", "Download and get Captain Zorbo!");
}
std::string Strings::GetLegendaryZorovu() {
  return Pick("다운받고 레전드 조로부 획득!", "Download and get Legendary Zorovu!");
}
std::string Strings::GetDezudozZorbo() {
  return Pick("다운받고 데즈우도즈 조르보 획득!", "Download and get DezUdoz Zorbo!");
}

std::string Strings::TrophyName(int n) {
  static const char* const korean[] = {"브론즈", "브론즈 마스터", "골드", "플래티넘", "마스터"};
  static const char* const english[] = {"Bronze", "Bronze Master", "Gold", "Platinum", "Master"};
  static_assert(std::size(korean) == Trophies::Count && std::size(english) == Trophies::Count);
  if (n < 1 || n > Trophies::Count) return "";
  return Pick(korean[n - 1], english[n - 1]);
}
std::string Strings::TrophyNeed(int n) {
  if (n < 1 || n > Trophies::Count) return "";
  return Pick("최고 점수 ", "Best score ") + std::to_string(Trophies::Need(n));
}
std::string Strings::NewTrophy() { return Pick("새 트로피!", "New trophy!"); }

const std::string Strings::CaptainApplicationBundleId = config::kPartnerBId;
const std::string Strings::CaptainApplicationURL = config::kPartnerBUrl;
const std::string Strings::DezudozApplicationBundleId = config::kPartnerAId;
const std::string Strings::DezudozApplicationURL = config::kPartnerAUrl;
const std::string Strings::ZorovuApplicationBundleId = config::kPartnerAId;
const std::string Strings::ZorovuApplicationURL = config::kPartnerAUrl;
