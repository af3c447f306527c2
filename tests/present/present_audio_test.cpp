// Audio sources: what plays is tracked on the unscaled clock (right with no
// device); clip lengths come from file headers; each source's volume reaches
// only its own channels.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/browser_decode.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/engine_test_util.h"

namespace {

eng::AudioSource* Source(eng::Engine& e, const std::string& name, bool music, double length, bool loop) {
  eng::Node* n = e.CreateNode(name);
  return n->Add<eng::AudioSource>([=](eng::AudioSource& s) {
    s.isMusic = music;
    s.loop = loop;
    s.clip.length = length;  // no file: the length stands for the clip's
  });
}

// The tests count 60 of these frames to a second, so 58 frames fall just short of a one-second
// clip and 62 run just past it.
void Frames(eng::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.RunFrame();
}

// Low byte first, as RIFF and Ogg store their numbers: 0x1234 becomes 34 12. Put32 builds on this
// with the low half first, so 22050 (0x5622) becomes 22 56 00 00.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(v & 255); b.push_back(v >> 8); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xffff); Put16(b, v >> 16); }
void PutTag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// Builds a silent 16-bit PCM WAV. The samples start at byte 54: 12 for the RIFF header, 10 for the
// LIST chunk, 24 for fmt and 8 for the data header. The cut-file case in LengthsFromFileHeaders
// relies on that 54.
std::vector<uint8_t> Wav(uint32_t rate, uint16_t channels, uint32_t frames) {
  std::vector<uint8_t> b;
  uint32_t data = frames * channels * 2;
  PutTag(b, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 54 - 8 = 46 bytes of headers,
  // and then the samples.
  Put32(b, 36 + 10 + data);
  PutTag(b, "WAVE");
  PutTag(b, "LIST");  // a chunk before fmt, to be skipped
  Put32(b, 2);
  Put16(b, 0);
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * channels * 2);
  Put16(b, uint16_t(channels * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, data);
  b.resize(b.size() + data, 0);
  return b;
}

// Enough of an Ogg Vorbis stream for the length: the identification header on
// the first page and the final granule position on the last.
std::vector<uint8_t> Ogg(uint32_t rate, uint64_t finalGranule) {
  std::vector<uint8_t> b;
  // Appends one 27-byte page header. The granule position is 64 bits wide and goes in as two
  // 32-bit halves, low half first.
  auto page = [&](uint64_t granule) {
    PutTag(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    Put32(b, uint32_t(granule));
    Put32(b, uint32_t(granule >> 32));
    b.resize(b.size() + 13, 0);  // serial, sequence, checksum, segment count
  };
  page(0);
  const char id[] = "\x01vorbis";
  // Seven bytes: the packet type 1 and the six letters, without the literal's closing zero.
  b.insert(b.end(), id, id + 7);
  Put32(b, 0);   // version
  b.push_back(2);  // channels
  Put32(b, rate);
  b.resize(b.size() + 200, 0);
  // A page halfway, so that a reader which stops at the first granule position after the header
  // gets half the length. The filler bytes 7 and 9 cannot be mistaken for another OggS tag.
  page(finalGranule / 2);
  b.resize(b.size() + 300, 7);
  page(finalGranule);
  b.resize(b.size() + 40, 9);
  return b;
}

// Writes the bytes into a fixed directory under the system's temporary one, replacing a file of
// the same name, and returns the full path. The stream is a temporary that closes at the end of
// its statement, so the file is complete before a caller reads it.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto dir = std::filesystem::temp_directory_path() / "zorbo_present_audio";
  std::filesystem::create_directories(dir);
  std::string p = (dir / name).string();
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return p;
}

}  // namespace

TEST(PresentAudio, MusicPlaysForItsLengthOnUnscaledTime) {
  eng::Engine e;
  eng::AudioSource* m = Source(e, "Bgm", true, 1.0, false);
  EXPECT_FALSE(m->IsPlaying());
  m->Play();
  EXPECT_TRUE(m->IsPlaying());
  e.SetTimeScale(0);  // a paused game does not hold the music's clock
  // 58 frames are about 0.97 s of the 1.0 s clip; the four after them bring it to about 1.03 s.
  // The margin on both sides keeps the test off the exact frame where the clip ends.
  Frames(e, 58);
  EXPECT_TRUE(m->IsPlaying());
  Frames(e, 4);
  EXPECT_FALSE(m->IsPlaying());
}

TEST(PresentAudio, ClipLengthIsReadWhenPlayed) {
  const std::string music = "sounds/music/king_of_zorboquix.ogg";
  double len = eng::audio::FileLength(eng::AssetPath(music));
  if (len <= 0) GTEST_SKIP() << "no music file";
  eng::Engine e;
  // The length starts at 0, so the value checked after Play can only have come from the file.
  eng::AudioSource* m = Source(e, "Bgm", true, 0, false);
  m->clip.path = music;
  m->Play();
  EXPECT_NEAR(m->clip.length, len, 1e-9);
  // Rounded down, so two frames fewer are surely before the end and two more are surely past it: a
  // clip of 10.01 s gives 600, checked at 598 and at 602.
  int frames = int(len * 60);
  Frames(e, frames - 2);
  EXPECT_TRUE(m->IsPlaying());
  Frames(e, 4);
  EXPECT_FALSE(m->IsPlaying());
}

TEST(PresentAudio, LoopingMusicPlaysUntilStopped) {
  eng::Engine e;
  eng::AudioSource* m = Source(e, "Bgm", true, 0.5, true);
  m->Play();
  // 200 frames are about 3.3 s, more than six times the clip's half second.
  Frames(e, 200);
  EXPECT_TRUE(m->IsPlaying());
  m->SetVolume(0);  // muted music keeps its place
  Frames(e, 10);
  EXPECT_TRUE(m->IsPlaying());
  m->Stop();
  EXPECT_FALSE(m->IsPlaying());
  m->Play();  // starts over
  EXPECT_TRUE(m->IsPlaying());
}

TEST(PresentAudio, UnknownLengthPlaysUntilStopped) {
  eng::Engine e;
  eng::AudioSource* m = Source(e, "Bgm", true, 0, false);
  m->Play();
  // Ten seconds with a length of 0: an unknown length must not be taken for a clip that is already
  // over.
  Frames(e, 600);
  EXPECT_TRUE(m->IsPlaying());
  m->Stop();
  EXPECT_FALSE(m->IsPlaying());
}

TEST(PresentAudio, OneMusicStreamAtATime) {
  eng::Engine e;
  eng::AudioSource* a = Source(e, "A", true, 0, true);
  eng::AudioSource* b = Source(e, "B", true, 0, true);
  a->Play();
  b->Play();
  // Nobody stopped this one; the second Play took the single music stream from it.
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  a->Stop();  // stopping the one that lost the stream leaves the other alone
  EXPECT_TRUE(b->IsPlaying());
}

TEST(PresentAudio, OneShotsLeaveTheSourceClipAlone) {
  eng::Engine e;
  eng::AudioSource* s = Source(e, "Sfx", false, 0, false);
  s->clip.path = "sounds/none.wav";
  s->PlayOneShot({"sounds/a.wav", 0.2});
  s->PlayOneShot({"sounds/b.wav", 0.2});
  EXPECT_EQ(s->OneShotsStarted(), 2);
  EXPECT_EQ(s->clip.path, "sounds/none.wav");
  // IsPlaying tells of the source's own clip, which was never played; the one-shots are counted
  // apart. The volumes set below are held to the range 0 to 1.
  EXPECT_FALSE(s->IsPlaying());
  s->SetVolume(3);
  EXPECT_FLOAT_EQ(s->volume, 1);
  s->SetVolume(-1);
  EXPECT_FLOAT_EQ(s->volume, 0);
}

TEST(PresentAudio, LengthsFromFileHeaders) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    double seconds;
  };
  std::vector<uint8_t> cut = Wav(22050, 1, 22050);
  // The whole file is 54 + 44100 = 44154 bytes, cut here to 22107. The header still promises a
  // full second, but 22053 sample bytes remain, so the expected length is 22053 / 44100, about 0.5
  // s.
  cut.resize(cut.size() / 2 + 30);  // a damaged file: what is there counts
  const std::vector<Case> cases = {
      {"mono.wav", Wav(22050, 1, 11025), 0.5},
      {"stereo.wav", Wav(44100, 2, 88200), 2.0},
      {"cut.wav", cut, (cut.size() - 54) / 44100.0},
      {"voice.ogg", Ogg(48000, 72000), 1.5},
      {"junk.ogg", std::vector<uint8_t>(100, 'x'), 0},
      {"empty.wav", {}, 0},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(eng::audio::FileLength(WriteTemp(k.name, k.bytes)), k.seconds, 1e-6) << k.name;
  // A file that cannot be opened has length 0, and so do junk and empty ones. Other tests here
  // skip on a length of 0 or less.
  EXPECT_EQ(eng::audio::FileLength("/no/such/file.ogg"), 0);
}

