// The computer fighter: its chances, its chain of walking directions, the
// dodge, its hook against a shielded human, what its aim ray sees, and the
// look-ahead zones it aims at.
#include <map>
#include <set>

#include "ai_fixture.h"
#include "platform/prefs.h"
#include "support/solo_match.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

using test_support::Field;

namespace {
constexpr float kAlways = 1e9f;  // "always": any chance above 100
}  // namespace

// Every row and column of the worked values, in percent.
TEST(AiChances, WorkedValues) {
  struct Row { int d; float seen, flash, move, nothing, dodge, dodgeFlash, hold; };
  const std::vector<Row> rows = {
      {0, 0.5f, 0, 0, 0, 0, 0, 1.2f},
      {1, 0.5f, 0, 0.5f, 0.03f, 0.5f, 0.2f, 1.2f},
      {2, 1.2f, 0, 1, 0.06f, 2, 0.8f, 1.2f},
      {5, 7.5f, 0, 2.5f, 0.15f, 12.5f, 5, 1.1f},
      {10, 30, 0, 5, 0.3f, 50, 20, 0.9f},
      {13, 50, 0, 6.5f, 0.21f, 84.5f, 33.8f, 0.8f},
      {15, 50, 1.25f, 7.5f, 0.15f, kAlways, 45, 0.7f},
      {20, 50, 10, 10, 0, kAlways, 80, 0.6f},
      {23, 50, 10, 11.5f, 0, kAlways, kAlways, 0.5f},
      {27, 50, 10, 13.5f, 0, kAlways, kAlways, 0.3f},
  };
  auto check = [](float got, float want, const char* what, int d) {
    if (want == kAlways) EXPECT_GT(got, 100) << what << " at " << d;
    else if (want == 0) EXPECT_LT(got, 1e-4) << what << " at " << d;  // never passes
    else EXPECT_NEAR(got, want, 1e-4) << what << " at " << d;
  };
  for (const Row& r : rows) {
    check(AiController::ChanceSeen(r.d), r.seen, "seen", r.d);
    check(AiController::ChanceFlashZone(r.d), r.flash, "flash zone", r.d);
    check(AiController::ChanceMoveZone(r.d), r.move, "move zone", r.d);
    check(AiController::ChanceNothing(r.d), r.nothing, "nothing", r.d);
    check(AiController::ChanceDodge(r.d), r.dodge, "dodge", r.d);
    check(AiController::ChanceDodgeFlash(r.d), r.dodgeFlash, "dodge flash", r.d);
    check(AiController::HoldCentre(r.d), r.hold, "hold", r.d);
  }
}

using AiFighter = AiArena;

// At either exact end of the arc the next direction turns inward without a
// draw; elsewhere a drawn direction never repeats the one it replaces, and
// each link holds for its drawn time.
TEST_F(AiFighter, DirectionChainEndsAndRedraws) {
  StartMatch();
  struct Case { float angle; int dir, next; };
  for (const Case& c : {Case{35, 0, -1}, Case{35, 1, -1}, Case{-35, 0, 1}, Case{-35, -1, 1}}) {
    SCOPED_TRACE(c.angle);
    com->StopRoutines("ChangeAiDir");
    com->PlayerState = ZorboState::Respawn;  // holds the pivot still
    AA::Pivot(*com)->SetLocalRotation(c.angle);
    ClearTrace();
    AA::StartDirection(*com, c.dir);
    EXPECT_EQ(AA::MoveDir(*com), c.dir);  // at once
    ASSERT_TRUE(Until([&] { return AiEvents("dir").size() == 2; }, 120));
    EXPECT_EQ(Field(AiEvents("dir")[1], "dir"), std::to_string(c.next));
  }

  // Walking freely: a long chain, every link different from the last.
  com->StopRoutines("ChangeAiDir");
  com->PlayerState = ZorboState::Idle;
  com->AiDifficulty = 9;  // centre 0.9 s
  Frames(1);
  ClearTrace();
  AA::StartDirection(*com, 0);
  Seconds(60);
  const auto links = AiEvents("dir");
  ASSERT_GT(links.size(), 40u);
  for (size_t i = 1; i < links.size(); ++i) {
    EXPECT_NE(Field(links[i], "dir"), Field(links[i - 1], "dir")) << i;
    const double hold = std::stod(Field(links[i - 1], "hold"));
    EXPECT_GE(hold, 0.85 - 1e-6);
    EXPECT_LE(hold, 0.95 + 1e-6);
    const double gap = std::stod(Field(links[i], "t")) - std::stod(Field(links[i - 1], "t"));
    EXPECT_NEAR(gap, hold, 1.0 / 60 + 1e-6) << i;  // resumed at the first frame past the time
  }
  EXPECT_EQ(com->RunningRoutines("ChangeAiDir"), 1);
}

