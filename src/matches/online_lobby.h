#pragma once
// The Online scene's screens: host or join, the room's code with its link
// and QR code while the host waits, the keypad of the code's letters, the
// ready panel where each device picks its own skin, and the words of a
// failure. The network side is the OnlineService; once both devices are
// ready the service starts the match (scene "OnlineMatch") itself.
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"
#include "screens/qr_picture.h"

class OnlineLobby : public eng::Component {
 public:
  // Scene fields.
  eng::Panel* MenuUI = nullptr;
  eng::Panel* KeypadUI = nullptr;
  eng::Panel* WaitUI = nullptr;
  eng::Panel* ReadyUI = nullptr;
  eng::Panel* MessageUI = nullptr;
  eng::Text* CodeText = nullptr;     // the letters typed so far
  eng::Text* WaitCaption = nullptr;  // "Connecting…" / "Your room code"
  eng::Text* RoomCode = nullptr;
  eng::Text* RoomLink = nullptr;
  eng::Text* ShareHint = nullptr;
  QrPicture* RoomQr = nullptr;       // the link as a QR code
  eng::Image* SkinPreview = nullptr;
  std::vector<eng::Sprite> skins;    // preview per catalogue skin
  eng::Node* SkinButtons = nullptr;  // Prev, Next, Select
  eng::Text* ReadyWait = nullptr;    // shown once this device is ready
  eng::Text* MessageText = nullptr;

  void Start() override;
  void Update() override;

  // Bound to the buttons.
  void Host();
  void OpenKeypad();
  void Key(char letter);
  void KeyBack();
  void KeyGo();
  void Cancel();
  void Prev();
  void Next();
  void Select();
  void Home();

  const std::string& Typed() const { return typed_; }

 private:
  void ShowOnly(eng::Panel* p);
  void Say(eng::Text* t, const std::string& s);
  void ShowSkin();
  std::string typed_;
  bool keypad_ = false;
  std::string linkShown_;
};
