// The order of one frame, the clock and the time scale.
#include <gtest/gtest.h>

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
  // 50 fps: exactly one physics step per frame.
  std::vector<std::string> log;  // outlives the engine, whose teardown still logs
  eng::Engine e({true, 50, 1});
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
  eng::Engine e({true, 50, 1});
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

TEST(EngineFrame, StepCountsFollowFps) {
  struct Case { int fps, frames; int64_t steps; };
  for (Case c : {Case{60, 3, 2}, Case{30, 3, 5}, Case{50, 7, 7}, Case{120, 12, 5},
                 Case{1, 1, eng::Time::kMaxStepsPerFrame}}) {
    eng::Engine e({true, c.fps, 1});
    RunFrames(e, c.frames);
    EXPECT_EQ(e.Steps(), c.steps) << "fps " << c.fps;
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

TEST(EngineFrame, HeadlessFramesTakeAGivenLengthUntilToldOtherwise) {
  // A replayed window-mode recording sets each frame's length.
  eng::Engine e({true, 60, 1});
  e.SetFrameLength(0.05);
  RunFrames(e, 2);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 0.05);
  EXPECT_EQ(e.Steps(), 5);
  e.SetFrameLength(1.0);  // capped like a window's frame
  e.RunFrame();
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 3);
  e.SetFrameLength(-1);
  e.RunFrame(0.2);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 60);
}

TEST(EngineFrame, WindowFrameTimeIsCapped) {
  eng::Engine e({false, 60, 1});
  e.RunFrame(2.0);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 1.0 / 3);
  e.RunFrame(0.01);
  EXPECT_DOUBLE_EQ(e.UnscaledDeltaTime(), 0.01);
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
