// Audio sources on SDL2_mixer. Music streams through the mixer's one music
// stream; other sources play one-shots on free channels tagged with their own
// group, so each source's volume reaches exactly its own sounds. What a source
// plays is tracked on the engine's unscaled clock, so it is right with no device.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/browser_decode.h"
#include "engine/core/engine.h"
#include "engine/draw/web_assets.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"

namespace eng {

namespace {

constexpr int kChannels = 32;

struct MixerState {
  bool open = false;
  bool failureLogged = false;
  bool background = false;
  bool skipUnheard = false;  // asked for: see audio::SkipDecodingWhenUnheard
  bool unheard = false;      // and the device is the dummy one: clips play as silence
  bool opensLater = false;   // waiting for the page's audio context (audio::OpenOnFirstInput)
  std::vector<std::string> decodeLater;  // DecodeAhead's sounds asked for meanwhile
  int nextGroup = 1;
  std::array<int, kChannels> channelGroup{};          // group that last used the channel
  std::array<uint64_t, kChannels> channelStart{};     // play counter when it started
  std::array<const AudioSource*, kChannels> ownClip{};  // source playing its own clip there
  uint64_t plays = 0;
  const AudioSource* musicOwner = nullptr;
  std::unordered_map<std::string, Mix_Chunk*> chunks;
  std::unordered_map<std::string, Mix_Music*> music;
  std::unordered_map<std::string, double> lengths;
  std::unordered_map<std::string, int> decoding;              // sound -> the browser's decode of it
  std::unordered_map<const Mix_Music*, void*> musicBytes;     // the WAV in memory a decoded music plays
};

MixerState& M() {
  static MixerState s;
  return s;
}

// A sound still on its way (the browser's background download): asked for
// first, and tried again once it is in instead of being taken as missing.
bool Coming(const std::string& path) {
  if (AssetStatus(AssetPath(path), path) != AssetState::Coming) return false;
  WantAssets({path});
  return true;
}

int MixVolume(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// Silence as long as the file says it plays, in the device's format; null
// when its headers do not say (the file is then loaded as usual, and a
// missing or unreadable one warns as usual).
Mix_Chunk* Silence(const std::string& path) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels) || !SDL_AUDIO_ISSIGNED(format)) return nullptr;
  const double len = audio::FileLength(AssetPath(path));
  if (!(len > 0)) return nullptr;
  const Uint32 bytes = Uint32(std::lround(len * rate)) * Uint32(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
  auto* pcm = static_cast<Uint8*>(SDL_calloc(1, bytes));
  Mix_Chunk* c = pcm ? Mix_QuickLoad_RAW(pcm, bytes) : nullptr;
  if (!c) {
    SDL_free(pcm);
    return nullptr;
  }
  c->allocated = 1;  // Mix_FreeChunk frees the samples too
  return c;
}

// The device's rate and channels, and whether its samples are floats (else
// 16-bit); false for any other format.
bool DeviceSpec(int& rate, int& channels, bool& asFloat) {
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
  asFloat = format == AUDIO_F32SYS;
  return asFloat || format == AUDIO_S16SYS;
}

// Hands the sound to the browser's decoder, when there is one; music comes
// back 16-bit whatever the device (it plays from a WAV in memory).
void StartDecoding(const std::string& path, bool music) {
  auto& m = M();
  int rate = 0, channels = 0;
  bool asFloat = false;
  if (!m.open || m.unheard || m.decoding.count(path) || !DeviceSpec(rate, channels, asFloat)) return;
  if (int job = audio::browser::Start(AssetPath(path), rate, channels, asFloat && !music)) m.decoding[path] = job;
}

// What the browser decoded of the sound, in SDL_malloc'd memory after
// `headroom` bytes (its size in `bytes`); null while it decodes (`pending`),
// when it failed or was never asked for. A sound wanted before its decode is
// done is not waited for: the mixer decodes it as before.
Uint8* TakeDecoded(const std::string& path, size_t headroom, Uint32& bytes, bool& pending) {
  auto& m = M();
  pending = false;
  auto d = m.decoding.find(path);
  if (d == m.decoding.end()) return nullptr;
  const int job = d->second;
  if (job == 0) return nullptr;  // the browser could not: not asked again
  const long size = audio::browser::Size(job);
  if (size == audio::browser::kDecoding) {
    pending = true;
    return nullptr;
  }
  auto* out = size > 0 ? static_cast<Uint8*>(SDL_malloc(headroom + size_t(size))) : nullptr;
  if (!out) {
    audio::browser::Drop(job);
    d->second = 0;
    return nullptr;
  }
  m.decoding.erase(d);
  audio::browser::Take(job, out + headroom);
  bytes = Uint32(size);
  return out;
}

void Put16(Uint8* p, Uint32 v) {
  p[0] = Uint8(v);
  p[1] = Uint8(v >> 8);
}
void Put32(Uint8* p, Uint32 v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

constexpr size_t kWavHeader = 44;
// A 16-bit PCM WAV header for `bytes` of samples.
void WavHeader(Uint8* h, int rate, int channels, Uint32 bytes) {
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, Uint32(kWavHeader - 8) + bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, Uint32(channels));
  Put32(h + 24, Uint32(rate));
  Put32(h + 28, Uint32(rate * channels * 2));
  Put16(h + 32, Uint32(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, bytes);
}

Mix_Chunk* Chunk(const std::string& path) {
  auto& m = M();
  auto it = m.chunks.find(path);
  if (it != m.chunks.end()) return it->second;
  if (Coming(path)) return nullptr;
  if (m.unheard)
    if (Mix_Chunk* c = Silence(path)) return m.chunks[path] = c;
  Uint32 bytes = 0;
  bool pending = false;
  if (Uint8* pcm = TakeDecoded(path, 0, bytes, pending)) {
    if (Mix_Chunk* c = Mix_QuickLoad_RAW(pcm, bytes)) {
      c->allocated = 1;  // Mix_FreeChunk frees the samples too
      return m.chunks[path] = c;
    }
    SDL_free(pcm);
  }
  if (pending) {
    Log("audio: " + path + " played before the browser decoded it; decoding it here");
    audio::browser::Drop(m.decoding[path]);
    m.decoding.erase(path);
  }
  Mix_Chunk* c = Mix_LoadWAV(AssetPath(path).c_str());
  if (!c) LogWarning("audio: cannot load " + path + " (" + Mix_GetError() + ")");
  m.chunks[path] = c;
  return c;
}

// Music the browser decoded plays from a WAV in memory: the mixer then
// neither opens an Ogg on the main thread nor decodes it while it plays.
Mix_Music* DecodedMusic(const std::string& path, bool& pending) {
  auto& m = M();
  StartDecoding(path, true);
  Uint32 bytes = 0;
  Uint8* wav = TakeDecoded(path, kWavHeader, bytes, pending);
  int rate = 0, channels = 0;
  bool asFloat = false;
  if (!wav || !DeviceSpec(rate, channels, asFloat)) {
    SDL_free(wav);
    return nullptr;
  }
  WavHeader(wav, rate, channels, bytes);
  Mix_Music* mus = Mix_LoadMUS_RW(SDL_RWFromConstMem(wav, int(kWavHeader + bytes)), 1);
  if (!mus) {
    SDL_free(wav);
    return nullptr;
  }
  m.musicBytes[mus] = wav;
  return mus;
}

Mix_Music* Music(const std::string& path) {
  auto& m = M();
  auto it = m.music.find(path);
  if (it != m.music.end()) return it->second;
  if (Coming(path)) return nullptr;
  bool pending = false;
  Mix_Music* mus = DecodedMusic(path, pending);
  if (pending) return nullptr;  // asked for again until decoded, like music still on its way
  if (!mus) mus = Mix_LoadMUS(AssetPath(path).c_str());
  if (!mus) LogWarning("audio: cannot load " + path + " (" + Mix_GetError() + ")");
  m.music[path] = mus;
  return mus;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t Le64(const uint8_t* p) { return Le32(p) | (uint64_t(Le32(p + 4)) << 32); }

double WavLength(const uint8_t* d, size_t n) {
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return 0;
  uint32_t byteRate = 0;
  for (size_t at = 12; at + 8 <= n;) {
    uint32_t size = Le32(d + at + 4);
    const uint8_t* body = d + at + 8;
    if (std::memcmp(d + at, "fmt ", 4) == 0 && at + 8 + 12 <= n) byteRate = Le32(body + 8);
    if (std::memcmp(d + at, "data", 4) == 0) {
      uint64_t avail = std::min<uint64_t>(size, n - (at + 8));
      return byteRate ? double(avail) / byteRate : 0;
    }
    at += 8 + size + (size & 1);
  }
  return 0;
}

double OggLength(const uint8_t* d, size_t n) {
  if (n < 64 || std::memcmp(d, "OggS", 4) != 0) return 0;
  double rate = 0;
  uint64_t preSkip = 0;
  size_t scan = std::min<size_t>(n, 4096);
  for (size_t i = 0; i + 20 <= scan && rate == 0; ++i) {
    if (std::memcmp(d + i, "\x01vorbis", 7) == 0) rate = Le32(d + i + 12);
    if (std::memcmp(d + i, "OpusHead", 8) == 0) {
      rate = 48000;  // Opus granules always count at 48 kHz
      preSkip = d[i + 10] | (d[i + 11] << 8);
    }
  }
  if (rate <= 0) return 0;
  for (size_t i = n - 27 + 1; i-- > 0;) {  // the last page holds the final granule
    if (std::memcmp(d + i, "OggS", 4) == 0) {
      uint64_t g = Le64(d + i + 6);
      if (g == ~0ULL) continue;
      return g > preSkip ? double(g - preSkip) / rate : 0;
    }
  }
  return 0;
}

}  // namespace

double ClipLength(const std::string& path) {
  if (path.empty()) return 0;
  auto& m = M();
  auto it = m.lengths.find(path);
  if (it != m.lengths.end()) return it->second;
  double len = audio::FileLength(AssetPath(path));
  if (len == 0 && Coming(path)) return 0;
  if (len == 0 && m.open)
    if (Mix_Music* mus = Music(path)) len = std::max(0.0, Mix_MusicDuration(mus));
  m.lengths[path] = len;
  return len;
}

namespace audio {

bool Open() {
  auto& m = M();
  if (m.open) return true;
  if (m.opensLater) return false;  // Update opens it, on the page's context
  // SDL's CPU features pick the audio converters: read them on this thread,
  // which loads the sounds, before the device's thread or any other starts.
  SDL_HasSSE2();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
      Mix_Init(MIX_INIT_OGG);
      Mix_AllocateChannels(kChannels);
      m.channelGroup.fill(0);
      m.ownClip.fill(nullptr);
      const char* driver = SDL_GetCurrentAudioDriver();
      m.unheard = m.skipUnheard && driver && std::strcmp(driver, "dummy") == 0;
      m.open = true;
      return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!m.failureLogged) {
    m.failureLogged = true;
    Log("audio: no device, running silent");
  }
  return false;
}

void OpenOnFirstInput() {
  auto& m = M();
  if (m.open) return;
  if (browser::PageContext() == 0) {
    m.opensLater = true;
    return;
  }
  Open();
}

void Update() {
  auto& m = M();
  if (!m.opensLater || browser::PageContext() == 0) return;
  m.opensLater = false;
  if (!Open()) return;
  if (m.background) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  }
  DecodeAhead(std::exchange(m.decodeLater, {}));
}

namespace {
void HaltAndFree() {
  auto& m = M();
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [p, c] : m.chunks)
    if (c) Mix_FreeChunk(c);
  for (auto& [p, mus] : m.music)
    if (mus) Mix_FreeMusic(mus);
  for (auto& [mus, wav] : m.musicBytes) SDL_free(wav);
  for (auto& [p, job] : m.decoding) browser::Drop(job);
  m.chunks.clear();
  m.music.clear();
  m.musicBytes.clear();
  m.decoding.clear();
  m.ownClip.fill(nullptr);
}
}  // namespace

