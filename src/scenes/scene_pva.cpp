// The single-player arena "PlayerVsComputer" for a phone held upright: the
// human fighter (player 2) at the bottom with its buttons under it, the
// computer fighter (player 0, tagged "Computer") at the top.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/ai_controller.h"
#include "fighters/player_controller.h"
#include "matches/pva_game_controller.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "scenes/arena_controls.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "scenes/templates.h"
#include "services/services.h"

namespace {

// ---- scene values
constexpr float kPvaGameTime = 60;     // seconds per match, before the skins' bonus
constexpr float kBuffGenInterval = 8;  // seconds before a buff (re)appears

// Ready panel (canvas pixels)
const eng::Vec2 kReadyCaptionPos{0, 420};
constexpr int kReadyCaptionFont = 64;
const eng::Vec2 kPreviewPos{0, 0}, kPreviewSize{520, 520};
const eng::Vec2 kPrevPos{-410, 0}, kNextPos{410, 0}, kArrowSize{150, 150};
const eng::Vec2 kSelectPos{0, -420}, kSelectSize{300, 150};
// Result card (card frame): score in the upper slot, gold in the lower one,
// the badge over the trophy's corner, the buttons under the card.
const eng::Vec2 kCardSize{900, 1180};
const eng::Vec2 kResultScorePos{50, 85}, kResultGoldPos{50, -145}, kResultTextBox{520, 150};
constexpr int kResultFont = 110;
const eng::Vec2 kBadgePos{255, 430}, kBadgeSize{336, 210};
constexpr float kBadgeTilt = -12;
// A trophy first reached: picture, caption and name in the card's empty lower third.
const eng::Vec2 kNewTrophyPos{0, -395}, kNewTrophySize{660, 260};
const eng::Vec2 kNewTrophyImagePos{-200, 0}, kNewTrophyImageSize{210, 210};
const eng::Vec2 kNewTrophyCaptionPos{110, 50}, kNewTrophyCaptionBox{400, 60};
constexpr int kNewTrophyCaptionFont = 46;
const eng::Vec2 kNewTrophyNamePos{110, -35}, kNewTrophyNameBox{400, 90};
constexpr int kNewTrophyNameFont = 64;
const eng::Vec2 kContinuePos{-250, -730}, kRestartPos{0, -730}, kHomePos{250, -730};
constexpr float kCardDropSeconds = 0.45f;
// The continue plays an ad first: a tag on its button's upper corner says so.
const eng::Vec2 kAdTagPos{58, 74}, kAdTagSize{120, 58}, kAdMarkBox{110, 50};
constexpr int kAdMarkFont = 36;
// Rate prompt: a window over the upper part of the card; the card's buttons stay free.
const eng::Vec2 kRatePos{0, 250}, kRateSize{900, 640};
// The window's question ends 120 px below its centre; the buttons sit under it.
const eng::Vec2 kRateYesPos{-190, -200}, kRateNoPos{190, -200}, kRateButtonSize{320, 128};
const eng::Vec2 kRateButtonTouch{320, 150};

const eng::Color kBlue = eng::Color::FromBytes(90, 170, 255);
const eng::Color kGoldColour = eng::Color::FromBytes(255, 214, 102);

// The result card waits above the screen and drops in when the card's
// Animator plays "DrawResultCardDown" (on unscaled time: the game is frozen).
class ResultCardDrop : public eng::Component {
 public:
  eng::Node* card = nullptr;
  eng::Animator* anim = nullptr;
  void OnEnable() override {
    if (anim) anim->Play("Waiting");
    Update();
  }
  void Update() override {
    if (!card || !anim) return;
    float k = 0;
    if (anim->State() == "DrawResultCardDown") {
      float t = std::min(1.0f, float(anim->StateTime()) / kCardDropSeconds);
      k = 1 - (1 - t) * (1 - t) * (1 - t);  // eases out
    }
    // From above the screen's top, whatever its height.
    card->SetLocalPosition({0, float(engine().ui().screen().height) * (1 - k), 0});
  }
};

using Action = void (*)(PVAGameController&);
std::function<void()> Call(eng::Node* ctrlNode, Action fn) {
  return [ctrlNode, fn] {
    if (auto* c = ctrlNode->Get<PVAGameController>()) fn(*c);
  };
}

// A button whose face is an image the controller may swap.
eng::Image* PictureButton(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                          eng::Vec2 size, std::function<void()> onClick) {
  eng::Button* b = arena::MakeButton(e, parent, name, pos, size, "", std::move(onClick));
  b->color = {0, 0, 0, 0};
  b->touchArea = kRateButtonTouch;
  return arena::MakeImage(e, b->node(), name + "Image", {0, 0}, size, "");
}

void BuildPva(eng::Engine& e) {
  EnsureServices(e);
  arena::BuildArenaView(e);
  const bool korean = Strings::IsKorean(GameManager::Instance().GameLanguage());

  eng::Node* ctrlNode = e.CreateNode("GameController");
  ctrlNode->SetTag("GameController");
  std::vector<arena::LocalizedTexts::Caption> captions;

  eng::Panel* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas");
  eng::Panel* gameUi = arena::MakeScreenPanel(e, canvas->node(), "GameUI");
  arena::FighterButtons buttons = arena::BuildFighterButtons(e, gameUi->node(), "");
  arena::MatchHud hud = arena::BuildMatchHud(e, gameUi->node(), {"PlayerScoreText", "TimerText", "TimerText_10sec", "Player"},
                                             kBlue, 0.5f, captions);
  eng::Button* pauseBtn =
      arena::BuildPauseButton(e, gameUi->node(), Call(ctrlNode, [](PVAGameController& c) { c.OnPause(); }));

  // Ready panel: the preview of the player's skin between the skin buttons.
  eng::Panel* readyUi = arena::MakeScreenPanel(e, canvas->node(), "ReadyUI", arena::kDim);
  captions.push_back({arena::MakeText(e, readyUi->node(), "ReadyCaption", kReadyCaptionPos, {1000, 100},
                                      kReadyCaptionFont, kGoldColour),
                      "로봇을 고르세요", "CHOOSE YOUR ROBOT"});
  eng::Image* preview = arena::MakeImage(e, readyUi->node(), "SkinPreview", kPreviewPos, kPreviewSize, "");
  eng::Panel* btns = arena::MakePanel(e, readyUi->node(), "Btns", {0, 0}, {0, 0});
  arena::MakeButton(e, btns->node(), "Prev", kPrevPos, kArrowSize, "ui/btn_prev.png",
                    Call(ctrlNode, [](PVAGameController& c) { c.ChangePlayerSkin("previous"); }));
  arena::MakeButton(e, btns->node(), "Next", kNextPos, kArrowSize, "ui/btn_next.png",
                    Call(ctrlNode, [](PVAGameController& c) { c.ChangePlayerSkin("next"); }));
  arena::MakeButton(e, btns->node(), "Select", kSelectPos, kSelectSize, "ui/btn_select.png",
                    Call(ctrlNode, [](PVAGameController& c) { c.SelectSkin(); }));

  eng::Panel* pauseUi =
      arena::BuildPausePanel(e, canvas->node(), Call(ctrlNode, [](PVAGameController& c) { c.OnResume(); }),
                             Call(ctrlNode, [](PVAGameController& c) { c.LeaveMatch(); }));

  // Result card.
  eng::Panel* resultUi = arena::MakeScreenPanel(e, canvas->node(), "ResultUI", arena::kDim);
  resultUi->blocksPointers = true;
  eng::Animator* cardAnim = resultUi->node()->Add<eng::Animator>([](eng::Animator& a) { a.useUnscaledTime = true; });
  eng::Image* card = arena::MakeImage(e, resultUi->node(), "ResultScreen", {0, 0}, kCardSize, "ui/result_card_pvc.png");
  eng::Node* cardNode = card->node();
  eng::Text* resultScore = arena::MakeText(e, cardNode, "ResultScoreText", kResultScorePos, kResultTextBox, kResultFont);
  eng::Text* resultGold = arena::MakeText(e, cardNode, "ResultGoldText", kResultGoldPos, kResultTextBox, kResultFont,
                                          kGoldColour);
  eng::Image* badge = arena::MakeImage(e, cardNode, "ResultHighScore", kBadgePos, kBadgeSize,
                                       korean ? "ui/new_highscore_kr.png" : "ui/new_highscore.png");
  badge->node()->SetLocalRotation(kBadgeTilt);
  badge->node()->SetActive(false);
  eng::Panel* newTrophy = arena::MakePanel(e, cardNode, "NewTrophy", kNewTrophyPos, kNewTrophySize, {1, 1, 1, 1},
                                           "ui/new_trophy_band.png");
  eng::Image* newTrophyImage =
      arena::MakeImage(e, newTrophy->node(), "NewTrophyImage", kNewTrophyImagePos, kNewTrophyImageSize, "");
  eng::Text* newTrophyCaption = arena::MakeText(e, newTrophy->node(), "NewTrophyCaption", kNewTrophyCaptionPos,
                                                kNewTrophyCaptionBox, kNewTrophyCaptionFont, kGoldColour);
  eng::Text* newTrophyName = arena::MakeText(e, newTrophy->node(), "NewTrophyName", kNewTrophyNamePos,
                                             kNewTrophyNameBox, kNewTrophyNameFont);
  newTrophyName->fitWidth = true;  // "Bronze Master" and its Korean fill the box
  newTrophy->node()->SetActive(false);
  eng::Button* btnAds = arena::MakeCardButton(e, cardNode, "Continue", kContinuePos, "ui/btn_continue.png", {});
  eng::Image* adTag = arena::MakeImage(e, btnAds->node(), "ContinueAdTag", kAdTagPos, kAdTagSize, "ui/btn_wide.png");
  captions.push_back({arena::MakeText(e, adTag->node(), "ContinueAdMark", {0, 2}, kAdMarkBox, kAdMarkFont), "광고", "AD"});
  arena::MakeCardButton(e, cardNode, "Restart", kRestartPos, "ui/btn_restart.png",
                        Call(ctrlNode, [](PVAGameController& c) { c.OnRestart(); }));
  arena::MakeCardButton(e, cardNode, "Home", kHomePos, "ui/btn_home.png",
                        Call(ctrlNode, [](PVAGameController& c) { c.BackToMain(); }));
  resultUi->node()->Add<ResultCardDrop>([&](ResultCardDrop& d) {
    d.card = cardNode;
    d.anim = cardAnim;
  });

  // Rate prompt.
  eng::Panel* rateUi = arena::MakePanel(e, canvas->node(), "RateUsUI", kRatePos, kRateSize);
  rateUi->blocksPointers = true;
  eng::Image* rateWindow = arena::MakeImage(e, rateUi->node(), "RateUsWindow", {0, 0}, kRateSize, "");
  eng::Image* rateYes = PictureButton(e, rateUi->node(), "RateYes", kRateYesPos, kRateButtonSize,
                                      Call(ctrlNode, [](PVAGameController& c) { c.RateUs(true); }));
  eng::Image* rateNo = PictureButton(e, rateUi->node(), "RateNo", kRateNoPos, kRateButtonSize,
                                     Call(ctrlNode, [](PVAGameController& c) { c.RateUs(false); }));
  rateUi->node()->SetActive(false);

  // The fighters: the human with its buttons, the computer at the top.
  FighterTuning tuning;
  PlayerController* human = BuildFighterRig(e, "Player", 2, tuning, buttons.ui);
  arena::WireFighterButtons(buttons, human);
  AddPredictableZones(human, BuildLookAheadZones(e, human->node(), tuning));
  FighterRig computerRig = BuildRobotRig(e, "Computer", 0, tuning);
  computerRig.pivot->SetTag("Computer");
  AiController* computer = AddComputerFighter(computerRig, tuning, human);
  // After the rig: the one player's keys replace the two players' own.
  arena::BindFighterKeys(e.input(), true);

  eng::Node* texts = e.CreateNode("Captions");
  texts->Add<arena::LocalizedTexts>([&](arena::LocalizedTexts& t) { t.captions = captions; });

  PVAGameController* ctrl = ctrlNode->Add<PVAGameController>([&](PVAGameController& c) {
    c.Zorboquixs = AllSkinTemplates();
    c.buffGenInterval = kBuffGenInterval;
    c.redPrefab = RedBuffTemplate();
    c.bluePrefab = BlueBuffTemplate();
    c.minionPrefabs = MinionTemplates();
    c.playerSkin = preview;
    c.skins = AllSkinPreviews();
    c.ReadyUI = readyUi;
    c.GameUI = gameUi;
    c.ResultUI = resultUi;
    c.PauseUI = pauseUi;
    c.PauseBtn = pauseBtn;
    c.RateUsUI = rateUi;
    c.Btns = btns;
    c.player = human;
    c.com = computer;
    c.PVAGameTime = kPvaGameTime;
    c.PlayerScoreText = hud.score;
    c.TimerText = hud.clock;
    c.TimerText_10sec = hud.lastSeconds;
    c.ResultScoreText = resultScore;
    c.ResultGoldText = resultGold;
    c.ResultHighScore = badge;
    c.RateUsWindow = rateWindow;
    c.RateYes = rateYes;
    c.RateNo = rateNo;
    c.RateWindowImg = {eng::Sprite{"ui/rate_window_kr.png"}, eng::Sprite{"ui/rate_window_en.png"}};
    c.RateYesImg = {eng::Sprite{"ui/yes_kr.png"}, eng::Sprite{"ui/yes_en.png"}};
    c.RateNoImg = {eng::Sprite{"ui/no_kr.png"}, eng::Sprite{"ui/no_en.png"}};
    c.goldEffect = GoldEffectTemplate();
    c.BtnAds = btnAds;
    c.NewTrophy = newTrophy;
    c.NewTrophyImage = newTrophyImage;
    c.NewTrophyCaption = newTrophyCaption;
    c.NewTrophyName = newTrophyName;
    for (int n = 1; n <= Trophies::Count; ++n) c.TrophyImg[size_t(n - 1)] = {"ui/trophies/" + std::to_string(n) + ".png"};
  });
  // The continue button shows a rewarded ad; watched to its end, the match goes on.
  auto* offer = ctrlNode->Add<ContinueByRewardedAd>([&](ContinueByRewardedAd& o) { o.controller = ctrl; });
  btnAds->onClick = [offer] { offer->Offer(); };
}

}  // namespace

void RegisterPvaScene() { eng::Engine::RegisterScene("PlayerVsComputer", BuildPva); }
