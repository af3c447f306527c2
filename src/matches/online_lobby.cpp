/*
 * Drives the Online scene by polling: each frame Update reads the service's stage, fills in the
 * texts and leaves one panel showing. The room buttons change no panel themselves; they call the
 * service or set typed_ and keypad_, and the next Update draws the outcome. keypad_ matters while
 * the stage is Idle, where it picks the keypad over the menu. Without a service, the message panel
 * shows and the way out is Home.
 */
#include "matches/online_lobby.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "matches/game_controller.h"
#include "matches/online_service.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "services/sound_ids.h"
#include "services/sound_manager.h"

namespace {

void Click() {
  if (auto* sm = SoundManager::Instance()) sm->PlaySfx(Sfx::Button);
}

}  // namespace

void OnlineLobby::Start() {
  engine().SetTimeScale(1);
  ShowSkin();
  // Runs one step at once, so the panels match the service's stage rather than the visibility the
  // scene was built with.
  Update();
}

void OnlineLobby::Say(eng::Text* t, const std::string& s) {
  if (t && t->Value() != s) t->SetText(s);  // a text is traced when it changes
}

// A null p hides every panel. SetActive is called just where the state differs, since this runs
// each frame.
void OnlineLobby::ShowOnly(eng::Panel* p) {
  for (eng::Panel* q : {MenuUI, KeypadUI, WaitUI, ReadyUI, MessageUI})
    if (q && q->node()->ActiveSelf() != (q == p)) q->node()->SetActive(q == p);
}

// A skin number outside the list leaves the picture as it was.
void OnlineLobby::ShowSkin() {
  int i = int(GameManager::Instance().PlayerSkin());
  if (SkinPreview && i >= 0 && i < int(skins.size())) SkinPreview->sprite = skins[size_t(i)];
}

void OnlineLobby::Update() {
  OnlineService* s = OnlineService::Get();
  using St = OnlineService::Stage;
  if (!s) {
    Say(MessageText, Strings::OnlineText(Strings::Online::NoRelay));
    ShowOnly(MessageUI);
  } else {
    switch (s->stage()) {
      case St::Idle:
        // Letters and blanks parted by spaces: "AB" typed shows "A B _ _ _ _".
        Say(CodeText, [&] {
          std::string shown;
          for (int i = 0; i < OnlineService::kCodeLength; ++i) {
            if (i) shown += ' ';
            shown += i < int(typed_.size()) ? typed_[size_t(i)] : '_';
          }
          return shown;
        }());
        ShowOnly(keypad_ ? KeypadUI : MenuUI);
        break;
      case St::Connecting:
      case St::Hosting: {
        const bool room = s->stage() == St::Hosting;
        Say(WaitCaption, Strings::OnlineText(room ? Strings::Online::YourCode
                                                  : s->IsHost() ? Strings::Online::Connecting
                                                                : Strings::Online::Joining));
        // Emptied outside Hosting, so an earlier room's code and link don't linger.
        Say(RoomCode, room ? s->Code() : "");
        Say(RoomLink, room ? s->JoinLink() : "");
        Say(ShareHint, room ? Strings::OnlineText(Strings::Online::ShareHint) : "");
        // The QR text is set again just when the link changes, not every frame.
        if (room && RoomQr && s->JoinLink() != linkShown_) {
          linkShown_ = s->JoinLink();
          RoomQr->SetText(linkShown_);
        }
        if (RoomQr) RoomQr->node()->SetActive(room);
        ShowOnly(WaitUI);
        break;
      }
      case St::Paired:
        if (SkinButtons) SkinButtons->SetActive(!s->Confirmed());
        if (ReadyWait) ReadyWait->node()->SetActive(s->Confirmed());
        ShowOnly(ReadyUI);
        break;
      case St::Playing:
        break;  // the match scene is on its way
      case St::Over:
        Say(MessageText, Strings::OnlineText(OnlineService::Words(s->failure())));
        ShowOnly(MessageUI);
        break;
    }
  }
  // The back key: one screen back, and from the menu to the title.
  if (engine().input().GetKeyDown("Escape")) {
    // The test on s comes first: with no service, Escape goes Home.
    if (s && (s->stage() != St::Idle || keypad_))
      Cancel();
    else
      Home();
  }
}

void OnlineLobby::Host() {
  Click();
  if (OnlineService* s = OnlineService::Get()) s->Host();
}

void OnlineLobby::OpenKeypad() {
  Click();
  typed_.clear();
  keypad_ = true;
}

void OnlineLobby::Key(char letter) {
  // The match is case-sensitive: a lower-case letter is dropped like I, L, O or Q.
  if (std::string_view(OnlineService::kCodeAlphabet).find(letter) == std::string_view::npos) return;
  if (int(typed_.size()) < OnlineService::kCodeLength) typed_ += letter;
}

void OnlineLobby::KeyBack() {
  if (!typed_.empty()) typed_.pop_back();
}

// keypad_ and typed_ stay set, so cancelling while joining returns to the keypad with the code
// still there.
void OnlineLobby::KeyGo() {
  if (int(typed_.size()) != OnlineService::kCodeLength) return;
  Click();
  if (OnlineService* s = OnlineService::Get()) s->Join(typed_);
}

void OnlineLobby::Cancel() {
  Click();
  OnlineService* s = OnlineService::Get();
  // From the keypad or a failure back to the menu; from a room out of it.
  if (s && s->stage() == OnlineService::Stage::Idle) keypad_ = false;
  if (s && s->stage() == OnlineService::Stage::Over) keypad_ = false;
  // Comes after the stage checks: it returns the service to Idle, which would make the first check
  // clear keypad_ every time.
  if (s) s->Cancel();
}

void OnlineLobby::Prev() {
  Click();
  GameManager& gm = GameManager::Instance();
  gm.SetPlayerSkin(0, SkinList(StepUnlockedSkin(int(gm.PlayerSkin()), -1, gm.SkinUnlock())));
  ShowSkin();
}

void OnlineLobby::Next() {
  Click();
  GameManager& gm = GameManager::Instance();
  gm.SetPlayerSkin(0, SkinList(StepUnlockedSkin(int(gm.PlayerSkin()), 1, gm.SkinUnlock())));
  ShowSkin();
}

void OnlineLobby::Select() {
  Click();
  if (OnlineService* s = OnlineService::Get()) s->Confirm(int(GameManager::Instance().PlayerSkin()));
}

void OnlineLobby::Home() {
  Click();
  // The service outlives this scene, so the room is left before the title loads.
  if (OnlineService* s = OnlineService::Get()) s->Cancel();
  engine().LoadScene("Main");
}
