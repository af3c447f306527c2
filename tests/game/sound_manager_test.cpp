// The sound component: routing of clips to sources, the announcer's language,
// the two switches, and one surviving object whatever the route through scenes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "platform/ads.h"
#include "profile/game_manager.h"
#include "profile_test_util.h"
#include "services/ad_manager.h"
#include "services/services.h"
#include "services/sound_manager.h"

using profile_test::Events;
using profile_test::Field;
using profile_test::ProfileEnv;

namespace {

// A node marked destroyed can still be in the engine's list, so it is skipped; otherwise a copy on
// its way out would count as a second live one. The flag picks the component to look for: true
// counts SoundManager, false counts AdManager.
int CountLive(eng::Engine& e, bool sound) {
  int n = 0;
  for (const auto& node : e.Nodes())
    if (!node->IsDestroyed() && (sound ? node->Get<SoundManager>() != nullptr
                                       : node->Get<AdManager>() != nullptr))
      ++n;
  return n;
}

// Member order matters here: env is declared before e, so the profile environment exists before
// the engine and is torn down after it.
struct SoundFixture {
  ProfileEnv env;
  eng::Engine e;
  SoundManager* sm = nullptr;
  SoundFixture() {
    // The ad service's state is static and outlives a test. It is cleared and told not to fill
    // before EnsureServices runs, so the services start from the same ad state in each test.
    plat::AdService::Reset();
    plat::AdService::SetFill(false);
    EnsureServices(e);
    sm = SoundManager::Instance();
    e.RunFrame();
  }
  // The body runs before the members are destroyed, so the reset happens while the engine and the
  // environment still exist.
  ~SoundFixture() { plat::AdService::Reset(); }
};

}  // namespace

TEST(SoundManagerSetup, BuiltWithThreeSourcesAndEveryClip) {
  SoundFixture f;
  // ASSERT ends the test here, before the reference below would dereference a null pointer.
  ASSERT_NE(f.sm, nullptr);
  SoundManager& sm = *f.sm;
  EXPECT_EQ(sm.node()->Name(), "SoundManager");
  ASSERT_NE(sm.BgmSource, nullptr);
  ASSERT_NE(sm.SfxSource, nullptr);
  ASSERT_NE(sm.AnnounceSource, nullptr);
  EXPECT_TRUE(sm.BgmSource->isMusic);
  EXPECT_TRUE(sm.BgmSource->loop);
  EXPECT_FALSE(sm.SfxSource->isMusic);
  EXPECT_FALSE(sm.AnnounceSource->isMusic);
  EXPECT_NE(sm.SfxSource, sm.AnnounceSource);
  // Each source sits on its own node directly under the manager's node.
  for (eng::AudioSource* s : {sm.BgmSource, sm.SfxSource, sm.AnnounceSource})
    EXPECT_EQ(s->node()->Parent(), sm.node());

  // The sizes are asserted first because the lines below index the lists by enumerator value. Clip
  // order and enum order have to stay in step: adding a clip in the middle of a list shifts the
  // ones after it.
  ASSERT_EQ(sm.Bgms.size(), 1u);
  ASSERT_EQ(sm.Sfxs.size(), 7u);
  ASSERT_EQ(sm.Announces_KR.size(), 15u);
  ASSERT_EQ(sm.Announces_EN.size(), 15u);
  EXPECT_EQ(sm.Bgms[0].path, "sounds/music/king_of_zorboquix.ogg");
  EXPECT_EQ(sm.Sfxs[int(Sfx::Button)].path, "sounds/sfx/button.wav");
  EXPECT_EQ(sm.Sfxs[int(Sfx::Catch)].path, "sounds/sfx/catch.wav");
  EXPECT_EQ(sm.Sfxs[int(Sfx::Siren)].path, "sounds/sfx/siren.wav");
  EXPECT_EQ(sm.Announces_KR[int(AnnounceScript::Welcome)].path, "sounds/voice/kr/00_welcome.ogg");
  EXPECT_EQ(sm.Announces_EN[int(AnnounceScript::FirstBlood)].path,
            "sounds/voice/en/01_firstblood.ogg");
  EXPECT_EQ(sm.Announces_EN[int(AnnounceScript::KilledByEnemy)].path,
            "sounds/voice/en/14_killedbyenemy.ogg");
}

TEST(SoundManagerSetup, EveryClipFileIsInTheAssets) {
  SoundFixture f;
  ASSERT_NE(f.sm, nullptr);
  std::vector<eng::AudioClip> all;
  for (auto* v : {&f.sm->Bgms, &f.sm->Sfxs, &f.sm->Announces_KR, &f.sm->Announces_EN})
    all.insert(all.end(), v->begin(), v->end());
  // Clip paths are relative, so joining them to the asset root gives the real file. An absolute
  // path would replace the root in the join and be checked elsewhere.
  for (const eng::AudioClip& c : all)
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZORBO_SOURCE_ASSETS) / c.path))
        << c.path;
}

