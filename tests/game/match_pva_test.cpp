// The single-player match controller: start-up, the clock and the minions,
// scoring and gold, the result and its payment, the continue, restart and the
// rate prompt, Escape, and the tamper detector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "fighters/messages.h"
#include "match_pva_fixture.h"
#include "platform/guarded.h"
#include "platform/prefs.h"
#include "scenes/scenes.h"
#include "services/sound_ids.h"

using match_test::Count;
using match_test::EventFields;
using match_test::Field;
using pva_test::Own;
using pva_test::PvaFixture;

namespace {

std::vector<std::string> Said() { return EventFields("announce", "id"); }
// The last line said, or "(nothing)": a check on it fails instead of reading an empty list.
std::string LastSaid() {
  const auto said = Said();
  return said.empty() ? "(nothing)" : said.back();
}

}  // namespace

// The first frame must set up the whole ready state by itself, whatever state the panels and the
// time scale were left in.
TEST(MatchPvaStart, ReadyPanelClockAndRatePicturesByLanguage) {
  for (const char* lang : {"Korean", "English"}) {
    SCOPED_TRACE(lang);
    PvaFixture f(60, lang);
    GameManager::Instance().SetPlayerSkin(0, SkinList(5));
    Own(9);   // +2 s of play
    Own(11);  // +3 s
    // Two panels are switched on and time is slowed beforehand, so the checks below fail if
    // start-up merely trusts what it finds.
    f.c->GameUI->node()->SetActive(true);
    f.c->RateUsUI->node()->SetActive(true);
    f.env.e().SetTimeScale(0.5);
    f.env.Frames(1);
    EXPECT_TRUE(f.Shown(f.c->ReadyUI));
    for (eng::Widget* w : {(eng::Widget*)f.c->GameUI, (eng::Widget*)f.c->ResultUI, (eng::Widget*)f.c->PauseUI,
                           (eng::Widget*)f.c->RateUsUI})
      EXPECT_FALSE(f.Shown(w)) << w->node()->Name();
    EXPECT_EQ(f.c->playerSkin->sprite.path, "p5");
    // 60 s of play plus 2 and 3 from the two skins.
    EXPECT_FLOAT_EQ(f.c->TimeLeft(), 65);
    EXPECT_EQ(f.c->PlayerScoreText->Value(), "0");
    EXPECT_EQ(f.env.e().TimeScale(), 1.0);
    EXPECT_TRUE(f.c->CanContinue());
    EXPECT_FALSE(f.c->Playing());
    // The wait for the first minion is somewhere from 5 to 7 s, so only its range can be checked.
    EXPECT_GE(f.c->MinionTimer(), 5.0f);
    EXPECT_LE(f.c->MinionTimer(), 7.0f);
    const std::string suffix = std::string(lang) == "Korean" ? "_kr" : "_en";
    EXPECT_EQ(f.c->RateUsWindow->sprite.path, "window" + suffix);
    EXPECT_EQ(f.c->RateYes->sprite.path, "yes" + suffix);
    EXPECT_EQ(f.c->RateNo->sprite.path, "no" + suffix);
    // Nothing runs before the select button.
    f.env.Frames(120);
    EXPECT_FLOAT_EQ(f.c->TimeLeft(), 65);
  }
}

TEST(MatchPvaStart, SelectStartsBothFightersAndWelcomes) {
  PvaFixture f;
  f.env.Frames(1);
  // The skin is gained after start-up, yet the next button finds it: ownership is looked up at the
  // press.
  Own(3);
  f.c->ChangePlayerSkin("next");
  EXPECT_EQ(GameManager::Instance().PlayerSkin(), SkinList(3));
  EXPECT_EQ(f.c->playerSkin->sprite.path, "p3");
  f.c->SelectSkin();
  EXPECT_TRUE(f.c->Playing());
  EXPECT_FALSE(f.Shown(f.c->Btns));
  EXPECT_FALSE(f.Shown(f.c->ReadyUI));
  EXPECT_TRUE(f.Shown(f.c->GameUI));
  EXPECT_EQ(f.com->initiated, 1);
  EXPECT_EQ(Said(), std::vector<std::string>{ToString(AnnounceScript::Welcome)});
  // One click comes from changing the skin and one from selecting it.
  EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::Button)), 2);
  // First frame of play: 59.98 shows as 60, no last-seconds text.
  f.env.Frames(1);
  EXPECT_EQ(f.c->TimerText->Value(), "60");
  EXPECT_EQ(f.c->TimerText_10sec->Value(), "");
}

