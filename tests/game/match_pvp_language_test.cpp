// The two-player result card's lettered pictures follow the profile language:
// the Korean twins only for exactly "Korean", the English ones for anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "matches/pvp_game_controller.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"

using match_test::MatchEnv;

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST(MatchPvpLanguage, ResultWordsFollowTheProfileLanguage) {
  struct Case {
    std::string language;
    bool korean;
  };
  const std::vector<Case> cases = {
      {"Korean", true}, {"English", false}, {"korean", false}, {"Korean ", false}, {"Japanese", false}, {"", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE("language '" + tc.language + "'");
    MatchEnv env;
    GameManager::Instance().SetLanguage(tc.language);
    RegisterGameScenes();
    eng::Engine& e = env.e();
    ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
    env.Frames(1);
    auto* c = e.FindComponent<PVPGameController>();
    ASSERT_NE(c, nullptr);
    const std::vector<std::pair<eng::Image*, std::string>> pictures = {
        {c->RedWin, "result_red_win"},
        {c->BlueWin, "result_blue_win"},
        {c->Draw1, "result_draw_red"},
        {c->Draw2, "result_draw_blue"},
    };
    for (const auto& [pic, stem] : pictures) {
      ASSERT_NE(pic, nullptr) << stem;
      const std::string& path = pic->sprite.path;
      EXPECT_EQ(path, "ui/" + stem + (tc.korean ? "_kr.png" : ".png")) << pic->node()->Name();
      EXPECT_EQ(EndsWith(path, "_kr.png"), tc.korean) << path;
      // The picture is one we ship.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::string(ZORBO_SOURCE_ASSETS) + "/" + path)) << path;
    }
    // The card itself carries no words; it stays the same in every language.
    EXPECT_EQ(c->ResultScreen->sprite.path, "ui/result_card_pvp.png");
  }
}

TEST(MatchPvpLanguage, KoreanWordsShowOnTheCard) {
  MatchEnv env;
  GameManager::Instance().SetLanguage("Korean");
  RegisterGameScenes();
  eng::Engine& e = env.e();
  ASSERT_TRUE(e.LoadSceneNow("PlayerVsPlayer"));
  auto* c = e.FindComponent<PVPGameController>();
  ASSERT_NE(c, nullptr);
  c->PVPGameTime = 1;  // read when the controller starts, in the first frame
  env.Frames(1);
  c->SelectSkin(1);
  c->SelectSkin(2);
  int frames = 0;
  while (!c->ResultUI->node()->ActiveSelf() && frames < 1000) {
    env.Frames(1);
    ++frames;
  }
  ASSERT_TRUE(c->ResultUI->node()->ActiveSelf());
  // No one scored: the draw pictures show, in Korean.
  for (eng::Image* pic : {c->Draw1, c->Draw2}) {
    EXPECT_TRUE(pic->node()->ActiveSelf()) << pic->node()->Name();
    EXPECT_TRUE(EndsWith(pic->sprite.path, "_kr.png")) << pic->sprite.path;
  }
  EXPECT_FALSE(c->RedWin->node()->ActiveSelf());
  EXPECT_FALSE(c->BlueWin->node()->ActiveSelf());
}