TEST(PresentAudio, ShippedSoundsMatchTheManifest) {
  // Lines read "<path>  <seconds> s  ...".
  std::ifstream man(eng::AssetPath("manifest.txt"));
  if (!man) GTEST_SKIP() << "no asset manifest";
  std::string line;
  int checked = 0;
  while (std::getline(man, line)) {
    if (line.rfind("sounds/", 0) != 0) continue;
    std::istringstream in(line);
    std::string path, unit;
    double listed = 0;
    in >> path >> listed >> unit;
    // A line whose third word is not the unit lists no seconds. If the number cannot be read, unit
    // stays empty and the line is passed over as well.
    if (unit != "s") continue;
    EXPECT_NEAR(eng::audio::FileLength(eng::AssetPath(path)), listed, 0.01) << path;
    ++checked;
  }
  // A manifest without a single sound line must show as skipped, not as a test that passed.
  if (checked == 0) GTEST_SKIP() << "no sounds in this asset set";
}

TEST(PresentAudio, EachSourceVolumeReachesOnlyItsChannels) {
  const std::string clip = "sounds/voice/en/00_welcome.ogg";
  if (eng::audio::FileLength(eng::AssetPath(clip)) <= 0) GTEST_SKIP() << "no voice clip";
  // The final 0 leaves a driver already set in the environment in place.
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // a device that always opens, heard by nobody
  eng::SetLogQuiet(true);
  bool open = eng::audio::Open();
  eng::SetLogQuiet(false);
  if (!open) GTEST_SKIP() << "no audio device";
  EXPECT_TRUE(eng::audio::Available());
  {
    // The engine and its sources live in this inner block, so they are gone before the device is
    // closed.
    eng::Engine e;
    eng::AudioSource* sfx = Source(e, "Sfx", false, 0, false);
    eng::AudioSource* voice = Source(e, "Voice", false, 0, false);
    sfx->PlayOneShot({clip, 0});
    sfx->PlayOneShot({clip, 0});  // overlapping, on two channels
    voice->PlayOneShot({clip, 0});
    sfx->SetVolume(0);
    int muted = 0, loud = 0;
    for (int ch = 0; ch < 32; ++ch) {
      if (!Mix_Playing(ch)) continue;
      // A volume of -1 asks for the channel's volume without changing it. The two effects must
      // read 0 and the voice the full MIX_MAX_VOLUME, although all three play the same clip.
      int v = Mix_Volume(ch, -1);
      if (v == 0) ++muted;
      if (v == MIX_MAX_VOLUME) ++loud;
    }
    EXPECT_EQ(muted, 2);
    EXPECT_EQ(loud, 1);
  }
  eng::audio::Close();
  EXPECT_FALSE(eng::audio::Available());
}