TEST(MatchPvaPlay, LastSecondsTextIsHalfSeeThrough) {
  PvaFixture f(12);
  f.Start();
  // 150 frames are 2.5 s, taken off the 12 s clock.
  f.env.Frames(150);  // 9.5 s left
  EXPECT_EQ(f.c->TimerText_10sec->Value(), "9.5");
  EXPECT_FLOAT_EQ(f.c->TimerText_10sec->color.a, 0.5f);
  EXPECT_NEAR(f.c->TimerText_10sec->color.g, 0.95f, 1e-3);
}

TEST(MatchPvaPlay, OneMinionAtATimeAndPausedWhileOnTheField) {
  // A 600 s clock keeps the match from ending during the long waits below.
  PvaFixture f(600);
  f.Start();
  const float delay = f.c->MinionTimer();
  int frames = 0;
  // The longest wait is 7 s, or 420 frames, so the limit of 1000 is reached only if no minion
  // comes at all.
  while (f.AliveNamed("Minion0") == 0 && frames < 1000) {
    f.env.Frames(1);
    ++frames;
  }
  // A delay of 5.5 s means 330 frames; one frame of slack covers rounding in the summed frame
  // times.
  EXPECT_NEAR(frames, int(std::ceil(delay * 60)), 1);
  EXPECT_TRUE(f.c->MinionAlive());
  // While it stays on the field the countdown stands still: no second minion.
  const float next = f.c->MinionTimer();
  // 15 s, more than twice the longest delay, so a countdown that still ran would have run out.
  f.env.Frames(900);
  EXPECT_FLOAT_EQ(f.c->MinionTimer(), next);
  EXPECT_EQ(f.AliveNamed("Minion0"), 1);
  // Taken by the computer: off the field, nobody paid, the next one comes after its delay.
  f.env.e().Send(f.node, msg::GetMinionByCom);
  EXPECT_FALSE(f.c->MinionAlive());
  EXPECT_EQ(f.c->MatchGold(), 0);
  EXPECT_EQ(f.c->MinionCount(), 0);
  // The delay of the next minion was already set while the first stood on the field, so the value
  // read then still holds. Two frames are added for rounding.
  f.env.Frames(int(next * 60) + 2);
  EXPECT_TRUE(f.c->MinionAlive());
  // Paused, the countdown and the clock stand still.
  f.env.e().Send(f.node, msg::GetMinionByCom);
  // Lets the new countdown get under way before the pause, so a timer caught in mid-run is what
  // has to stand still.
  f.env.Frames(10);
  f.env.PressKey("Escape");
  EXPECT_TRUE(f.Shown(f.c->PauseUI));
  const float t = f.c->MinionTimer(), left = f.c->TimeLeft();
  // 10 s of frames, longer than any minion delay.
  f.env.Frames(600);
  EXPECT_FLOAT_EQ(f.c->MinionTimer(), t);
  EXPECT_FLOAT_EQ(f.c->TimeLeft(), left);
  f.env.PressKey("Escape");
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  // The pause and resume buttons must have the same effect as the Escape key above.
  f.c->OnPause();
  EXPECT_TRUE(f.Shown(f.c->PauseUI));
  f.c->OnResume();
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
}

// The tier rises at 3 and again at 6 minions taken by the human and then stays: 14 still gives the
// third tier. Minions taken by the computer do not count, so 2 against 10 is still the lowest
// tier.
TEST(MatchPvaGold, MinionTierAndPayFollowTheHumansOwnCount) {
  // Minions taken by the human before, by the computer before -> tier and pay of the next.
  struct Case { int human, computer, tier, pay; };
  for (Case tc : {Case{0, 0, 0, 10}, Case{2, 10, 0, 10}, Case{3, 0, 1, 20}, Case{5, 4, 1, 20}, Case{6, 0, 2, 30},
                  Case{14, 0, 2, 30}}) {
    SCOPED_TRACE(tc.human);
    PvaFixture f(600);
    f.Start();
    // The messages alone move the counts; no minion has to be on the field for them.
    for (int i = 0; i < tc.computer; ++i) f.env.e().Send(f.node, msg::GetMinionByCom);
    for (int i = 0; i < tc.human; ++i) f.Minion();
    // Read after the earlier minions have been paid, so that the difference below is the pay of
    // one minion.
    const int before = f.c->MatchGold();
    EXPECT_EQ(f.c->MinionCount(), tc.human);
    // The next minion created is of that tier...
    f.env.Frames(7 * 60 + 2);
    EXPECT_EQ(f.AliveNamed("Minion" + std::to_string(tc.tier)), 1);
    // ... and taking it pays that tier.
    f.Minion({2, -1, 0});
    // The pay goes by the count before this catch. With 2 taken, the third pays 10, although it
    // brings the count to the next tier.
    EXPECT_EQ(f.c->MatchGold() - before, tc.pay);
    EXPECT_FALSE(f.c->MinionAlive());
  }
}

