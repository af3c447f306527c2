// The rules both matches share: streak announcer, buff spawning, clock display,
// skin chooser, the message receivers and the minion spawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "fighters/messages.h"
#include "match_test_util.h"
#include "matches/game_controller.h"
#include "profile/game_consts.h"
#include "profile/game_manager.h"
#include "services/sound_ids.h"

using match_test::EventFields;
using match_test::MatchEnv;

namespace {

// Opens the shared rules to the tests.
class RulesController : public GameController {
 public:
  using GameController::blueAlive;
  using GameController::blueTimer;
  using GameController::BuffSpawnCycle;
  using GameController::ChangeSkin;
  using GameController::ClockDisplay;
  using GameController::GenerateMinion;
  using GameController::gameTimer;
  using GameController::killCount;
  using GameController::recentKiller;
  using GameController::redAlive;
  using GameController::redTimer;
  using GameController::StreakAnnounce;
  // Counts the calls of the end hook, so a test can tell a match ended once from one ended twice
  // or not at all.
  int ended = 0;
  std::vector<int> scores;
  // What this text showed when the match ended.
  eng::Text* watched = nullptr;
  // The starting word matches no text that the tests put in a widget, so a hook that never ran is
  // not mistaken for one that saw an empty or old text.
  std::string watchedAtEnd = "unset";

 protected:
  // Copies the watched text at the moment of the call. That makes the order of ending the match
  // and writing the clock visible after both are done. Without a watched text it only counts.
  void OnGameEnd() override {
    ++ended;
    if (watched) watchedAtEnd = watched->Value();
  }
  void GetScore(int p) override { scores.push_back(p); }
};

// The name is captured by value because the template is called later, when the caller's string may
// be gone. The node is bare, so a spawned buff is recognised by its name alone.
eng::Template Marker(const std::string& name) {
  return [name](eng::Engine& e) { return e.CreateNode(name); };
}

// Destroyed nodes can still stand in the engine's list, so they are skipped here and only live
// ones are counted.
int Alive(eng::Engine& e, const std::string& name) {
  int n = 0;
  for (const auto& node : e.Nodes())
    if (!node->IsDestroyed() && node->Name() == name) ++n;
  return n;
}

// The controller belongs to a node of the engine inside env, so the raw pointer is good only as
// long as the fixture lives. Each case builds its own fixture to start with no streak and a fresh
// trace.
struct RulesFixture {
  MatchEnv env;
  RulesController* c = nullptr;
  RulesFixture() {
    eng::Node* n = env.e().CreateNode("GameController");
    n->SetTag("GameController");
    c = n->Add<RulesController>([](RulesController& r) {
      // The countdown numbers in the buff tests rest on this interval: a spawn puts the timer back
      // to 8, and a taken buff needs more than 8 s to return.
      r.buffGenInterval = 8;
      r.bluePrefab = Marker("BlueBuff");
      r.redPrefab = Marker("RedBuff");
    });
  }
};

using A = AnnounceScript;

}  // namespace

// ---- streak announcer

struct StreakCase {
  const char* name;
  bool singlePlay;
  // Player numbers in the order they score. In single play 0 is the computer; the same number
  // without single play is just another player.
  std::vector<int> scorers;
  std::vector<A> lines;
};

