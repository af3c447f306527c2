#include "screens/title_gui.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/trace.h"
#include "platform/device.h"
#include "profile/game_manager.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

void TitleGui::Start() {
  GameManager& gm = GameManager::Instance();
  SoundManager* sm = SoundManager::Instance();
  // The music survives scene changes: never restart it.
  if (sm && !(sm->BgmSource && sm->BgmSource->IsPlaying())) sm->PlayBgm(Bgm::KingOfZorboquix);
  // The switches stay pressable whatever their state, or a switched-off music
  // could never be switched back on; the off marks (set by the scene from the
  // profile) show the state.
  if (BgmBtn) BgmBtn->interactable = true;
  if (SfxBtn) SfxBtn->interactable = true;
  engine().SetTimeScale(1);
  if (HighScoreText) HighScoreText->SetText(std::to_string(gm.HighScore()));
  gm.UnlockScoreAchievement();
  SetUI();
}

void TitleGui::Update() {
  if (engine().input().GetKeyDown("Escape")) plat::Quit();
}

void TitleGui::Go(const std::string& scene) {
  PlayBtnSound();
  // A scene that this build does not hold keeps the player on the title.
  if (!eng::Engine::HasScene(scene)) {
    eng::Log("scene " + scene + " is not available yet");
    return;
  }
  engine().LoadScene(scene);
}

void TitleGui::PlayerVsPlayer() { Go("PlayerVsPlayer"); }
void TitleGui::PlayerVsComputer() { Go("PlayerVsComputer"); }
void TitleGui::GoShopping() { Go("Shop"); }
void TitleGui::GoOnline() { Go("Online"); }
void TitleGui::GoTrophies() { Go("Trophies"); }

void TitleGui::BgmOnOff() {
  GameManager& gm = GameManager::Instance();
  gm.BgmOn = !gm.BgmOn;
  if (BgmOff) BgmOff->SetActive(!gm.BgmOn);
  if (auto* sm = SoundManager::Instance()) sm->SetBgmOn(gm.BgmOn);
}

void TitleGui::SfxOnOff() {
  GameManager& gm = GameManager::Instance();
  gm.SfxOn = !gm.SfxOn;
  if (SfxOff) SfxOff->SetActive(!gm.SfxOn);
  if (auto* sm = SoundManager::Instance()) sm->SetSfxOn(gm.SfxOn);
}

void TitleGui::SetLanguage(std::string language) {
  GameManager::Instance().SetLanguage(language);
  SetUI();
}

void TitleGui::ToggleFullscreen() {
  PlayBtnSound();
  plat::ToggleFullscreen();
}

void TitleGui::PlayBtnSound() {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::Button);
}

void TitleGui::SetUI() {
  if (!Title) return;
  Title->sprite = GameManager::Instance().GameLanguage() == "Korean" ? TitleImg[0] : TitleImg[1];
}