// A catch changes score, gold and clock at once, while its floating number waits. The gold follows
// the human's total catches, but the announcements follow the run since the computer's last catch.
TEST(MatchPvaScore, HumanCatchesPayKillGoldAddTimeAndFloatAtTheComputer) {
  PvaFixture f(600);
  f.Start();
  f.env.Frames(1);
  const float left = f.c->TimeLeft();
  // Drops the welcome, so that the list of announcements below starts with the first catch.
  eng::Trace::Captured().clear();
  f.Score(2, 3);
  EXPECT_EQ(f.c->PlayerScore(), 3);
  EXPECT_EQ(f.c->PlayerScoreText->Value(), "3");
  EXPECT_EQ(f.c->MatchGold(), 10 + 20 + 30);  // at once
  // Each of the three catches adds 5 s.
  EXPECT_FLOAT_EQ(f.c->TimeLeft(), left + 15);
  EXPECT_EQ(Said(), (std::vector<std::string>{ToString(AnnounceScript::FirstBlood), ToString(AnnounceScript::DoubleKill),
                                              ToString(AnnounceScript::TripleKill)}));
  // The numbers float up 0.3 s later, where the computer's robot is.
  f.env.Frames(17);
  EXPECT_TRUE(EventFields("gold", "amount").empty());
  f.env.Frames(2);
  EXPECT_EQ(EventFields("gold", "amount"), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(EventFields("gold", "x"), (std::vector<std::string>(3, "1.5")));
  EXPECT_EQ(EventFields("gold", "y"), (std::vector<std::string>(3, "12")));
  // The computer's catch ends the run: shutdown, nothing changes for the human.
  f.Score(0);
  EXPECT_EQ(LastSaid(), ToString(AnnounceScript::Shutdown));
  EXPECT_EQ(f.c->ComScore(), 1);
  EXPECT_EQ(f.c->PlayerScore(), 3);
  EXPECT_EQ(f.c->MatchGold(), 60);
  f.Score(0);
  f.Score(2);
  EXPECT_EQ(LastSaid(), ToString(AnnounceScript::KillEnemy));
  // The fourth catch pays 40 although the computer broke the run: the gold steps up with the
  // total, only the words start over.
  EXPECT_EQ(f.c->MatchGold(), 60 + 40);
  // Another number only announces.
  f.Score(7);
  EXPECT_EQ(f.c->PlayerScore(), 4);
  EXPECT_EQ(f.c->ComScore(), 2);
}

// First blood is given once in a match, to whichever side catches first, so the human's first
// catch here is an ordinary kill. A run of one is too short for a shutdown, so the computer's
// second catch is announced as killed by enemy.
TEST(MatchPvaScore, ComputersFirstCatchIsFirstBloodThenKilledByEnemy) {
  PvaFixture f;
  f.Start();
  f.Score(0);
  f.Score(2);
  f.Score(0);
  EXPECT_EQ(Said(), (std::vector<std::string>{ToString(AnnounceScript::Welcome), ToString(AnnounceScript::FirstBlood),
                                              ToString(AnnounceScript::KillEnemy),
                                              ToString(AnnounceScript::KilledByEnemy)}));
}

TEST(MatchPvaGold, BuffGoldFloatsWhereTheBuffWas) {
  PvaFixture f;
  f.Start();
  eng::Trace::Captured().clear();
  // Unlike kill gold, this number appears in the same call: the checks below run no frame in
  // between.
  f.Gold(20, {-5.2f, 0, 0});
  EXPECT_EQ(f.c->MatchGold(), 20);
  EXPECT_EQ(EventFields("gold", "amount"), std::vector<std::string>{"20"});
  EXPECT_EQ(EventFields("gold", "x"), std::vector<std::string>{"-5.2"});
  EXPECT_EQ(f.AliveNamed("GoldEffect"), 1);
}

TEST(MatchPvaResult, PaysGoldWithItsBonusRoundedHalfToEven) {
  // Match gold, owned gold-bonus skins (2.5 % each for 1..4, 5 % for 5) -> bonus.
  struct Case { int gold; std::vector<int> skins; int bonus; };
  // Halves go to the even number: 2.5 becomes 2 and 7.5 becomes 8, while 3.75 simply rounds to 4.
  // The percentages add up before rounding: skins 1 and 5 give 7.5 % of 100. Skin 16 pays 9 on 90
  // and nothing on an empty match.
  for (const Case& tc : {Case{150, {1}, 4}, Case{100, {1}, 2}, Case{100, {1, 5}, 8}, Case{0, {16}, 0},
                         Case{100, {}, 0}, Case{90, {16}, 9}}) {
    SCOPED_TRACE(tc.gold);
    PvaFixture f(1);
    for (int s : tc.skins) Own(s);
    // Gold held before the match shows that the payment is added to the balance, and that the card
    // leaves the earlier 500 out.
    GameManager::Instance().AddGold(500);
    f.Start();
    f.Gold(tc.gold);
    int frames = 0;
    while (f.c->Playing() && frames < 200) {
      f.env.Frames(1);
      ++frames;
    }
    // The opponent is stopped and the closing sound played as soon as the clock ends, a second
    // before the card and the payment.
    EXPECT_EQ(f.com->ended, 1);
    EXPECT_EQ(Count(EventFields("sfx", "id"), ToString(Sfx::GameOver)), 1);
    // Nothing is paid in the first second.
    EXPECT_EQ(GameManager::Instance().Gold(), 500);
    EXPECT_TRUE(f.Shown(f.c->GameUI));
    // The card comes exactly 60 frames, one second, after play stops.
    EXPECT_EQ(f.RunToResult(), 60);
    EXPECT_EQ(f.c->BonusGold(), tc.bonus);
    EXPECT_EQ(GameManager::Instance().Gold(), 500 + tc.gold + tc.bonus);
    EXPECT_EQ(f.c->ResultGoldText->Value(), std::to_string(tc.gold + tc.bonus));
    EXPECT_FALSE(f.Shown(f.c->GameUI));
  }
}

// The result comes in two stages: first the score, badge, achievement and payment with time still
// running, then a second later the freeze, the card's drop and the ad.
TEST(MatchPvaResult, BestScoreBadgeAchievementsThenFreezeAndAskForAnAd) {
  PvaFixture f(1);
  GameManager::Instance().SetHighScore(2);
  f.Start();
  f.Score(2, 3);
  f.RunToResult();
  EXPECT_EQ(f.c->ResultScoreText->Value(), "3");
  EXPECT_EQ(GameManager::Instance().HighScore(), 3);
  EXPECT_TRUE(f.Shown(f.c->ResultHighScore));
  EXPECT_EQ(EventFields("achievement", "id").size(), 1u);
  EXPECT_TRUE(f.c->BtnAds->interactable);
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  auto* anim = f.c->ResultUI->node()->Get<eng::Animator>();
  EXPECT_NE(anim->State(), "DrawResultCardDown");
  // One second later: frozen, the card drops in, the interstitial is asked for.
  f.env.Frames(59);
  // One frame short of the second, so a freeze that comes too early is caught as well as one too
  // late.
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  f.env.Frames(1);
  EXPECT_EQ(f.env.e().TimeScale(), 0.0);
  EXPECT_EQ(anim->State(), "DrawResultCardDown");
  // No ad is available here, so the logged failure is the sign that one was asked for.
  EXPECT_EQ(Count(EventFields("log", "text"), "fail ShowInterstitialAd"), 1);
  // It runs on unscaled time.
  f.env.Frames(10);
  // 10 frames are about 0.17 s; the animation could not have moved on with the time scale at 0 if
  // it used game time.
  EXPECT_GT(anim->StateTime(), 0.1);
}

// Equalling the best is not beating it: 3 against 3 gives no badge.
TEST(MatchPvaResult, ScoreNotAboveTheBestLeavesTheBadgeOff) {
  PvaFixture f(1);
  GameManager::Instance().SetHighScore(3);
  f.Start();
  f.Score(2, 3);
  f.RunToResult();
  EXPECT_FALSE(f.Shown(f.c->ResultHighScore));
  EXPECT_EQ(GameManager::Instance().HighScore(), 3);
}

// Follows the money over two results. The first payout is saved and stays; the second brings the
// balance to what the whole match is worth, instead of paying the first part again.
TEST(MatchPvaContinue, OnceWithThirtySecondsAndTheMatchGoldPaidOnce) {
  PvaFixture f(1);
  Own(1);  // 2.5 %
  GameManager::Instance().AddGold(1000);
  GameManager::Instance().SetHighScore(1);
  f.Start();
  f.Score(2, 2);  // 30 gold, 11 s on the clock
  f.Gold(120);    // 150
  f.RunToResult();
  f.env.Frames(60);
  // 2.5 % of 150 is 3.75, paid as 4.
  EXPECT_EQ(GameManager::Instance().Gold(), 1000 + 150 + 4);
  EXPECT_TRUE(f.Shown(f.c->ResultHighScore));

  f.c->FinishedViewAds();
  EXPECT_TRUE(f.c->Playing());
  EXPECT_FALSE(f.c->CanContinue());
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  EXPECT_TRUE(f.Shown(f.c->GameUI));
  EXPECT_FALSE(f.Shown(f.c->ResultUI));
  // The clock is set to 30 s, whatever the match had at its start.
  EXPECT_NEAR(f.c->TimeLeft(), 30, 0.05);
  EXPECT_EQ(GameManager::Instance().Gold(), 1000 + 150 + 4);  // the first payout stays saved
  EXPECT_EQ(f.com->continued, 1);
  // The scores, the gold and the streak carry on.
  f.Score(2);
  // Two catches before the continue and one after it make three in a row, so the run was not
  // reset.
  EXPECT_EQ(LastSaid(), ToString(AnnounceScript::TripleKill));
  // The third catch of the match pays 30 on top of 150; a count started anew would have paid 10.
  EXPECT_EQ(f.c->MatchGold(), 180);
  // Second result: the whole match once, its bonus worked out anew; no second continue.
  const int frames = f.RunToResult();
  // 30 s from the continue and 5 s for the catch, then the usual second before the card.
  EXPECT_NEAR(frames, (35 + 1) * 60, 3);
  // The whole match is worth 184 and 154 was paid before, so the second result adds 30.
  EXPECT_EQ(GameManager::Instance().Gold(), 1000 + 180 + 4);  // 4.5 -> 4
  EXPECT_EQ(f.c->ResultGoldText->Value(), "184");
  EXPECT_FALSE(f.c->BtnAds->interactable);
  EXPECT_TRUE(f.Shown(f.c->ResultHighScore));  // the first result's badge stays
  EXPECT_EQ(f.com->ended, 2);
  f.env.Frames(60);
  // The continue does not use up the ad of the result: each of the two cards asks for its own, a
  // second after it shows.
  EXPECT_EQ(Count(EventFields("log", "text"), "fail ShowInterstitialAd"), 2);
}

TEST(MatchPvaRestart, RatePromptConditions) {
  // best before, score, "AlreadyRate" -> prompt shown on restart
  struct Case { int best; int score; const char* rated; bool prompt; };
  // The prompt needs a score of at least 10 that is also a new best, from a player not marked as
  // having rated. 9 is a new best but too low, and 15 does not beat 20. A stored "False" counts
  // like no entry.
  for (Case tc : {Case{0, 9, nullptr, false}, Case{0, 10, nullptr, true}, Case{0, 12, "False", true},
                  Case{0, 10, "True", false}, Case{20, 15, nullptr, false}}) {
    SCOPED_TRACE(std::to_string(tc.score) + (tc.rated ? tc.rated : "-"));
    PvaFixture f(1);
    // Restart and home load scenes by name, so tests that leave the match must register them
    // first.
    RegisterGameScenes();
    if (tc.rated) plat::PlainPrefs::SetString("AlreadyRate", tc.rated);
    GameManager::Instance().SetHighScore(tc.best);
    f.Start();
    f.Score(2, tc.score);
    f.RunToResult();
    f.env.Frames(61);
    // Clears the sounds of the start and the match, so the empty list below speaks for the restart
    // alone.
    eng::Trace::Captured().clear();
    f.c->OnRestart();
    EXPECT_EQ(f.Shown(f.c->RateUsUI), tc.prompt);
    // A scene load takes effect with the next frame, so the active scene is read only after one.
    f.env.Frames(1);
    EXPECT_EQ(f.env.e().ActiveSceneName(), tc.prompt ? "" : "PlayerVsComputer");
    EXPECT_TRUE(EventFields("sfx", "id").empty());  // restart makes no click
  }
}

// A refusal stores nothing, so the next restart asks again. An acceptance is stored, and from then
// on a restart goes straight to a new match.
TEST(MatchPvaRestart, NoAsksAgainYesOpensTheStoreOnce) {
  PvaFixture f(1);
  RegisterGameScenes();
  f.Start();
  f.Score(2, 10);
  f.RunToResult();
  f.env.Frames(61);
  f.c->OnRestart();
  ASSERT_TRUE(f.Shown(f.c->RateUsUI));
  f.c->RateUs(false);
  EXPECT_FALSE(f.Shown(f.c->RateUsUI));
  EXPECT_FALSE(plat::PlainPrefs::HasKey("AlreadyRate"));
  f.c->OnRestart();
  ASSERT_TRUE(f.Shown(f.c->RateUsUI));
  f.c->RateUs(true);
  EXPECT_FALSE(f.Shown(f.c->RateUsUI));
  EXPECT_EQ(plat::PlainPrefs::GetString("AlreadyRate", ""), "True");
  EXPECT_EQ(Count(EventFields("log", "text"), "open address " + GameConsts::RatingURL()), 1);
  f.c->OnRestart();
  EXPECT_FALSE(f.Shown(f.c->RateUsUI));
  f.env.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "PlayerVsComputer");
}