// The first score already counts towards the run although it is announced as first blood, so the
// second in a row is a double kill. Ending a run of three or more gives Shutdown, whoever ends it.
// Ending a shorter one gives KillEnemy, or KilledByEnemy when the computer does it in single play.
TEST(MatchStreak, LinesFollowTheTable) {
  const std::vector<StreakCase> cases = {
      {"first score is first blood", false, {2}, {A::FirstBlood}},
      {"twelve in a row: legendary on the 11th and 12th", false,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {A::FirstBlood, A::DoubleKill, A::TripleKill, A::QuadraKill, A::PentaKill, A::KillingSpree,
        A::Rampage, A::Unstoppable, A::Dominating, A::Godlike, A::Legendary, A::Legendary}},
      {"run of two then the other: kill enemy", false, {1, 1, 2}, {A::FirstBlood, A::DoubleKill, A::KillEnemy}},
      {"run of three then the other: shutdown", false, {1, 1, 1, 2},
       {A::FirstBlood, A::DoubleKill, A::TripleKill, A::Shutdown}},
      {"the run that ended starts over", false, {1, 1, 1, 2, 1, 1},
       {A::FirstBlood, A::DoubleKill, A::TripleKill, A::Shutdown, A::KillEnemy, A::DoubleKill}},
      {"taking turns", false, {1, 2, 1, 2}, {A::FirstBlood, A::KillEnemy, A::KillEnemy, A::KillEnemy}},
      {"two players never hear killed-by-enemy", false, {1, 0}, {A::FirstBlood, A::KillEnemy}},
      {"single play: the computer scores", true, {1, 0}, {A::FirstBlood, A::KilledByEnemy}},
      {"single play: the computer's first score", true, {0, 1}, {A::FirstBlood, A::KillEnemy}},
      {"single play: the computer's run of three ended", true, {0, 0, 0, 1},
       {A::FirstBlood, A::DoubleKill, A::TripleKill, A::Shutdown}},
      {"single play: shutdown of the player by the computer", true, {1, 1, 1, 1, 0},
       {A::FirstBlood, A::DoubleKill, A::TripleKill, A::QuadraKill, A::Shutdown}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    RulesFixture f;
    // Nobody is -1 and not 0, because 0 is a real scorer in single play and its first score must
    // not look like a run going on.
    EXPECT_EQ(f.c->recentKiller, -1);
    EXPECT_EQ(f.c->killCount, 0);
    std::vector<A> got;
    int before = 0;
    // The second argument is the sum of the scores before this one. For scorers 1, 1, 2 the calls
    // get 0, 1 and 2, so only the first can be first blood.
    for (int p : tc.scorers) got.push_back(f.c->StreakAnnounce(p, before++, tc.singlePlay));
    EXPECT_EQ(got, tc.lines);
    // Exactly one line per score reaches the announcer.
    auto said = EventFields("announce", "id");
    // Stops the case on a wrong count, since the loop below indexes tc.lines by the number of
    // lines heard.
    ASSERT_EQ(said.size(), tc.lines.size());
    for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i], ToString(tc.lines[i]));
  }
}

TEST(MatchStreak, FirstBloodWheneverNobodyHasScored) {
  // A run broken when the scores still add up to 0 is first blood, not shutdown.
  RulesFixture f;
  // The sum stays 0 in all these calls, unlike in the table above. Player 1 still builds a run of
  // three, which would make the next score by player 2 a Shutdown if the run were looked at before
  // the sum.
  f.c->StreakAnnounce(1, 0, false);
  f.c->StreakAnnounce(1, 0, false);
  f.c->StreakAnnounce(1, 0, false);
  EXPECT_EQ(f.c->StreakAnnounce(2, 0, false), A::FirstBlood);
  // First blood also takes over the streak: player 2 is now the recent killer with a run of 1, and
  // nothing is left of the run of three.
  EXPECT_EQ(f.c->recentKiller, 2);
  EXPECT_EQ(f.c->killCount, 1);
}

// ---- messages

TEST(MatchMessages, GetScoreAndGetBuffReachTheController) {
  RulesFixture f;
  eng::Node* n = f.c->node();
  // No buff has been spawned here. Both flags are raised by hand so that a cleared one can only
  // come from a message.
  f.c->blueAlive = true;
  f.c->redAlive = true;
  // Only the exact names clear a flag; other texts and kinds change nothing.
  EXPECT_TRUE(f.env.e().Send(n, msg::GetBuff, std::string("Green")));
  // Send is true for these ignored payloads too, so its result does not tell whether a flag
  // changed; the flags are checked separately below.
  EXPECT_TRUE(f.env.e().Send(n, msg::GetBuff, std::string("blue")));
  EXPECT_TRUE(f.env.e().Send(n, msg::GetBuff, 3));
  EXPECT_TRUE(f.c->blueAlive);
  EXPECT_TRUE(f.c->redAlive);
  f.env.e().Send(n, msg::GetBuff, std::string("Red"));
  EXPECT_TRUE(f.c->blueAlive);
  EXPECT_FALSE(f.c->redAlive);
  f.env.e().Send(n, msg::GetBuff, std::string("Blue"));
  EXPECT_FALSE(f.c->blueAlive);

  f.env.e().Send(n, msg::GetScore, 2);
  f.env.e().Send(n, msg::GetScore, std::string("1"));  // not a number: ignored
  f.env.e().Send(n, msg::GetScore, 1);
  // The text between the two numbers leaves no entry behind, not even a 0, and the order of
  // arrival is kept.
  EXPECT_EQ(f.c->scores, (std::vector<int>{2, 1}));
}

