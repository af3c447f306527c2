// The scene "Online": two devices meet through the relay. Host makes a room
// and shows its code, link and QR code; Join takes a code on a keypad of
// the code's letters; then each device picks its own skin, and the match
// ("OnlineMatch") starts once both are ready.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "matches/online_lobby.h"
#include "matches/online_service.h"
#include "profile/strings.h"
#include "screens/qr_picture.h"
#include "scenes/arena_controls.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "scenes/templates.h"
#include "services/services.h"

namespace {

// ---- scene values (canvas pixels, origin at the centre, +y up)
const eng::Vec2 kTitlePos{0, 800}, kTitleBox{1000, 110};
constexpr int kTitleFont = 84;
// The keypad, waiting and ready panels all put their caption here, so moving it moves all three.
const eng::Vec2 kCaptionPos{0, 620}, kCaptionBox{1000, 90};
constexpr int kCaptionFont = 56;
// Menu
const eng::Vec2 kHostPos{0, 160}, kJoinPos{0, -60}, kBigButton{600, 170};
constexpr int kBigLabel = 64;
const eng::Vec2 kHomePos{0, -680}, kRoundSize{150, 150};
// Keypad: the typed code, six keys a row, then back and go.
const eng::Vec2 kCodePos{0, 470}, kCodeBox{1000, 150};
constexpr int kCodeFont = 120;
// Six keys span 5 * 165 + 150 = 975, just inside the 1000 of the code's box above them.
constexpr int kKeysPerRow = 6;
const eng::Vec2 kKeySize{150, 132};
// The row step of 150 leaves 6 between touch areas, which are kThumb (144) tall though a key is
// drawn 132 tall. Rows 0 to 3 sit at 290, 140, -10 and -160; a fifth at -310 would run into the
// wide keys at -350.
constexpr float kKeyGapX = 165, kKeyGapY = 150, kKeysTop = 290;
constexpr int kKeyFont = 64;
const eng::Vec2 kBackKeyPos{-170, -350}, kGoKeyPos{170, -350}, kWideKey{310, 132};
const eng::Vec2 kCancelPos{0, -600}, kCancelSize{400, 132};
constexpr int kSmallLabel = 50;
// Waiting host: the code large, the link, the QR code's slot, the hint.
const eng::Vec2 kRoomCodePos{0, 470}, kRoomCodeBox{1000, 190};
constexpr int kRoomCodeFont = 170;
const eng::Vec2 kLinkPos{0, 330}, kLinkBox{1000, 60};
constexpr int kLinkFont = 40;
// At its largest the square reaches from 260 down to -300, between the link's box, which ends at
// 300, and the hint's, which begins at -335.
const eng::Vec2 kQrPos{0, -20};
constexpr float kQrSide = 560;
const eng::Vec2 kHintPos{0, -390}, kHintBox{960, 110};
constexpr int kHintFont = 38;
// Ready panel
const eng::Vec2 kPreviewPos{0, 120}, kPreviewSize{520, 520};
const eng::Vec2 kPrevPos{-410, 120}, kNextPos{410, 120}, kArrowSize{150, 150};
const eng::Vec2 kSelectPos{0, -300}, kSelectSize{300, 150};
// Shares its centre with the select button, so the two must not show together; this line starts
// hidden.
const eng::Vec2 kReadyWaitPos{0, -300}, kReadyWaitBox{1000, 100};
constexpr int kReadyWaitFont = 50;
// Messages
const eng::Vec2 kMessagePos{0, 150}, kMessageBox{920, 420};
constexpr int kMessageFont = 54;
const eng::Vec2 kBackPos{0, -300};

constexpr float kThumb = 144;  // a touch area at least this tall (48 CSS px on a small phone)
const eng::Color kKeyColour = eng::Color::FromBytes(32, 120, 160);
const eng::Color kGoColour = eng::Color::FromBytes(43, 178, 76);
const eng::Color kHostColour = eng::Color::FromBytes(224, 64, 58);
const eng::Color kJoinColour = eng::Color::FromBytes(47, 125, 225);
const eng::Color kGreyColour = eng::Color::FromBytes(92, 107, 128);
const eng::Color kGold = eng::Color::FromBytes(255, 214, 102);
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.78f};

