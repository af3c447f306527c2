// The order of one frame, the clock and the time scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/engine_test_util.h"

using enginetest::Probe;
using enginetest::RunFrames;

namespace {

eng::Routine StepNoter(std::vector<std::string>* log) {
  for (;;) {
    co_await eng::NextStep();
    log->push_back("stepWaiter");
  }
}
eng::Routine FrameNoter(std::vector<std::string>* log) {
  for (;;) {
    co_await eng::NextFrame();
    log->push_back("frameWaiter");
  }
}

TEST(EngineFrame, RunsTheStepsInOrder) {
  // 50 game frames a second: exactly one physics step per frame.
  std::vector<std::string> log;  // outlives the engine, whose teardown still logs
  eng::Engine e({true, 50, 1, 50});
  e.SetHooks({[&](eng::Engine&) { log.push_back("poll"); },
              [&](eng::Engine&) { log.push_back("draw"); }});
  eng::Node* n = e.CreateNode("n");
  Probe* p = n->Add<Probe>([&](Probe& pr) { pr.log = &log; });
  p->onStart = [&] {
    p->StartRoutine(StepNoter(&log));
    p->StartRoutine(FrameNoter(&log));
  };
  eng::Node* doomed = e.CreateNode("doomed");
  doomed->Add<Probe>([&](Probe& pr) { pr.log = &log; pr.tag = "doomed"; });
  p->onUpdate = [&] {
    if (e.IsAlive(doomed)) e.Destroy(doomed);
  };

  e.RunFrame();
  std::vector<std::string> frame0 = {"poll", "Start", "doomed:Start", "Fixed", "doomed:Fixed",
                                     "stepWaiter", "Update", "doomed:Destroy", "draw"};
  EXPECT_EQ(log, frame0);
  log.clear();
  e.RunFrame();
  std::vector<std::string> frame1 = {"poll", "Fixed", "stepWaiter", "Update", "frameWaiter",
                                     "draw"};
  EXPECT_EQ(log, frame1);
  EXPECT_EQ(e.Frame(), 2);
  EXPECT_EQ(e.Steps(), 2);
}

TEST(EngineFrame, ButtonHandlersRunFirstAndWhatTheyMakeStartThatFrame) {
  std::vector<std::string> log;
  eng::Engine e({true, 50, 1, 50});
  eng::Node* b = e.CreateNode("Go");
  b->Add<eng::Button>([&](eng::Button& btn) {
    btn.onClick = [&] {
      log.push_back("click");
      e.CreateNode("made")->Add<Probe>([&](Probe& p) { p.log = &log; });
    };
  });
  e.SetHooks({[&](eng::Engine& en) {
                if (en.Frame() == 2) {
                  en.ui().PointerDownOn(1, "Go");
                  en.ui().PointerUpOn(1);
                }
              },
              nullptr});
  RunFrames(e, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"click", "Start", "Fixed", "Update"}));
}

TEST(EngineFrame, SixtyFramesAreFiftySteps) {
  eng::Engine e({true, 60, 1});
  RunFrames(e, 60);
  EXPECT_EQ(e.Steps(), 50);
  EXPECT_EQ(e.Frame(), 60);
  EXPECT_NEAR(e.time().time, 1.0, 1e-9);
  RunFrames(e, 540);
  EXPECT_EQ(e.Steps(), 500);  // no drift over ten seconds
}

TEST(EngineFrame, GameFramesRunSixtyASecondAtEveryDisplayRate) {
  for (int fps : {1, 30, 50, 60, 90, 120, 144, 1000}) {
    eng::Engine e({true, fps, 1});
    int drawn = 0;
    e.SetHooks({nullptr, [&](eng::Engine&) { ++drawn; }});
    for (int second = 1; second <= 3; ++second) {
      RunFrames(e, fps);
      EXPECT_EQ(e.Frame(), 60 * second) << "fps " << fps;
      EXPECT_EQ(e.Steps(), 50 * second) << "fps " << fps;
    }
    EXPECT_EQ(drawn, 3 * fps) << "one draw a display frame";
    EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 60);
  }
}