void CloseForExit() {
  auto& m = M();
  if (!m.open) return;
  // With nothing left to play, the device's thread mixes silence and calls
  // none of our code; the process exit ends it.
  HaltAndFree();
  m.open = false;
}

void Close() {
  auto& m = M();
  if (!m.open) return;
  HaltAndFree();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.open = false;
}

bool Available() { return M().open; }

void SkipDecodingWhenUnheard(bool skip) { M().skipUnheard = skip; }

void DecodeAhead(const std::vector<std::string>& paths) {
  auto& m = M();
  if (m.opensLater) {
    m.decodeLater.insert(m.decodeLater.end(), paths.begin(), paths.end());
    return;
  }
  for (const std::string& p : paths)
    if (!m.chunks.count(p)) StartDecoding(p, false);
}

void SetInBackground(bool background) {
  auto& m = M();
  if (m.background == background) return;
  m.background = background;
  if (!m.open) return;
  if (background) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

bool InBackground() { return M().background; }

double FileLength(const std::string& fullPath) {
  double len = 0;
  size_t n = 0;
  if (void* data = SDL_LoadFile(fullPath.c_str(), &n)) {
    auto* d = static_cast<const uint8_t*>(data);
    len = WavLength(d, n);
    if (len == 0) len = OggLength(d, n);
    SDL_free(data);
  }
  return len;
}

}  // namespace audio