TEST(PresentAudio, SoundsHoldWhileTheGameIsInTheBackground) {
  const std::string clip = "sounds/voice/en/00_welcome.ogg";
  const std::string music = "sounds/music/king_of_zorboquix.ogg";
  if (eng::audio::FileLength(eng::AssetPath(clip)) <= 0) GTEST_SKIP() << "no voice clip";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::SetLogQuiet(true);
  bool open = eng::audio::Open();
  eng::SetLogQuiet(false);
  if (!open) GTEST_SKIP() << "no audio device";
  // Both questions are needed: a paused channel still counts as playing, and the paused state
  // alone may be left over on a channel that has since been halted. Music has no channel here and
  // is asked about separately.
  auto pausedChannels = [] {
    int n = 0;
    for (int ch = 0; ch < 32; ++ch) n += Mix_Playing(ch) && Mix_Paused(ch);
    return n;
  };
  {
    eng::Engine e;
    eng::AudioSource* voice = Source(e, "Voice", false, 0, false);
    eng::AudioSource* bgm = Source(e, "Bgm", true, 0, true);
    bgm->clip.path = music;
    bgm->Play();
    voice->PlayOneShot({clip, 0});
    EXPECT_EQ(pausedChannels(), 0);

    eng::audio::SetInBackground(true);
    EXPECT_EQ(pausedChannels(), 1);
    EXPECT_TRUE(Mix_PausedMusic());
    voice->PlayOneShot({clip, 0});  // started while away: it waits too
    EXPECT_EQ(pausedChannels(), 2);

    eng::audio::SetInBackground(false);
    EXPECT_EQ(pausedChannels(), 0);
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_PlayingMusic());
  }
  eng::audio::Close();
}

