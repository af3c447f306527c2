// The shop scene "Shop" for a phone held upright: the header (home, the
// watch-an-ad button, the gold), all 21 skin cards in a grid of three columns
// that fits the screen without scrolling, the bonus totals at the foot, and the
// download and reward panels over everything.
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "profile/game_consts.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "scenes/templates.h"
#include "screens/shop_gui.h"
#include "services/services.h"

namespace {

// ---- scene values (canvas pixels, origin at the centre, +y up)
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.72f};
const eng::Color kGold = eng::Color::FromBytes(255, 214, 102);
const eng::Color kSoft = eng::Color::FromBytes(180, 214, 255);
const eng::Color kDim{0.02f, 0.03f, 0.08f, 0.8f};
const eng::Color kNoTint{1, 1, 1, 1};
const eng::Color kInvisible{0, 0, 0, 0};

// Every control's touch area takes a thumb on a small phone (144 canvas
// pixels at least), every text reads there (36 at least).
// Header, at the screen's top
const eng::Vec2 kHeaderPos{0, 858}, kHeaderSize{1040, 170};
const eng::Vec2 kHomePos{-440, 858}, kHomeSize{136, 136}, kHomeTouch{150, 150};
const eng::Vec2 kShopTitlePos{-235, 858}, kShopTitleBox{250, 80};
constexpr int kShopTitleFont = 60;
const eng::Vec2 kAdPos{70, 858}, kAdSize{300, 88}, kAdTouch{300, 150};
const eng::Vec2 kAdLabelPos{24, 2}, kAdLabelBox{230, 60};
constexpr int kAdLabelFont = 36;
const eng::Vec2 kCoinPos{275, 858}, kCoinSize{84, 84};
// Left-aligned from beside the coin up to the header's inner line.
const eng::Vec2 kGoldPos{411, 858}, kGoldBox{178, 80};
constexpr int kGoldFont = 52;

// Cards: three columns, seven rows.
constexpr int kColumns = 3;
const eng::Vec2 kCardSize{340, 204};
constexpr float kColumnX[kColumns] = {-350, 0, 350};
constexpr float kFirstRowY = 661, kRowPitch = 208;
// Inside a card. Long names and bonus lines are drawn a little narrower.
constexpr float kCondense = 0.82f;
const eng::Vec2 kNamePos{0, 76}, kNameBox{322, 44};
constexpr int kNameFont = 36;
const eng::Vec2 kPreviewPos{-100, 6}, kPreviewSize{96, 96};
// The buy button's touch area reaches over the name and the bonus line, not
// past the card.
const eng::Vec2 kBuyPos{63, 6}, kBuySize{186, 80}, kBuyTouch{186, 150};
const eng::Vec2 kBuyLabelBox{172, 60};
constexpr int kBuyLabelFont = 36;
const eng::Vec2 kBonusPos{0, -72}, kBonusBox{318, 44};
constexpr int kBonusFont = 36;

// Totals at the screen's foot: two rows of two, each a label and its value.
const eng::Vec2 kFooterPos{0, -828}, kFooterSize{1040, 244};
const eng::Vec2 kTotalTitlePos{0, -746}, kTotalTitleBox{900, 56};
constexpr int kTotalTitleFont = 40;
constexpr float kTotalCellX[2] = {-255, 255}, kTotalRowY[2] = {-818, -896};
constexpr float kTotalCellWidth = 470;  // label at the left, value at the right
const eng::Vec2 kTotalLabelBox{kTotalCellWidth - 130, 50}, kTotalValueBox{kTotalCellWidth, 66};
constexpr int kTotalLabelFont = 36, kTotalValueFont = 50;

// Download panel
const eng::Vec2 kInhouseCardSize{880, 1000};
const eng::Vec2 kInhouseTitlePos{0, 400}, kInhouseTitleBox{820, 60};
constexpr int kInhouseTitleFont = 40;
const eng::Vec2 kScreenshotPos{0, 50}, kScreenshotSize{520, 520};
const eng::Vec2 kDownloadPos{-195, -340}, kExitPos{195, -340}, kPanelButtonSize{340, 100};
const eng::Vec2 kPanelButtonTouch{340, 150};
constexpr int kPanelButtonFont = 40;

// Reward panel
const eng::Vec2 kRewardCardSize{760, 600};
const eng::Vec2 kRewardCoinPos{0, 130}, kRewardCoinSize{170, 170};
const eng::Vec2 kRewardTextPos{0, -45}, kRewardTextBox{700, 80};
constexpr int kRewardTextFont = 56;
const eng::Vec2 kRewardClosePos{0, -200}, kRewardCloseSize{240, 120}, kRewardCloseTouch{240, 150};

using Action = std::function<void(ShopGui&)>;

// Buttons reach the shop through its node: the component is added last,
// once every widget it is wired to exists.
std::function<void()> Call(eng::Node* guiNode, Action fn) {
  return [guiNode, fn] {
    if (auto* g = guiNode->Get<ShopGui>()) fn(*g);
  };
}

