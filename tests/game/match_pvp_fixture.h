/*
 * Builds a two-player match by hand so that tests can drive the controller without loading a
 * scene. The constructor makes the panels, pictures and texts, then adds the controller and hands
 * it pointers to them. Tests then run one frame so the controller starts, call StartMatch, and
 * step frames or send scores while reading the same widgets back through c.
 */
#pragma once
// A two-player match controller wired to bare widgets; no fighters, so only
// the match's own rules show.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/messages.h"
#include "match_test_util.h"
#include "matches/pvp_game_controller.h"
#include "profile/game_consts.h"

namespace pvp_test {

using match_test::MatchEnv;

struct PvpFixture : match_test::MatchFixture {
  PVPGameController* c = nullptr;
  eng::Node* node = nullptr;
  std::vector<eng::Panel*> panels;

  explicit PvpFixture(float gameTime = 60) {
    eng::Engine& e = env.e();
    auto* ready = W<eng::Panel>("ReadyUI");
    auto* game = W<eng::Panel>("GameUI");
    auto* result = W<eng::Panel>("ResultUI");
    auto* pause = W<eng::Panel>("PauseUI");
    pause->node()->SetActive(false);
    auto* p1b = W<eng::Panel>("P1SBtns", ready->node());
    auto* p2b = W<eng::Panel>("P2SBtns", ready->node());
    auto* card = W<eng::Image>("ResultScreen", result->node());
    std::vector<eng::Image*> pics;
    // The order matters: pics[0] to pics[3] are handed to the controller by position below.
    for (const char* n : {"RedWin", "BlueWin", "Draw1", "Draw2"}) {
      pics.push_back(W<eng::Image>(n, card->node()));
      pics.back()->node()->SetActive(false);
    }
    auto* bar = W<eng::Image>("ResultDecoBar", card->node());
    auto* score = W<eng::Text>("ResultScore", card->node());
    std::vector<eng::Text*> texts;
    // Also matched by position, texts[0] to texts[5].
    for (const char* n : {"P1ScoreText", "P2ScoreText", "TimerText1", "TimerText2", "TimerText_10sec_1",
                          "TimerText_10sec_2"})
      texts.push_back(W<eng::Text>(n, game->node()));
    auto* prev1 = W<eng::Image>("P1Preview", ready->node());
    auto* prev2 = W<eng::Image>("P2Preview", ready->node());

    node = e.CreateNode("GameController");
    node->SetTag("GameController");
    // The lambda captures the constructor's locals by reference, so it must run before the
    // constructor returns.
    c = node->Add<PVPGameController>([&](PVPGameController& p) {
      // In seconds: at 60 frames a second the first buffs are due after about 480 frames of play.
      p.buffGenInterval = 8;
      // Bare nodes with fixed names, so AliveNamed can count the buffs.
      p.bluePrefab = [](eng::Engine& en) { return en.CreateNode("BlueBuff"); };
      p.redPrefab = [](eng::Engine& en) { return en.CreateNode("RedBuff"); };
      p.rPlayer1Skin = prev1;
      p.rPlayer2Skin = prev2;
      p.skins = StandInSkins();
      p.ReadyUI = ready;
      p.GameUI = game;
      p.ResultUI = result;
      p.P1SBtns = p1b;
      p.P2SBtns = p2b;
      p.P1ScoreText = texts[0];
      p.P2ScoreText = texts[1];
      p.TimerText1 = texts[2];
      p.TimerText2 = texts[3];
      p.TimerText_10sec_1 = texts[4];
      p.TimerText_10sec_2 = texts[5];
      p.PauseUI = pause;
      p.ResultScore = score;
      p.RedWin = pics[0];
      p.BlueWin = pics[1];
      p.Draw1 = pics[2];
      p.Draw2 = pics[3];
      p.ResultScreen = card;
      p.ResultDecoBar = bar;
      p.PVPGameTime = gameTime;
    });
  }
  // Play begins only once both seats have confirmed.
  void StartMatch() {
    c->SelectSkin(1);
    c->SelectSkin(2);
  }
  // Runs frames until the result card shows; returns how many it took.
  int RunToResult(int limit = 10000) {
    // Returns 0 if the card is already up, and limit if it never shows, so a stuck match cannot
    // hang the test.
    int n = 0;
    while (!Shown(c->ResultUI) && n < limit) {
      env.Frames(1);
      ++n;
    }
    return n;
  }
  // Sends one message per point, so streak announcements follow each one; p is passed on
  // unchecked.
  void Score(int p, int times) {
    for (int i = 0; i < times; ++i) env.e().Send(node, msg::GetScore, p);
  }
  int AliveNamed(const std::string& name) { return match_test::AliveNamed(env.e(), name); }
};

}  // namespace pvp_test