TEST(EngineFrame, HeadlessDisplayFramesRunTheGameFramesDueAndSayWhereTheyDraw) {
  struct Case { int fps; std::vector<int> due; std::vector<float> blend; };
  for (const Case& c : {Case{60, {1, 1, 1}, {1, 1, 1}},
                        Case{30, {2, 2}, {1, 1}},
                        Case{120, {1, 0, 1, 0}, {0.5f, 1, 0.5f, 1}},
                        // 144: 5 game frames every 12 display frames
                        Case{144, {1, 0, 1, 0, 1}, {5 / 12.f, 10 / 12.f, 3 / 12.f, 8 / 12.f, 1 / 12.f}},
                        Case{50, {2, 1, 1, 1, 1, 2}, {0.2f, 0.4f, 0.6f, 0.8f, 1, 0.2f}}}) {
    eng::Engine e({true, c.fps, 1});
    for (size_t i = 0; i < c.due.size(); ++i) {
      EXPECT_EQ(e.RunFrame(), c.due[i]) << "fps " << c.fps << " display frame " << i;
      EXPECT_NEAR(e.DrawBlend(), c.blend[i], 1e-6) << "fps " << c.fps << " display frame " << i;
    }
  }
}

TEST(EngineFrame, FrameTimeIsFixedAndScaledHeadless) {
  eng::Engine e({true, 60, 1});
  e.RunFrame(5.0);  // the measured time is ignored headless
  EXPECT_DOUBLE_EQ(e.DeltaTime(), 1.0 / 60);
  e.SetTimeScale(0.5);
  e.RunFrame();
  EXPECT_DOUBLE_EQ(e.DeltaTime(), 0.5 / 60);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 60);
}

TEST(EngineFrame, WindowFramesRunTheGameFramesTheirRealTimeHolds) {
  eng::Engine e({false, 60, 1});
  EXPECT_EQ(e.RunFrame(0), 1) << "the first display frame runs frame 0";
  EXPECT_EQ(e.RunFrame(2.0), 20) << "a long stall counts 1/3 s";
  // Uneven frames around 144 Hz: the game keeps to the real time.
  int64_t before = e.Frame();
  double real = 0;
  const double lengths[] = {0.0069, 0.0071, 0.0065, 0.0074, 0.0068, 0.007};
  for (int i = 0; i < 600; ++i) {
    double dt = lengths[i % 6];
    real += dt;
    e.RunFrame(dt);
    EXPECT_GE(e.DrawBlend(), 0);
    EXPECT_LE(e.DrawBlend(), 1);
  }
  EXPECT_NEAR(double(e.Frame() - before), real * 60, 1.0);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 60);
}

TEST(EngineFrame, MovingNodesAreDrawnBetweenTheirLastTwoPlaces) {
  eng::Engine e({true, 120, 1});
  eng::Node* mover = e.CreateNode("mover");
  eng::Node* still = e.CreateNode("still");
  still->SetPosition({5, 0, 0});
  eng::Node* turner = e.CreateNode("turner");
  eng::Node* child = e.CreateNode("child", turner);
  child->SetLocalPosition({1, 0, 0});
  eng::Node* jumper = e.CreateNode("jumper");
  eng::Node* born = nullptr;
  mover->Add<Probe>([&](Probe& p) {
    p.onUpdate = [&] {
      mover->SetPosition(mover->Position() + eng::Vec3{1, 0, 0});
      turner->Rotate(10);
      jumper->SetRotation(e.Frame() == 2 ? 90.f : 0.f);
      if (e.Frame() == 2) born = e.CreateNode("born");
      if (born) born->SetPosition({7, 7, 0});
    };
  });
  e.RunFrame();
  e.RunFrame();  // frame 0 ran; drawn where it is
  EXPECT_FLOAT_EQ(mover->DrawMatrix().tx, 1);
  e.RunFrame();  // frame 1 ran: halfway from x 1 to x 2
  EXPECT_FLOAT_EQ(e.DrawBlend(), 0.5f);
  EXPECT_FLOAT_EQ(mover->DrawMatrix().tx, 1.5f);
  EXPECT_FLOAT_EQ(still->DrawMatrix().tx, 5) << "a node that did not move";
  // The parent's turn carries its child along the arc: 15 degrees.
  EXPECT_NEAR(child->DrawMatrix().tx, std::cos(15 * 3.14159265f / 180), 1e-5);
  EXPECT_NEAR(child->DrawMatrix().ty, std::sin(15 * 3.14159265f / 180), 1e-5);
  e.RunFrame();
  EXPECT_FLOAT_EQ(mover->DrawMatrix().tx, 2) << "the display is at the game's state";
  e.RunFrame();  // frame 2: a 90 degree jump and a new node
  EXPECT_NEAR(jumper->DrawMatrix().a, 0, 1e-6) << "a jump is not swept";
  EXPECT_FLOAT_EQ(born->DrawMatrix().tx, 7) << "a node made in the frame is drawn where it is";
  e.RunFrame();
  e.RunFrame();  // frame 3 ran: the jump back, the new node stays put
  EXPECT_FLOAT_EQ(born->DrawMatrix().tx, 7);
  EXPECT_FLOAT_EQ(jumper->DrawMatrix().a, 1);
}

