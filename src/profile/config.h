#pragma once
// Configuration values: store pages, partner apps, ad units and game-services
// ids. Neutral placeholders; a release build replaces them here only.
namespace config {

inline constexpr const char* kRatingUrl = "https://example.com/zorbo";

// Partner app A grants Dezudoz Zorbo and Legendary Zorovu, partner app B Captain Zorbo.
inline constexpr const char* kPartnerAId = "com.example.partner_a";
inline constexpr const char* kPartnerAUrl = "https://example.com/partner-a";
inline constexpr const char* kPartnerBId = "com.example.partner_b";
inline constexpr const char* kPartnerBUrl = "https://example.com/partner-b";

inline constexpr const char* kInterstitialUnitId = "example-interstitial-unit";

inline constexpr const char* kLeaderboardId = "example_leaderboard_score";
inline constexpr const char* kAchBronze5 = "example_achievement_bronze5";
inline constexpr const char* kAchBronzeMaster = "example_achievement_bronze_master";
inline constexpr const char* kAchGold = "example_achievement_gold";
inline constexpr const char* kAchPlatinum = "example_achievement_platinum";
inline constexpr const char* kAchMaster = "example_achievement_master";

}  // namespace config