TEST(MatchMessages, GoldEffectInfoTravelsAsValueAt) {
  GameController::GoldEffectInfo g(20, eng::Vec3{1.5f, -2, 0});
  eng::MsgArg arg = g.ToMsg();
  const eng::ValueAt* v = std::get_if<eng::ValueAt>(&arg);
  // Must stop the test when the message holds another kind, because the pointer is then null and
  // is dereferenced next.
  ASSERT_NE(v, nullptr);
  GameController::GoldEffectInfo back = GameController::GoldEffectInfo::FromMsg(*v);
  EXPECT_EQ(back.Gold, 20);
  EXPECT_EQ(back.EffectPos, (eng::Vec3{1.5f, -2, 0}));
}

// ---- buff spawn cycle

TEST(MatchBuffs, FirstAfterTheIntervalThenAgainAfterTaken) {
  RulesFixture f;
  eng::Engine& e = f.env.e();
  f.c->blueTimer = 8;
  f.c->redTimer = 8;
  // 8 s of frames leave both countdowns at 0: not below yet.
  for (int i = 0; i < 8; ++i) f.c->BuffSpawnCycle(1.0f);
  EXPECT_EQ(Alive(e, "BlueBuff"), 0);
  EXPECT_EQ(Alive(e, "RedBuff"), 0);
  // A buff appears only once its countdown is below 0. Eight steps of 1 s bring 8 to exactly 0,
  // and this small step takes it to -0.01.
  f.c->BuffSpawnCycle(0.01f);
  EXPECT_EQ(Alive(e, "BlueBuff"), 1);
  EXPECT_EQ(Alive(e, "RedBuff"), 1);
  EXPECT_TRUE(f.c->blueAlive);
  // The spawn sets the full interval again; the 0.01 s of overrun is not taken off.
  EXPECT_FLOAT_EQ(f.c->blueTimer, 8);

  // Positions and turns of the two buffs.
  for (const auto& node : e.Nodes()) {
    if (node->Name() == "BlueBuff") {
      EXPECT_EQ(node->Position(), (eng::Vec3{-5.2f, 0, 0}));
      EXPECT_FLOAT_EQ(node->Rotation(), 90);
    }
    if (node->Name() == "RedBuff") {
      EXPECT_EQ(node->Position(), (eng::Vec3{5.2f, 0, 0}));
      EXPECT_FLOAT_EQ(node->Rotation(), 270);
    }
  }

  // Nobody takes them: no second one, the countdowns stand.
  for (int i = 0; i < 30; ++i) f.c->BuffSpawnCycle(1.0f);
  EXPECT_EQ(Alive(e, "BlueBuff"), 1);
  // A live buff holds its own countdown. Had the 30 s been counted, the timer would have run out
  // and a second buff would stand on the first.
  EXPECT_FLOAT_EQ(f.c->blueTimer, 8);

  // Blue taken: it comes back 8 s later; red stays alone.
  e.Send(f.c->node(), msg::GetBuff, std::string("Blue"));
  for (int i = 0; i < 8; ++i) f.c->BuffSpawnCycle(1.0f);
  // The message clears only the flag and leaves the first marker node in place. The count
  // therefore stays at 1 during the countdown and goes to 2 with the new buff.
  EXPECT_EQ(Alive(e, "BlueBuff"), 1);
  f.c->BuffSpawnCycle(0.01f);
  EXPECT_EQ(Alive(e, "BlueBuff"), 2);
  EXPECT_EQ(Alive(e, "RedBuff"), 1);
}

