// Placeholder until the audio layer lands: sources keep state, nothing sounds.
#include "engine/audio.h"

namespace eng {
void AudioSource::SetVolume(float v) { volume = v; }
void AudioSource::Play() { playStarted_ = 0; }
void AudioSource::Stop() { playStarted_ = -1; }
void AudioSource::PlayOneShot(const AudioClip&) { ++oneShots_; }
bool AudioSource::IsPlaying() const { return playStarted_ >= 0; }
void AudioSource::Update() {}
void AudioSource::OnDestroy() {}
namespace audio {
bool Open() { return false; }
void Close() {}
bool Available() { return false; }
}  // namespace audio
}  // namespace eng
