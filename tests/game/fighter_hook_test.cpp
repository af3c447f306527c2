// The hook: launch, flight, catches of a fighter, a buff or a minion, the pull,
// the struggle, and the defensive matrix.
#include "fighter_fixture.h"
#include "fighters/messages.h"
#include "profile/game_manager.h"

using FighterHook = FighterArena;

namespace {
constexpr float kFullReachCatch = 29.6f;  // only the hand at full length (1.2) reaches it
constexpr float kFirstStepCatch = 4.0f;   // the hand reaches it on the first flight step
}  // namespace

TEST_F(FighterHook, RefusedCommandsLeaveNoTrace) {
  StartMatch();
  struct Case {
    const char* what;
    std::function<void()> setUp;
  };
  const std::vector<Case> cases = {
      {"cooling", [&] { FA::GrabEnable(*p1) = false; }},
      {"not idle", [&] { p1->PlayerState = ZorboState::Respawn; }},
      {"game over", [&] { p1->OnGameEnd(); }},
  };
  for (const Case& c : cases) {
    FA::GrabEnable(*p1) = true;
    FA::Play(*p1) = true;
    p1->PlayerState = ZorboState::Idle;
    c.setUp();
    const ZorboState before = p1->PlayerState;
    const bool ready = FA::GrabEnable(*p1);
    ClearTrace();
    p1->OnGrab();
    EXPECT_EQ(p1->PlayerState, before) << c.what;
    EXPECT_EQ(FA::GrabEnable(*p1), ready) << c.what;
    EXPECT_EQ(p1->RunningRoutines("CoolTime"), 0) << c.what;
    EXPECT_TRUE(Events({"\"ev\":\"sfx\""}).empty()) << c.what;
    EXPECT_TRUE(Events({"\"ev\":\"msg\""}).empty()) << c.what;
    EXPECT_EQ(ui1.grabTimer->FillAmount(), 0) << c.what;
  }
}

TEST_F(FighterHook, MissReturnsToIdleAfterExactlyTwentySteps) {
  StartMatch();
  Body(p2)->SetEnabled(false);  // nothing to catch
  ClearTrace();
  p1->OnGrab();
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Grab"); }, 5));
  EXPECT_EQ(Sfx("LaunchGrab"), 1);
  EXPECT_EQ(Sfx("Siren"), 0);
  EXPECT_FLOAT_EQ(p1->Zorboquix->Rotation(), p1->GrabPointer->Rotation());  // turned to the aim
  EXPECT_FLOAT_EQ(FA::String(*p1)->LocalScale().y, 0.06f);
  const int64_t s0 = e.Steps();
  for (int i = 1; i < 20; ++i) {
    Steps(1);
    EXPECT_EQ(p1->PlayerState, ZorboState::Grab) << i;
    EXPECT_NEAR(FA::String(*p1)->LocalScale().y, 0.06f * float(i + 1), 1e-5) << i;
    EXPECT_NEAR(FA::Hand(*p1)->LocalScale().y * FA::String(*p1)->LocalScale().y, 1, 1e-5);
  }
  Steps(1);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  EXPECT_FALSE(AnimBool(p1, "Grab"));
  auto idle = Events({"\"ev\":\"state\"", "\"obj\":\"Player1\"", "\"state\":\"Idle\""});
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(StepOf(idle[0]) - s0, 20);
  EXPECT_TRUE(Events({"\"name\":\"GetScore\""}).empty());
  // The look winds the arm back to rest, hand and trigger with it.
  Seconds(0.5f);
  EXPECT_NEAR(FA::String(*p1)->LocalScale().y, kRestCable, 1e-5);
  EXPECT_NEAR(FA::Hand(*p1)->LocalScale().y, 1 / kRestCable, 1e-3);
}