AudioSource::~AudioSource() {
  auto& m = M();
  if (m.musicOwner == this) m.musicOwner = nullptr;
  for (auto& o : m.ownClip)
    if (o == this) o = nullptr;
}

double AudioSource::Now() const {
  if (node()) return engine().time().unscaledTime;
  if (Engine* e = Engine::Current()) return e->time().unscaledTime;
  return 0;
}

void AudioSource::ApplyVolume() {
  appliedVolume_ = volume;
  auto& m = M();
  if (!m.open) return;
  if (isMusic) {
    if (m.musicOwner == this) Mix_VolumeMusic(MixVolume(volume));
    return;
  }
  if (channelGroup_ < 0) return;
  for (int ch = 0; ch < kChannels; ++ch)
    if (m.channelGroup[ch] == channelGroup_) Mix_Volume(ch, MixVolume(volume));
}

void AudioSource::SetVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  ApplyVolume();
}

namespace {
// A channel for a new sound of that group: a free one, else the group's
// oldest, else the oldest of all.
int PickChannel(int group) {
  auto& m = M();
  for (int ch = 0; ch < kChannels; ++ch)
    if (!Mix_Playing(ch)) return ch;
  int best = -1;
  for (int pass = 0; pass < 2 && best < 0; ++pass)
    for (int ch = 0; ch < kChannels; ++ch)
      if ((pass == 1 || m.channelGroup[ch] == group) &&
          (best < 0 || m.channelStart[ch] < m.channelStart[best]))
        best = ch;
  return best;
}

int PlayOn(int group, Mix_Chunk* c, float volume, int loops, const AudioSource* own) {
  auto& m = M();
  int ch = PickChannel(group);
  if (ch < 0) return -1;
  Mix_HaltChannel(ch);
  m.channelGroup[ch] = group;
  m.channelStart[ch] = ++m.plays;
  m.ownClip[ch] = own;
  Mix_GroupChannel(ch, group);
  Mix_Volume(ch, MixVolume(volume));
  if (Mix_PlayChannel(ch, c, loops) < 0) return -1;
  if (m.background) Mix_Pause(ch);
  return ch;
}
}  // namespace