// The prompt holds up a restart only once: the second press reloads without an answer. The card
// has not frozen time yet here, so neither press depends on the freeze.
TEST(MatchPvaRestart, RestartWhileThePromptShowsReloads) {
  PvaFixture f(1);
  RegisterGameScenes();
  f.Start();
  f.Score(2, 10);
  f.RunToResult();
  f.c->OnRestart();
  ASSERT_TRUE(f.Shown(f.c->RateUsUI));
  f.c->OnRestart();
  f.env.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "PlayerVsComputer");
}

// What Escape does depends on the stage: on the ready panel and on the result card it leads to the
// title, and between the end of play and the card it does nothing.
TEST(MatchPvaEscape, ReadyGoesHomeEndingWaitsResultGoesHome) {
  {
    PvaFixture f;
    RegisterGameScenes();
    // Lets the controller start up before the key arrives.
    f.env.Frames(1);
    f.env.PressKey("Escape");
    f.env.Frames(1);
    EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
  }
  {
    PvaFixture f(0.5f);
    RegisterGameScenes();
    f.Start();
    while (f.c->Playing()) f.env.Frames(1);
    f.env.PressKey("Escape");  // the first second of the result: nothing
    f.env.Frames(1);
    EXPECT_EQ(f.env.e().ActiveSceneName(), "");
    EXPECT_FALSE(f.Shown(f.c->PauseUI));
    f.RunToResult();
    // Time freezes 60 frames after the card shows; 70 puts the key press well past that.
    f.env.Frames(70);  // frozen by now; keys still arrive
    f.env.PressKey("Escape");
    f.env.Frames(1);
    EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
  }
}

