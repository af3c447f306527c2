// Every scene on a small phone and on screens of other shapes: each control a
// finger can reach has a touch area a thumb can hit (144 canvas pixels, 48 CSS
// pixels on a 360x640 phone, in both directions), no two touch areas meet,
// every text shows at 36 canvas pixels at least (12 CSS pixels there) and
// stays in its box, and on a screen with a notch and a home bar every control
// lies inside the safe area. The walk finds the controls and texts by
// enumerating the live widgets, so new buttons and scenes are covered as
// they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/text_cache.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "platform/ads.h"
#include "matches/online_service.h"
#include "profile/game_manager.h"
#include "scenes/scenes.h"
#include "support/press.h"
#include "stage_service.h"

namespace {

constexpr float kThumb = 144;   // canvas pixels: 48 CSS pixels on a 360x640 phone
constexpr float kSmallest = 36;  // canvas pixels: 12 CSS pixels there

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float W() const { return x1 - x0; }
  float H() const { return y1 - y0; }
  bool Meets(const Rect& o) const { return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f; }
  Rect Clip(const Rect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool Inside(const Rect& o) const { return x0 >= o.x0 - 0.5f && y0 >= o.y0 - 0.5f && x1 <= o.x1 + 0.5f && y1 <= o.y1 + 0.5f; }
};

// The canvas rectangle a node's local rectangle of that size covers.
Rect Bounds(const eng::Node* n, eng::Vec2 size) {
  Rect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      eng::Vec2 p = n->TransformPoint({size.x * sx, size.y * sy});
      r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    }
  return r;
}

struct ScreenCase {
  const char* name;
  eng::Screen screen;
};

eng::Screen Make(int w, int h, float left = 0, float top = 0, float right = 0, float bottom = 0) {
  eng::Screen s;
  s.width = w;
  s.height = h;
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  return s;
}

// 360x640 (9:16, 3 canvas pixels a CSS pixel); 390x844 with its notch (47
// CSS pixels) and home bar (34); a 3:4 tablet; a desktop window dragged wide.
const ScreenCase kScreens[] = {
    {"360x640", Make(1080, 1920)},
    {"390x844 notch", eng::Screen::Fill(390, 844, 0, 47, 0, 34)},
    {"3:4", Make(1440, 1920)},
    {"wide window", eng::Screen::Fill(1600, 900)},
};

class Walk {
 public:
  explicit Walk(const eng::Screen& s) : screen_(s) {
    plat::AdService::SetFill(true);
    RegisterGameScenes();
    env_.e().ui().SetScreen(s);
  }
  eng::Engine& e() { return env_.e(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      env_.Frames(1);
      plat::AdService::Tick(e());
    }
  }
  void Load(const std::string& scene) {
    ASSERT_TRUE(e().LoadSceneNow(scene)) << scene;
    Frames(3);
  }
  bool Press(const std::string& button) { return test_support::PressButton(e(), 7, button); }
  template <class F>
  bool RunUntil(F cond, int max) {
    return test_support::RunUntil(cond, [this] { Frames(1); }, max);
  }
  bool Showing(const std::string& name) {
    eng::Node* n = e().FindByName(name);
    return n && n->ActiveInHierarchy();
  }