// A headless run asks for it: on the dummy device a sound effect is silence
// as long as its file plays, not a decoded clip; what cannot be found still
// warns. Asked for or not, any other device decodes (not testable here).
TEST(PresentAudio, UnheardRunsPlaySilenceOfEachClipsLength) {
  const std::string clip = "sounds/voice/en/00_welcome.ogg";
  const double len = eng::audio::FileLength(eng::AssetPath(clip));
  if (len <= 0) GTEST_SKIP() << "no voice clip";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Collects trace lines over both passes of the loop, so the counts checked at the end of each
  // pass add up.
  enginetest::CaptureTrace trace;
  // Finds the lowest free channel before playing, since the mixer takes that one, and then looks
  // there for the chunk. A sound that did not start leaves the channel free and gives null. Each
  // call makes its own source.
  auto play = [&](eng::Engine& e, const std::string& path) -> Mix_Chunk* {  // on the first free channel
    eng::AudioSource* s = Source(e, "Voice", false, 0, false);
    int ch = 0;
    while (ch < 32 && Mix_Playing(ch)) ++ch;
    s->PlayOneShot({path, 0});
    return ch < 32 && Mix_Playing(ch) ? Mix_GetChunk(ch) : nullptr;
  };
  auto silent = [](const Mix_Chunk* c) {
    for (Uint32 i = 0; i < c->alen; ++i)
      if (c->abuf[i]) return false;
    return true;
  };
  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "asked to skip" : "decoding");
    eng::audio::SkipDecodingWhenUnheard(skip);
    if (!eng::audio::Open()) GTEST_SKIP() << "no audio device";
    // The environment may have named another driver, and any other device decodes whatever was
    // asked, so the silence check would not hold there.
    if (std::string(SDL_GetCurrentAudioDriver()) != "dummy") {
      eng::audio::Close();
      GTEST_SKIP() << "not the dummy device";
    }
    {
      eng::Engine e;
      Mix_Chunk* c = play(e, clip);
      ASSERT_NE(c, nullptr);
      int rate = 0, channels = 0;
      Uint16 format = 0;
      ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
      // Turns bytes into frames: with 16-bit stereo a frame is 4 bytes, so 176400 bytes are 44100
      // frames, one second at that rate.
      const double frames = double(c->alen) / (channels * (SDL_AUDIO_BITSIZE(format) / 8));
      EXPECT_NEAR(frames / rate, len, 0.01);
      EXPECT_EQ(silent(c), skip);
      EXPECT_EQ(play(e, "sounds/voice/en/none_such.ogg"), nullptr);
    }
    eng::audio::Close();
    // The missing file must warn once in each pass: one line after the first, two after the
    // second.
    EXPECT_EQ(trace.With("cannot load sounds/voice/en/none_such.ogg").size(), skip ? 1u : 2u);
  }
  // The setting outlives the engine and the device, so it is put back for the tests that follow.
  eng::audio::SkipDecodingWhenUnheard(false);
}