void AudioSource::Play() {
  auto& m = M();
  if (clip.length <= 0) clip.length = ClipLength(clip.path);
  Stop();
  playStarted_ = Now();
  appliedVolume_ = volume;
  if (isMusic) {
    m.musicOwner = this;
    StartMusic();
    return;
  }
  if (!m.open || clip.path.empty()) {
    waitsForDevice_ = m.opensLater && loop && !clip.path.empty();
    return;
  }
  PlayOwnClip();
}

void AudioSource::PlayOwnClip() {
  auto& m = M();
  if (channelGroup_ < 0) channelGroup_ = m.nextGroup++;
  if (Mix_Chunk* c = Chunk(clip.path)) ownChannel_ = PlayOn(channelGroup_, c, volume, loop ? -1 : 0, this);
}

void AudioSource::StartMusic() {
  auto& m = M();
  musicComing_ = false;
  if (!m.open || clip.path.empty()) {
    waitsForDevice_ = m.opensLater && !clip.path.empty();
    return;
  }
  if (Mix_Music* mus = Music(clip.path)) {
    Mix_VolumeMusic(MixVolume(volume));
    if (Mix_PlayMusic(mus, loop ? -1 : 0) != 0)
      LogWarning("audio: cannot play " + clip.path + " (" + Mix_GetError() + ")");
    else if (m.background)
      Mix_PauseMusic();
  } else {
    musicComing_ = !m.music.count(clip.path);  // not taken as missing: still on its way
  }
}