// A missed cable winds in along the line it was thrown on while the robot
// walks on, and turns with the robot only once it is back at rest.
TEST_F(FighterHook, MissedCableKeepsItsLineWhileItWindsIn) {
  StartMatch();
  Body(p2)->SetEnabled(false);
  p1->ButtonEnter("right");
  Frames(1);
  p1->OnGrab();
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Grab"); }, 5));
  eng::Node* arm = FA::String(*p1)->Parent();
  const float line = arm->Rotation();  // the robot turned to its aim
  Steps(20);
  ASSERT_EQ(p1->PlayerState, ZorboState::Idle);
  // Over 8 steps, the first at once, the cable shrinks on the same line.
  const int windIn = 8;
  float last = 1.2f;
  for (int i = 1; i <= windIn; ++i) {
    const float L = FA::String(*p1)->LocalScale().y;
    EXPECT_NEAR(L, 1.2f + (kRestCable - 1.2f) * float(i) / windIn, 1e-4) << i;
    EXPECT_LT(L, last) << i;
    last = L;
    EXPECT_NEAR(Angle180(arm->Rotation() - line), 0, 1e-3) << i;
    Steps(1);
  }
  // Back at rest the arm follows the walking robot again.
  EXPECT_EQ(arm->LocalRotation(), 0);
  EXPECT_NEAR(FA::String(*p1)->LocalScale().y, kRestCable, 1e-5);
  EXPECT_NE(Angle180(arm->Rotation() - line), 0);  // it did walk and lean meanwhile
  p1->ButtonExit("right");
}

TEST_F(FighterHook, PoliceSkinSoundsTheSiren) {
  StartMatch(SkinList::Police_Bulletproof, SkinList::Police);
  Body(p1)->SetEnabled(false);
  Body(p2)->SetEnabled(false);
  ClearTrace();
  p2->OnGrab();
  Frames(2);
  EXPECT_EQ(Sfx("LaunchGrab"), 1);
  EXPECT_EQ(Sfx("Siren"), 1);
}

TEST_F(FighterHook, CatchAtFullReachWindsInOverNineteenSteps) {
  StartMatch();
  ClearTrace();
  FireAndPlace(p1, p2, kFullReachCatch);
  const int64_t s0 = e.Steps();
  ASSERT_TRUE(Until([&] { return p1->PlayerState != ZorboState::Grab; }, 60));
  EXPECT_EQ(p1->PlayerState, ZorboState::Pulling);
  EXPECT_EQ(e.Steps() - s0, 20);  // caught on the last flight step
  EXPECT_EQ(Sfx("Catch"), 1);
  EXPECT_EQ(p1->enemyZorboquix, p2->Zorboquix);

  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 120));
  auto struggle = Events({"\"ev\":\"msg\"", "\"name\":\"OnStruggle\"", "\"to\":\"Player2\""});
  auto score = Events({"\"ev\":\"msg\"", "\"name\":\"GetScore\"", "\"arg\":\"1\""});
  auto dead = Events({"\"ev\":\"msg\"", "\"name\":\"OnDead\"", "\"to\":\"Player2\""});
  ASSERT_EQ(struggle.size(), 1u);
  ASSERT_EQ(score.size(), 1u);
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_EQ(StepOf(dead[0]) - StepOf(score[0]), 19);
  ASSERT_EQ(rec->Count("GetScore"), 1);
  EXPECT_EQ(std::get<int>(rec->got[0].arg), 1);
  // OnStruggle goes out before GetScore.
  const auto& lines = eng::Trace::Captured();
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at(struggle[0]), at(score[0]));

  EXPECT_EQ(p2->PlayerState, ZorboState::Dead);
  EXPECT_NEAR(FA::String(*p1)->LocalScale().y, kRestCable, 1e-4);  // the arm at rest again
  // The caught robot was carried to the hand.
  eng::Vec3 hand = FA::Hand(*p1)->Position(), body = p2->Zorboquix->Position();
  EXPECT_LT((hand - body).Length(), 1.3f);
  Frames(1);
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  EXPECT_FALSE(AnimBool(p1, "Grab"));
  EXPECT_TRUE(FA::Hand(*p1)->Get<eng::CircleCollider>()->Enabled());
}

TEST_F(FighterHook, CatchOnTheFirstStepKillsAtOnce) {
  StartMatch();
  ClearTrace();
  FireAndPlace(p1, p2, kFirstStepCatch);
  const eng::Vec3 placed = p2->Zorboquix->Position();
  const int64_t s0 = e.Steps();
  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 10));
  auto struggle = Events({"\"ev\":\"msg\"", "\"name\":\"OnStruggle\""});
  auto score = Events({"\"ev\":\"msg\"", "\"name\":\"GetScore\""});
  auto dead = Events({"\"ev\":\"msg\"", "\"name\":\"OnDead\""});
  ASSERT_EQ(struggle.size(), 1u);
  EXPECT_EQ(StepOf(struggle[0]), StepOf(score[0]));
  EXPECT_EQ(StepOf(score[0]), StepOf(dead[0]));
  auto pulling = Events({"\"ev\":\"state\"", "\"obj\":\"Player1\"", "\"state\":\"Pulling\""});
  ASSERT_EQ(pulling.size(), 1u);
  EXPECT_EQ(StepOf(pulling[0]), s0 + 1);  // caught on the first flight step
  EXPECT_EQ(FrameOf(struggle[0]), FrameOf(dead[0]));
  EXPECT_EQ(p2->Zorboquix->Position(), placed);  // not moved
}