  // Checks what shows now; `where` names the state in messages.
  void Check(const std::string& where) {
    const Rect screen{-screen_.width * 0.5f, -screen_.height * 0.5f, screen_.width * 0.5f, screen_.height * 0.5f};
    const Rect safe{screen.x0 + screen_.left, screen.y0 + screen_.bottom, screen.x1 - screen_.right,
                    screen.y1 - screen_.top};
    struct Reach {
      std::string name;
      Rect touch;
    };
    std::vector<Reach> reach;
    for (eng::Node* n : e().ui().WidgetNodesInDrawOrder()) {
      for (auto& c : n->Components()) {
        auto* w = dynamic_cast<eng::Widget*>(c.get());
        if (!w || !w->Enabled()) continue;
        if (auto* b = dynamic_cast<eng::Button*>(w)) {
          Rect touch = Bounds(n, b->TouchSize()).Clip(screen);
          if (touch.W() <= 0 || touch.H() <= 0) continue;  // off the screen (a card waiting above it)
          if (e().ui().TopAt({(touch.x0 + touch.x1) * 0.5f, (touch.y0 + touch.y1) * 0.5f}) != n) continue;
          ++controls_;
          EXPECT_GE(touch.W(), kThumb - 0.5f) << where << ": " << n->Name() << " is too narrow to hit";
          EXPECT_GE(touch.H(), kThumb - 0.5f) << where << ": " << n->Name() << " is too low to hit";
          EXPECT_TRUE(Bounds(n, b->size).Inside(safe)) << where << ": " << n->Name() << " is outside the safe area";
          for (const Reach& r : reach)
            EXPECT_FALSE(r.touch.Meets(touch)) << where << ": the touch areas of " << r.name << " and " << n->Name()
                                               << " meet";
          reach.push_back({n->Name(), touch});
          if (!b->label.empty()) CheckText(where, n, b->label, b->labelSize, b->size.x, true, 1, false);
        } else if (auto* t = dynamic_cast<eng::Text*>(w)) {
          if (t->Value().empty() || t->color.a <= 0) continue;
          CheckText(where, n, t->Value(), t->fontSize, t->size.x, t->bold, t->condense, t->fitWidth);
        }
      }
    }
  }

  int controls() const { return controls_; }
  int texts() const { return texts_; }

 private:
  // As the drawing layer draws it: narrower down to `condense`, then smaller with fit.
  void CheckText(const std::string& where, const eng::Node* n, const std::string& value, int size, float box,
                 bool bold, float condense, bool fit) {
    if (!fonts_.FontsAvailable()) return;
    const eng::TextCache::Entry& en = fonts_.Get(value, size, bold, {1, 1, 1, 1}, 0);
    float w = float(en.width), shown = float(size);
    if (box > 0 && w > box) {
      w *= std::max(std::clamp(condense, 0.5f, 1.0f), box / w);
      if (fit && w > box) {
        shown *= box / w;
        w = box;
      }
    }
    shown *= n->WorldScale().y;
    ++texts_;
    EXPECT_GE(shown, kSmallest - 0.5f) << where << ": " << n->Name() << " \"" << value << "\" shows at " << shown;
    EXPECT_LE(w, box + 1) << where << ": " << n->Name() << " \"" << value << "\" runs out of its box";
  }

  match_test::MatchEnv env_;
  eng::Screen screen_;
  eng::TextCache fonts_{nullptr, 64, true};
  int controls_ = 0, texts_ = 0;
};

// Every panel a scene keeps hidden that takes the whole screen's touches
// (download and reward panels, the rate prompt...), shown alone in turn.
void CheckHiddenPanels(Walk& w, const std::string& scene) {
  std::vector<eng::Node*> hidden;
  for (auto& n : w.e().Nodes())
    if (!n->IsDestroyed() && !n->ActiveSelf() && n->Parent() && n->Parent()->ActiveInHierarchy())
      if (auto* p = n->Get<eng::Widget>(); p && p->blocksPointers) hidden.push_back(n.get());
  for (eng::Node* n : hidden) {
    n->SetActive(true);
    w.Frames(1);
    w.Check(scene + " with " + n->Name());
    n->SetActive(false);
    w.Frames(1);
  }
}

class ControlsReach : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ControlsReach, EveryScene) {
  Walk w(GetParam().screen);
  // Each scene as it opens, with every hidden panel it has.
  for (const std::string& scene : eng::Engine::SceneNames()) {
    w.Load(scene);
    w.Check(scene);
    CheckHiddenPanels(w, scene);
  }

  // The shop's rewarded ad, its skip and its close.
  w.Load("Shop");
  w.Frames(61);  // the rewarded ad asked for at start has loaded
  ASSERT_TRUE(w.Press("WatchAd"));
  ASSERT_TRUE(w.RunUntil([&] { return w.Showing("AdSkip"); }, 600));
  w.Check("rewarded ad");
  ASSERT_TRUE(w.RunUntil([&] { return w.Showing("AdClose"); }, 3000));
  w.Check("rewarded ad, earned");
  ASSERT_TRUE(w.Press("AdClose"));
  w.Frames(1);
  w.Check("Shop after the reward");

