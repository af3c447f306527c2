/*
 * Supplies the game's interface texts in Korean or English. The plain getters, the trophy texts
 * and the one-argument OnlineText hand both versions to Pick, which asks the GameManager for the
 * language and returns a new string. The online texts sit in one table indexed by the
 * Strings::Online value, and the two-argument OnlineText reads it in a language the caller
 * chooses, without asking the GameManager. Trophy texts take their count and thresholds from
 * Trophies, and the partner-app constants come from config.
 */
#include "profile/strings.h"

#include <iterator>

#include "profile/config.h"
#include "profile/game_manager.h"
#include "profile/trophies.h"

namespace {
// Read afresh each time: a change of language shows at the next read.
std::string Pick(const char* korean, const char* english) {
  // Any other value, such as "korean" in lower case or an empty string, gives English.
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

// n counts from 1 while the arrays count from 0: 1 gives "Bronze", 5 gives "Master", and 0 or 6
// gives an empty string instead of a read outside the arrays.
std::string Strings::TrophyName(int n) {
  static const char* const korean[] = {"브론즈", "브론즈 마스터", "골드", "플래티넘", "마스터"};
  static const char* const english[] = {"Bronze", "Bronze Master", "Gold", "Platinum", "Master"};
  // A change of Trophies::Count does not compile until both languages have as many names, which
  // keeps n - 1 inside both arrays.
  static_assert(std::size(korean) == Trophies::Count && std::size(english) == Trophies::Count);
  if (n < 1 || n > Trophies::Count) return "";
  return Pick(korean[n - 1], english[n - 1]);
}
std::string Strings::TrophyNeed(int n) {
  // Checked here because Trophies::Need indexes its table without a check of its own.
  if (n < 1 || n > Trophies::Count) return "";
  return Pick("최고 점수 ", "Best score ") + std::to_string(Trophies::Need(n));
}
std::string Strings::NewTrophy() { return Pick("새 트로피!", "New trophy!"); }

const std::string Strings::CaptainApplicationBundleId = config::kPartnerBId;
const std::string Strings::CaptainApplicationURL = config::kPartnerBUrl;
const std::string Strings::DezudozApplicationBundleId = config::kPartnerAId;
const std::string Strings::DezudozApplicationURL = config::kPartnerAUrl;
// Zorovu shares its partner app with Dezudoz; only Captain points to the other one.
const std::string Strings::ZorovuApplicationBundleId = config::kPartnerAId;
const std::string Strings::ZorovuApplicationURL = config::kPartnerAUrl;

namespace {
struct OnlinePair {
  const char* korean;
  const char* english;
};
// In the order of Strings::Online.
constexpr OnlinePair kOnline[] = {
    {"온라인 대결", "ONLINE"},
    {"온라인 대결", "ONLINE DUEL"},
    {"방 만들기", "HOST"},
    {"참가하기", "JOIN"},
    {"처음으로", "HOME"},
    {"취소", "CANCEL"},
    {"돌아가기", "BACK"},
    {"중계 서버에 연결하는 중…", "Connecting to the relay…"},
    {"방에 들어가는 중…", "Joining the room…"},
    {"방 코드", "Your room code"},
    {"상대에게 코드나 링크,\nQR 코드를 알려 주세요", "Give the other player this code,\nthe link or the QR code"},
    {"방 코드를 입력하세요", "Enter the room code"},
    {"로봇을 고르세요", "Pick your robot"},
    {"상대를 기다리는 중…", "Waiting for the other player…"},
    {"기다리는 중…", "WAITING…"},
    {"재대결", "REMATCH"},
    {"상대가 재대결을 원합니다", "The other player wants a rematch"},
    {"승리!", "YOU WIN!"},
    {"패배", "YOU LOSE"},
    {"무승부", "DRAW"},
    {"중계 서버에 연결할 수 없습니다.\n연결을 확인하고 다시 시도하세요.",
     "Cannot reach the relay.\nCheck the connection and try again."},
    {"이 코드의 방이 없습니다.\n코드를 확인하세요.", "There is no room with this code.\nCheck the code."},
    {"이 방에는 이미 두 명이 있습니다.", "This room already has two players."},
    {"시도가 너무 많습니다.\n1분 뒤에 다시 시도하세요.", "Too many tries.\nTry again in a minute."},
    {"게임 버전이 서로 다릅니다.\n두 기기 모두 같은 버전이 필요합니다.",
     "The other side runs another version\nof the game. Both need the same one."},
    {"상대가 경기를 떠났습니다.", "The other player has left the match."},
    {"두 기기의 경기가 서로 달라져\n경기를 끝냈습니다.",
     "The two devices no longer play\nthe same match, so it has ended."},
    {"연결이 끊어졌습니다.", "The connection was lost."},
    {"이 버전에서는 온라인 대결을\n할 수 없습니다.", "Online play is not available\nin this version."},
    {"경기를 떠날까요?\n상대에게 알려집니다.", "Leave the match?\nThe other player will be told."},
    {"지우기", "DELETE"},
    {"상대 기기가 이 게임이 읽을 수 없는\n메시지를 보냈습니다.", "The other device sent something\nthis game could not read."},
    {"중계 서버가 이 게임이 읽을 수 없는\n메시지를 보냈습니다.", "The relay sent something\nthis game could not read."},
};
// Catches a missing or extra row, but not two swapped ones: those compile and show each other's
// text.
static_assert(std::size(kOnline) == size_t(Strings::Online::Count));
}  // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* Strings::OnlineText(Online t, bool korean) {
  // t must be below Online::Count, which would index one past the last row. Title, for example, is
  // 1 and gives "ONLINE DUEL".
  const OnlinePair& p = kOnline[size_t(t)];
  return korean ? p.korean : p.english;
}

std::string Strings::OnlineText(Online t) { return Pick(kOnline[size_t(t)].korean, kOnline[size_t(t)].english); }