TEST(SoundManagerPlay, EffectsOnTheEffectSource) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  // Events from the setup are dropped, so the count of three below covers only these calls.
  eng::Trace::Captured().clear();
  sm.PlaySfx(Sfx::Catch);
  sm.PlaySfx(Sfx::Catch);  // the same step: both sound, mixed in
  sm.PlaySfx(Sfx::LaunchGrab);
  // Two Catch and one LaunchGrab make three starts. A repeat in the same step is neither merged
  // nor dropped.
  EXPECT_EQ(sm.SfxSource->OneShotsStarted(), 3);
  EXPECT_EQ(sm.AnnounceSource->OneShotsStarted(), 0);
  EXPECT_EQ(sm.BgmSource->OneShotsStarted(), 0);
  EXPECT_TRUE(sm.SfxSource->clip.path.empty()) << "one-shots leave the source's clip alone";
  auto ev = Events("sfx");
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(Field(ev[0], "id"), "Catch");
  EXPECT_EQ(Field(ev[2], "id"), "LaunchGrab");
}

TEST(SoundManagerPlay, MusicRestartsFromTheBeginning) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  ASSERT_EQ(sm.Bgms.size(), 1u);
  EXPECT_FALSE(sm.BgmSource->IsPlaying());
  sm.PlayBgm(Bgm::KingOfZorboquix);
  EXPECT_EQ(sm.BgmSource->clip.path, sm.Bgms[0].path);
  EXPECT_TRUE(sm.BgmSource->IsPlaying());
  // Half a second passes, so the second request arrives while the same track is still playing.
  for (int i = 0; i < 30; ++i) f.e.RunFrame();
  sm.PlayBgm(Bgm::KingOfZorboquix);
  EXPECT_TRUE(sm.BgmSource->IsPlaying());
  auto ev = Events("bgm");
  // Both requests are traced, the second one too, although the clip is already on. The trace is
  // not cleared in this test, so this also shows that setup starts no music.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(Field(ev[0], "id"), "KingOfZorboquix");
  EXPECT_EQ(sm.SfxSource->OneShotsStarted(), 0);
}

// A one-second track without looping shows where playback stands: it plays
// for a second after each start and then stops.
TEST(SoundManagerPlay, MusicPlayedAgainRunsAFullTrackFromThatMoment) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  ASSERT_EQ(sm.Bgms.size(), 1u);
  // Length and looping are changed before PlayBgm, so the first start already uses them. With
  // looping left on, IsPlaying would not turn false at the track's end.
  sm.Bgms[0].length = 1.0;
  sm.BgmSource->loop = false;
  sm.PlayBgm(Bgm::KingOfZorboquix);
  for (int i = 0; i < 45; ++i) f.e.RunFrame();  // 0.75 s into the track
  ASSERT_TRUE(sm.BgmSource->IsPlaying());
  sm.PlayBgm(Bgm::KingOfZorboquix);
  // By now 90 frames have run since the first start, but only 45, or 0.75 s, since the second. Had
  // the second call been ignored, the one-second track would be over.
  for (int i = 0; i < 45; ++i) f.e.RunFrame();  // 1.5 s after the first start
  EXPECT_TRUE(sm.BgmSource->IsPlaying()) << "started again from the beginning";
  // 45 + 20 = 65 frames since the second start, about 1.08 s, so the restarted track has ended as
  // well.
  for (int i = 0; i < 20; ++i) f.e.RunFrame();  // past the end of the second start
  EXPECT_FALSE(sm.BgmSource->IsPlaying());
}

TEST(SoundManagerPlay, AnnouncerSpeaksTheProfileLanguage) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  // Only the exact word "Korean" selects the Korean voice. Other case, another language and an
  // empty string fall back to English.
  struct Case {
    const char* lang;
    const char* voice;
  } cases[] = {{"Korean", "Korean"}, {"English", "English"}, {"korean", "English"},
               {"French", "English"}, {"", "English"}};
  // The source's counter is not reset between cases, so it is compared with a running total: 1
  // after the first case, 5 after the last.
  int plays = 0;
  for (const Case& c : cases) {
    GameManager::Instance().SetLanguage(c.lang);
    eng::Trace::Captured().clear();
    sm.Announce(AnnounceScript::FirstBlood);
    ++plays;
    auto ev = Events("announce");
    ASSERT_EQ(ev.size(), 1u) << c.lang;
    EXPECT_EQ(Field(ev[0], "id"), "FirstBlood");
    EXPECT_EQ(Field(ev[0], "lang"), c.voice) << c.lang;
    EXPECT_EQ(sm.AnnounceSource->OneShotsStarted(), plays);
  }
  EXPECT_EQ(sm.SfxSource->OneShotsStarted(), 0);
}

TEST(SoundManagerSwitches, EffectsSwitchMutesTheAnnouncerToo) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  sm.SetSfxOn(false);
  EXPECT_EQ(sm.SfxSource->volume, 0.0f);
  EXPECT_EQ(sm.AnnounceSource->volume, 0.0f);
  EXPECT_EQ(sm.BgmSource->volume, 1.0f);
  // The two switches are independent: turning effects back on below must leave the music at 0.
  sm.SetBgmOn(false);
  EXPECT_EQ(sm.BgmSource->volume, 0.0f);
  sm.SetSfxOn(true);
  EXPECT_EQ(sm.SfxSource->volume, 1.0f);
  EXPECT_EQ(sm.AnnounceSource->volume, 1.0f);
  EXPECT_EQ(sm.BgmSource->volume, 0.0f);
}