  // A running match, then its pause panel, and on again.
  auto matchAndPause = [&](const std::string& scene) {
    w.Frames(5);
    w.Check(scene + " match");
    ASSERT_TRUE(w.Press("Pause"));
    w.Frames(2);
    w.Check(scene + " pause");
    ASSERT_TRUE(w.Press("Resume"));
  };

  // Single play: the match, its pause panel, the result card under its ad.
  w.Load("PlayerVsComputer");
  ASSERT_TRUE(w.Press("Select"));
  matchAndPause("PlayerVsComputer");
  ASSERT_TRUE(w.RunUntil([&] { return w.Showing("AdClose"); }, 20000));
  w.Check("interstitial ad");
  ASSERT_TRUE(w.Press("AdClose"));
  w.Frames(40);  // the card drops in
  w.Check("PlayerVsComputer result");

  // Two players: both choose, the match, the pause panel, the result.
  w.Load("PlayerVsPlayer");
  ASSERT_TRUE(w.Press("P1Select"));
  ASSERT_TRUE(w.Press("P2Select"));
  matchAndPause("PlayerVsPlayer");
  ASSERT_TRUE(w.RunUntil([&] { return w.Showing("ResultScreen") && w.e().TimeScale() == 0; }, 20000));
  if (w.Showing("AdClose")) {
    ASSERT_TRUE(w.Press("AdClose"));
  }
  w.Frames(2);
  w.Check("PlayerVsPlayer result");

  // Online: the menu, the keypad, the waiting host, the ready panel before
  // and after Select, the words of a failure, in both languages.
  StageService online;
  OnlineService::Set(&online);
  for (const char* lang : {"English", "Korean"}) {
    GameManager::Instance().SetLanguage(lang);
    online.now = OnlineService::Stage::Idle;
    online.confirmed = false;
    w.Load("Online");
    w.Check(std::string("Online menu ") + lang);
    ASSERT_TRUE(w.Press("Join"));
    w.Frames(2);
    for (const char* k : {"CodeK", "CodeX", "CodeP"}) ASSERT_TRUE(w.Press(k));
    w.Frames(2);
    w.Check(std::string("Online keypad ") + lang);
    ASSERT_TRUE(w.Press("Cancel"));
    w.Frames(2);
    ASSERT_TRUE(w.Press("Host"));
    w.Frames(2);
    w.Check(std::string("Online room ") + lang);
    online.now = OnlineService::Stage::Paired;
    w.Frames(2);
    w.Check(std::string("Online ready ") + lang);
    ASSERT_TRUE(w.Press("Select"));
    w.Frames(2);
    w.Check(std::string("Online ready, selected ") + lang);
    for (auto f : {OnlineService::Failure::Unreachable, OnlineService::Failure::NoSuchRoom, OnlineService::Failure::Full,
                   OnlineService::Failure::Refused, OnlineService::Failure::Version, OnlineService::Failure::NoRelay,
                   OnlineService::Failure::Malformed, OnlineService::Failure::RelayMalformed}) {
      online.now = OnlineService::Stage::Over;
      online.fail = f;
      w.Frames(2);
      w.Check(std::string("Online message ") + lang);
    }
    // The match of this device: its own buttons, pause, the end panel.
    w.Load("OnlineMatch");
    w.Check(std::string("OnlineMatch ") + lang);
    CheckHiddenPanels(w, "OnlineMatch");
  }
  OnlineService::Set(nullptr);
  GameManager::Instance().SetLanguage("English");

  EXPECT_GT(w.controls(), 60);  // the walk found the controls at all
  EXPECT_GT(w.texts(), 100);
}

INSTANTIATE_TEST_SUITE_P(Screens, ControlsReach, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                           std::string n;
                           for (const char* c = i.param.name; *c; ++c) n += std::isalnum(*c) ? *c : '_';
                           return n;
                         });

}  // namespace
