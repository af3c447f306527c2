#pragma once
// The title screen: starts the music, shows the best score and the title in the
// profile's language, and leads on to the matches, the shop and the trophy
// room. Escape quits.
#include <array>
#include <string>

#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

class TitleGui : public eng::Component {
 public:
  // Scene fields, in order.
  eng::Text* HighScoreText = nullptr;
  eng::Button* BgmBtn = nullptr;
  eng::Button* SfxBtn = nullptr;
  eng::Node* BgmOff = nullptr;  // shown while music is off
  eng::Node* SfxOff = nullptr;  // shown while effects are off
  std::array<eng::Sprite, 2> TitleImg;  // 0 Korean, 1 English
  eng::Image* Title = nullptr;

  void Start() override;
  void Update() override;

  // Bound to the title's buttons.
  void PlayerVsPlayer();
  void PlayerVsComputer();
  void GoShopping();
  void GoOnline();
  void GoTrophies();
  void BgmOnOff();
  void SfxOnOff();
  void SetLanguage(std::string language);
  void PlayBtnSound();
  void ToggleFullscreen();

  void SetUI();

 private:
  void Go(const std::string& scene);
};