// In the browser the browser's own decoder decodes sounds ahead (a stand-in
// here): a sound decoded by then plays those samples, one still decoding or
// failed is decoded by the mixer as before, and music starts once decoded,
// from a WAV in memory as long as the samples.
TEST(PresentAudio, SoundsDecodedAheadPlayTheirSamples_OthersDecodeAsBefore) {
  const std::string voice = "sounds/voice/en/00_welcome.ogg", music = "sounds/music/king_of_zorboquix.ogg";
  const double len = eng::audio::FileLength(eng::AssetPath(voice));
  if (len <= 0 || eng::audio::FileLength(eng::AssetPath(music)) <= 0) GTEST_SKIP() << "no sound files";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  enginetest::CaptureTrace trace;
  enum class Answer { Samples, Decoding, Failed };
  Answer answer = Answer::Samples;
  int asked = 0;
  constexpr double kSeconds = 0.25;  // what the stand-in "decodes", whatever the file
  eng::audio::browser::SetDecoderForTest(
      [&](const std::string&, int rate, int channels, bool asFloat) -> std::optional<std::vector<uint8_t>> {
        ++asked;
        if (answer == Answer::Decoding) return std::nullopt;
        if (answer == Answer::Failed) return std::vector<uint8_t>{};
        return std::vector<uint8_t>(size_t(kSeconds * rate) * size_t(channels) * (asFloat ? 4 : 2), 0x11);
      });
  if (!eng::audio::Open()) GTEST_SKIP() << "no audio device";
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
  const double bytesASecond = double(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  {
    eng::Engine e;
    eng::AudioSource* s = Source(e, "Voice", false, 0, false);
    auto played = [&](const std::string& path) -> Mix_Chunk* {
      int ch = 0;
      while (ch < 32 && Mix_Playing(ch)) ++ch;
      s->PlayOneShot({path, 0});
      return ch < 32 && Mix_Playing(ch) ? Mix_GetChunk(ch) : nullptr;
    };
    struct Case {
      Answer answer;
      std::string path;
      double seconds;  // of the chunk that plays
      // A running total: the sound still decoding adds the one line, and the failed one adds none,
      // so it stays at 1.
      size_t linesSoFar;  // "played before the browser decoded it"
    };
    for (const Case& c : {Case{Answer::Samples, voice, kSeconds, 0}, Case{Answer::Decoding, "sounds/voice/en/01_firstblood.ogg",
                                                                      eng::audio::FileLength(eng::AssetPath("sounds/voice/en/01_firstblood.ogg")), 1},
                          Case{Answer::Failed, "sounds/voice/en/02_killenemy.ogg",
                               eng::audio::FileLength(eng::AssetPath("sounds/voice/en/02_killenemy.ogg")), 1}}) {
      SCOPED_TRACE(c.path);
      answer = c.answer;
      eng::audio::DecodeAhead({c.path});
      Mix_Chunk* chunk = played(c.path);
      ASSERT_NE(chunk, nullptr);
      EXPECT_NEAR(chunk->alen / bytesASecond, c.seconds, 0.01);
      EXPECT_EQ(chunk->abuf[0] == 0x11 && chunk->abuf[chunk->alen - 1] == 0x11, c.answer == Answer::Samples);
      EXPECT_EQ(trace.With("played before the browser decoded it").size(), c.linesSoFar);
      asked = 0;
      eng::audio::DecodeAhead({c.path});  // decoded once: not asked again
      // The same chunk pointer shows that the sound was kept, also where the mixer decoded it.
      EXPECT_EQ(played(c.path), chunk);
      EXPECT_EQ(asked, 0);
    }
    // The music waits for its decode, frame after frame, and then plays.
    answer = Answer::Decoding;
    eng::AudioSource* m = Source(e, "Music", true, 0, true);
    m->clip = {music, 0};
    m->Play();
    Frames(e, 3);
    EXPECT_FALSE(Mix_PlayingMusic());
    // `asked` was last set to 0 and checked to be 0 in the loop above, so these calls are the
    // music's: at least one for each frame it waits.
    EXPECT_GE(asked, 3);
    answer = Answer::Samples;
    Frames(e, 1);
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_NEAR(Mix_MusicDuration(nullptr), kSeconds, 0.01);
    EXPECT_EQ(trace.With(music + " arrived, playing it now").size(), 1u);
  }
  eng::audio::Close();
  eng::audio::browser::SetDecoderForTest({});
}