// A robot caught buzzes the phone once, while the sound effects are on.
class FighterBuzz : public FighterHook, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override { GameManager::Instance().SfxOn = true; }
};

TEST_P(FighterBuzz, CatchingARobotVibratesWhileEffectsAreOn) {
  const bool sfxOn = GetParam();
  GameManager::Instance().SfxOn = sfxOn;
  StartMatch();
  ClearTrace();
  FireAndPlace(p1, p2, kFirstStepCatch);
  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 10));
  auto buzz = Events({"\"ev\":\"vibrate\""});
  ASSERT_EQ(buzz.size(), sfxOn ? 1u : 0u);
  if (sfxOn) {
    EXPECT_NE(buzz[0].find("\"ms\":60"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Effects, FighterBuzz, ::testing::Bool());

TEST_F(FighterHook, OwnBodyOrNotInGrabDoesNothing) {
  StartMatch();
  ClearTrace();
  p1->PlayerState = ZorboState::Grab;
  e.Send(p1->node(), msg::GrabObject, p1->Zorboquix);  // own body
  EXPECT_EQ(p1->PlayerState, ZorboState::Grab);
  p1->PlayerState = ZorboState::Idle;
  for (ZorboState s : {ZorboState::Idle, ZorboState::Respawn, ZorboState::Pulling,
                       ZorboState::Struggle, ZorboState::Dead}) {
    p1->PlayerState = s;
    p1->GrabObject(p2->Zorboquix);
    EXPECT_EQ(p1->PlayerState, s);
  }
  p1->PlayerState = ZorboState::Idle;
  eng::Node* other = e.CreateNode("Rock");
  other->SetTag("Rock");
  p1->GrabObject(other);
  EXPECT_EQ(Sfx("Catch"), 0);
  EXPECT_EQ(p1->enemyZorboquix, nullptr);
  EXPECT_TRUE(rec->got.empty());
}

TEST_F(FighterHook, ShieldedBodyCannotBeHooked) {
  StartMatch();
  p2->DefenseGrab();  // shield: body collider off
  ClearTrace();
  FireAndPlace(p1, p2, 10);
  ASSERT_TRUE(Until([&] { return p1->PlayerState != ZorboState::Grab; }, 60));
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  EXPECT_EQ(rec->Count("GetScore"), 0);
}

TEST_F(FighterHook, BuffCatchByTheFlyingHook) {
  StartMatch();
  Body(p2)->SetEnabled(false);
  ClearTrace();
  p1->OnGrab();
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Grab"); }, 5));
  eng::Vec2 up = p1->Zorboquix->Up();
  eng::Vec3 at = p1->Zorboquix->Position() + eng::Vec3{-up.x, -up.y, 0} * 12;
  eng::Node* buff = e.Instantiate(BlueBuffTemplate(), at, 90);
  ASSERT_TRUE(Until([&] { return p1->PlayerState != ZorboState::Grab; }, 60));
  EXPECT_LT(rec->got.size(), 3u);
  ASSERT_EQ(rec->Count("GetBuff"), 1);
  EXPECT_EQ(std::get<std::string>(rec->got[0].arg), "Blue");
  EXPECT_EQ(rec->Count("GetGold"), 0);  // two-player arena
  EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
  auto idle = Events({"\"ev\":\"state\"", "\"obj\":\"Player1\"", "\"state\":\"Idle\""});
  ASSERT_GE(idle.size(), 1u);  // the catch enters Idle, and so does the ending flight
  for (auto& l : idle) EXPECT_EQ(StepOf(l), rec->got[0].step);  // all in the catching step
  EXPECT_FALSE(AnimBool(p1, "Grab"));
  // The countdown took one step at once and one per physics step since.
  EXPECT_NEAR(p1->BlueDuration(),
              tuning.BuffDurationTime - 0.02f * float(e.Steps() - rec->got[0].step + 1), 1e-4);
  EXPECT_TRUE(p1->BlueEffect->ActiveSelf());
  EXPECT_FALSE(FA::GrabEnable(*p1));  // still cooling
  EXPECT_FALSE(e.IsAlive(buff));
  EXPECT_EQ(Sfx("Catch"), 1);
  EXPECT_TRUE(Events({"\"ev\":\"vibrate\""}).empty());  // only robots caught buzz
}

TEST_F(FighterHook, BuffAndMinionCatchesByTag) {
  StartMatch();
  struct Case {
    bool solo;
    eng::Template t;
    std::vector<std::string> msgs;
    const char* buff;
  };
  const std::vector<Case> cases = {
      {false, BlueBuffTemplate(), {"GetBuff"}, "Blue"},
      {false, RedBuffTemplate(), {"GetBuff"}, "Red"},
      {true, BlueBuffTemplate(), {"GetBuff", "GetGold"}, "Blue"},
      {true, RedBuffTemplate(), {"GetBuff", "GetGold"}, "Red"},
      {false, MinionTemplates()[0], {"GetMinion"}, nullptr},
      {true, MinionTemplates()[2], {"GetMinion"}, nullptr},
  };
  for (const Case& c : cases) {
    rec->got.clear();
    FA::Solo(*p1) = c.solo;
    FA::Blue(*p1) = 0;
    FA::Red(*p1) = 0;
    FA::Anim(*p1)->SetBool("Grab", true);
    p1->PlayerState = ZorboState::Grab;
    eng::Node* obj = e.Instantiate(c.t, {2, 3, 0});
    eng::Node* col = obj->Child(0);
    ASSERT_NE(col, nullptr);
    p1->GrabObject(col);
    ASSERT_EQ(rec->got.size(), c.msgs.size());
    for (size_t i = 0; i < c.msgs.size(); ++i) EXPECT_EQ(rec->got[i].name, c.msgs[i]);
    if (c.buff) {
      EXPECT_EQ(std::get<std::string>(rec->got[0].arg), c.buff);
      const bool blue = std::string(c.buff) == "Blue";
      EXPECT_NEAR(blue ? p1->BlueDuration() : p1->RedDuration(), tuning.BuffDurationTime - 0.02f, 1e-5);
      EXPECT_TRUE((blue ? p1->BlueEffect : p1->RedEffect)->ActiveSelf());
    }
    if (c.solo && c.buff) {
      auto v = std::get<eng::ValueAt>(rec->got[1].arg);
      EXPECT_EQ(v.value, GameConsts::BuffGold);
      EXPECT_EQ(v.pos, col->Position());
    }
    if (!c.buff) {
      auto v = std::get<eng::ValueAt>(rec->got[0].arg);
      EXPECT_EQ(v.value, 0);
      EXPECT_EQ(v.pos, col->Position());
      EXPECT_TRUE(FA::Hand(*p1)->Get<eng::CircleCollider>()->Enabled());
    }
    EXPECT_EQ(p1->PlayerState, ZorboState::Idle);
    EXPECT_FALSE(AnimBool(p1, "Grab"));
    EXPECT_TRUE(obj->IsDestroyed());
    Frames(1);
    EXPECT_FALSE(e.IsAlive(obj));
    p1->BlueEffect->SetActive(false);
    p1->RedEffect->SetActive(false);
    p1->StopRoutines("GetBuff");
  }
}

TEST_F(FighterHook, StruggleHidesThePointerAndLocksTheBody) {
  StartMatch();
  p2->ButtonEnter("left");
  Steps(3);
  e.SendUpward(p2->Zorboquix, msg::OnStruggle);
  EXPECT_EQ(p2->PlayerState, ZorboState::Struggle);
  Frames(3);
  EXPECT_FALSE(p2->GrabPointer->ActiveSelf());
  EXPECT_EQ(p2->RunningRoutines("TictocPointer"), 0);
  EXPECT_TRUE(AnimBool(p2, "Struggle"));
  EXPECT_FLOAT_EQ(p2->Zorboquix->LocalRotation(), 0);
  EXPECT_FALSE(Body(p2)->Enabled());
  // No action of its own while struggling.
  p2->OnGrab();
  p2->OnFlash();
  EXPECT_EQ(p2->PlayerState, ZorboState::Struggle);
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  Frames(2);
  EXPECT_FALSE(AnimBool(p2, "Struggle"));
  EXPECT_TRUE(AnimBool(p2, "Dead"));
  EXPECT_FALSE(Body(p2)->Enabled());  // until the next respawn's shield ends
}

TEST_F(FighterHook, StruggleStopsAFlyingHook) {
  StartMatch();
  Body(p2)->SetEnabled(false);
  p2->OnGrab();
  Frames(3);
  ASSERT_EQ(p2->PlayerState, ZorboState::Grab);
  e.SendUpward(p2->Zorboquix, msg::OnStruggle);
  Steps(1);
  Frames(1);
  EXPECT_EQ(p2->PlayerState, ZorboState::Struggle);
  EXPECT_FALSE(AnimBool(p2, "Grab"));
}

TEST_F(FighterHook, PullTakesOverTheCaughtFightersBuffs) {
  StartMatch();
  FA::Blue(*p1) = 8;
  p1->BlueEffect->SetActive(true);
  FA::Blue(*p2) = 3;
  FA::Red(*p2) = 0;
  ClearTrace();
  FireAndPlace(p1, p2, kFirstStepCatch);
  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 10));
  EXPECT_NEAR(p1->BlueDuration(), 3 - 0.02f, 1e-5);  // replaced, even though shorter
  EXPECT_EQ(p1->RedDuration(), 0);
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 1);
  EXPECT_EQ(p2->BlueDuration(), 0);  // cleared by its OnDead
  Steps(10);
  EXPECT_NEAR(p1->BlueDuration(), 3 - 0.22f, 1e-4);
}