// The countdown may shrink by frame time only. Any fixed amount taken off per call would use up
// the 0.1 s within these 10000 calls and spawn a buff.
TEST(MatchBuffs, ZeroFrameTimeLeavesTheCountdown) {
  RulesFixture f;
  f.c->blueTimer = 0.1f;
  f.c->redTimer = 0.1f;
  for (int i = 0; i < 10000; ++i) f.c->BuffSpawnCycle(0.0f);
  EXPECT_FLOAT_EQ(f.c->blueTimer, 0.1f);
  EXPECT_FLOAT_EQ(f.c->redTimer, 0.1f);
  EXPECT_EQ(Alive(f.env.e(), "BlueBuff"), 0);
}

// ---- clock display

TEST(MatchClock, FormatsAndColours) {
  struct Case {
    float t;
    std::string clock, last;
    bool ended;
  };
  // Whole seconds round half up: 59.5 shows 60 and 59.49 shows 59. The tenths appear from exactly
  // 10 down, so 10.01 leaves them empty. Time below 0 shows as 0, and the whole seconds stop at
  // 99999.
  const std::vector<Case> cases = {
      {60.0f, "60", "", false},   {59.5f, "60", "", false},  {59.49f, "59", "", false},
      {10.01f, "10", "", false},  {10.0f, "10", "10.0", false}, {9.96f, "10", "10.0", false},
      {9.94f, "10", "9.9", false}, {2.5f, "3", "2.5", false},  {0.04f, "0", "0.0", false},
      {0.06f, "0", "0.1", false}, {0.0f, "0", "0.0", true},   {-0.3f, "0", "0.0", true},
      {123456.0f, "99999", "", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.t);
    RulesFixture f;
    eng::Node* n = f.env.e().CreateNode("Texts");
    auto* last1 = n->Add<eng::Text>();
    auto* last2 = f.env.e().CreateNode("T2")->Add<eng::Text>();
    auto* clock1 = f.env.e().CreateNode("C1")->Add<eng::Text>();
    auto* clock2 = f.env.e().CreateNode("C2")->Add<eng::Text>();
    // Old text is put in first, so an empty result above 10 s proves that the widget was cleared
    // and not merely left alone.
    last1->SetText("old");
    clock1->SetText("old");
    f.c->watched = clock1;
    f.c->gameTimer = tc.t;
    f.c->ClockDisplay({last1, last2}, {clock1, clock2}, 0.35f);
    // The end of the match comes first, then the clock text.
    if (tc.ended) {
      // Would be "0" if the clock were written before the match ended, and "unset" if the end hook
      // had not run.
      EXPECT_EQ(f.c->watchedAtEnd, "old");
    }
    EXPECT_EQ(clock1->Value(), tc.clock);
    EXPECT_EQ(clock2->Value(), tc.clock);
    EXPECT_EQ(last1->Value(), tc.last);
    EXPECT_EQ(last2->Value(), tc.last);
    EXPECT_EQ(f.c->ended, tc.ended ? 1 : 0);
    // Green and blue fall together with the time while red stays 1: 2.5 s left gives 0.25 for
    // both. The alpha is the one passed to ClockDisplay.
    if (tc.t > 0 && tc.t <= 10) {
      EXPECT_FLOAT_EQ(last1->color.r, 1);
      EXPECT_FLOAT_EQ(last1->color.g, tc.t * 0.1f);
      EXPECT_FLOAT_EQ(last1->color.b, tc.t * 0.1f);
      EXPECT_FLOAT_EQ(last1->color.a, 0.35f);
      EXPECT_EQ(last2->color, last1->color);
    }
  }
}