eng::Routine Count(int* n, int kind) {
  for (;;) {
    if (kind == 0) co_await eng::NextFrame();
    if (kind == 1) co_await eng::Seconds(0.1f);
    if (kind == 2) co_await eng::NextStep();
    ++*n;
  }
}

TEST(EngineFrame, TimeScaleZeroFreezesSecondsAndSteps) {
  eng::Engine e({true, 60, 1});
  enginetest::CaptureTrace trace;
  eng::Node* n = e.CreateNode("n");
  Probe* p = n->Add<Probe>();
  int frames = 0, seconds = 0, steps = 0;
  p->StartRoutine(Count(&frames, 0));
  p->StartRoutine(Count(&seconds, 1));
  p->StartRoutine(Count(&steps, 2));
  e.SetTimeScale(0);
  double t0 = e.time().time;
  RunFrames(e, 120);
  EXPECT_EQ(frames, 119);  // started before frame 0: first resumes in frame 1
  EXPECT_EQ(seconds, 0);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(e.Steps(), 0);
  EXPECT_EQ(p->fixeds, 0);
  EXPECT_EQ(p->updates, 120);
  EXPECT_EQ(e.time().time, t0);
  EXPECT_NEAR(e.time().unscaledTime, 2.0, 1e-9);
  e.SetTimeScale(1);
  RunFrames(e, 60);
  EXPECT_EQ(seconds, 10);
  EXPECT_EQ(steps, 50);
  ASSERT_EQ(trace.With("\"timescale\"").size(), 2u);
  EXPECT_NE(trace.With("\"timescale\"")[0].find("\"value\":0"), std::string::npos);
}

TEST(EngineFrame, StartWaitsForAnActiveNodeAndAnEnabledComponent) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("n");
  n->SetActive(false);
  Probe* p = n->Add<Probe>();
  eng::Node* m = e.CreateNode("m");
  Probe* q = m->Add<Probe>();
  q->SetEnabled(false);
  RunFrames(e, 3);
  EXPECT_EQ(p->starts, 0);
  EXPECT_EQ(p->updates, 0);
  EXPECT_EQ(q->starts, 0);
  n->SetActive(true);
  q->SetEnabled(true);
  RunFrames(e, 2);
  EXPECT_EQ(p->starts, 1);
  EXPECT_EQ(p->updates, 2);
  EXPECT_EQ(q->starts, 1);
}

// The frame passes over the waiting Starts only when something could have
// made one live; every way of becoming live still starts it.
TEST(EngineFrame, AWaitingStartRunsOnceItsNodeGoesLiveHoweverThatComes) {
  eng::Engine e;
  eng::Node* hidden = e.CreateNode("hidden");
  hidden->SetActive(false);
  Probe* below = e.CreateNode("below", hidden)->Add<Probe>();  // waits for its parent
  eng::Node* off = e.CreateNode("off");
  off->SetActive(false);
  Probe* waiting = off->Add<Probe>();
  Probe* opener = e.CreateNode("opener")->Add<Probe>();
  opener->onStart = [&] { off->SetActive(true); };  // after waiting's turn in that pass
  e.RunFrame();
  EXPECT_EQ(opener->starts, 1);
  EXPECT_EQ(waiting->starts, 0);
  RunFrames(e, 3);
  EXPECT_EQ(waiting->starts, 1);
  EXPECT_EQ(waiting->updates, 3);
  EXPECT_EQ(below->starts, 0);
  below->node()->SetParent(nullptr);  // out from under the hidden one
  e.RunFrame();
  EXPECT_EQ(below->starts, 1);
}

TEST(EngineFrame, ComponentsAddedDuringUpdateStartNextFrame) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("n");
  Probe* p = n->Add<Probe>();
  Probe* later = nullptr;
  p->onUpdate = [&] {
    if (!later) later = e.CreateNode("later")->Add<Probe>();
  };
  e.RunFrame();
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->starts, 0);
  EXPECT_EQ(later->updates, 0);
  e.RunFrame();
  EXPECT_EQ(later->starts, 1);
  EXPECT_EQ(later->updates, 1);
}

