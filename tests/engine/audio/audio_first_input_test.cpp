// A page's sound opens at the first tap or key, on the audio context the
// page makes then (a stand-in here): until then sources keep their state
// silently; music and a looped clip playing then start once it opens, a
// one-shot of before is not played late, and sounds asked to decode ahead
// are decoded by the browser once it is open.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/browser_decode.h"
#include "engine/core/engine.h"
#include "engine/draw/asset_dir.h"
#include "engine/engine_test_util.h"

namespace {

eng::AudioSource* Source(eng::Engine& e, const std::string& name, bool music, bool loop) {
  return e.CreateNode(name)->Add<eng::AudioSource>([=](eng::AudioSource& s) {
    s.isMusic = music;
    s.loop = loop;
  });
}

int ChannelsPlaying() {
  int n = 0;
  for (int ch = 0; ch < 32; ++ch) n += Mix_Playing(ch) ? 1 : 0;
  return n;
}

struct StandIns {
  ~StandIns() {
    eng::audio::Close();
    eng::audio::browser::SetPageContextForTest({});
    eng::audio::browser::SetDecoderForTest({});
  }
};

}  // namespace

TEST(AudioFirstInput, ThePagesContextOpensTheSoundAndWhatPlaysThenStarts) {
  const std::string music = "sounds/music/king_of_zorboquix.ogg", voice = "sounds/voice/en/00_welcome.ogg",
                    ahead = "sounds/voice/en/01_firstblood.ogg";
  for (const auto& f : {music, voice, ahead})
    if (eng::audio::FileLength(eng::AssetPath(f)) <= 0) GTEST_SKIP() << "no " << f;
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // a device that always opens, heard by nobody
  StandIns reset;
  int page = 0;
  eng::audio::browser::SetPageContextForTest([&] { return page; });
  std::vector<std::string> decoded;
  eng::audio::browser::SetDecoderForTest(
      [&](const std::string& path, int rate, int channels, bool asFloat) -> std::optional<std::vector<uint8_t>> {
        decoded.push_back(path);
        return std::vector<uint8_t>(size_t(rate / 4) * size_t(channels) * (asFloat ? 4 : 2), 0x11);
      });
  eng::audio::OpenOnFirstInput();
  EXPECT_FALSE(eng::audio::Available());
  {
    eng::Engine e;
    eng::AudioSource* m = Source(e, "Music", true, true);
    m->clip = {music, 0};
    eng::AudioSource* hum = Source(e, "Hum", false, true);
    hum->clip = {voice, 0};
    eng::AudioSource* sfx = Source(e, "Sfx", false, false);
    m->Play();
    hum->Play();
    sfx->PlayOneShot({voice, 0});
    eng::audio::DecodeAhead({ahead});
    for (int i = 0; i < 3; ++i) {
      e.RunFrame();
      eng::audio::Update();
    }
    // No tap yet: silent, and the window's own open waits too.
    EXPECT_FALSE(eng::audio::Open());
    EXPECT_FALSE(eng::audio::Available());
    EXPECT_TRUE(m->IsPlaying());
    EXPECT_TRUE(hum->IsPlaying());
    EXPECT_EQ(sfx->OneShotsStarted(), 1);
    EXPECT_TRUE(decoded.empty());

    page = 1;  // the first tap
    eng::audio::Update();
    if (!eng::audio::Available()) GTEST_SKIP() << "no audio device";
    e.RunFrame();
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(ChannelsPlaying(), 1);  // the looped clip; the one-shot of before is over
    // The sound asked ahead was handed to the browser's decoder: it plays those samples.
    sfx->PlayOneShot({ahead, 0});
    EXPECT_EQ(ChannelsPlaying(), 2);
    EXPECT_NE(std::find(decoded.begin(), decoded.end(), eng::AssetPath(ahead)), decoded.end());
  }
}

// Where nothing waits for a tap (no page, no Web Audio, or a context the
// page made already) it opens at once.
TEST(AudioFirstInput, WithNothingToWaitForItOpensAtOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  StandIns reset;
  eng::SetLogQuiet(true);
  const bool device = eng::audio::Open();
  eng::SetLogQuiet(false);
  eng::audio::Close();
  if (!device) GTEST_SKIP() << "no audio device";
  for (int state : {-1, 1}) {
    SCOPED_TRACE(state);
    eng::audio::browser::SetPageContextForTest([=] { return state; });
    eng::audio::OpenOnFirstInput();
    EXPECT_TRUE(eng::audio::Available());
    eng::audio::Close();
  }
}
