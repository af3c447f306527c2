// The files each scene waits for in the browser: every scene but the title
// names some, and every name finds files (a folder renamed would leave a
// scene entered before its pictures are in); and the pictures decoded
// during the wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/picture_loader.h"
#include "engine/window.h"
#include "fighters/robot_look.h"
#include "match_test_util.h"
#include "support/press.h"
#include "scenes/scene_assets.h"
#include "scenes/scenes.h"
#include "stage_service.h"

TEST(SceneAssets, EveryPrefixOfEveryScene_FindsFiles) {
  RegisterGameScenes();
  namespace fs = std::filesystem;
  for (const std::string& scene : eng::Engine::SceneNames()) {
    SCOPED_TRACE(scene);
    auto prefixes = SceneAssets(scene);
    EXPECT_EQ(prefixes.empty(), scene == "Main");
    for (const std::string& p : prefixes) {
      int found = 0;
      for (const auto& f : fs::recursive_directory_iterator(eng::AssetDir()))
        if (f.is_regular_file() && fs::relative(f.path(), eng::AssetDir()).generic_string().rfind(p, 0) == 0) ++found;
      EXPECT_GT(found, 0) << p;
    }
  }
}

// The title draws the arena floor, the largest picture; a match over the same
// floor draws it from what the title decoded and uploaded. A picture is
// decoded once however many scenes show it, and the scene that first shows one
// decodes it once too.
TEST(SceneAssets, TitleThenMatch_DecodesEachPictureOnce) {
  match_test::MatchEnv env;
  RegisterGameScenes();
  eng::Window::Options hidden;
  hidden.visible = false;
  std::string err;
  auto win = eng::Window::Create(hidden, &err);
  ASSERT_NE(win, nullptr) << err;
  // Counted from the frame a picture is first shown: other tests in this
  // process may have decoded it before.
  std::map<std::string, int> base;
  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) {
      env.Frames(1);
      for (const std::string& p : eng::pictures::ToDraw(env.e()))
        if (!base.count(p)) base[p] = eng::pictures::Decodes(p);
      win->Draw(env.e());
    }
  };
  auto decoded = [&](const std::string& p) { return eng::pictures::Decodes(p) - base[p]; };
  const std::string floor = "arena/floor.png";
  ASSERT_TRUE(env.e().LoadSceneNow("Main"));
  frames(5);
  ASSERT_TRUE(base.count(floor));
  EXPECT_EQ(decoded(floor), 1) << "the title decodes the floor once";
  ASSERT_TRUE(env.e().LoadSceneNow("PlayerVsPlayer"));
  frames(5);
  for (const char* b : {"P1Select", "P2Select"}) EXPECT_TRUE(test_support::PressButton(env.e(), 3, b)) << b;
  frames(60);
  ASSERT_TRUE(env.e().LoadSceneNow("Main"));
  frames(5);
  EXPECT_GT(base.size(), 20u);
  for (const auto& [p, n] : base)
    EXPECT_EQ(decoded(p), 1) << p << " decoded " << decoded(p) << " times across title, match and title";
  win.reset();
}

// The pictures decoded while a scene waits: every one it draws first beyond
// the title's (which come with the page), and none it does not draw (decoded
// and never drawn, it would stay in memory). A match: the ready panel, then
// the first second of play. The computer's robot is drawn at random as the
// match starts: it cannot be named ahead, and decodes on entry.
TEST(SceneAssets, ThePicturesDecodedAhead_AreWhatTheSceneDrawsBeyondTheTitle) {
  struct Case {
    const char* scene;
    std::vector<const char*> presses;
    size_t atLeast;
  };
  for (const Case& c : {Case{"Shop", {}, 25}, Case{"PlayerVsPlayer", {"P1Select", "P2Select"}, 15},
                        Case{"PlayerVsComputer", {"Select"}, 15}, Case{"Online", {}, 1}}) {
    SCOPED_TRACE(c.scene);
    match_test::MatchEnv env;
    RegisterGameScenes();
    StageService online;  // the lobby's first screen: host or join
    OnlineService::Set(&online);
    std::set<std::string> drawn, computers;
    auto look = [&] {  // after the scene's Start: what a frame shows
      env.Frames(1);
      for (std::string& p : eng::pictures::ToDraw(env.e())) drawn.insert(std::move(p));
      for (const auto& n : env.e().Nodes()) {
        if (!n->ActiveInHierarchy()) continue;
        auto* cable = n->Get<CableLook>();  // drawn by its own look
        if (cable) drawn.insert(cable->sprite.path);
        const eng::Node* up = n.get();
        while (up && up->Tag() != "Computer") up = up->Parent();
        if (!up) continue;
        if (auto* s = n->Get<eng::SpriteRenderer>()) computers.insert(s->sprite.path);
        if (cable) computers.insert(cable->sprite.path);
      }
    };
    EXPECT_TRUE(env.e().LoadSceneNow("Main"));
    look();
    std::set<std::string> title = drawn;
    drawn.clear();
    computers.clear();
    EXPECT_TRUE(env.e().LoadSceneNow(c.scene));
    for (int f = 0; f < 3; ++f) look();
    for (const char* b : c.presses) EXPECT_TRUE(test_support::PressButton(env.e(), 3, b)) << b;
    for (int f = 0; f < 60; ++f) look();
    std::vector<std::string> ahead = ScenePictures(c.scene);
    std::set<std::string> listed(ahead.begin(), ahead.end());
    for (const std::string& p : drawn) {
      bool computersRobot = computers.count(p) && p.rfind("robots/", 0) == 0;
      EXPECT_TRUE(title.count(p) || listed.count(p) || computersRobot) << p << " is drawn but not decoded ahead";
    }
    for (const std::string& p : listed) EXPECT_TRUE(drawn.count(p)) << p << " is decoded ahead but not drawn";
    EXPECT_GE(listed.size(), c.atLeast);
    OnlineService::Set(nullptr);
  }
  for (const char* scene : {"Main", "Trophies"}) EXPECT_TRUE(ScenePictures(scene).empty()) << scene;
}