TEST(EngineFrame, RandomRangesAndSeed) {
  eng::Engine a({true, 60, 42}), b({true, 60, 42});
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    float fa = a.RandomRange(-1.0f, 1.0f);
    EXPECT_EQ(fa, b.RandomRange(-1.0f, 1.0f));
    EXPECT_GE(fa, -1.0f);
    EXPECT_LE(fa, 1.0f);
    int ia = a.RandomRange(0, 3);
    EXPECT_EQ(ia, b.RandomRange(0, 3));
    EXPECT_GE(ia, 0);
    EXPECT_LT(ia, 3);
    sawLow |= ia == 0;
    sawHigh |= ia == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(a.RandomRange(5, 5), 5);
  EXPECT_EQ(a.RandomRange(2.0f, 2.0f), 2.0f);
  eng::Engine c({true, 60, 43});
  int same = 0;
  eng::Engine d({true, 60, 42});
  for (int i = 0; i < 50; ++i) same += c.RandomRange(0, 1000) == d.RandomRange(0, 1000);
  EXPECT_LT(same, 5);
}

TEST(EngineFrame, CurrentIsTheLiveEngine) {
  eng::Engine a;
  EXPECT_EQ(eng::Engine::Current(), &a);
  {
    eng::Engine b;
    EXPECT_EQ(eng::Engine::Current(), &b);
  }
  EXPECT_EQ(eng::Engine::Current(), &a);
}

}  // namespace