TEST_F(FighterHook, SoloPlayTellsTheComputerAndReadsItsBuffs) {
  eng::Node* computer = e.CreateNode("Computer");
  computer->SetTag("Computer");
  auto* com = computer->Add<FighterFakeCom>();
  com->red = 4;
  StartMatch();
  FA::Solo(*p1) = true;
  FA::Com(*p1) = com;
  ClearTrace();
  p1->OnGrab();
  ASSERT_EQ(com->grabs, 1);
  EXPECT_EQ(com->origin, p1->Zorboquix->Position());
  const eng::Vec2 up = p1->GrabPointer->Up();
  EXPECT_NEAR(com->direction.x, -up.x, 1e-6);
  EXPECT_NEAR(com->direction.y, -up.y, 1e-6);
  // A pulled-in fighter's buffs come from the computer in solo play.
  FA::Red(*p2) = 9;
  ASSERT_TRUE(Until([&] { return AnimBool(p1, "Grab"); }, 5));
  eng::Vec2 u = p1->Zorboquix->Up();
  eng::Vec3 f = p1->Zorboquix->Position();
  p2->Zorboquix->SetPosition({f.x - u.x * kFirstStepCatch, f.y - u.y * kFirstStepCatch, 0});
  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 10));
  EXPECT_NEAR(p1->RedDuration(), 4 - 0.02f, 1e-5);
  // Solo play without a computer found skips those calls safely.
  FA::Com(*p1) = nullptr;
  Seconds(tuning.grabCoolTime);
  p1->OnGrab();
  EXPECT_EQ(p1->PlayerState, ZorboState::Grab);
}

