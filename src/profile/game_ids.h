#pragma once
// Game-services identifiers: the score achievements and the leaderboard.
#include <array>
#include <string>

class GameIds {
 public:
  static const std::string LeaderboardId;

  class Achievement {
   public:
    static const std::string Bronze5;
    static const std::string BronzeMaster;
    static const std::string Gold;
    static const std::string Platinum;
    static const std::string Master;
    // Paired by index with GameConsts::AchievementUnlockScore.
    static const std::array<std::string, 5> ScoreAchievement;
  };
};
