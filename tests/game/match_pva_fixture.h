#pragma once
// A single-player match controller wired to bare widgets and a computer
// stand-in that records what the match asks of it; no human fighter, so only
// the match's own rules show.
#include <string>
#include <vector>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/ai_hooks.h"
#include "fighters/messages.h"
#include "match_test_util.h"
#include "matches/pva_game_controller.h"
#include "platform/ads.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "scenes/templates.h"

namespace pva_test {

// It is a component so that it can sit on a node, and an AiHooks so that the controller can hold
// it as its opponent. Initiate, OnGameEnd and OnContinue only count their calls, which lets a test
// check that each came exactly as often as expected. Grabs are ignored and both buff durations
// stay 0.
class FakeComputer : public eng::Component, public AiHooks {
 public:
  // Null until the fixture's set-up lambda assigns it; RobotHolder hands it out unchecked.
  eng::Node* holder = nullptr;
  int initiated = 0, ended = 0, continued = 0;
  void OnPlayerGrab(eng::Vec3, eng::Vec3) override {}
  float BlueDuration() const override { return 0; }
  float RedDuration() const override { return 0; }
  void Initiate(eng::Template) override { ++initiated; }
  void OnGameEnd() override { ++ended; }
  void OnContinue() override { ++continued; }
  eng::Node* RobotHolder() const override { return holder; }
};

// Owns the skin of that catalogue index (by its English name).
inline void Own(int skin) { GameManager::Instance().SkinUnlock().push_back(GameConsts::Skins[size_t(skin)].SkinName_EN); }

struct PvaFixture : match_test::MatchFixture {
  PVAGameController* c = nullptr;
  FakeComputer* com = nullptr;
  eng::Node* node = nullptr;

