#include "profile/game_ids.h"

#include "profile/config.h"

const std::string GameIds::LeaderboardId = config::kLeaderboardId;

const std::string GameIds::Achievement::Bronze5 = config::kAchBronze5;
const std::string GameIds::Achievement::BronzeMaster = config::kAchBronzeMaster;
const std::string GameIds::Achievement::Gold = config::kAchGold;
const std::string GameIds::Achievement::Platinum = config::kAchPlatinum;
const std::string GameIds::Achievement::Master = config::kAchMaster;

// Built from the config values directly: the string members above may not be
// initialised yet when this runs (no order between translation units' statics).
const std::array<std::string, 5> GameIds::Achievement::ScoreAchievement = {
    config::kAchBronze5, config::kAchBronzeMaster, config::kAchGold, config::kAchPlatinum,
    config::kAchMaster};
