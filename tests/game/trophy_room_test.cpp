// The trophy room on the real "Trophies" scene: which trophies the best score
// lights, their names and needs in both languages, the records, the way in
// from the title and the ways back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"
#include "screens/trophy_gui.h"
#include "services/sound_ids.h"
#include "support/press.h"

using match_test::Count;
using match_test::EventFields;
using match_test::MatchEnv;

namespace {

// Enters the trophy room with a given profile and reads it back by node name. The lookups turn a
// missing node or component into a plain value, so a renamed node shows as a failed comparison and
// not as a null dereference.
struct RoomFixture {
  MatchEnv env;
  TrophyGui* gui = nullptr;
  // The profile is set up before the room is entered.
  RoomFixture(const std::string& lang, int best, int matches = 0, int catches = 0, int gold = 0) : env(lang) {
    RegisterGameScenes();
    GameManager::Instance().SetHighScore(best);
    GameManager::Instance().AddRecords(matches, catches, gold);
    // Comes after the profile is filled and before the room loads, so the trophy events a test
    // reads are the room's own.
    eng::Trace::Captured().clear();
    EXPECT_TRUE(env.e().LoadSceneNow("Trophies"));
    env.Frames(1);
    gui = env.e().FindComponent<TrophyGui>();
  }
  std::string TextOf(const std::string& node) {
    eng::Node* n = env.e().FindByName(node);
    eng::Text* t = n ? n->Get<eng::Text>() : nullptr;
    return t ? t->Value() : "<none>";
  }
  std::string PictureOf(const std::string& node) {
    eng::Node* n = env.e().FindByName(node);
    eng::Image* i = n ? n->Get<eng::Image>() : nullptr;
    return i ? i->sprite.path : "<none>";
  }
  // Asks for the state in the hierarchy, so a node under an inactive parent counts as not shown,
  // and so does a node that does not exist.
  bool Shown(const std::string& node) {
    eng::Node* n = env.e().FindByName(node);
    return n && n->ActiveInHierarchy();
  }
};

}  // namespace

TEST(TrophyRoom, TheBestScoreLightsTheTrophiesItHasReached) {
  struct Case {
    int best;
    int lit;  // trophies 1..lit are lit
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {9, 2}, {10, 3}, {19, 4}, {20, 5}, {30, 5}};
  // The scores sit on both sides of a step: 2 and 3 for the first trophy, 9 and 10 for the third,
  // 19 and 20 for the fifth. 30 shows that nothing changes beyond the last one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.best);
    RoomFixture f("English", c.best);
    ASSERT_NE(f.gui, nullptr);
    const std::vector<std::string> ns = EventFields("trophy", "n"), reached = EventFields("trophy", "reached");
    // The two lists are read side by side by index below, so they must be equally long.
    ASSERT_EQ(ns.size(), reached.size());
    std::vector<std::string> traced;
    // Joins number and state so that one comparison checks both and their order. A best score of 9
    // has to give 1:true, 2:true, 3:false, 4:false, 5:false.
    for (size_t i = 0; i < ns.size(); ++i) traced.push_back(ns[i] + ":" + reached[i]);
    std::vector<std::string> want;
    for (int n = 1; n <= 5; ++n) {
      const std::string id = std::to_string(n);
      const bool lit = n <= c.lit;
      want.push_back(id + (lit ? ":true" : ":false"));
      EXPECT_EQ(f.PictureOf("Trophy" + id), "ui/trophies/" + id + (lit ? ".png" : "_locked.png"));
      EXPECT_EQ(f.PictureOf("TrophyRow" + id), lit ? "ui/trophy_row.png" : "ui/trophy_row_locked.png");
      EXPECT_EQ(f.Shown("Reached" + id), lit);
      // Only the locked case has teeth: its alpha must be under 0.99, while the limit of 1.01 lets
      // a fully opaque lit name pass. Rows counts from 0 and the trophies from 1, hence n - 1.
      EXPECT_LT(f.gui->Rows[size_t(n - 1)].Name->color.a, lit ? 1.01f : 0.99f) << "a locked name is dimmed";
    }
    EXPECT_EQ(traced, want) << "traced once each, in order, as the room shows";
    EXPECT_EQ(f.TextOf("RecordBest"), std::to_string(c.best));
  }
}

TEST(TrophyRoom, NamesNeedsAndRecordsInTheProfilesLanguage) {
  struct Case {
    const char* lang;
    std::vector<std::string> names;
    const char* need3;
    const char* title;
    const char* matchesLabel;
  } cases[] = {
      {"English", {"Bronze", "Bronze Master", "Gold", "Platinum", "Master"}, "Best score 10", "TROPHIES", "MATCHES"},
      {"Korean", {"브론즈", "브론즈 마스터", "골드", "플래티넘", "마스터"}, "최고 점수 10", "트로피", "경기 수"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // The four numbers all differ, so a value shown in another record's place fails its check.
    RoomFixture f(c.lang, 12, 7, 52, 1840);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(f.TextOf("TrophyName" + std::to_string(n)), c.names[size_t(n - 1)]);
    EXPECT_EQ(f.TextOf("TrophyNeed3"), c.need3);
    EXPECT_EQ(f.TextOf("RoomTitle"), c.title);
    EXPECT_EQ(f.TextOf("RecordMatchesLabel"), c.matchesLabel);
    // Each value is the bare number, alone in its text.
    EXPECT_EQ(f.TextOf("RecordMatches"), "7");
    EXPECT_EQ(f.TextOf("RecordCatches"), "52");
    EXPECT_EQ(f.TextOf("RecordGold"), "1840");
    EXPECT_EQ(f.TextOf("RecordBest"), "12");
  }
}

TEST(TrophyRoom, InFromTheTitleBackByHomeOrEscape) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Escape" : "Home");
    MatchEnv env;
    RegisterGameScenes();
    ASSERT_TRUE(env.e().LoadSceneNow("Main"));
    env.Frames(1);
    // Cleared once, on the title. The click counts below therefore add up: one after the way in,
    // two after the way back, whether that was by button or by key.
    eng::Trace::Captured().clear();
    ASSERT_TRUE(test_support::PressButton(env.e(), 9, "Trophies"));
    env.Frames(2);
    EXPECT_EQ(env.e().ActiveSceneName(), "Trophies");
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::Button)), 1);
    EXPECT_EQ(EventFields("trophy", "n").size(), 5u);
    if (byKey)
      env.PressKey("Escape");
    else
      ASSERT_TRUE(test_support::PressButton(env.e(), 9, "Home"));
    env.Frames(2);
    EXPECT_EQ(env.e().ActiveSceneName(), "Main");
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::Button)), 2);
    // Escape on the title quits; the press that left the room must not reach it.
    EXPECT_FALSE(env.e().QuitRequested());
  }
}