// The dodge turns away from the nearer end: +1 only past +clampAngle's
// side, and -1 at exactly 0 degrees.
TEST_F(AiFighter, DodgeDirectionAndFlash) {
  StartMatch();
  com->AiDifficulty = 27;  // dodge and flash always pass
  struct Case { float angle; int dir; };
  for (const Case& c : {Case{0, -1}, Case{20, -1}, Case{-20, 1}}) {
    SCOPED_TRACE(c.angle);
    AA::FlashEnable(*com) = true;
    AA::GrabEnable(*com) = false;  // no firing of its own meanwhile
    AA::Play(*com) = true;
    com->PlayerState = ZorboState::Idle;
    com->StopRoutines("ChangeAiDir");
    AA::MoveDir(*com) = 0;
    AA::Pivot(*com)->SetLocalRotation(c.angle);
    Steps(1);
    ASSERT_EQ(AA::Pivot(*com)->LocalRotation(), c.angle);
    ClearTrace();
    const eng::Vec3 from = human->Zorboquix->Position();
    const eng::Vec3 to = com->Zorboquix->Position();
    com->OnPlayerGrab(from, to - from);
    EXPECT_EQ(AA::MoveDir(*com), c.dir);
    ASSERT_EQ(AiEvents("dodge").size(), 1u);
    EXPECT_EQ(Field(AiEvents("dodge")[0], "pass"), "true");
    EXPECT_EQ(AiEvents("dodgeflash").size(), 1u);
    EXPECT_EQ(Sfx("Flash"), 1);
    EXPECT_EQ(com->RunningRoutines("ChangeAiDir"), 1);
    AA::Play(*com) = false;
    Seconds(0.2f);
  }
  // A hook that does not point at the computer asks nothing.
  ClearTrace();
  const eng::Vec3 from = human->Zorboquix->Position();
  com->OnPlayerGrab(from, eng::Vec3{1, 0, 0});
  EXPECT_TRUE(AiEvents("dodge").empty());
}

// The computer's hook on a shielded human uses one charge and flies on: no
// catch, no score, Idle after its 20 steps.
TEST_F(AiFighter, ShieldedHumanCostsOneChargeAndTheHookFliesOn) {
  StartMatch();
  FA::Matrix(*human) = 1;
  AA::Play(*com) = true;
  AA::GrabEnable(*com) = true;
  com->OnGrab();
  ASSERT_EQ(com->PlayerState, ZorboState::Grab);
  AA::Play(*com) = false;
  ASSERT_TRUE(Until([&] { return AnimBool(com, "Grab"); }, 5));
  // The human stands on the hook's line, 10 units out.
  const eng::Vec2 up = com->Zorboquix->Up();
  const eng::Vec3 at = com->Zorboquix->Position();
  human->PlayerState = ZorboState::Respawn;  // stands still where put
  human->Zorboquix->SetPosition({at.x - up.x * 10, at.y - up.y * 10, 0});
  ClearTrace();
  const int64_t s0 = e.Steps();
  ASSERT_TRUE(Until([&] { return com->PlayerState != ZorboState::Grab; }, 60));
  EXPECT_EQ(com->PlayerState, ZorboState::Idle);
  EXPECT_EQ(e.Steps() - s0, 20);  // the flight ran to its end
  EXPECT_EQ(int(FA::Matrix(*human)), 0);
  EXPECT_FALSE(human->IgnoreGrab());
  EXPECT_EQ(rec->Count("GetScore"), 0);
  EXPECT_EQ(Sfx("Catch"), 0);
  EXPECT_FALSE(Body(human)->Enabled());  // the shield went up
}