// Makes all the lobby's panels up front, hides all but the menu, and only then adds the two
// components that work on them. The lists captions and labelled fill up along the way and are
// handed over at the end.
void BuildOnline(eng::Engine& e) {
  EnsureServices(e);
  arena::BuildArenaView(e);
  eng::Node* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas")->node();
  arena::MakeScreenPanel(e, canvas, "Shade", kShade);

  eng::Node* lobbyNode = e.CreateNode("OnlineLobby", canvas);
  // Wraps a lobby action for a button. The component is looked up at the press, since it does not
  // exist yet while the buttons are made; a press without one does nothing. It takes a
  // std::function, not a plain function pointer, because the letter keys capture their letter.
  auto call = [lobbyNode](std::function<void(OnlineLobby&)> fn) {
    return [lobbyNode, fn] {
      if (auto* l = lobbyNode->Get<OnlineLobby>()) fn(*l);
    };
  };
  std::vector<arena::LocalizedTexts::Caption> captions;
  // Notes a text for translation and hands it back, so the call can wrap the making of the text.
  // Texts without fixed wording, such as the room code, stay out of the list, or a language change
  // would overwrite them.
  auto words = [&](eng::Text* t, Strings::Online w) {
    captions.push_back({t, Strings::OnlineText(w, true), Strings::OnlineText(w, false)});
    return t;
  };
  // A button drawn as a rounded plate with its word on it, in both languages.
  std::vector<std::pair<eng::Button*, Strings::Online>> labelled;
  auto plate = [&](eng::Node* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Color colour,
                   int font, std::function<void()> fn) {
    eng::Button* b = arena::MakeButton(e, parent, name, pos, size, "", std::move(fn));
    // Only the touch area grows: a 132 tall key answers over 144, while a 170 tall menu button
    // keeps its 170.
    b->touchArea = {size.x, std::max(size.y, kThumb)};
    b->color = colour;
    b->labelSize = font;
    return b;
  };
  // Sets no label itself: the pair waits in labelled until LocalizedTexts writes the word in its
  // first pass.
  auto wordPlate = [&](eng::Node* parent, const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Color colour,
                       int font, Strings::Online w, std::function<void()> fn) {
    eng::Button* b = plate(parent, name, pos, size, colour, font, std::move(fn));
    labelled.push_back({b, w});
    return b;
  };

  words(arena::Anchor(arena::MakeText(e, canvas, "OnlineTitle", kTitlePos, kTitleBox, kTitleFont, kGold), arena::kTop),
        Strings::Online::Title);

  // Host or join.
  eng::Panel* menu = arena::MakeScreenPanel(e, canvas, "MenuUI");
  wordPlate(menu->node(), "Host", kHostPos, kBigButton, kHostColour, kBigLabel, Strings::Online::Host,
            call([](OnlineLobby& l) { l.Host(); }));
  wordPlate(menu->node(), "Join", kJoinPos, kBigButton, kJoinColour, kBigLabel, Strings::Online::Join,
            call([](OnlineLobby& l) { l.OpenKeypad(); }));
  arena::Anchor(arena::MakeButton(e, menu->node(), "Home", kHomePos, kRoundSize, "ui/btn_home.png",
                                  call([](OnlineLobby& l) { l.Home(); })),
                arena::kBottom);

  // The keypad.
  eng::Panel* keypad = arena::MakeScreenPanel(e, canvas, "KeypadUI");
  words(arena::MakeText(e, keypad->node(), "KeypadCaption", kCaptionPos, kCaptionBox, kCaptionFont), Strings::Online::EnterCode);
  eng::Text* code = arena::MakeText(e, keypad->node(), "CodeText", kCodePos, kCodeBox, kCodeFont, kGold);
  // One key per character of the service's own alphabet, so the keypad follows any change to it.
  const std::string letters = OnlineService::kCodeAlphabet;
  for (size_t i = 0; i < letters.size(); ++i) {
    const int row = int(i) / kKeysPerRow, col = int(i) % kKeysPerRow;
    // A short last row is centred on its own count: with 4 letters left x runs from -247.5 to
    // 247.5, in a full row from -412.5 to 412.5.
    const int inRow = std::min(kKeysPerRow, int(letters.size()) - row * kKeysPerRow);
    const float x = (float(col) - float(inRow - 1) / 2) * kKeyGapX;
    // A copy for the press handler, which runs after the loop has ended.
    const char letter = letters[i];
    eng::Button* k = plate(keypad->node(), std::string("Code") + letter, {x, kKeysTop - float(row) * kKeyGapY}, kKeySize,
                           kKeyColour, kKeyFont, call([letter](OnlineLobby& l) { l.Key(letter); }));
    // The same in both languages, so it is set here and kept out of labelled.
    k->label = std::string(1, letter);
  }
  wordPlate(keypad->node(), "CodeBack", kBackKeyPos, kWideKey, kGreyColour, kSmallLabel, Strings::Online::Erase,
            call([](OnlineLobby& l) { l.KeyBack(); }));
  wordPlate(keypad->node(), "CodeGo", kGoKeyPos, kWideKey, kGoColour, kSmallLabel, Strings::Online::Join,
            call([](OnlineLobby& l) { l.KeyGo(); }));

  // Every waiting screen can be left.
  auto cancel = [&](eng::Node* parent) {
    // Three panels get a node of this name, so the name alone does not tell them apart.
    wordPlate(parent, "Cancel", kCancelPos, kCancelSize, kGreyColour, kSmallLabel, Strings::Online::Cancel,
              call([](OnlineLobby& l) { l.Cancel(); }));
  };
  cancel(keypad->node());

  // The host's room, or the way to it.
  eng::Panel* wait = arena::MakeScreenPanel(e, canvas, "WaitUI");
  eng::Text* waitCaption = arena::MakeText(e, wait->node(), "WaitCaption", kCaptionPos, kCaptionBox, kCaptionFont);
  eng::Text* roomCode = arena::MakeText(e, wait->node(), "RoomCode", kRoomCodePos, kRoomCodeBox, kRoomCodeFont, kGold);
  eng::Text* roomLink = arena::MakeText(e, wait->node(), "RoomLink", kLinkPos, kLinkBox, kLinkFont, arena::kCaption, false);
  roomLink->condense = 0.7f;
  eng::Node* qrNode = e.CreateNode("RoomQr", wait->node());
  qrNode->SetLocalPosition({kQrPos.x, kQrPos.y, 0});
  QrPicture* qr = qrNode->Add<QrPicture>([](QrPicture& q) { q.maxSide = kQrSide; });
  // Hidden apart from its panel, so showing WaitUI does not bring up the QR picture by itself.
  qrNode->SetActive(false);
  eng::Text* hint = arena::MakeText(e, wait->node(), "ShareHint", kHintPos, kHintBox, kHintFont, arena::kCaption, false);
  hint->condense = 0.8f;
  cancel(wait->node());

  // The ready panel: this device's own skin.
  eng::Panel* ready = arena::MakeScreenPanel(e, canvas, "ReadyUI");
  words(arena::MakeText(e, ready->node(), "ReadyCaption", kCaptionPos, kCaptionBox, kCaptionFont), Strings::Online::PickSkin);
  eng::Image* preview = arena::MakeImage(e, ready->node(), "SkinPreview", kPreviewPos, kPreviewSize, "");
  // One parent for the arrows and the select button, so the lobby can show or hide the three
  // through a single node.
  eng::Node* skinButtons = e.CreateNode("SkinButtons", ready->node());
  arena::MakeButton(e, skinButtons, "Prev", kPrevPos, kArrowSize, "ui/btn_prev.png", call([](OnlineLobby& l) { l.Prev(); }));
  arena::MakeButton(e, skinButtons, "Next", kNextPos, kArrowSize, "ui/btn_next.png", call([](OnlineLobby& l) { l.Next(); }));
  arena::MakeButton(e, skinButtons, "Select", kSelectPos, kSelectSize, "ui/btn_select.png",
                    call([](OnlineLobby& l) { l.Select(); }));
  eng::Text* readyWait = words(arena::MakeText(e, ready->node(), "ReadyWait", kReadyWaitPos, kReadyWaitBox, kReadyWaitFont),
                               Strings::Online::WaitPartner);
  readyWait->node()->SetActive(false);
  cancel(ready->node());

  // What went wrong.
  eng::Panel* message = arena::MakeScreenPanel(e, canvas, "MessageUI");
  eng::Text* messageText = arena::MakeText(e, message->node(), "MessageText", kMessagePos, kMessageBox, kMessageFont);
  messageText->condense = 0.8f;
  wordPlate(message->node(), "Back", kBackPos, kCancelSize, kGreyColour, kSmallLabel, Strings::Online::Back,
            call([](OnlineLobby& l) { l.Cancel(); }));

  // The menu is not in this list because the scene opens on it. A new panel has to be added here,
  // or it would show together with the menu from the start.
  for (eng::Panel* p : {keypad, wait, ready, message}) p->node()->SetActive(false);

  // The lists are copied here, so a words or wordPlate call has to come before this point or its
  // text stays blank.
  lobbyNode->Add<arena::LocalizedTexts>([&](arena::LocalizedTexts& t) {
    t.captions = captions;
    for (auto& [b, w] : labelled) t.labels.push_back({b, Strings::OnlineText(w, true), Strings::OnlineText(w, false)});
  });
  // Added last, when the widgets it is handed all exist; from here on the handlers made by call
  // find it.
  lobbyNode->Add<OnlineLobby>([&](OnlineLobby& l) {
    l.MenuUI = menu;
    l.KeypadUI = keypad;
    l.WaitUI = wait;
    l.ReadyUI = ready;
    l.MessageUI = message;
    l.CodeText = code;
    l.WaitCaption = waitCaption;
    l.RoomCode = roomCode;
    l.RoomLink = roomLink;
    l.ShareHint = hint;
    l.RoomQr = qr;
    l.SkinPreview = preview;
    l.skins = AllSkinPreviews();
    l.SkinButtons = skinButtons;
    l.ReadyWait = readyWait;
    l.MessageText = messageText;
  });
}

}  // namespace

// SceneAssets and ScenePictures compare against this same name; under another one the scene would
// be entered without waiting for its files.
void RegisterOnlineScene() { eng::Engine::RegisterScene("Online", BuildOnline); }
