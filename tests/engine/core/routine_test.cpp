// Timed routines: first step, waits, nesting, stopping, destruction.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/engine_test_util.h"

using enginetest::Probe;
using enginetest::RunFrames;

namespace {

// The order of the members matters: n is made from e and p from n, and members are initialised in
// the order they are declared.
struct Fixture : ::testing::Test {
  eng::Engine e{{true, 60, 1}};
  enginetest::CaptureTrace quiet;
  eng::Node* n = e.CreateNode("n");
  Probe* p = n->Add<Probe>();
};

// name is taken by value because a coroutine keeps its parameters in its own frame across waits; a
// reference to the caller's temporary would dangle after the first one. log is a plain pointer and
// must outlive the routine.
eng::Routine Marks(std::vector<std::string>* log, std::string name) {
  log->push_back(name + "0");
  co_await eng::NextFrame();
  log->push_back(name + "1");
  co_await eng::NextFrame();
  log->push_back(name + "2");
}

using EngineRoutines = Fixture;

TEST_F(EngineRoutines, FirstStepRunsInsideTheStartCall) {
  std::vector<std::string> log;
  p->StartRoutine(Marks(&log, "a"), "A");
  EXPECT_EQ(log, std::vector<std::string>{"a0"});
  EXPECT_EQ(p->RunningRoutines("A"), 1);
  e.RunFrame();  // started before frame 0 counted as frame 0: resumes in frame 1
  ASSERT_EQ(log.size(), 1u);
  e.RunFrame();
  EXPECT_EQ(log.back(), "a1");
  e.RunFrame();
  EXPECT_EQ(log.back(), "a2");
  EXPECT_EQ(p->RunningRoutines("A"), 0);
  EXPECT_EQ(e.LiveRoutineCount(), 0);
}

TEST_F(EngineRoutines, FrameWaitBegunInFrameFResumesInFramePlusOne) {
  std::vector<int64_t> resumedAt;
  // The engine and the output come in as parameters, not captures. A lambda coroutine reads its
  // captures through the lambda object, which would have to live as long as the routine.
  auto r = [](eng::Engine* e, std::vector<int64_t>* out) -> eng::Routine {
    co_await eng::NextFrame();
    out->push_back(e->Frame());
  };
  p->onUpdate = [&] {
    // Started from Update in frame 3, ahead of that frame's pass over waiting routines, which must
    // leave it alone until frame 4.
    if (e.Frame() == 3) p->StartRoutine(r(&e, &resumedAt));
  };
  RunFrames(e, 6);
  EXPECT_EQ(resumedAt, std::vector<int64_t>{4});
}

TEST_F(EngineRoutines, SecondsCountScaledFrames) {
  struct Case { float seconds; int64_t frames; };
  // A wait lasts until the first frame at or past its time: 0.34 s is 20.4 frames and takes 21.
  // 0.2f is slightly more than 0.2, yet must give 12 and not 13. Zero seconds ends in the frame it
  // began, as the start from Update comes before the pass.
  for (Case c : {Case{0.5f, 30}, Case{0.34f, 21}, Case{0.2f, 12}, Case{1.0f, 60},
                 Case{0.0f, 0}}) {
    int64_t start = -1, end = -1;
    auto r = [](eng::Engine* e, float s, int64_t* a, int64_t* b) -> eng::Routine {
      *a = e->Frame();
      co_await eng::Seconds(s);
      *b = e->Frame();
    };
    p->onUpdate = [&] {
      if (start < 0) p->StartRoutine(r(&e, c.seconds, &start, &end));
    };
    // 80 frames leave room for the longest case, 60 frames, to finish before start and end go out
    // of scope.
    RunFrames(e, 80);
    EXPECT_EQ(end - start, c.frames) << c.seconds << " s";
    // onUpdate refers to variables of this loop turn, so it is cleared before they go.
    p->onUpdate = nullptr;
  }
}

TEST_F(EngineRoutines, StepWaitsResumeAfterEachPhysicsStep) {
  std::vector<int64_t> steps;
  auto r = [](eng::Engine* e, std::vector<int64_t>* out) -> eng::Routine {
    for (int i = 0; i < 5; ++i) {
      co_await eng::NextStep();
      out->push_back(e->Steps());
    }
  };
  p->StartRoutine(r(&e, &steps));
  RunFrames(e, 12);  // 12 frames at 60 fps = 10 steps
  // The routine starts before any step, so its first wait ends after step 1. It finishes after
  // five waits, while the engine goes on to step 10.
  EXPECT_EQ(steps, (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(EngineRoutines, NestedRoutineResumesItsParentAtOnce) {
  std::vector<std::string> log;
  auto child = [](std::vector<std::string>* l) -> eng::Routine {
    l->push_back("child0");
    co_await eng::NextFrame();
    l->push_back("child1");
  };
  // child is a capture, so the parent object itself must stay alive until the routine ends; here
  // it lives to the end of the test.
  auto parent = [child](std::vector<std::string>* l, eng::Engine* e) -> eng::Routine {
    l->push_back("parent0");
    co_await child(l);
    l->push_back("parent1@" + std::to_string(e->Frame()));
    co_await child(l);  // a child that waits resumes its parent in the same pass
    l->push_back("parent2@" + std::to_string(e->Frame()));
  };
  p->StartRoutine(parent(&log, &e));
  EXPECT_EQ(log, (std::vector<std::string>{"parent0", "child0"}));
  RunFrames(e, 4);
  // The first child waits in frame 0 and ends in frame 1, where the parent continues and starts
  // the second child. That one waits from frame 1 and ends in frame 2, so neither hand-back costs
  // an extra frame.
  EXPECT_EQ(log, (std::vector<std::string>{"parent0", "child0", "child1", "parent1@1", "child0",
                                           "child1", "parent2@2"}));
}

// Finishes without a wait, so awaiting it gives control straight back to the parent.
eng::Routine Nothing(int* n) {
  ++*n;
  co_return;
}

TEST_F(EngineRoutines, EndlessLoopOfNestedRoutinesKeepsTheStackFlat) {
  // Each child ends without waiting; the hand-back must not nest calls.
  int n = 0;
  auto loop = [](int* k) -> eng::Routine {
    for (int i = 0; i < 200000; ++i) co_await Nothing(k);
    co_await eng::NextFrame();
  };
  p->StartRoutine(loop(&n));
  // No frame is run: with no wait inside the loop, the 200000 turns happen within StartRoutine.
  EXPECT_EQ(n, 200000);
}

TEST_F(EngineRoutines, StopByNameEndsAllOfThatNameOnThatComponentOnly) {
  Probe* other = n->Add<Probe>();
  int a = 0, b = 0, c = 0;
  auto count = [](int* k) -> eng::Routine {
    for (;;) {
      co_await eng::NextFrame();
      ++*k;
    }
  };
  p->StartRoutine(count(&a), "Buff");
  p->StartRoutine(count(&a), "Buff");
  p->StartRoutine(count(&b), "Cool");
  other->StartRoutine(count(&c), "Buff");
  RunFrames(e, 3);
  // The routines began before frame 0, so three frames give two ticks each, and the two named Buff
  // share a: 2 x 2 = 4.
  EXPECT_EQ(a, 4);
  p->StopRoutines("Buff");
  EXPECT_EQ(p->RunningRoutines("Buff"), 0);
  EXPECT_EQ(p->RunningRoutines("Cool"), 1);
  EXPECT_EQ(other->RunningRoutines("Buff"), 1);
  RunFrames(e, 3);
  EXPECT_EQ(a, 4);
  // 2 ticks before the stop and 3 after it: the same name on another component, or another name on
  // this one, is untouched.
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 5);
}

TEST_F(EngineRoutines, StopFromInsideARoutineIncludingItself) {
  int selfSteps = 0, victim = 0;
  auto victimR = [](int* k) -> eng::Routine {
    for (;;) {
      co_await eng::NextFrame();
      ++*k;
    }
  };
  auto killer = [](Probe* pr, int* k) -> eng::Routine {
    co_await eng::NextFrame();
    pr->StopRoutines("Victim");
    pr->StopRoutines("Killer");  // itself: goes at its next wait
    // Still runs, since stopping itself does not cut the current step short.
    ++*k;
    co_await eng::NextFrame();
    ++*k;  // never reached
  };
  p->StartRoutine(victimR(&victim), "Victim");
  p->StartRoutine(killer(p, &selfSteps), "Killer");
  RunFrames(e, 5);
  EXPECT_EQ(selfSteps, 1);
  // The victim was started first and may tick in frame 1 before the killer's turn in the same
  // pass, hence at most 1 and not exactly 0.
  EXPECT_LE(victim, 1);
  EXPECT_EQ(e.LiveRoutineCount(), 0);
}

TEST_F(EngineRoutines, DestroyedNodeRoutinesNeverResumeAndComponentsGetNoCalls) {
  // The counts live outside the component so that they can still be read once it has been
  // destroyed.
  struct Calls {
    int ticks = 0, updates = 0, fixeds = 0;
  } calls;
  struct Counted : eng::Component {
    Calls* c = nullptr;
    void Update() override { ++c->updates; }
    void FixedUpdate() override { ++c->fixeds; }
  };
  auto tick = [](int* k) -> eng::Routine {
    for (;;) {
      co_await eng::NextStep();
      ++*k;
    }
  };
  eng::Node* child = e.CreateNode("child", n);
  auto* cp = child->Add<Counted>([&](Counted& c) { c.c = &calls; });
  cp->StartRoutine(tick(&calls.ticks));
  RunFrames(e, 3);
  Calls before = calls;
  // Without a tick before the destruction, the equal counts below would prove nothing.
  EXPECT_GT(before.ticks, 0);
  e.Destroy(n);
  // Destroying the parent marks the child at once and ends its routines. Both are checked before
  // the next frame, while child and cp can still be used.
  EXPECT_TRUE(child->IsDestroyed());
  EXPECT_EQ(cp->RunningRoutines(""), 0);
  RunFrames(e, 3);
  EXPECT_EQ(calls.ticks, before.ticks);
  EXPECT_EQ(calls.updates, before.updates);
  EXPECT_EQ(calls.fixeds, before.fixeds);
  EXPECT_EQ(e.Nodes().size(), 0u);
}

TEST_F(EngineRoutines, RoutineDestroyingItsOwnNodeEndsAtItsNextWait) {
  int after = 0;
  auto r = [](eng::Engine* e, eng::Node* self, int* k) -> eng::Routine {
    co_await eng::NextFrame();
    e->Destroy(self);
    ++*k;  // the step that destroyed runs to its wait
    co_await eng::NextFrame();
    ++*k;
  };
  p->StartRoutine(r(&e, n, &after));
  RunFrames(e, 4);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(e.LiveRoutineCount(), 0);
}

TEST_F(EngineRoutines, DeactivatingTheNodeEndsRoutinesForGood) {
  int k = 0;
  auto r = [](int* c) -> eng::Routine {
    for (;;) {
      co_await eng::Seconds(0.1f);
      ++*c;
    }
  };
  p->StartRoutine(r(&k), "R");
  // 0.1 s is 6 frames, so the wait begun before frame 0 ends in frame 6, the seventh frame run.
  RunFrames(e, 7);
  EXPECT_EQ(k, 1);
  n->SetActive(false);
  EXPECT_EQ(p->RunningRoutines("R"), 0);
  n->SetActive(true);
  // 30 frames would be enough for five more ticks if switching the node back on revived the
  // routine.
  RunFrames(e, 30);
  EXPECT_EQ(k, 1);
  // Starting on an inactive node does nothing.
  n->SetActive(false);
  int first = 0;
  auto once = [](int* c) -> eng::Routine {
    ++*c;
    co_return;
  };
  p->StartRoutine(once(&first));
  // On an active node the first step would have run inside StartRoutine and made this 1.
  EXPECT_EQ(first, 0);
}

TEST_F(EngineRoutines, RoutinesStartedDuringAPassWaitForTheNextOne) {
  std::vector<int64_t> at;
  auto inner = [](eng::Engine* e, std::vector<int64_t>* out) -> eng::Routine {
    co_await eng::Seconds(0);  // due at once, yet not in the pass that started it
    out->push_back(e->Frame());
  };
  auto outer = [inner](Probe* pr, eng::Engine* e, std::vector<int64_t>* out) -> eng::Routine {
    co_await eng::NextFrame();
    pr->StartRoutine(inner(e, out));  // started in frame 1's pass
    co_await eng::NextFrame();
    out->push_back(-e->Frame());
  };
  p->StartRoutine(outer(p, &e, &at));
  RunFrames(e, 4);
  // The outer routine writes negative frame numbers to tell the two apart. In frame 2 it resumes
  // first, being the older, and writes -2; the inner one, started in frame 1, follows with 2.
  EXPECT_EQ(at, (std::vector<int64_t>{-2, 2}));
}

}  // namespace