// Only the body and buffs are fired at on sight; a minion first on the aim
// stops the look there and the computer never fires.
TEST_F(AiFighter, RayFirstHittingAMinionNeverFires) {
  StartMatch();
  com->AiDifficulty = 10;  // 30 % on sight, 0.3 % on nothing
  AA::Play(*com) = true;
  com->StopRoutines("ChangeAiDir");
  AA::MoveDir(*com) = 0;
  eng::Node* minion = e.Instantiate(MinionTemplates()[2], {});
  ClearTrace();
  for (int i = 0; i < 600; ++i) {
    const eng::Vec2 up = com->GrabPointer->Up();
    const eng::Vec3 at = com->Zorboquix->Position();
    minion->SetPosition({at.x - up.x * 8, at.y - up.y * 8, 0});  // clear of the resting hand
    Frames(1);
  }
  for (auto& l : AiEvents("aim")) ADD_FAILURE() << l;
  EXPECT_EQ(com->PlayerState, ZorboState::Idle);
}

// Each roll: r on [0, 100], passed exactly when r < the chance of the level
// for what the ray saw.
TEST_F(AiFighter, RollsFollowTheChancesOfTheirLevel) {
  StartMatch(true);
  com->AiDifficulty = 13;
  human->ButtonEnter("right");
  ClearTrace();
  Seconds(30);
  const std::map<std::string, float> chance = {{"Player", AiController::ChanceSeen(13)},
                                               {"Blue", AiController::ChanceSeen(13)},
                                               {"Red", AiController::ChanceSeen(13)},
                                               {"IfPlayerMove", AiController::ChanceMoveZone(13)},
                                               {"", AiController::ChanceNothing(13)}};
  std::map<std::string, int> seen;
  for (const std::string& l : AiEvents("aim")) {
    ++seen[Field(l, "seen")];
    const double r = std::stod(Field(l, "roll")), c = std::stod(Field(l, "chance"));
    EXPECT_EQ(Field(l, "d"), "13");
    EXPECT_EQ(Field(l, "obj"), "Computer");
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 100);
    EXPECT_NEAR(c, chance.at(Field(l, "seen")), 1e-6) << l;
    EXPECT_EQ(Field(l, "pass"), r < c ? "true" : "false") << l;
  }
  EXPECT_GT(seen["Player"] + seen["IfPlayerMove"], 0);
  EXPECT_GT(seen[""], 0);
  EXPECT_FALSE(AiEvents("dir").empty());
}

// The zones turn with the human's walking direction in the same frame,
// whatever its state, and lie on its body when it stands.
TEST_F(AiFighter, LookAheadZonesFollowTheWalkingDirection) {
  StartMatch();
  struct Case { const char* left; const char* right; float flash, move; };
  for (const Case& c : {Case{"left", "", -10, -3}, Case{"", "right", 10, 3}, Case{"", "", 0, 0}}) {
    human->ButtonEnter(c.left);
    human->ButtonEnter(c.right);
    Frames(2);
    EXPECT_FLOAT_EQ(zones.ifPlayerFlash->LocalRotation(), c.flash);
    EXPECT_FLOAT_EQ(zones.ifPlayerMove->LocalRotation(), c.move);
    human->ButtonExit(c.left);
    human->ButtonExit(c.right);
  }
  // Standing: both zones cover the body.
  Frames(2);
  const eng::Vec3 body = human->Zorboquix->Position();
  for (eng::Node* z : {zones.ifPlayerFlash, zones.ifPlayerMove}) {
    auto* col = z->GetInChildren<eng::CircleCollider>();
    ASSERT_NE(col, nullptr);
    EXPECT_NEAR((col->WorldCenter() - body.xy()).Length(), 0, 1e-3);
    EXPECT_FLOAT_EQ(col->WorldRadius(), Body(human)->WorldRadius());
  }
  // Caught: the direction is kept, and so are the zones.
  human->ButtonEnter("left");
  Frames(2);
  e.SendUpward(human->Zorboquix, msg::OnStruggle);
  human->ButtonExit("left");
  Frames(2);
  EXPECT_FLOAT_EQ(zones.ifPlayerFlash->LocalRotation(), -10);
}

