// The two-player arena "PlayerVsPlayer" for a phone lying between two players:
// player 2 at the bottom, player 1 at the top. Everything of player 1 (buttons,
// texts, skin chooser) is the same layout as player 2's turned 180 degrees.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/player_controller.h"
#include "matches/online_service.h"
#include "matches/pvp_game_controller.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "scenes/arena_controls.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "scenes/templates.h"
#include "services/services.h"

namespace {

// ---- scene values
constexpr float kPvpGameTime = 60;      // seconds per match
constexpr float kBuffGenInterval = 8;   // seconds before a buff (re)appears

// Ready panel
const eng::Vec2 kSeatCaptionPos{0, -140};
constexpr int kSeatCaptionFont = 56;
const eng::Vec2 kPreviewPos{0, -440}, kPreviewSize{400, 400};
const eng::Vec2 kPrevPos{-380, -440}, kNextPos{380, -440}, kArrowSize{150, 150};
const eng::Vec2 kSelectPos{0, -780}, kSelectSize{280, 140}, kSelectTouch{280, 150};
constexpr int kReadyFont = 64;
// Result card (card frame, upright = read from the bottom): the top half of
// the card art is red, the bottom half blue, each with one slot. The outcome
// word sits on the winner's colour and the score in the other slot; the
// buttons are under the card.
const eng::Vec2 kCardSize{900, 1180};
const eng::Vec2 kRedWinPos{0, 220}, kBlueWinPos{0, -215}, kWinSize{680, 340};
// Where the score and its bar go when the blue word takes the blue slot.
const eng::Vec2 kRedSlotScorePos{0, 210}, kBlueWinBarPos{0, -395};
const eng::Vec2 kDraw1Pos{0, 220}, kDraw2Pos{0, -430}, kDrawSize{560, 200};
const eng::Vec2 kDecoBarPos{0, -300}, kDecoBarSize{640, 24};
const eng::Vec2 kResultScorePos{0, -186};
constexpr int kResultScoreFont = 110;
const eng::Vec2 kRestartPos{-160, -730}, kHomePos{160, -730};
// Online: this device's outcome over the card, the rematch's state under its
// buttons, the words of an early end in the middle of the screen.
const eng::Vec2 kOutcomePos{0, 700}, kOutcomeBox{900, 130};
constexpr int kOutcomeFont = 96;
const eng::Vec2 kRematchTextPos{0, -860}, kRematchTextBox{1000, 70};
constexpr int kRematchTextFont = 40;
const eng::Vec2 kEndTextPos{0, 200}, kEndTextBox{900, 400};
constexpr int kEndTextFont = 56;
const eng::Vec2 kEndHomePos{0, -250};
const eng::Vec2 kLeaveCaptionPos{0, 300}, kLeaveCaptionBox{900, 160};
constexpr int kLeaveCaptionFont = 52;

const eng::Color kRed = eng::Color::FromBytes(255, 92, 92);
const eng::Color kBlue = eng::Color::FromBytes(90, 170, 255);
const eng::Color kGold = eng::Color::FromBytes(255, 214, 102);
using arena::kDim;

// One player's on-screen pieces.
struct Seat {
  int number = 0;
  std::string prefix;              // "P1" / "P2"
  eng::Color colour;
  eng::Panel* gameSide = nullptr;  // under GameUI
  eng::Panel* readySide = nullptr; // under ReadyUI
  arena::FighterButtons buttons;
  arena::MatchHud hud;
  eng::Image* preview = nullptr;
  eng::Panel* skinButtons = nullptr;
  eng::Button *prev = nullptr, *next = nullptr, *select = nullptr;
  std::vector<arena::LocalizedTexts::Caption> captions;
};

// A player's "ready" mark sits where their select button was: it shows only
// once the skin buttons have gone, or its ends would peek out behind them.
class ReadyMark : public eng::Component {
 public:
  eng::Node* mark = nullptr;
  eng::Node* buttons = nullptr;
  void Start() override { Update(); }
  void Update() override {
    if (mark && buttons) mark->SetActive(!buttons->ActiveSelf());
  }
};

// The blue win word takes the blue slot of the result card: once it shows,
// the score moves to the red slot and its bar below the word. Shown pictures
// stay up until the scene is loaded again, so nothing has to move back.
class MoveOnShow : public eng::Component {
 public:
  std::vector<std::pair<eng::Node*, eng::Vec2>> moves;
  void OnEnable() override {
    for (auto& [n, to] : moves) n->SetLocalPosition({to.x, to.y, 0});
  }
};

// Buttons reach the controller through its node: the controller is added
// last, once everything it is wired to exists.
using Action = void (*)(PVPGameController&);
std::function<void()> Call(eng::Node* ctrlNode, Action fn) {
  return [ctrlNode, fn] {
    if (auto* c = ctrlNode->Get<PVPGameController>()) fn(*c);
  };
}

// A full-screen panel for one player, turned to face them.
eng::Panel* SidePanel(eng::Engine& e, eng::Node* parent, const std::string& name, int number) {
  eng::Panel* p = arena::MakeScreenPanel(e, parent, name);
  if (number == 1) p->node()->SetLocalRotation(180);
  return p;
}

// Online, `own` is this device's seat: its buttons have the plain names
// (Left, Right, Grab, Flash) and it faces the player; the other seat shows
// only its score, upright at the top.
enum class SeatView { Shared, Own, Partner };

void BuildGameSide(eng::Engine& e, eng::Node* gameUi, Seat& s, SeatView view = SeatView::Shared) {
  s.gameSide = SidePanel(e, gameUi, s.prefix + "Controls", view == SeatView::Shared ? s.number : view == SeatView::Own ? 2 : 1);
  eng::Node* side = s.gameSide->node();
  s.buttons = arena::BuildFighterButtons(e, side, s.prefix, view == SeatView::Own ? "" : s.prefix);
  const std::string n = std::to_string(s.number);
  s.hud = arena::BuildMatchHud(e, side, {s.prefix + "ScoreText", "TimerText" + n, "TimerText_10sec_" + n, s.prefix},
                               s.colour, 0.35f, s.captions);
  if (view != SeatView::Partner) return;
  for (eng::Button* b : {s.buttons.left, s.buttons.right, s.buttons.hook, s.buttons.flash}) b->node()->SetActive(false);
  s.hud.clock->node()->SetActive(false);
  s.hud.lastSeconds->node()->SetActive(false);
  for (eng::Text* t : {s.hud.score}) t->node()->SetLocalRotation(180);
  for (auto& c : s.captions) {
    if (c.text->node()->Name() == s.prefix + "ClockCaption") c.text->node()->SetActive(false);
    if (c.text->node()->Name() == s.prefix + "ScoreCaption") c.text->node()->SetLocalRotation(180);
  }
}

// The own seat's buttons steer nothing here: they go to the lockstep.
void WireOnlineButtons(const arena::FighterButtons& b) {
  using S = OnlineService;
  auto hold = [](S::Button bit, bool down) {
    return [bit, down] {
      if (S* s = S::Get()) s->Hold(bit, down);
    };
  };
  auto press = [](S::Button bit) {
    return [bit] {
      if (S* s = S::Get()) s->Press(bit);
    };
  };
  b.left->onPointerEnter = hold(S::kLeft, true);
  b.left->onPointerExit = hold(S::kLeft, false);
  b.right->onPointerEnter = hold(S::kRight, true);
  b.right->onPointerExit = hold(S::kRight, false);
  b.hook->onPointerEnter = press(S::kGrab);
  b.flash->onPointerEnter = press(S::kFlash);
}

void BuildReadySide(eng::Engine& e, eng::Node* readyUi, Seat& s, eng::Node* ctrl) {
  s.readySide = SidePanel(e, readyUi, s.prefix + "Ready", s.number);
  eng::Node* side = s.readySide->node();
  std::string n = std::to_string(s.number);
  s.captions.push_back({arena::MakeText(e, side, s.prefix + "SeatCaption", kSeatCaptionPos, {800, 80},
                                        kSeatCaptionFont, s.colour),
                        "플레이어 " + n, "PLAYER " + n});
  s.preview = arena::MakeImage(e, side, s.prefix + "SkinPreview", kPreviewPos, kPreviewSize, "");
  eng::Text* readyMark =
      arena::MakeText(e, side, s.prefix + "ReadyMark", kSelectPos, {600, 120}, kReadyFont, s.colour);
  s.captions.push_back({readyMark, "준비 완료!", "READY!"});
  s.skinButtons = arena::MakePanel(e, side, s.prefix + "SBtns", {0, 0}, {0, 0});
  eng::Node* btns = s.skinButtons->node();
  side->Add<ReadyMark>([&](ReadyMark& m) {
    m.mark = readyMark->node();
    m.buttons = btns;
  });
  bool one = s.number == 1;
  s.prev = arena::MakeButton(e, btns, s.prefix + "Prev", kPrevPos, kArrowSize, "ui/btn_prev.png",
                             Call(ctrl, one ? Action([](PVPGameController& c) { c.ChangeP1Skin("previous"); })
                                            : Action([](PVPGameController& c) { c.ChangeP2Skin("previous"); })));
  s.next = arena::MakeButton(e, btns, s.prefix + "Next", kNextPos, kArrowSize, "ui/btn_next.png",
                             Call(ctrl, one ? Action([](PVPGameController& c) { c.ChangeP1Skin("next"); })
                                            : Action([](PVPGameController& c) { c.ChangeP2Skin("next"); })));
  s.select = arena::MakeButton(e, btns, s.prefix + "Select", kSelectPos, kSelectSize, "ui/btn_select.png",
                               Call(ctrl, one ? Action([](PVPGameController& c) { c.SelectSkin(1); })
                                              : Action([](PVPGameController& c) { c.SelectSkin(2); })));
  s.select->touchArea = kSelectTouch;
}

// `online`: the match of two devices ("OnlineMatch"). Its fighters follow the
// inputs the lockstep hands them, never a button or key of this device.
void BuildPvpArena(eng::Engine& e, bool online) {
  EnsureServices(e);
  if (online)
    e.input().ResetBindings();
  else
    arena::BindFighterKeys(e.input(), false);
  arena::BuildArenaView(e);
  // Online, each device shows its own robot at the bottom: the host (player
  // 1, at the top of the arena) sees the arena turned half round.
  const OnlineService* service = OnlineService::Get();
  const int own = !online ? 0 : service && service->IsHost() ? 1 : 2;
  if (own == 1)
    if (auto* cam = e.FindComponent<eng::Camera>()) cam->halfTurn = true;

  eng::Node* ctrlNode = e.CreateNode("GameController");
  ctrlNode->SetTag("GameController");

  eng::Panel* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas");
  eng::Panel* gameUi = arena::MakeScreenPanel(e, canvas->node(), "GameUI");
  Seat p1, p2;
  p1.number = 1;
  p1.prefix = "P1";
  p1.colour = kRed;
  p2.number = 2;
  p2.prefix = "P2";
  p2.colour = kBlue;
  auto view = [own](int number) { return own == 0 ? SeatView::Shared : own == number ? SeatView::Own : SeatView::Partner; };
  BuildGameSide(e, gameUi->node(), p1, view(1));
  BuildGameSide(e, gameUi->node(), p2, view(2));
  arena::BuildPauseButton(e, gameUi->node(), Call(ctrlNode, [](PVPGameController& c) { c.OnPause(); }));

  eng::Panel* readyUi = arena::MakeScreenPanel(e, canvas->node(), "ReadyUI", kDim);
  BuildReadySide(e, readyUi->node(), p1, ctrlNode);
  BuildReadySide(e, readyUi->node(), p2, ctrlNode);

  eng::Panel* pauseUi =
      arena::BuildPausePanel(e, canvas->node(), Call(ctrlNode, [](PVPGameController& c) { c.OnResume(); }),
                             online ? Call(ctrlNode, [](PVPGameController& c) { c.LeaveOnline(); })
                                    : Call(ctrlNode, [](PVPGameController& c) { c.LeaveMatch(); }));
  // Online nothing stops: the panel only offers to leave (Resume closes it).
  std::vector<arena::LocalizedTexts::Caption> onlineCaptions;
  auto onlineText = [&](eng::Text* t, Strings::Online words) {
    onlineCaptions.push_back({t, Strings::OnlineText(words, true), Strings::OnlineText(words, false)});
    return t;
  };
  if (online)
    onlineText(arena::MakeText(e, pauseUi->node(), "LeaveCaption", kLeaveCaptionPos, kLeaveCaptionBox, kLeaveCaptionFont),
               Strings::Online::LeaveMatch);

  eng::Panel* resultUi = arena::MakeScreenPanel(e, canvas->node(), "ResultUI", kDim);
  resultUi->blocksPointers = true;
  eng::Image* card = arena::MakeImage(e, resultUi->node(), "ResultScreen", {0, 0}, kCardSize,
                                      "ui/result_card_pvp.png");
  eng::Node* cardNode = card->node();
  // The outcome words are lettered pictures; Korean has its own twins.
  const char* wordSuffix = Strings::IsKorean(GameManager::Instance().GameLanguage()) ? "_kr.png" : ".png";
  auto word = [&](const char* stem) { return std::string("ui/") + stem + wordSuffix; };
  eng::Image* redWin = arena::MakeImage(e, cardNode, "RedWin", kRedWinPos, kWinSize, word("result_red_win"));
  eng::Image* blueWin = arena::MakeImage(e, cardNode, "BlueWin", kBlueWinPos, kWinSize, word("result_blue_win"));
  // A draw speaks to both players: the first picture faces player 1.
  eng::Image* draw1 = arena::MakeImage(e, cardNode, "Draw1", kDraw1Pos, kDrawSize, word("result_draw_red"));
  draw1->node()->SetLocalRotation(180);
  eng::Image* draw2 = arena::MakeImage(e, cardNode, "Draw2", kDraw2Pos, kDrawSize, word("result_draw_blue"));
  for (eng::Image* i : {redWin, blueWin, draw1, draw2}) i->node()->SetActive(false);
  eng::Image* decoBar = arena::MakeImage(e, cardNode, "ResultDecoBar", kDecoBarPos, kDecoBarSize,
                                         "ui/result_deco_bar.png");
  eng::Text* resultScore = arena::MakeText(e, cardNode, "ResultScore", kResultScorePos, {800, 160},
                                           kResultScoreFont);
  blueWin->node()->Add<MoveOnShow>([&](MoveOnShow& m) {
    m.moves = {{resultScore->node(), kRedSlotScorePos}, {decoBar->node(), kBlueWinBarPos}};
  });
  arena::MakeCardButton(e, cardNode, online ? "Rematch" : "Restart", kRestartPos, "ui/btn_restart.png",
                        Call(ctrlNode, [](PVPGameController& c) { c.OnRestart(); }));
  arena::MakeCardButton(e, cardNode, "Home", kHomePos, "ui/btn_home.png",
                        online ? Call(ctrlNode, [](PVPGameController& c) { c.LeaveOnline(); })
                               : Call(ctrlNode, [](PVPGameController& c) { c.BackToMain(); }));
  // Online, per device: the words of the outcome for this player, set now
  // and the same on both devices (only which one shows differs).
  const bool korean = Strings::IsKorean(GameManager::Instance().GameLanguage());
  eng::Text *outcome[3] = {}, *rematchText = nullptr, *endText = nullptr;
  eng::Panel* endUi = nullptr;
  if (online) {
    const std::pair<const char*, Strings::Online> words[] = {
        {"OutcomeWin", Strings::Online::YouWin}, {"OutcomeLose", Strings::Online::YouLose}, {"OutcomeDraw", Strings::Online::Draw}};
    for (int i = 0; i < 3; ++i) {
      outcome[i] = arena::MakeText(e, resultUi->node(), words[i].first, kOutcomePos, kOutcomeBox, kOutcomeFont,
                                   kGold, true, Strings::OnlineText(words[i].second, korean));
      outcome[i]->node()->SetActive(false);
    }
    rematchText = arena::MakeText(e, resultUi->node(), "RematchText", kRematchTextPos, kRematchTextBox, kRematchTextFont);
    endUi = arena::MakeScreenPanel(e, canvas->node(), "OnlineEndUI", kDim);
    endUi->blocksPointers = true;
    endText = arena::MakeText(e, endUi->node(), "OnlineEndText", kEndTextPos, kEndTextBox, kEndTextFont);
    arena::MakeCardButton(e, endUi->node(), "Home", kEndHomePos, "ui/btn_home.png",
                          Call(ctrlNode, [](PVPGameController& c) { c.LeaveOnline(); }));
    endUi->node()->SetActive(false);
  }

  // The fighters, with their cooldown faces and labels.
  FighterTuning tuning;
  PlayerController* pc1 = BuildFighterRig(e, "Player1", 1, tuning, p1.buttons.ui);
  PlayerController* pc2 = BuildFighterRig(e, "Player2", 2, tuning, p2.buttons.ui);
  if (!online) {
    arena::WireFighterButtons(p1.buttons, pc1);
    arena::WireFighterButtons(p2.buttons, pc2);
  } else {
    WireOnlineButtons(own == 1 ? p1.buttons : p2.buttons);
  }

  // Online: the partner's input is late (shown by the lockstep after half a second).
  eng::Text* waiting = nullptr;
  if (online) {
    waiting = arena::MakeText(e, canvas->node(), "WaitingMark", {0, 0}, {900, 120}, kReadyFont);
    onlineText(waiting, Strings::Online::Waiting);
    waiting->node()->SetActive(false);
  }

  eng::Node* texts = e.CreateNode("Captions");
  texts->Add<arena::LocalizedTexts>([&](arena::LocalizedTexts& t) {
    for (const Seat* s : {&p1, &p2}) t.captions.insert(t.captions.end(), s->captions.begin(), s->captions.end());
    t.captions.insert(t.captions.end(), onlineCaptions.begin(), onlineCaptions.end());
  });

  ctrlNode->Add<PVPGameController>([&](PVPGameController& c) {
    c.Zorboquixs = AllSkinTemplates();
    c.buffGenInterval = kBuffGenInterval;
    c.redPrefab = RedBuffTemplate();
    c.bluePrefab = BlueBuffTemplate();
    c.minionPrefabs = MinionTemplates();
    c.rPlayer1Skin = p1.preview;
    c.rPlayer2Skin = p2.preview;
    c.skins = AllSkinPreviews();
    c.ReadyUI = readyUi;
    c.GameUI = gameUi;
    c.ResultUI = resultUi;
    c.P1SBtns = p1.skinButtons;
    c.P2SBtns = p2.skinButtons;
    c.P1ScoreText = p1.hud.score;
    c.P2ScoreText = p2.hud.score;
    c.TimerText1 = p1.hud.clock;
    c.TimerText2 = p2.hud.clock;
    c.TimerText_10sec_1 = p1.hud.lastSeconds;
    c.TimerText_10sec_2 = p2.hud.lastSeconds;
    c.PauseUI = pauseUi;
    c.ResultScore = resultScore;
    c.RedWin = redWin;
    c.BlueWin = blueWin;
    c.Draw1 = draw1;
    c.Draw2 = draw2;
    c.ResultScreen = card;
    c.ResultDecoBar = decoBar;
    c.player1 = pc1;
    c.player2 = pc2;
    c.PVPGameTime = kPvpGameTime;
    c.shared = online;
    c.WaitingText = waiting;
    c.ownNumber = own;
    c.OutcomeWin = outcome[0];
    c.OutcomeLose = outcome[1];
    c.OutcomeDraw = outcome[2];
    c.RematchText = rematchText;
    c.OnlineEndUI = endUi;
    c.OnlineEndText = endText;
  });
}

}  // namespace

void RegisterPvpScene() {
  eng::Engine::RegisterScene("PlayerVsPlayer", [](eng::Engine& e) { BuildPvpArena(e, false); });
  eng::Engine::RegisterScene("OnlineMatch", [](eng::Engine& e) { BuildPvpArena(e, true); });
}
