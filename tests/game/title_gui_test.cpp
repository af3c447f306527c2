// The title screen, on the real "Main" scene: first start, the two switches,
// the language picture, the ways onward and the quit key.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"
#include "screens/title_gui.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

using match_test::Count;
using match_test::EventFields;
using match_test::MatchEnv;

namespace {

// Members are built in order, so env is up before the constructor body loads the title into it.
// gui points into the loaded scene and is not owned here.
struct TitleFixture {
  MatchEnv env;
  TitleGui* gui = nullptr;
  explicit TitleFixture(const std::string& deviceLanguage = "English") : env(deviceLanguage) {
    RegisterGameScenes();
    // EXPECT rather than ASSERT, because a constructor cannot return early the way ASSERT does. A
    // failed load can therefore leave gui null, which is why FirstStart asserts it before use.
    EXPECT_TRUE(env.e().LoadSceneNow("Main"));
    env.Frames(1);
    gui = env.e().FindComponent<TitleGui>();
  }
  // Presses and releases the named button with the same id, 9. When the press finds no taker, the
  // ASSERT ends only this helper; the calling test runs on to its own checks.
  void Click(const std::string& name) {
    ASSERT_TRUE(env.e().ui().PointerDownOn(9, name)) << name;
    env.e().ui().PointerUpOn(9);
  }
};

}  // namespace

TEST(TitleStart, FirstStart) {
  for (const char* lang : {"Korean", "English"}) {
    SCOPED_TRACE(lang);
    TitleFixture f(lang);
    ASSERT_NE(f.gui, nullptr);
    EXPECT_EQ(EventFields("bgm", "id"), std::vector<std::string>{ToString(Bgm::KingOfZorboquix)});
    EXPECT_TRUE(f.gui->BgmBtn->interactable);
    EXPECT_TRUE(f.gui->SfxBtn->interactable);
    EXPECT_FALSE(f.gui->BgmOff->ActiveSelf());
    EXPECT_FALSE(f.gui->SfxOff->ActiveSelf());
    EXPECT_EQ(f.gui->HighScoreText->Value(), "0");
    EXPECT_EQ(f.gui->Title->sprite.path,
              std::string(lang) == "Korean" ? "ui/title_kr.png" : "ui/title_en.png");
    EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  }
}

TEST(TitleStart, MusicRunsOnAcrossScenes) {
  TitleFixture f;
  // The zero gives the last time-scale check its meaning: without it the scale would already be 1,
  // and a title that does not reset it would pass.
  f.env.e().SetTimeScale(0);  // as a result card leaves it
  f.Click("PlayerVsPlayer");
  f.env.Frames(2);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "PlayerVsPlayer");
  f.env.e().LoadScene("Main");
  f.env.Frames(2);
  // Played once, on the first start; the return found it playing.
  EXPECT_EQ(EventFields("bgm", "id").size(), 1u);
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  // One load comes from the fixture and one from the return; the visit in between is traced under
  // its own name.
  EXPECT_EQ(Count(EventFields("scene", "name"), "Main"), 2);
}

TEST(TitleSwitches, PressingTwiceRestores) {
  struct Case {
    const char* button;
    bool music;
  };
  for (const Case& tc : {Case{"BgmSwitch", true}, Case{"SfxSwitch", false}}) {
    SCOPED_TRACE(tc.button);
    TitleFixture f;
    GameManager& gm = GameManager::Instance();
    SoundManager* sm = SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    eng::Node* mark = tc.music ? f.gui->BgmOff : f.gui->SfxOff;
    // Both lambdas capture by reference, so each call after a click reads the current state.
    auto flag = [&] { return tc.music ? gm.BgmOn : gm.SfxOn; };
    auto volume = [&] { return tc.music ? sm->BgmSource->volume : sm->SfxSource->volume; };
    // Drops what the start traced, so the sfx check at the end covers the two clicks alone.
    eng::Trace::Captured().clear();
    f.Click(tc.button);
    EXPECT_FALSE(flag());
    EXPECT_TRUE(mark->ActiveSelf());
    EXPECT_FLOAT_EQ(volume(), 0);
    f.Click(tc.button);
    EXPECT_TRUE(flag());
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_FLOAT_EQ(volume(), 1);
    // The switches make no click of their own.
    EXPECT_TRUE(EventFields("sfx", "id").empty());
  }
}

TEST(TitleSwitches, MusicOffSurvivesAVisitElsewhere) {
  TitleFixture f;
  f.Click("BgmSwitch");
  f.env.e().LoadScene("PlayerVsPlayer");
  f.env.Frames(2);
  f.env.e().LoadScene("Main");
  f.env.Frames(2);
  // Looks up the title of the second load, since the fixture's gui was found in the first one.
  // Click still works through the fixture because it goes by name.
  TitleGui* gui = f.env.e().FindComponent<TitleGui>();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(GameManager::Instance().BgmOn);
  EXPECT_TRUE(gui->BgmOff->ActiveSelf());  // the mark still tells the truth
  EXPECT_FLOAT_EQ(SoundManager::Instance()->BgmSource->volume, 0);
  // And it can be switched on again.
  EXPECT_TRUE(gui->BgmBtn->interactable);
  f.Click("BgmSwitch");
  EXPECT_TRUE(GameManager::Instance().BgmOn);
  EXPECT_FLOAT_EQ(SoundManager::Instance()->BgmSource->volume, 1);
}