// The flash zone on the aim: the computer copies the human's walking
// direction at once, flashes only when that direction moves it and the flash
// is ready, and fires either way.
TEST_F(AiFighter, FlashZoneCopiesTheDirectionFlashesAndFires) {
  StartMatch(true);
  Body(human)->SetEnabled(false);  // only the zone is seen
  zones.ifPlayerMove->GetInChildren<eng::CircleCollider>()->node()->SetPosition({500, 500, 0});
  eng::Node* flashZone = zones.ifPlayerFlash->GetInChildren<eng::CircleCollider>()->node();
  struct Case { const char* btn; int dir; bool flashReady; int flashes; };
  for (const Case& c : {Case{"left", -1, true, 1}, Case{"right", 1, true, 1}, Case{"", 0, true, 0},
                        Case{"right", 1, false, 0}}) {
    SCOPED_TRACE(std::string(c.btn) + (c.flashReady ? " ready" : " cooling"));
    AA::Play(*com) = false;
    Until([&] { return com->PlayerState == ZorboState::Idle && AA::GrabEnable(*com); }, 600);
    com->AiDifficulty = 27;
    com->StopRoutines("ChangeAiDir");
    AA::MoveDir(*com) = c.dir == 0 ? 1 : 0;  // not yet the human's direction
    AA::FlashEnable(*com) = c.flashReady;
    human->ButtonEnter(c.btn);
    ClearTrace();
    AA::Play(*com) = true;
    bool passed = false;
    for (int i = 0; i < 600 && !passed; ++i) {
      const eng::Vec2 up = com->GrabPointer->Up();
      const eng::Vec3 at = com->Zorboquix->Position();
      flashZone->SetPosition({at.x - up.x * 8, at.y - up.y * 8, 0});
      Frames(1);
      for (const std::string& l : AiEvents("flashzone")) passed = passed || Field(l, "pass") == "true";
    }
    ASSERT_TRUE(passed);
    EXPECT_EQ(AA::MoveDir(*com), c.dir);
    EXPECT_EQ(Sfx("Flash"), c.flashes);
    EXPECT_EQ(com->PlayerState, ZorboState::Grab);
    EXPECT_EQ(com->RunningRoutines("ChangeAiDir"), 1);
    human->ButtonExit(c.btn);
  }
}

// While the match is paused (game time stands still) the computer neither
// rolls nor fires nor flashes: it picks up where it was once time runs again.
TEST_F(AiFighter, PausedGameHoldsTheComputersFire) {
  StartMatch(true);
  com->AiDifficulty = 27;  // every chance of firing at its highest
  ClearTrace();
  e.SetTimeScale(0);
  for (int i = 0; i < 300; ++i) {
    const eng::Vec2 up = com->GrabPointer->Up();
    const eng::Vec3 at = com->Zorboquix->Position();
    human->Zorboquix->SetPosition({at.x - up.x * 8, at.y - up.y * 8, 0});  // on the aim
    Frames(1);
  }
  EXPECT_TRUE(AiEvents("aim").empty());
  EXPECT_TRUE(AiEvents("flashzone").empty());
  EXPECT_EQ(com->PlayerState, ZorboState::Idle);
  EXPECT_EQ(Sfx("Flash"), 0);
  e.SetTimeScale(1);
  ASSERT_TRUE(Until([&] { return !AiEvents("aim").empty(); }, 5));
}

// Each death raises the skill by one; a continue keeps it.
TEST_F(AiFighter, SkillRisesByOnePerDeathAndSurvivesAContinue) {
  StartMatch();
  EXPECT_EQ(com->AiDifficulty, 0);
  for (int k = 1; k <= 2; ++k) {
    e.SendUpward(com->Zorboquix, msg::OnStruggle);
    e.SendUpward(com->Zorboquix, msg::OnDead);
    EXPECT_EQ(com->AiDifficulty, k);
    ASSERT_TRUE(Until([&] { return com->PlayerState == ZorboState::Idle; }, 400));
  }
  com->OnGameEnd();
  com->OnContinue();
  EXPECT_EQ(com->AiDifficulty, 2);
  // Held by the runner's flag, it stays put.
  AiController::HoldDifficulty(7);
  eng::Node* extra = e.CreateNode("Held");
  auto* held = extra->Add<AiController>();
  Frames(1);
  EXPECT_EQ(held->AiDifficulty, 7);
  AiController::HoldDifficulty(std::nullopt);
}