  explicit PvaFixture(float gameTime = 60, const std::string& lang = "English") : MatchFixture(lang) {
    eng::Engine& e = env.e();
    auto* ready = W<eng::Panel>("ReadyUI");
    auto* btns = W<eng::Panel>("Btns", ready->node());
    auto* preview = W<eng::Image>("SkinPreview", ready->node());
    auto* game = W<eng::Panel>("GameUI");
    auto* result = W<eng::Panel>("ResultUI");
    // Unscaled time keeps the result card's animator running while the time scale is 0.
    result->node()->Add<eng::Animator>([](eng::Animator& a) { a.useUnscaledTime = true; });
    auto* pause = W<eng::Panel>("PauseUI");
    auto* rate = W<eng::Panel>("RateUsUI");
    std::vector<eng::Text*> texts;
    // The order matters: the controller's set-up below picks these up by index, 0 for the score, 1
    // for the timer and 2 for the ten-second text.
    for (const char* n : {"PlayerScoreText", "TimerText", "TimerText_10sec"}) texts.push_back(W<eng::Text>(n, game->node()));
    auto* resScore = W<eng::Text>("ResultScoreText", result->node());
    auto* resGold = W<eng::Text>("ResultGoldText", result->node());
    auto* badge = W<eng::Image>("ResultHighScore", result->node());
    // Hidden from the start, like the trophy panel below, so that a visible badge can only come
    // from the match.
    badge->node()->SetActive(false);
    auto* btnAds = W<eng::Button>("Continue", result->node());
    auto* newTrophy = W<eng::Panel>("NewTrophy", result->node());
    newTrophy->node()->SetActive(false);
    auto* newTrophyImage = W<eng::Image>("NewTrophyImage", newTrophy->node());
    auto* newTrophyCaption = W<eng::Text>("NewTrophyCaption", newTrophy->node());
    auto* newTrophyName = W<eng::Text>("NewTrophyName", newTrophy->node());
    auto* window = W<eng::Image>("RateUsWindow", rate->node());
    auto* yes = W<eng::Image>("RateYes", rate->node());
    auto* no = W<eng::Image>("RateNo", rate->node());

    eng::Node* comNode = e.CreateNode("Computer");
    comNode->SetTag("Computer");
    eng::Node* holder = e.CreateNode("Zorboquix", comNode);
    holder->SetLocalPosition({1.5f, 12, 0});
    com = comNode->Add<FakeComputer>([&](FakeComputer& f) { f.holder = holder; });

    node = e.CreateNode("GameController");
    node->SetTag("GameController");
    // The lambda captures the constructor's locals by reference, so it has to run inside Add,
    // before they go out of scope. The computer must exist by then too, because com is copied
    // here.
    c = node->Add<PVAGameController>([&](PVAGameController& p) {
      // One template per catalogue entry keeps every skin index valid; all of them build the same
      // bare node.
      p.Zorboquixs = std::vector<eng::Template>(GameConsts::Skins.size(), [](eng::Engine& en) { return en.CreateNode("Robot"); });
      p.buffGenInterval = 8;
      // The node names are what AliveNamed counts, so a test can tell the blue buffs from the red
      // ones.
      p.bluePrefab = [](eng::Engine& en) { return en.CreateNode("BlueBuff"); };
      p.redPrefab = [](eng::Engine& en) { return en.CreateNode("RedBuff"); };
      p.minionPrefabs = MinionTemplates();
      p.playerSkin = preview;
      p.skins = StandInSkins();
      p.ReadyUI = ready;
      p.GameUI = game;
      p.ResultUI = result;
      p.PauseUI = pause;
      p.RateUsUI = rate;
      p.Btns = btns;
      p.com = com;
      p.PVAGameTime = gameTime;
      p.PlayerScoreText = texts[0];
      p.TimerText = texts[1];
      p.TimerText_10sec = texts[2];
      p.ResultScoreText = resScore;
      p.ResultGoldText = resGold;
      p.ResultHighScore = badge;
      p.RateUsWindow = window;
      p.RateYes = yes;
      p.RateNo = no;
      // In each pair index 0 is the "_kr" image and index 1 the "_en" one; the differing names
      // show which was picked.
      p.RateWindowImg = {eng::Sprite{"window_kr"}, eng::Sprite{"window_en"}};
      p.RateYesImg = {eng::Sprite{"yes_kr"}, eng::Sprite{"yes_en"}};
      p.RateNoImg = {eng::Sprite{"no_kr"}, eng::Sprite{"no_en"}};
      p.goldEffect = GoldEffectTemplate();
      p.BtnAds = btnAds;
      p.NewTrophy = newTrophy;
      p.NewTrophyImage = newTrophyImage;
      p.NewTrophyCaption = newTrophyCaption;
      p.NewTrophyName = newTrophyName;
      p.TrophyImg = {eng::Sprite{"trophy1"}, eng::Sprite{"trophy2"}, eng::Sprite{"trophy3"}, eng::Sprite{"trophy4"},
                     eng::Sprite{"trophy5"}};
    });
  }
  void Start() {
    // One frame runs first, so the match is at its ready card before a skin is chosen.
    env.Frames(1);
    c->SelectSkin();
  }
  void Score(int p, int times = 1) {
    // Sends one message per point award instead of a sum, so p = 2 with times = 3 arrives as three
    // awards of 2.
    for (int i = 0; i < times; ++i) env.e().Send(node, msg::GetScore, p);
  }
  void Gold(int amount, eng::Vec3 at = {}) { env.e().Send(node, msg::GetGold, eng::ValueAt{amount, at}); }
  // Only the position counts for a minion, so the amount is sent as 0.
  void Minion(eng::Vec3 at = {}) { env.e().Send(node, msg::GetMinion, eng::ValueAt{0, at}); }
  // Frames until the clock has run out and the card has shown; returns how many.
  int RunToResult(int limit = 20000) {
    int n = 0;
    // The limit ends the loop if the card never shows; a return value equal to limit therefore
    // points to a match that did not finish. A card that is already up gives 0. At 60 frames a
    // second the default covers about 333 seconds, well beyond the default 60-second match.
    while (!Shown(c->ResultUI) && n < limit) {
      env.Frames(1);
      ++n;
    }
    return n;
  }
  int AliveNamed(const std::string& name) { return match_test::AliveNamed(env.e(), name); }
};

}  // namespace pva_test