// A picture with its label on top. The picture is a widget of its own beside
// the button, so the picture stays when the button is switched off.
struct LabelledButton {
  eng::Button* button = nullptr;
  eng::Image* picture = nullptr;
  eng::Text* label = nullptr;
};

LabelledButton MakeLabelledButton(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 pos,
                                  eng::Vec2 size, const std::string& sprite, int font,
                                  std::function<void()> onClick, eng::Vec2 touch, eng::Vec2 labelPos = {},
                                  eng::Vec2 labelBox = {}) {
  LabelledButton b;
  eng::Node* n = e.CreateNode(name, parent);
  n->SetLocalPosition({pos.x, pos.y, 0});
  b.picture = n->Add<eng::Image>([&](eng::Image& i) {
    i.size = size;
    i.sprite = {sprite};
  });
  b.button = n->Add<eng::Button>([&](eng::Button& bt) {
    bt.size = size;
    bt.color = kInvisible;
    bt.touchArea = touch;
    bt.onClick = std::move(onClick);
  });
  eng::Vec2 box = labelBox.x > 0 ? labelBox : eng::Vec2{size.x - 20, size.y - 20};
  b.label = arena::MakeText(e, n, name + "Label", labelPos, box, font);
  return b;
}

// One skin card: name, preview, buy button, bonus line (in that child order).
void MakeCard(eng::Engine& e, eng::Node* parent, int skin, eng::Node* guiNode) {
  int c = skin - 1;
  eng::Vec2 pos{kColumnX[c % kColumns], kFirstRowY - kRowPitch * float(c / kColumns)};
  eng::Node* card = arena::MakePanel(e, parent, "Card" + std::to_string(skin), pos, kCardSize, kNoTint,
                                     "ui/shop_card.png")
                        ->node();
  arena::MakeText(e, card, "Name" + std::to_string(skin), kNamePos, kNameBox, kNameFont)->condense = kCondense;
  arena::MakeImage(e, card, "Preview" + std::to_string(skin), kPreviewPos, kPreviewSize,
                   SkinPreview(SkinList(skin)).path);
  MakeLabelledButton(e, card, "Buy" + std::to_string(skin), kBuyPos, kBuySize, "ui/btn_buy.png",
                     kBuyLabelFont, Call(guiNode, [skin](ShopGui& g) { g.BuySkin(skin); }), kBuyTouch, {},
                     kBuyLabelBox);
  arena::MakeText(e, card, "Bonus" + std::to_string(skin), kBonusPos, kBonusBox, kBonusFont, kSoft, false)
      ->condense = kCondense;
}

// A full-screen panel that swallows every touch outside its own buttons.
eng::Node* Overlay(eng::Engine& e, eng::Node* parent, const std::string& name, eng::Vec2 cardSize) {
  eng::Panel* p = arena::MakeScreenPanel(e, parent, name, kDim);
  p->blocksPointers = true;
  arena::MakePanel(e, p->node(), name + "Card", {0, 0}, cardSize, kNoTint, "ui/panel_dark.png");
  p->node()->SetActive(false);
  return p->node();
}