// Whole matches of the reference human against the computer held at a level
// where every chance is in play: both catch, the computer walks, fires, dodges
// and flashes, and every roll follows the chance of its level.
TEST(AiMatch, WholeMatchesAtAHeldLevel) {
  test_support::TempDir tmp{"zorbo_ai_match"};
  plat::SetDataDir(tmp.path());
  eng::SetLogQuiet(true);
  AiController::HoldDifficulty(16);
  solo_match::Counts sum;
  int rolls = 0;
  for (uint64_t seed : {3u, 4u}) {
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
    solo_match::Arena a = solo_match::BuildArena(seed, 120);
    solo_match::ReferenceHuman human(a.human, a.com, seed);
    a.engine->SetHooks({[&](eng::Engine& en) { human.Act(en.time().time); }, {}});
    for (int f = 0; f < 120 * 60 + 60 && a.engine->time().time < 120; ++f) a.engine->RunFrame();
    ASSERT_GE(a.engine->time().time, 120) << "game time stood still at frame " << a.engine->Frame()
                                          << ", time scale " << a.engine->TimeScale();
    const auto& lines = eng::Trace::Captured();
    sum.Add(solo_match::CountTrace(lines, "Player", "Computer"));
    for (const std::string& l : lines) {
      if (Field(l, "ev") != "ai" || Field(l, "kind") == "dir") continue;
      ++rolls;
      EXPECT_EQ(Field(l, "d"), "16");
      const std::string kind = Field(l, "kind"), seen = Field(l, "seen");
      float want = 0;
      if (kind == "dodge") want = AiController::ChanceDodge(16);
      else if (kind == "dodgeflash") want = AiController::ChanceDodgeFlash(16);
      else if (kind == "flashzone") want = AiController::ChanceFlashZone(16);
      else if (seen == "IfPlayerMove") want = AiController::ChanceMoveZone(16);
      else if (seen.empty()) want = AiController::ChanceNothing(16);
      else want = AiController::ChanceSeen(16);
      const double r = std::stod(Field(l, "roll"));
      EXPECT_NEAR(std::stod(Field(l, "chance")), want, 1e-5) << l;
      EXPECT_EQ(Field(l, "pass"), r < want ? "true" : "false") << l;
    }
    a.engine.reset();
  }
  eng::Trace::Captured().clear();
  eng::Trace::Capture(false);
  AiController::HoldDifficulty(std::nullopt);
  EXPECT_GT(rolls, 1000);
  EXPECT_GT(sum.comCatches, 0);
  EXPECT_GT(sum.humanCatches, 0);
  EXPECT_GT(sum.comFires, 0);
  EXPECT_GT(sum.dodges, 0);
  EXPECT_GT(sum.flashes, 0);
}

// The runner's --computer-skill holds the level through a real match, deaths
// and all; without it the level starts at 0.
TEST(AiRunner, ComputerSkillFlagHoldsTheLevel) {
  test_support::TempDir tmp{"zorbo_ai_runner"};
  const std::string dir = tmp.path();
  test_support::WriteFile(dir + "/s.txt", "30 click Select\n");
  struct Case { std::vector<std::string> flag; std::string firstD; bool held; };
  for (const Case& c : {Case{{"--computer-skill", "27"}, "27", true}, Case{{}, "0", false}}) {
    std::vector<std::string> args = {"--headless", "--scene", "PlayerVsComputer", "--frames", "3600",
                                     "--input", dir + "/s.txt", "--trace", dir + "/t.jsonl",
                                     "--data-dir", dir + "/data"};
    args.insert(args.end(), c.flag.begin(), c.flag.end());
    ASSERT_EQ(test_support::RunZorbo(args), 0);
    std::set<std::string> levels;
    std::string first;
    for (const std::string& l : test_support::ReadLines(dir + "/t.jsonl")) {
      if (Field(l, "ev") != "ai" || Field(l, "kind") == "dir") continue;
      if (first.empty()) first = Field(l, "d");
      levels.insert(Field(l, "d"));
    }
    EXPECT_EQ(first, c.firstD);
    if (c.held) {
      EXPECT_EQ(levels, std::set<std::string>{"27"});
    }
  }
}