TEST(TitleLanguage, PictureFollowsTheChoice) {
  TitleFixture f("Korean");
  EXPECT_EQ(f.gui->Title->sprite.path, "ui/title_kr.png");
  f.Click("English");
  EXPECT_EQ(GameManager::Instance().GameLanguage(), "English");
  EXPECT_EQ(f.gui->Title->sprite.path, "ui/title_en.png");
  f.Click("Korean");
  EXPECT_EQ(f.gui->Title->sprite.path, "ui/title_kr.png");
  // Any name other than "Korean" shows the English picture.
  f.gui->SetLanguage("Japanese");
  EXPECT_EQ(f.gui->Title->sprite.path, "ui/title_en.png");
}

TEST(TitleButtons, MissingScenesKeepThePlayerHere) {
  TitleFixture f;
  for (const char* b : {"PlayerVsComputer", "Shop"}) {
    SCOPED_TRACE(b);
    std::string scene = b;
    if (eng::Engine::HasScene(scene)) continue;  // built by now: nothing to keep
    // Cleared for each button, so the exact counts below belong to one press: one log line and one
    // click sound.
    eng::Trace::Captured().clear();
    f.Click(b);
    f.env.Frames(1);
    EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
    EXPECT_EQ(Count(EventFields("log", "text"), "scene " + scene + " is not available yet"), 1);
    EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
  }
}

TEST(TitleButtons, EscapeQuits) {
  TitleFixture f;
  EXPECT_FALSE(f.env.e().QuitRequested());
  f.env.PressKey("Escape");
  EXPECT_TRUE(f.env.e().QuitRequested());
}

TEST(TitleStart, SavedBestScoreAndItsAchievements) {
  // Set up by hand because TitleFixture loads the title in its constructor, and here the best
  // score has to be in the profile before that load.
  MatchEnv env;
  RegisterGameScenes();
  GameManager::Instance().SetHighScore(12);
  eng::Trace::Captured().clear();
  ASSERT_TRUE(env.e().LoadSceneNow("Main"));
  env.Frames(1);
  TitleGui* gui = env.e().FindComponent<TitleGui>();
  ASSERT_NE(gui, nullptr);
  EXPECT_EQ(gui->HighScoreText->Value(), "12");
  // 12 reaches the score steps 3, 5 and 10, not 15.
  EXPECT_EQ(EventFields("achievement", "id").size(), 3u);
}

// Full screen is one of the title's own small buttons: in the row of the
// switches, as large as they are, overlapping none; a press switches it on
// and the next one off.
TEST(TitleButtons, FullscreenSitsInTheRowOfSwitches) {
  TitleFixture f;
  auto button = [&](const char* name) {
    eng::Node* n = f.env.e().FindByName(name);
    EXPECT_NE(n, nullptr) << name;
    // Null for a missing node or one without a Button. The caller asserts on it, since ASSERT
    // cannot be used in a lambda that returns a value.
    return n ? n->Get<eng::Button>() : nullptr;
  };
  eng::Button* full = button("Fullscreen");
  ASSERT_NE(full, nullptr);
  // Listed from left to right, and the order matters: each button's left edge is compared with the
  // right edge of the one before it.
  const char* row[] = {"BgmSwitch", "SfxSwitch", "Korean", "English", "Fullscreen"};
  float lastRight = -1e9f;
  for (const char* name : row) {
    eng::Button* b = button(name);
    ASSERT_NE(b, nullptr);
    eng::Vec3 at = b->node()->Position();
    EXPECT_FLOAT_EQ(at.y, full->node()->Position().y) << name;
    EXPECT_GE(b->size.x, 144.0f) << name;  // 48 CSS px on a 360-wide phone
    EXPECT_GE(b->size.y, 144.0f) << name;
    EXPECT_GT(at.x - b->size.x / 2, lastRight) << name;
    // x counts from the middle of the canvas, so one check covers both sides: a button 144 wide at
    // -400 reaches 400 + 72 = 472, which must not exceed half the canvas width.
    EXPECT_LE(std::abs(at.x) + b->size.x / 2, eng::kCanvasWidth / 2.0f) << name;
    lastRight = at.x + b->size.x / 2;
  }
  eng::Trace::Captured().clear();
  f.Click("Fullscreen");
  f.Click("Fullscreen");
  EXPECT_EQ(Count(EventFields("log", "text"), "fullscreen on"), 1);
  EXPECT_EQ(Count(EventFields("log", "text"), "fullscreen off"), 1);
  EXPECT_EQ(EventFields("sfx", "id"), (std::vector<std::string>{ToString(Sfx::Button), ToString(Sfx::Button)}));
}