void AudioSource::Stop() {
  auto& m = M();
  musicComing_ = false;
  waitsForDevice_ = false;
  bool wasPlaying = playStarted_ >= 0;
  playStarted_ = -1;
  if (isMusic) {
    if (m.musicOwner == this) {
      m.musicOwner = nullptr;
      if (m.open && wasPlaying) Mix_HaltMusic();
    }
    return;
  }
  if (ownChannel_ >= 0 && m.open && m.ownClip[ownChannel_] == this) {
    Mix_HaltChannel(ownChannel_);
    m.ownClip[ownChannel_] = nullptr;
  }
  ownChannel_ = -1;
}

void AudioSource::PlayOneShot(const AudioClip& c) {
  ++oneShots_;
  auto& m = M();
  if (!m.open || c.path.empty()) return;
  if (channelGroup_ < 0) channelGroup_ = m.nextGroup++;
  appliedVolume_ = volume;
  if (Mix_Chunk* chunk = Chunk(c.path)) PlayOn(channelGroup_, chunk, volume, 0, nullptr);
}

bool AudioSource::IsPlaying() const {
  if (playStarted_ < 0) return false;
  if (isMusic && M().musicOwner != this) return false;  // another music source took over
  if (loop || clip.length <= 0) return true;  // unknown length: until stopped
  return Now() - playStarted_ < clip.length;
}

void AudioSource::Update() {
  if (volume != appliedVolume_) ApplyVolume();  // the field may be set directly
  // What played before the device opened (a page's first tap) starts now.
  if (waitsForDevice_ && M().open) {
    waitsForDevice_ = false;
    if (isMusic && M().musicOwner == this) StartMusic();
    else if (!isMusic && playStarted_ >= 0) PlayOwnClip();
  }
  // Music that arrived after it was asked for starts from its beginning.
  if (musicComing_ && M().musicOwner == this && AssetStatus(AssetPath(clip.path), clip.path) == AssetState::Here) {
    StartMusic();
    if (!musicComing_) Log("audio: " + clip.path + " arrived, playing it now");
  }
  if (playStarted_ >= 0 && !IsPlaying()) {
    playStarted_ = -1;
    auto& m = M();
    if (isMusic && m.musicOwner == this) m.musicOwner = nullptr;
  }
}

void AudioSource::OnDestroy() {
  Stop();
  auto& m = M();
  if (!m.open || channelGroup_ < 0) return;
  Mix_HaltGroup(channelGroup_);
  for (int ch = 0; ch < kChannels; ++ch)
    if (m.channelGroup[ch] == channelGroup_) m.channelGroup[ch] = 0;
}

}  // namespace eng