TEST(MatchClock, LastSecondsColourShadesFromWhiteToRed) {
  EXPECT_EQ(match_fmt::LastSecondsColor(10, 0.5f), (eng::Color{1, 1, 1, 0.5f}));
  EXPECT_EQ(match_fmt::LastSecondsColor(0, 0.35f), (eng::Color{1, 0, 0, 0.35f}));
  // Exact halves go up, unlike in printf, which would give "0" for 0.5 and "0.2" for 0.25.
  EXPECT_EQ(match_fmt::Whole(0.5f), "1");
  EXPECT_EQ(match_fmt::Whole(1.5f), "2");
  EXPECT_EQ(match_fmt::Whole(0.49f), "0");
  EXPECT_EQ(match_fmt::Tenths(0.25f), "0.3");
}

// ---- skin chooser

namespace {
// One sprite for each skin of the catalogue, with the skin's index in its path, so the path shown
// by the image tells which skin was picked.
std::vector<eng::Sprite> Previews() {
  std::vector<eng::Sprite> v;
  for (size_t i = 0; i < GameConsts::Skins.size(); ++i) v.push_back({"p" + std::to_string(i)});
  return v;
}
// The enum value is the index into the catalogue. Unlock lists hold these English names, not
// numbers.
std::string Name(SkinList s) { return GameConsts::Skins[size_t(s)].SkinName_EN; }
}  // namespace

TEST(MatchSkinChooser, StepsThroughTheUnlockedSkinsAndWraps) {
  RulesFixture f;
  GameManager& gm = GameManager::Instance();
  auto previews = Previews();
  auto* img = f.env.e().CreateNode("Preview")->Add<eng::Image>();
  std::vector<std::string> unlocked = {Name(SkinList::Basic), Name(SkinList::Nuke),
                                       Name(SkinList::LegendaryZorovu)};
  struct Step {
    int seat;
    const char* dir;
    SkinList expect;
  };
  // The steps share one profile, so each starts where the last step of the same seat ended. Seats
  // 2 and 0 are still on Basic at their first step: "previous" wraps to the last unlocked skin and
  // "next" finds Nuke, passing over the locked skins between.
  const std::vector<Step> steps = {
      {1, "next", SkinList::Nuke},
      {1, "next", SkinList::LegendaryZorovu},
      {1, "next", SkinList::Basic},  // wraps past the end
      {1, "previous", SkinList::LegendaryZorovu},  // wraps past the start
      {1, "previous", SkinList::Nuke},
      {1, "sideways", SkinList::Nuke},  // unknown direction: unchanged
      {2, "previous", SkinList::LegendaryZorovu},
      {0, "next", SkinList::Nuke},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.dir) + " seat " + std::to_string(s.seat));
    f.c->ChangeSkin(s.seat, s.dir, img, previews, unlocked);
    SkinList now = s.seat == 0 ? gm.PlayerSkin() : s.seat == 1 ? gm.Player1Skin() : gm.Player2Skin();
    EXPECT_EQ(now, s.expect);
    EXPECT_EQ(img->sprite.path, "p" + std::to_string(int(s.expect)));
  }
  // The other seats were not touched by seat 1's steps.
  EXPECT_EQ(gm.Player2Skin(), SkinList::LegendaryZorovu);
  // One click for every step, the unknown direction included.
  EXPECT_EQ(EventFields("sfx", "id").size(), steps.size());
}

TEST(MatchSkinChooser, OnlyTheCurrentSkinOrNoneSelectable) {
  struct Case {
    const char* name;
    std::vector<std::string> unlocked;
    SkinList start, expect;
  };
  // Names must match exactly: "basic" does not unlock Basic, so that case has nothing to choose
  // and must end with the seat unchanged. A current skin that is not unlocked is left for the one
  // that is, in both directions.
  const std::vector<Case> cases = {
      {"only the current skin", {Name(SkinList::Basic)}, SkinList::Basic, SkinList::Basic},
      {"only another skin", {Name(SkinList::Seal)}, SkinList::Basic, SkinList::Seal},
      {"empty unlock list: bounded, seat keeps its skin", {}, SkinList::Captain, SkinList::Captain},
      {"names outside the catalogue", {"Nobody", "basic"}, SkinList::Desert, SkinList::Desert},
  };
  for (const auto& tc : cases) {
    for (const char* dir : {"next", "previous"}) {
      SCOPED_TRACE(std::string(tc.name) + " / " + dir);
      RulesFixture f;
      GameManager& gm = GameManager::Instance();
      gm.SetPlayerSkin(1, tc.start);
      auto previews = Previews();
      auto* img = f.env.e().CreateNode("Preview")->Add<eng::Image>();
      // Cleared after the set-up, so that the one expected click can only come from ChangeSkin.
      eng::Trace::Captured().clear();
      f.c->ChangeSkin(1, dir, img, previews, tc.unlocked);
      EXPECT_EQ(gm.Player1Skin(), tc.expect);
      EXPECT_EQ(img->sprite.path, "p" + std::to_string(int(tc.expect)));
      // The click is heard in every case.
      EXPECT_EQ(EventFields("sfx", "id"), std::vector<std::string>{ToString(Sfx::Button)});
    }
  }
}