TEST_F(FighterHook, DefensiveMatrixOfTwoShrugsOffTwoHooks) {
  StartMatch();
  FA::Matrix(*p2) = 2;
  EXPECT_TRUE(p2->IgnoreGrab());
  p2->DefenseGrab();
  EXPECT_FALSE(Body(p2)->Enabled());
  EXPECT_TRUE(p2->IgnoreGrab());
  Frames(1);
  EXPECT_NE(p2->Zorboquix->FindDescendant("Shield"), nullptr);
  Seconds(tuning.InvincibleTime + 0.05f);
  EXPECT_TRUE(Body(p2)->Enabled());
  p2->DefenseGrab();
  EXPECT_FALSE(p2->IgnoreGrab());
  EXPECT_EQ(int(FA::Matrix(*p2)), 0);
  Seconds(tuning.InvincibleTime + 0.05f);
  EXPECT_TRUE(Body(p2)->Enabled());
  EXPECT_EQ(p2->Zorboquix->FindDescendant("Shield"), nullptr);
  // Neither a respawn nor a continue refills it.
  FA::Matrix(*p2) = 1;
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Idle; }, 400));
  p2->OnContinue();
  Seconds(1);
  EXPECT_EQ(int(FA::Matrix(*p2)), 1);
}

// A dragged fighter whose resting hand takes a buff takes it but stays
// caught: it cannot fire, and the kill that follows lands.
TEST_F(FighterHook, ADraggedFighterTakesABuffButStaysCaught) {
  StartMatch();
  Body(p1)->SetEnabled(false);
  e.SendUpward(p2->Zorboquix, msg::OnStruggle);
  Frames(2);
  rec->got.clear();
  eng::Node* buff = e.Instantiate(BlueBuffTemplate(), {0, 0, 0});
  p2->GrabObject(buff->Child(0));
  EXPECT_EQ(p2->PlayerState, ZorboState::Struggle);
  EXPECT_EQ(rec->Count("GetBuff"), 1);
  EXPECT_EQ(p2->RunningRoutines("GetBuff"), 1);
  EXPECT_TRUE(buff->IsDestroyed());
  Frames(2);
  p2->OnGrab();
  p2->OnFlash();
  EXPECT_EQ(p2->PlayerState, ZorboState::Struggle);
  EXPECT_TRUE(FA::GrabEnable(*p2));
  EXPECT_TRUE(FA::FlashEnable(*p2));
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  Steps(25);
  EXPECT_EQ(p2->PlayerState, ZorboState::Dead);
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Respawn; }, 300));
}

