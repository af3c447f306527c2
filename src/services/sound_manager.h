#pragma once
// The one sound component: music, effects and announcer on three sources.
// Its node survives scene loads so the music runs on across screens.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/node.h"
#include "services/sound_ids.h"

namespace eng { class Engine; }

class SoundManager : public eng::Component {
 public:
  // The first active sound component, kept while it lives; nullptr when none.
  static SoundManager* Instance();

  eng::AudioSource* BgmSource = nullptr;
  eng::AudioSource* SfxSource = nullptr;
  eng::AudioSource* AnnounceSource = nullptr;
  std::vector<eng::AudioClip> Bgms, Sfxs, Announces_KR, Announces_EN;

  void PlaySfx(Sfx sfx);
  void PlayBgm(Bgm bgm);
  void Announce(AnnounceScript script);  // in the profile's language
  void SetBgmOn(bool bgmOn);             // volume only: the track runs on
  void SetSfxOn(bool sfxOn);             // effects and announcer

  void Awake() override;
  void OnDestroy() override;
  ~SoundManager() override;

 private:
  static SoundManager* instance;
};

// The surviving node "SoundManager" with its three sources and every clip.
eng::Node* BuildSoundManager(eng::Engine& e);