// ---- minions

TEST(MatchMinions, IdleStartsInTheFirstStepAfterTheAppearance) {
  RulesFixture f;
  eng::Engine& e = f.env.e();
  auto minion = [](bool withAppearance) {
    return [withAppearance](eng::Engine& en) {
      eng::Node* n = en.CreateNode("Minion");
      n->Add<eng::ClipAnimation>([withAppearance](eng::ClipAnimation& a) {
        if (withAppearance) a.clips.push_back({"Appear", 0.5f, false, true});
        a.clips.push_back({"MinionIdle", 1.0f, true, false});
      });
      return n;
    };
  };
  // The tier passed to GenerateMinion is the index in this list, so tier 0 has no appearance clip
  // and tier 1 has one.
  f.c->minionPrefabs = {minion(false), minion(true), minion(true)};

  // Without an appearance clip: idle at once.
  f.c->GenerateMinion(0);
  eng::Node* m0 = e.FindByName("Minion");
  ASSERT_NE(m0, nullptr);
  EXPECT_EQ(m0->Get<eng::ClipAnimation>()->Current(), "MinionIdle");
  EXPECT_EQ(f.c->RunningRoutines("WaitMinionGenerate"), 0);
  EXPECT_GE(m0->Position().x, -3.0f);
  EXPECT_LE(m0->Position().x, 3.0f);
  EXPECT_GE(m0->Position().y, -0.5f);
  EXPECT_LE(m0->Position().y, 0.5f);
  // Wrapped first so that a half turn written as -180 counts as 180 too.
  float r = eng::WrapAngle360(m0->Rotation());
  EXPECT_TRUE(r == 0 || r == 180) << r;
  // All tiers make nodes of the same name. The first one has to be gone before the next spawn, or
  // FindByName could return it again.
  e.Destroy(m0);
  f.env.Frames(1);

  // With a 0.5 s appearance: idle in the step after it has finished.
  f.c->GenerateMinion(1);
  eng::Node* m1 = e.FindByName("Minion");
  ASSERT_NE(m1, nullptr);
  auto* anim = m1->Get<eng::ClipAnimation>();
  EXPECT_EQ(anim->Current(), "Appear");
  int64_t startSteps = e.Steps();
  int frames = 0;
  // The limit turns a minion that never becomes idle into a failed check instead of an endless
  // loop.
  while (anim->Current() != "MinionIdle" && frames < 200) {
    f.env.Frames(1);
    ++frames;
  }
  EXPECT_EQ(anim->Current(), "MinionIdle");
  // The clip runs on frame updates (0.5 s = 30 frames = 25 steps); idle takes
  // over at the first step after that.
  EXPECT_GE(e.Steps() - startSteps, 25);
  // Up to two steps more are allowed, because the end of the clip on a frame and the next step
  // need not fall together.
  EXPECT_LE(e.Steps() - startSteps, 27);
  EXPECT_EQ(f.c->RunningRoutines("WaitMinionGenerate"), 0);

  // Tiers outside the list spawn nothing.
  f.c->GenerateMinion(5);
  f.c->GenerateMinion(-1);
  EXPECT_EQ(f.c->RunningRoutines("WaitMinionGenerate"), 0);
}