// What one component's Update changes in the tree reaches the rest of that
// same walk, as if the tree were walked afresh at every turn: the walks run
// from a kept list and must not call anyone the tree no longer holds live,
// nor miss anyone it now does.
TEST(EngineFrame, ChangesDuringAWalkReachTheRestOfThatWalk) {
  using Probes = std::vector<Probe*>;
  struct Case {
    const char* name;
    std::function<void(eng::Engine&, Probes&)> change;  // made by probe 0's Update
    std::string updated;  // the probes after it that update in that frame
  };
  // Probes 1 and 4 live on nodes of their own, 2 and 3 share one; 4 was
  // switched off and 5's node too, each after its Start.
  std::vector<Case> cases = {
      {"nothing", [](eng::Engine&, Probes&) {}, "123"},
      {"a later node off", [](eng::Engine&, Probes& p) { p[2]->node()->SetActive(false); }, "1"},
      {"a later component off", [](eng::Engine&, Probes& p) { p[2]->SetEnabled(false); }, "13"},
      {"the second of a node off", [](eng::Engine&, Probes& p) { p[3]->SetEnabled(false); }, "12"},
      {"a later node destroyed", [](eng::Engine& e, Probes& p) { e.Destroy(p[1]->node()); }, "23"},
      {"a later component on", [](eng::Engine&, Probes& p) { p[4]->SetEnabled(true); }, "1234"},
      {"a later node on", [](eng::Engine&, Probes& p) { p[5]->node()->SetActive(true); }, "1235"},
      {"a later node below a switched-off one",
       [](eng::Engine&, Probes& p) { p[1]->node()->SetParent(p[5]->node()); }, "23"},
      {"its own node off", [](eng::Engine&, Probes& p) { p[0]->node()->SetActive(false); }, "123"},
      {"a node made", [](eng::Engine& e, Probes&) { e.CreateNode("new")->Add<Probe>(); }, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;  // outlives the engine
    eng::Engine e;
    Probes p;
    auto probe = [&](eng::Node* n) {
      p.push_back(n->Add<Probe>([&](Probe& q) { q.log = &log; q.tag = std::to_string(p.size()); }));
    };
    probe(e.CreateNode("first"));
    probe(e.CreateNode("one"));
    eng::Node* two = e.CreateNode("two");
    probe(two);
    probe(two);
    probe(e.CreateNode("four"));
    probe(e.CreateNode("five"));
    RunFrames(e, 2);  // all started, the walks' lists made
    p[4]->SetEnabled(false);
    p[5]->node()->SetActive(false);
    e.RunFrame();
    bool once = true;
    p[0]->onUpdate = [&] {
      if (std::exchange(once, false)) c.change(e, p);
    };
    log.clear();
    e.RunFrame();
    std::string updated;
    for (const std::string& l : log)
      if (l.size() == 8 && l.substr(1) == ":Update" && l[0] != '0') updated += l[0];
    EXPECT_EQ(updated, c.updated);
    EXPECT_EQ(std::count(log.begin(), log.end(), "0:Update"), 1);
  }
}

// A component without an Update of its own is left out of the walk; one
// that has it through a base class between it and Component is not.
TEST(EngineFrame, UpdatesReachOwnAndInheritedOverridesOnly) {
  struct FixedOnly : eng::Component {
    int fixeds = 0;
    void FixedUpdate() override { ++fixeds; }
  };
  struct FromProbe : Probe {};
  eng::Engine e({true, 50, 1, 50});
  eng::Node* n = e.CreateNode("n");
  FixedOnly* f = n->Add<FixedOnly>();
  FromProbe* d = n->Add<FromProbe>();
  n->Add<eng::Component>();
  RunFrames(e, 3);
  EXPECT_EQ(f->fixeds, 3);
  EXPECT_EQ(d->updates, 3);
  EXPECT_EQ(d->fixeds, 3);
}

namespace {

// Opens while `open` says so; counts what the engine asked of it.
struct TestGate : eng::FrameGate {
  bool open = true;
  int asked = 0, before = 0, after = 0;
  bool Open(eng::Engine&) override { return ++asked, open; }
  void BeforeFrame(eng::Engine&) override { ++before; }
  void AfterFrame(eng::Engine&) override { ++after; }
};

}  // namespace

TEST(EngineFrame, AClosedGateHoldsWindowFramesAndNothingIsCaughtUpAfter) {
  eng::Engine e({false, 60, 1});
  TestGate gate;
  e.SetFrameGate(&gate);
  int draws = 0;
  e.SetHooks({{}, [&](eng::Engine&) { ++draws; }});
  const double tick = 1.0 / 60;
  e.RunFrame(0);
  for (int i = 1; i < 60; ++i) e.RunFrame(tick);
  ASSERT_EQ(e.Frame(), 60);
  EXPECT_EQ(gate.before, 60);
  EXPECT_EQ(gate.after, 60);

  // A second of stall: the display draws on, no game frame runs.
  gate.open = false;
  for (int i = 0; i < 60; ++i) EXPECT_EQ(e.RunFrame(tick), 0);
  EXPECT_EQ(e.Frame(), 60);
  EXPECT_EQ(draws, 120);
  EXPECT_EQ(gate.before, 60) << "a held frame never begins";

  // Open again: one frame a display frame, as before the stall, no burst.
  gate.open = true;
  for (int i = 0; i < 30; ++i) EXPECT_EQ(e.RunFrame(tick), 1) << "display frame " << i << " after the stall";
  EXPECT_EQ(e.Frame(), 90);
  EXPECT_NEAR(e.DisplayTime(), 149 * tick, 1e-9);
}

TEST(EngineFrame, AClosedGateHoldsHeadlessFramesToo) {
  eng::Engine e({true, 30, 1});  // two game frames a display frame
  TestGate gate;
  e.SetFrameGate(&gate);
  EXPECT_EQ(e.RunFrame(), 2);
  gate.open = false;
  EXPECT_EQ(e.RunFrame(), 0);
  EXPECT_EQ(gate.asked, 3) << "asked once more, then the display frame stops asking";
  gate.open = true;
  EXPECT_EQ(e.RunFrame(), 2);
  EXPECT_EQ(e.Frame(), 4);
}

TEST(EngineFrame, ResetClockStartsAtFrameZeroAndRoutinesKeepTheirWait) {
  std::vector<std::string> log;
  eng::Engine e({true, 60, 1});
  eng::Node* n = e.CreateNode("n");
  Probe* p = n->Add<Probe>([&](Probe& pr) { pr.log = &log; });
  bool woke = false;
  auto waiter = [](bool* w) -> eng::Routine {
    co_await eng::Seconds(1.0f);
    *w = true;
  };
  RunFrames(e, 90);
  p->StartRoutine(waiter(&woke));  // wakes 60 frames from now
  RunFrames(e, 30);
  e.ResetClock();
  EXPECT_EQ(e.Frame(), 0);
  EXPECT_EQ(e.Steps(), 0);
  EXPECT_EQ(e.time().time, 0);
  RunFrames(e, 29);
  EXPECT_FALSE(woke);
  RunFrames(e, 2);
  EXPECT_TRUE(woke);

  // Asked inside a frame, the reset comes at the frame's end.
  p->onUpdate = [&] {
    if (e.Frame() == 40) e.ResetClock();
  };
  RunFrames(e, 20);
  EXPECT_EQ(e.Frame(), 10);
}