TEST(MatchPvaEscape, PauseButtonInTheFrameTheClockEndsIsRefused) {
  PvaFixture f(0.5f);
  RegisterGameScenes();
  f.Start();
  // Brings the pause press into the very frame in which the clock ends; the assertion makes sure
  // that moment was really met.
  ASSERT_TRUE(match_test::PauseAtTheBuzzer(f.env, f.c));
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
  // A press after that frame, with play already over, is refused too.
  f.c->OnPause();
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  f.RunToResult();
  ASSERT_TRUE(f.Shown(f.c->ResultUI));
  // The refused presses leave nothing behind: the card comes as usual and Escape still leads home.
  f.env.PressKey("Escape");
  f.env.Frames(1);
  EXPECT_EQ(f.env.e().ActiveSceneName(), "Main");
}

TEST(MatchPvaTamper, AlteredValuesEndTheGameCleanlyKeepingTheSave) {
  PvaFixture f;
  GameManager::Instance().AddGold(300);
  f.Start();
  f.env.Frames(5);
  // Without a report, an ordinary match must run on.
  EXPECT_FALSE(f.env.e().QuitRequested());
  plat::TamperDetector::Report("test");
  // The report itself does not end the game; the controller acts on it in the next frame.
  f.env.Frames(1);
  EXPECT_TRUE(f.env.e().QuitRequested());
  // A few more frames show that the message is logged once and not in each frame after the report.
  f.env.Frames(3);
  EXPECT_EQ(Count(EventFields("log", "text"), "saved values were altered: the game ends"), 1);
  f.env.Restart();
  // Read back after a restart, so it is the stored balance that counts: the 300 gold from before
  // the match.
  EXPECT_EQ(GameManager::Instance().Gold(), 300);
}