void BuildShop(eng::Engine& e) {
  EnsureServices(e);
  arena::BuildArenaView(e);

  eng::Node* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas")->node();
  arena::MakeScreenPanel(e, canvas, "Shade", kShade);
  eng::Node* guiNode = e.CreateNode("ShopGui", canvas);

  // Header, at the screen's top
  using arena::Anchor;
  using arena::kTop;
  Anchor(arena::MakeImage(e, canvas, "Header", kHeaderPos, kHeaderSize, "ui/shop_header.png"), kTop);
  eng::Button* home = Anchor(arena::MakeButton(e, canvas, "Home", kHomePos, kHomeSize, "ui/btn_home.png",
                                               Call(guiNode, [](ShopGui& g) { g.BackToMain(); })),
                             kTop);
  home->touchArea = kHomeTouch;
  eng::Text* shopTitle =
      Anchor(arena::MakeText(e, canvas, "ShopTitle", kShopTitlePos, kShopTitleBox, kShopTitleFont, kGold), kTop);
  LabelledButton ad = MakeLabelledButton(e, canvas, "WatchAd", kAdPos, kAdSize, "ui/btn_watch_ad.png", kAdLabelFont,
                                         Call(guiNode, [](ShopGui& g) { g.OnBtnWatchAds(); }), kAdTouch,
                                         kAdLabelPos, kAdLabelBox);
  Anchor(ad.button, kTop);
  eng::Image* adDisabled = arena::MakeImage(e, ad.button->node(), "AdsButtonDisable", {0, 0}, kAdSize, "", kDim);
  adDisabled->node()->SetActive(false);
  Anchor(arena::MakeImage(e, canvas, "Coin", kCoinPos, kCoinSize, "ui/coin.png"), kTop);
  eng::Text* gold = Anchor(arena::MakeText(e, canvas, "GoldText", kGoldPos, kGoldBox, kGoldFont, kGold), kTop);
  gold->align = -1;
  gold->fitWidth = true;  // a balance of many digits shrinks instead of running off the screen

  // Cards
  eng::Node* cards = e.CreateNode("SkinCards", canvas);
  for (int s = 1; s < int(GameConsts::Skins.size()); ++s) MakeCard(e, cards, s, guiNode);

  // Totals, at the screen's foot
  using arena::kBottom;
  Anchor(arena::MakeImage(e, canvas, "Footer", kFooterPos, kFooterSize, "ui/shop_footer.png"), kBottom);
  eng::Text* totalTitle = Anchor(
      arena::MakeText(e, canvas, "TotalEffectText", kTotalTitlePos, kTotalTitleBox, kTotalTitleFont, kGold), kBottom);
  const char* labelNames[4] = {"BonusShieldText", "BonusBuffDurationText", "BonusPlayTimeText", "BonusGoldText"};
  const char* valueNames[4] = {"TotalBonusShield", "TotalBonusBuffDuration", "TotalBonusPlayTime",
                               "TotalBonusGold"};
  eng::Text* labels[4];
  eng::Text* values[4];
  for (int i = 0; i < 4; ++i) {
    float x = kTotalCellX[i % 2], y = kTotalRowY[i / 2];
    float labelX = x - (kTotalCellWidth - kTotalLabelBox.x) * 0.5f;
    labels[i] = Anchor(arena::MakeText(e, canvas, labelNames[i], {labelX, y}, kTotalLabelBox, kTotalLabelFont,
                                       kSoft, false),
                       kBottom);
    labels[i]->align = -1;
    labels[i]->condense = kCondense;
    values[i] = Anchor(arena::MakeText(e, canvas, valueNames[i], {x, y}, kTotalValueBox, kTotalValueFont), kBottom);
    values[i]->align = 1;
    values[i]->fitWidth = true;  // a total of many digits shrinks instead of running into its label
  }

  // Download panel
  eng::Node* inhouse = Overlay(e, canvas, "InhouseUI", kInhouseCardSize);
  eng::Text* inhouseTitle =
      arena::MakeText(e, inhouse, "InhouseTitle", kInhouseTitlePos, kInhouseTitleBox, kInhouseTitleFont, kGold);
  eng::Image* screenshot = arena::MakeImage(e, inhouse, "InhouseScreenshot", kScreenshotPos, kScreenshotSize, "");
  LabelledButton download = MakeLabelledButton(e, inhouse, "Download", kDownloadPos, kPanelButtonSize,
                                               "ui/btn_buy.png", kPanelButtonFont,
                                               Call(guiNode, [](ShopGui& g) { g.GoDownload(); }),
                                               kPanelButtonTouch);
  LabelledButton exit = MakeLabelledButton(e, inhouse, "CloseDownload", kExitPos, kPanelButtonSize,
                                           "ui/btn_wide.png", kPanelButtonFont,
                                           [inhouse] { inhouse->SetActive(false); }, kPanelButtonTouch);

  // Reward panel
  eng::Node* reward = Overlay(e, canvas, "ResultAdsUI", kRewardCardSize);
  arena::MakeImage(e, reward, "RewardCoin", kRewardCoinPos, kRewardCoinSize, "ui/coin.png");
  eng::Text* rewardText =
      arena::MakeText(e, reward, "ResultGoldText", kRewardTextPos, kRewardTextBox, kRewardTextFont, kGold);
  arena::MakeButton(e, reward, "CloseReward", kRewardClosePos, kRewardCloseSize, "ui/btn_select.png",
                    [reward] { reward->SetActive(false); })
      ->touchArea = kRewardCloseTouch;

  guiNode->Add<arena::LocalizedTexts>(
      [&](arena::LocalizedTexts& t) { t.captions = {{shopTitle, "상점", "SHOP"}}; });

  guiNode->Add<ShopGui>([&](ShopGui& g) {
    g.GoldText = gold;
    g.skinCardParent = cards;
    g.bought = {"ui/bought.png"};
    g.AdsButtonDisable = adDisabled;
    g.AdsButton = ad.button;
    g.ResultAdsUI = reward;
    g.ResultGoldText = rewardText;
    g.InhouseScreenshot = screenshot;
    g.InhouseTitle = inhouseTitle;
    g.DownloadText = download.label;
    g.ExitText = exit.label;
    g.CaptainScreenshot = SkinPreview(SkinList::Captain);
    g.ZorovuScreenshot = SkinPreview(SkinList::LegendaryZorovu);
    g.DezUdozScreenshot = SkinPreview(SkinList::Dezudoz);
    g.InhouseUI = inhouse;
    g.TotalEffectText = totalTitle;
    g.BonusShieldText = labels[0];
    g.BonusBuffDurationText = labels[1];
    g.BonusPlayTimeText = labels[2];
    g.BonusGoldText = labels[3];
    g.TotalBonusShield = values[0];
    g.TotalBonusBuffDuration = values[1];
    g.TotalBonusPlayTime = values[2];
    g.TotalBonusGold = values[3];
    g.BoxMsg = ad.label;
  });
}

}  // namespace

void RegisterShopScene() { eng::Engine::RegisterScene("Shop", BuildShop); }
