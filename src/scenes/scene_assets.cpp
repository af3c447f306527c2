#include "scenes/scene_assets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/web_assets.h"
#include "engine/ui/ui.h"
#include "profile/game_manager.h"
#include "scenes/arena_view.h"
#include "profile/strings.h"

namespace {

const eng::Vec2 kBarSize{720, 36};
constexpr float kBarY = -120;
constexpr int kLabelFont = 56;
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.72f};
const eng::Color kBarBack{1, 1, 1, 0.18f};
const eng::Color kBarFill = eng::Color::FromBytes(255, 214, 102);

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

bool SceneAssetsReady(eng::Engine& e, const std::string& scene) {
  std::vector<std::string> wanted = SceneAssets(scene);
  if (wanted.empty()) return true;
  double share = eng::AssetsIn(wanted);
  if (share >= 1) {
    if (e.FindByName("SceneLoading")) eng::Trace::Event("scene_ready", {{"name", scene}});
    return true;
  }
  eng::WantAssets(wanted);
  ShowProgress(e, scene, share);
  return false;
}
