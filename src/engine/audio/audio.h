#pragma once
// Audio sources and clips. With no audio device the sources keep their state
// (what plays, for how long) and stay silent.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

// A sound file from assets/ (.wav or .ogg), loaded on first use.
struct AudioClip {
  std::string path;
  double length = 0;  // seconds; filled when loaded (or estimated headless)
  bool operator==(const AudioClip&) const = default;
};

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  float volume = 1;   // 0..1
  bool loop = false;  // for the source's own clip (music)
  bool isMusic = false;  // music source: one stream at a time
  AudioClip clip;

  void SetVolume(float v);
  // Plays the source's own clip from the beginning.
  void Play();
  void Stop();
  // Mixes the clip in on top of whatever plays; the source's clip is untouched.
  void PlayOneShot(const AudioClip& c);
  bool IsPlaying() const;
  void Update() override;
  void OnDestroy() override;
  int OneShotsStarted() const { return oneShots_; }  // for tests

 private:
  double playStarted_ = -1;  // unscaled time the own clip started; -1 stopped
  int oneShots_ = 0;
  int channelGroup_ = -1;
  int ownChannel_ = -1;        // mixer channel playing the own clip (not music)
  float appliedVolume_ = -1;   // volume last handed to the mixer
  bool musicComing_ = false;   // playing music whose file has not arrived yet
  bool waitsForDevice_ = false;  // playing music or a looped clip before the device opened
  double Now() const;
  void StartMusic();
  void PlayOwnClip();
  void ApplyVolume();
};

// Length in seconds of a sound file under assets/ (WAV or Ogg), read from its
// header; 0 when unknown. Cached per path.
double ClipLength(const std::string& path);

// The audio device; opened once by the window or headless runner.
namespace audio {
bool Open();          // false (and one log line) when there is no device
// In a page: the device opens once the page has its audio context, which it
// makes at the first tap or key (a browser plays nothing before one, and
// making it earlier holds the page's thread while the page loads). Until
// then sources keep their state silently; music and looped clips playing
// then start from their beginning when it opens. Elsewhere: Open().
void OpenOnFirstInput();
// Opens a device waiting for the page's audio context once it is there;
// once a display frame, before the frame's input.
void Update();
void Close();
// For the way out of the program: silences every sound and frees the clips
// but leaves the device to the process exit. Closing it would join the mixing
// thread, which first sleeps out two buffers (tens of milliseconds of idle).
// Call SDL_Quit no more after this; quit the other subsystems one by one.
void CloseForExit();
bool Available();
// For runs nobody hears (the headless runner): when the device that opens
// next is SDL's dummy one, a sound effect is not decoded but played as
// silence of the length its file's headers give, on the same channels for
// the same time. Decoding a voice costs more than many game frames, and the
// dummy device throws every sample away. Set before Open.
void SkipDecodingWhenUnheard(bool skip);
// In the browser: these sounds (files that are in) are decoded by the
// browser, on a thread of its own, so that their first play decodes nothing
// on the game's thread. Music is always decoded that way there, and starts
// once decoded. Elsewhere nothing changes: a sound decodes on first play.
void DecodeAhead(const std::vector<std::string>& paths);
// While the game is out of sight every sound holds where it is (sounds started
// meanwhile wait too); back in sight they go on.
void SetInBackground(bool background);
bool InBackground();
// Length in seconds of a WAV or Ogg (Vorbis, Opus) file from its headers; 0
// when the file is missing or not understood.
double FileLength(const std::string& fullPath);
}  // namespace audio

}  // namespace eng