TEST(SoundManagerSwitches, MusicOffAndOnDoesNotRestart) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  sm.PlayBgm(Bgm::KingOfZorboquix);
  // Cleared after PlayBgm, so that its own event does not count against the empty check at the
  // end.
  eng::Trace::Captured().clear();
  for (int i = 0; i < 20; ++i) f.e.RunFrame();
  sm.SetBgmOn(false);
  for (int i = 0; i < 20; ++i) f.e.RunFrame();
  EXPECT_TRUE(sm.BgmSource->IsPlaying()) << "silent, not stopped";
  sm.SetBgmOn(true);
  EXPECT_TRUE(sm.BgmSource->IsPlaying());
  EXPECT_EQ(sm.BgmSource->volume, 1.0f);
  EXPECT_TRUE(Events("bgm").empty()) << "the switch starts nothing";
}

TEST(SoundManagerSwitches, MusicSwitchedOnAgainEndsWhereTheTrackEnds) {
  SoundFixture f;
  SoundManager& sm = *f.sm;
  ASSERT_EQ(sm.Bgms.size(), 1u);
  sm.Bgms[0].length = 1.0;  // one second, no looping: the end shows a restart
  sm.BgmSource->loop = false;
  sm.PlayBgm(Bgm::KingOfZorboquix);
  for (int i = 0; i < 20; ++i) f.e.RunFrame();
  sm.SetBgmOn(false);
  for (int i = 0; i < 20; ++i) f.e.RunFrame();
  sm.SetBgmOn(true);
  EXPECT_TRUE(sm.BgmSource->IsPlaying()) << "heard again where it has reached";
  // The track runs on while silent: 20 + 20 + 25 = 65 frames, about 1.08 s. Had the switch
  // restarted it, only 25 frames would have played; had it paused it, 45. In both cases it would
  // still be playing here.
  for (int i = 0; i < 25; ++i) f.e.RunFrame();  // 65 frames: past the track's end
  EXPECT_FALSE(sm.BgmSource->IsPlaying()) << "the switch did not start it again";
}

TEST(SoundManagerInstance, NoneWithoutASoundObject) {
  ProfileEnv env;
  EXPECT_EQ(SoundManager::Instance(), nullptr);
  {
    // The inner scope ends the engine's life before the last check, so Instance is also tried with
    // no engine left.
    eng::Engine e;
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    eng::Node* n = BuildSoundManager(e);
    EXPECT_EQ(SoundManager::Instance(), n->Get<SoundManager>());
    e.Destroy(n);
    // Instance is checked only after a frame has run, which gives the engine its chance to finish
    // the destruction.
    e.RunFrame();
    EXPECT_EQ(SoundManager::Instance(), nullptr);
  }
  EXPECT_EQ(SoundManager::Instance(), nullptr);
}

TEST(SoundManagerInstance, OneOfEachWhateverTheRouteThroughScenes) {
  ProfileEnv env;
  plat::AdService::Reset();
  plat::AdService::SetFill(false);
  // Both scenes ask for the services themselves, so each load after the first has to find the
  // existing objects and not build more.
  eng::Engine::RegisterScene("ProfileTestSceneA", [](eng::Engine& e) {
    EnsureServices(e);
    e.CreateNode("A");
  });
  eng::Engine::RegisterScene("ProfileTestSceneB", [](eng::Engine& e) {
    EnsureServices(e);
    e.CreateNode("B");
  });
  eng::Engine e;
  ASSERT_TRUE(e.LoadSceneNow("ProfileTestSceneB"));
  e.RunFrame();
  SoundManager* first = SoundManager::Instance();
  AdManager* firstAds = AdManager::Instance();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstAds, nullptr);
  first->PlayBgm(Bgm::KingOfZorboquix);
  // Starting from B, the route covers a change in each direction and a reload of the scene already
  // active.
  for (const char* scene : {"ProfileTestSceneA", "ProfileTestSceneB", "ProfileTestSceneB",
                            "ProfileTestSceneA"}) {
    ASSERT_TRUE(e.LoadScene(scene));
    // LoadScene only requests the change, so frames have to run before the new scene is examined.
    e.RunFrame();
    e.RunFrame();
    SCOPED_TRACE(scene);
    EXPECT_EQ(e.ActiveSceneName(), scene);
    EXPECT_EQ(CountLive(e, true), 1);
    EXPECT_EQ(CountLive(e, false), 1);
    // A count of one would also hold if the old object had been replaced by a new one; comparing
    // pointers rules that out.
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(AdManager::Instance(), firstAds);
    EXPECT_TRUE(first->BgmSource->IsPlaying()) << "music runs on across scenes";
  }
  plat::AdService::Reset();
}