// Caught and killed in one step while its own hook flies: the flight's end
// must not undo the death.
TEST_F(FighterHook, DeathDuringTheOwnFlightIsNotUndone) {
  StartMatch();
  Body(p1)->SetEnabled(false);
  p2->OnGrab();
  ASSERT_TRUE(Until([&] { return AnimBool(p2, "Grab"); }, 5));
  e.SendUpward(p2->Zorboquix, msg::OnStruggle);
  e.SendUpward(p2->Zorboquix, msg::OnDead);
  Steps(25);
  EXPECT_EQ(p2->PlayerState, ZorboState::Dead);
  EXPECT_TRUE(AnimBool(p2, "Dead"));
  ASSERT_TRUE(Until([&] { return p2->PlayerState == ZorboState::Respawn; }, 300));
}

// A taken-over buff time replaces the own one and its countdown runs beside the
// one already running, so the buff runs down twice as fast.
TEST_F(FighterHook, PullAddsACountdownBesideTheOwnOne) {
  StartMatch();
  eng::Node* buff = e.Instantiate(BlueBuffTemplate(), {0, 0, 0});
  p1->GrabObject(buff->Child(0));
  ASSERT_EQ(p1->RunningRoutines("GetBuff"), 1);
  FA::Blue(*p1) = 8;
  FA::Blue(*p2) = 3;
  ClearTrace();
  FireAndPlace(p1, p2, kFirstStepCatch);
  ASSERT_TRUE(Until([&] { return !Events({"\"name\":\"OnDead\""}).empty(); }, 10));
  EXPECT_NEAR(p1->BlueDuration(), 3 - 0.02f, 1e-5);
  EXPECT_EQ(p1->RunningRoutines("GetBuff"), 2);
  const float d0 = p1->BlueDuration();
  Steps(10);
  EXPECT_NEAR(d0 - p1->BlueDuration(), 10 * 2 * 0.02f, 1e-4);
}

// The hand takes a minion whatever the fighter is doing and whether or not
// the match still runs; a caught fighter stays caught.
TEST_F(FighterHook, MinionTakenWhateverTheStateAndTheMatch) {
  StartMatch();
  p1->OnGameEnd();
  struct Case { ZorboState before, after; };
  for (const Case& c : {Case{ZorboState::Idle, ZorboState::Idle}, Case{ZorboState::Respawn, ZorboState::Idle},
                        Case{ZorboState::Struggle, ZorboState::Struggle},
                        Case{ZorboState::Dead, ZorboState::Dead}}) {
    const ZorboState s = c.before;
    SCOPED_TRACE(ToString(s));
    rec->got.clear();
    p1->PlayerState = s;
    eng::Node* m = e.Instantiate(MinionTemplates()[1], {1, -2, 0});
    p1->GrabObject(m->Child(0));
    ASSERT_EQ(rec->got.size(), 1u);
    EXPECT_EQ(rec->got[0].name, "GetMinion");
    EXPECT_EQ(std::get<eng::ValueAt>(rec->got[0].arg).value, 0);
    EXPECT_EQ(p1->PlayerState, c.after);
    EXPECT_TRUE(m->IsDestroyed());
  }
}
