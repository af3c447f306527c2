/*
 * Plays effects, music and announcer lines on three audio sources, with an enumeration value as
 * the index into a list of clips. BuildSoundManager creates the node, its sources and the lists;
 * Awake keeps the node across scene loads, and Instance finds it from any screen. Each play call
 * picks a clip, gives it to its source when both exist, and then writes a trace event.
 */
#include "services/sound_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "profile/game_manager.h"
#include "profile/strings.h"

SoundManager* SoundManager::instance = nullptr;

namespace {

// A clip by enumeration value; nullptr (and a warning) when the scene gave
// too few clips, instead of reading past the array.
const eng::AudioClip* ClipAt(const std::vector<eng::AudioClip>& clips, int32_t index,
                             const char* what) {
  // With seven effects, 0 to 6 pass and 7 gives the warning.
  if (index < 0 || static_cast<size_t>(index) >= clips.size()) {
    eng::LogWarning(std::string("SoundManager: no ") + what + " clip " + std::to_string(index));
    return nullptr;
  }
  // Points into the list itself, so it holds only until that list changes; the callers use it at
  // once.
  return &clips[static_cast<size_t>(index)];
}

}  // namespace

SoundManager* SoundManager::Instance() {
  // The cached pointer is reused only while its node lives; otherwise the search runs again.
  if (instance && instance->node() && !instance->node()->IsDestroyed()) return instance;
  instance = nullptr;
  // Looked up again on each use for as long as none is found.
  if (eng::Engine* e = eng::Engine::Current()) instance = e->FindComponent<SoundManager>();
  return instance;
}

void SoundManager::Awake() { engine().KeepAcrossScenes(node()); }

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

SoundManager::~SoundManager() {
  // The test keeps a second manager that goes away from clearing the pointer to the one in use.
  if (instance == this) instance = nullptr;
}

void SoundManager::PlaySfx(Sfx sfx) {
  if (const eng::AudioClip* c = ClipAt(Sfxs, static_cast<int32_t>(sfx), "effect"))
    if (SfxSource) SfxSource->PlayOneShot(*c);
  // Written even when the clip or the source is absent: the trace records the request, not that a
  // sound was heard.
  eng::Trace::Event("sfx", {{"id", std::string(ToString(sfx))}});
}

void SoundManager::PlayBgm(Bgm bgm) {
  if (const eng::AudioClip* c = ClipAt(Bgms, static_cast<int32_t>(bgm), "music"))
    if (BgmSource) {
      // The source holds one track, so a new one replaces the last, unlike the one-shot effects.
      BgmSource->clip = *c;
      BgmSource->Play();
    }
  eng::Trace::Event("bgm", {{"id", std::string(ToString(bgm))}});
}

void SoundManager::Announce(AnnounceScript script) {
  // Read at each call, so a language change applies from the next line on. Any language but Korean
  // takes the English clips.
  bool korean = Strings::IsKorean(GameManager::Instance().GameLanguage());
  const auto& clips = korean ? Announces_KR : Announces_EN;
  if (const eng::AudioClip* c = ClipAt(clips, static_cast<int32_t>(script), "announcer"))
    if (AnnounceSource) AnnounceSource->PlayOneShot(*c);
  eng::Trace::Event("announce", {{"id", std::string(ToString(script))},
                                 {"lang", std::string(korean ? "Korean" : "English")}});
}

void SoundManager::SetBgmOn(bool bgmOn) {
  // Volume only: the track keeps running silently and is heard where it is.
  if (BgmSource) BgmSource->SetVolume(bgmOn ? 1.0f : 0.0f);
}

void SoundManager::SetSfxOn(bool sfxOn) {
  float v = sfxOn ? 1.0f : 0.0f;
  if (SfxSource) SfxSource->SetVolume(v);
  if (AnnounceSource) AnnounceSource->SetVolume(v);
}

eng::Node* BuildSoundManager(eng::Engine& e) {
  eng::Node* root = e.CreateNode("SoundManager");
  auto source = [&](const char* name, bool music) {
    eng::Node* n = e.CreateNode(name, root);
    // One flag sets both kind and looping: Music repeats, while Effects and Voice do not.
    return n->Add<eng::AudioSource>([music](eng::AudioSource& s) {
      s.isMusic = music;
      s.loop = music;
      s.volume = 1;
    });
  };
  eng::AudioSource* bgm = source("Music", true);
  eng::AudioSource* sfx = source("Effects", false);
  eng::AudioSource* voice = source("Voice", false);

  // The order must match Sfx, because PlaySfx uses the enumeration value as the index: Catch is 4
  // and "catch" stands at 4. A name inserted midway would shift every later effect.
  static const char* const kSfx[] = {"button", "respawn", "flash", "launchgrab",
                                     "catch", "gameover", "siren"};
  // Same rule for AnnounceScript: PentaKill is 6 and takes "06_pentakill".
  static const char* const kLines[] = {
      "00_welcome",    "01_firstblood", "02_killenemy",    "03_doublekill", "04_triplekill",
      "05_quadrakill", "06_pentakill",  "07_killingspree", "08_rampage",    "09_unstoppable",
      "10_dominating", "11_godlike",    "12_legendary",    "13_shutdown",   "14_killedbyenemy"};

  // Nothing is read here: a clip's file is opened when it first plays, so
  // start-up touches no sound the first frame does not play.
  auto clip = [](std::string path) { return eng::AudioClip{std::move(path), 0}; };
  root->Add<SoundManager>([&](SoundManager& m) {
    m.BgmSource = bgm;
    m.SfxSource = sfx;
    m.AnnounceSource = voice;
    m.Bgms.push_back(clip("sounds/music/king_of_zorboquix.ogg"));
    for (const char* s : kSfx) m.Sfxs.push_back(clip(std::string("sounds/sfx/") + s + ".wav"));
    // Both languages are filled from one list in one pass, so an index means the same line in
    // either.
    for (const char* l : kLines) {
      m.Announces_KR.push_back(clip(std::string("sounds/voice/kr/") + l + ".ogg"));
      m.Announces_EN.push_back(clip(std::string("sounds/voice/en/") + l + ".ogg"));
    }
  });
  return root;
}
