#include "scenes/scene_assets.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/picture_loader.h"
#include "engine/draw/web_assets.h"
#include "engine/ui/ui.h"
#include "profile/game_manager.h"
#include "profile/game_consts.h"
#include "profile/strings.h"
#include "scenes/arena_view.h"
#include "scenes/templates.h"
#include "services/sound_manager.h"

namespace {

const eng::Vec2 kBarSize{720, 36};
constexpr float kBarY = -120;
constexpr int kLabelFont = 56;
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.72f};
const eng::Color kBarBack{1, 1, 1, 0.18f};
const eng::Color kBarFill = eng::Color::FromBytes(255, 214, 102);
constexpr double kDecodeSlice = 0.012;  // seconds of picture decoding in a waiting frame

std::string Label(int percent) {
  bool korean = Strings::IsKorean(GameManager::Instance().GameLanguage());
  return std::string(korean ? "불러오는 중 " : "Loading ") + std::to_string(percent) + "%";
}

// The progress over the screen being left; made on the first wait, gone
// with that screen.
void ShowProgress(eng::Engine& e, const std::string& scene, double share) {
  int percent = std::clamp(int(std::floor(share * 100)), 0, 99);
  eng::Node* root = e.FindByName("SceneLoading");
  if (!root) {
    eng::Trace::Event("scene_wait", {{"name", scene}, {"share", share}});
    eng::Panel* shade = arena::MakeScreenPanel(e, nullptr, "SceneLoading", kShade);
    shade->blocksPointers = true;
    root = shade->node();
    arena::MakeText(e, root, "SceneLoadingText", {0, 0}, {900, 90}, kLabelFont);
    arena::MakePanel(e, root, "SceneLoadingBar", {0, kBarY}, kBarSize, kBarBack);
    arena::MakePanel(e, root, "SceneLoadingFill", {0, kBarY}, kBarSize, kBarFill);
    e.ui().Layout();  // no frame runs while the scene waits: the shade takes the screen now
  }
  if (eng::Node* text = e.FindByName("SceneLoadingText"))
    if (auto* t = text->Get<eng::Text>(); t && t->Value() != Label(percent)) t->SetText(Label(percent));
  if (eng::Node* fill = e.FindByName("SceneLoadingFill"))
    if (auto* p = fill->Get<eng::Panel>()) {
      float w = kBarSize.x * float(std::clamp(share, 0.0, 1.0));
      p->size = {w, kBarSize.y};
      fill->SetLocalPosition({(w - kBarSize.x) / 2, kBarY, 0});
    }
}

}  // namespace

std::vector<std::string> SceneAssets(const std::string& scene) {
  if (scene == "Shop") return {"ui/", "robots/", "sounds/sfx/"};
  if (scene == "Trophies") return {"ui/", "sounds/sfx/"};
  // The Online scene waits for what its match will need: the match then never waits.
  if (scene == "PlayerVsPlayer" || scene == "PlayerVsComputer" || scene == "OnlineMatch" || scene == "Online") {
    bool korean = Strings::IsKorean(GameManager::Instance().GameLanguage());
    return {"ui/", "robots/", "fx/", "buffs/", "minions/", "arena/", "sounds/sfx/",
            korean ? "sounds/voice/kr/" : "sounds/voice/en/"};
  }
  return {};
}

std::vector<std::string> ScenePictures(const std::string& scene) {
  if (scene == "Shop") {
    std::vector<std::string> p = {"ui/shop_header.png", "ui/btn_home.png", "ui/btn_watch_ad.png", "ui/coin.png",
                                  "ui/shop_card.png",   "ui/btn_buy.png",  "ui/shop_footer.png"};
    for (int s = 1; s < int(GameConsts::Skins.size()); ++s) p.push_back(SkinPreview(SkinList(s)).path);
    return p;
  }
  if (scene == "PlayerVsPlayer" || scene == "PlayerVsComputer") {
    // The ready panel, then the match: the robots as last chosen (the
    // computer's is drawn at random as the match starts and decodes then),
    // the effects they show at once and the controls.
    std::vector<std::string> p = {"ui/btn_prev.png",  "ui/btn_next.png",  "ui/btn_select.png", "fx/respawn.png",
                                  "fx/shield.png",    "fx/aim_pointer.png", "ui/btn_left.png",  "ui/btn_right.png",
                                  "ui/btn_flash.png", "ui/cool_flash.png", "ui/btn_hook.png",   "ui/cool_hook.png",
                                  "ui/btn_pause.png"};
    GameManager& gm = GameManager::Instance();
    std::vector<SkinList> skins = {gm.PlayerSkin()};
    if (scene == "PlayerVsPlayer") skins = {gm.Player1Skin(), gm.Player2Skin()};
    else p.push_back("fx/walk_dust.png");  // the computer walks at once
    for (SkinList skin : skins) {
      p.push_back(SkinPreview(skin).path);
      for (std::string& part : SkinPictures(skin)) p.push_back(std::move(part));
    }
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
  }
  // The lobby opens on host or join; the files it waits for are its match's.
  if (scene == "Online") return {"ui/btn_home.png"};
  return {};
}

std::vector<std::string> SceneSounds(const std::string& scene) {
  std::vector<std::string> out;
  const SoundManager* sm = SoundManager::Instance();
  if (!sm) return out;
  std::vector<std::string> wanted = SceneAssets(scene);
  auto add = [&](const std::string& prefix, const std::vector<eng::AudioClip>& clips) {
    if (std::find(wanted.begin(), wanted.end(), prefix) != wanted.end())
      for (const eng::AudioClip& c : clips) out.push_back(c.path);
  };
  // The voices first: a match opens with one.
  if (Strings::IsKorean(GameManager::Instance().GameLanguage())) add("sounds/voice/kr/", sm->Announces_KR);
  else add("sounds/voice/en/", sm->Announces_EN);
  add("sounds/sfx/", sm->Sfxs);
  return out;
}

bool SceneAssetsReady(eng::Engine& e, const std::string& scene) {
  std::vector<std::string> wanted = SceneAssets(scene);
  if (wanted.empty()) return true;
  double share = eng::AssetsIn(wanted);
  // The sounds in so far go to the browser's decoder: none decodes when it first plays.
  eng::audio::DecodeAhead(share >= 1 ? SceneSounds(scene) : eng::AssetsHere(SceneSounds(scene)));
  if (share >= 1) {
    if (e.FindByName("SceneLoading")) eng::Trace::Event("scene_ready", {{"name", scene}});
    return true;
  }
  eng::WantAssets(wanted);
  // The pictures in so far decode now, a slice a frame, not all on entry.
  eng::pictures::Prefetch(eng::AssetsHere(ScenePictures(scene)));
  eng::pictures::DecodeFor(kDecodeSlice);
  ShowProgress(e, scene, share);
  return false;
}
