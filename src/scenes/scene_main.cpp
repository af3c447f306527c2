// The title scene "Main": the arena floor behind the title, the best
// score, the ways onward, the sound switches, the trophy room and the
// language choice.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "platform/device.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "screens/title_gui.h"
#include "services/services.h"

namespace {

// ---- scene values (canvas pixels, origin at the centre, +y up)
const eng::Vec2 kTitlePos{0, 560}, kTitleSize{960, 480};
const eng::Vec2 kBestCaptionPos{0, 290}, kBestPos{0, 215};
constexpr int kBestCaptionFont = 40, kBestFont = 88;
const eng::Vec2 kModeSize{560, 160};
// Four ways onward between the best score and the small buttons.
const eng::Vec2 kPvpPos{0, 60}, kPvcPos{0, -120}, kOnlinePos{0, -300}, kShopPos{0, -480};
constexpr int kModeLabelFont = 50;
const eng::Color kOnlineColour = eng::Color::FromBytes(22, 160, 133);
const eng::Vec2 kSmallSize{150, 150};
constexpr float kSmallRowY = -680;
// Between the small buttons' centres, in a row centred on the screen: five
// sit 200 apart, six (with full screen) 180.
constexpr float kSmallGap5 = 200, kSmallGap6 = 180;
const eng::Color kCaptionColor = eng::Color::FromBytes(255, 214, 102);
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.55f};

void BuildMain(eng::Engine& e) {
  EnsureServices(e);
  GameManager& gm = GameManager::Instance();

  arena::BuildArenaView(e);

  eng::Node* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas")->node();
  arena::MakeScreenPanel(e, canvas, "Shade", kShade);

  // The buttons reach the title component through its node: it is added last,
  // once every widget it is wired to exists.
  eng::Node* guiNode = e.CreateNode("TitleGui", canvas);
  auto call = [guiNode](void (*fn)(TitleGui&)) {
    return [guiNode, fn] {
      if (auto* g = guiNode->Get<TitleGui>()) fn(*g);
    };
  };

  // The title keeps to the screen's top, the small buttons to its bottom;
  // the best score and the ways onward stay over the floor's middle.
  eng::Image* title =
      arena::Anchor(arena::MakeImage(e, canvas, "Title", kTitlePos, kTitleSize, "ui/title_en.png"), arena::kTop);
  eng::Text* bestCaption =
      arena::MakeText(e, canvas, "BestCaption", kBestCaptionPos, {600, 60}, kBestCaptionFont, kCaptionColor);
  eng::Text* best = arena::MakeText(e, canvas, "HighScore", kBestPos, {600, 110}, kBestFont);

  auto modeButton = [&](const char* name, eng::Vec2 pos, const char* sprite, std::function<void()> fn) {
    eng::Button* b = arena::MakeButton(e, canvas, name, pos, kModeSize, sprite, std::move(fn));
    b->labelSize = kModeLabelFont;
    return b;
  };
  modeButton("PlayerVsPlayer", kPvpPos, "ui/btn_pvp.png", call([](TitleGui& g) { g.PlayerVsPlayer(); }));
  modeButton("PlayerVsComputer", kPvcPos, "ui/btn_pvc.png", call([](TitleGui& g) { g.PlayerVsComputer(); }));
  // A plate of its own colour: no picture, so the title's first visit in a
  // browser brings nothing more.
  modeButton("Online", kOnlinePos, "", call([](TitleGui& g) { g.GoOnline(); }))->color = kOnlineColour;
  modeButton("Shop", kShopPos, "ui/btn_shop.png", call([](TitleGui& g) { g.GoShopping(); }));
  auto modeLabel = [&](const char* name, eng::Vec2 pos) {
    return arena::MakeText(e, canvas, name, {pos.x + 60, pos.y}, {400, 80}, kModeLabelFont);
  };
  eng::Text* pvpLabel = modeLabel("PvpLabel", kPvpPos);
  eng::Text* pvcLabel = modeLabel("PvcLabel", kPvcPos);
  // No icon on its plate: its word in the middle.
  eng::Text* onlineLabel = arena::MakeText(e, canvas, "OnlineLabel", kOnlinePos, {500, 80}, kModeLabelFont);
  eng::Text* shopLabel = modeLabel("ShopLabel", kShopPos);

  // Music, effects, trophies, the two languages and, where it can be had,
  // full screen.
  struct Small {
    const char* name;
    const char* sprite;
    std::function<void()> press;
  };
  std::vector<Small> small = {
      {"BgmSwitch", "ui/btn_bgm.png", call([](TitleGui& g) { g.BgmOnOff(); })},
      {"SfxSwitch", "ui/btn_sfx.png", call([](TitleGui& g) { g.SfxOnOff(); })},
      {"Trophies", "ui/btn_trophies.png", call([](TitleGui& g) { g.GoTrophies(); })},
      {"Korean", "ui/btn_korean.png", call([](TitleGui& g) {
         g.PlayBtnSound();
         g.SetLanguage("Korean");
       })},
      {"English", "ui/btn_english.png", call([](TitleGui& g) {
         g.PlayBtnSound();
         g.SetLanguage("English");
       })}};
  if (plat::FullscreenAvailable())
    small.push_back({"Fullscreen", "ui/btn_fullscreen.png", call([](TitleGui& g) { g.ToggleFullscreen(); })});
  const float gap = small.size() > 5 ? kSmallGap6 : kSmallGap5;
  std::vector<eng::Button*> made;
  for (size_t i = 0; i < small.size(); ++i) {
    float x = (float(i) - float(small.size() - 1) / 2) * gap;
    made.push_back(arena::Anchor(
        arena::MakeButton(e, canvas, small[i].name, {x, kSmallRowY}, kSmallSize, small[i].sprite, small[i].press),
        arena::kBottom));
  }
  eng::Button* bgm = made[0];
  eng::Button* sfx = made[1];
  // The off marks sit on their switches and start in the profile's state, so
  // they stay right when the player comes back from another scene.
  eng::Image* bgmOff = arena::MakeImage(e, bgm->node(), "BgmOff", {0, 0}, kSmallSize, "ui/off_mark.png");
  eng::Image* sfxOff = arena::MakeImage(e, sfx->node(), "SfxOff", {0, 0}, kSmallSize, "ui/off_mark.png");
  bgmOff->node()->SetActive(!gm.BgmOn);
  sfxOff->node()->SetActive(!gm.SfxOn);

  guiNode->Add<TitleGui>([&](TitleGui& g) {
    g.HighScoreText = best;
    g.BgmBtn = bgm;
    g.SfxBtn = sfx;
    g.BgmOff = bgmOff->node();
    g.SfxOff = sfxOff->node();
    g.TitleImg = {eng::Sprite{"ui/title_kr.png"}, eng::Sprite{"ui/title_en.png"}};
    g.Title = title;
  });

  guiNode->Add<arena::LocalizedTexts>([&](arena::LocalizedTexts& c) {
    c.captions = {{bestCaption, "최고 점수", "BEST SCORE"},
                  {pvpLabel, "2인 대결", "2 PLAYERS"},
                  {pvcLabel, "컴퓨터 대결", "VS COMPUTER"},
                  {onlineLabel, Strings::OnlineText(Strings::Online::ModeLabel, true),
                   Strings::OnlineText(Strings::Online::ModeLabel, false)},
                  {shopLabel, "상점", "SHOP"}};
  });
}

}  // namespace

void RegisterMainScene() { eng::Engine::RegisterScene("Main", BuildMain); }
