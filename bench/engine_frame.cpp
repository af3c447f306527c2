// One headless frame of a busy scene: 200 nodes with circle colliders (a quarter
// of them triggers, all moving) and 500 live routines waiting on frames, physics
// steps and seconds.
//
// BM_EngineFrame: the colliders roam a 60 x 60 field at 3-10 units per second
// (robots walking, hooks flying, minions drifting). BM_EngineFrameCrowded: the
// same 200 packed into a 24 x 24 box, moving faster; it shows how the cost grows
// with the number of touching pairs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/core/trace.h"

namespace {

struct Mover : eng::Component {
  float phase = 0, speed = 1, amplitude = 30;
  int hits = 0;
  void Update() override {
    phase += speed * float(engine().DeltaTime());
    node()->SetLocalPosition(
        {std::cos(phase) * amplitude, std::sin(phase * 1.3f) * amplitude, 0});
  }
  void OnTriggerEnter(eng::Node*) override { ++hits; }
};

eng::Routine FrameWaiter(int* counter) {
  for (;;) {
    co_await eng::NextFrame();
    ++*counter;
  }
}
eng::Routine StepWaiter(int* counter) {
  for (;;) {
    co_await eng::NextStep();
    ++*counter;
  }
}
eng::Routine SecondsWaiter(int* counter, float s) {
  for (;;) {
    co_await eng::Seconds(s);
    ++*counter;
  }
}

void RunScene(benchmark::State& state, float amplitude, float speedMin, float speedStep) {
  eng::SetLogQuiet(true);
  eng::Engine e({true, 60, 7});
  int counter = 0;
  std::vector<Mover*> movers;
  for (int i = 0; i < 200; ++i) {
    eng::Node* n = e.CreateNode("body" + std::to_string(i));
    n->SetTag(i % 4 == 0 ? "Blue" : "Player");
    n->Add<eng::CircleCollider>([i](eng::CircleCollider& c) {
      c.radius = 0.5f + float(i % 3) * 0.25f;
      c.isTrigger = i % 4 == 0;
    });
    movers.push_back(n->Add<Mover>([&](Mover& m) {
      m.phase = e.RandomRange(0.0f, 6.28f);
      m.speed = speedMin + float(i % 7) * speedStep;
      m.amplitude = amplitude;
    }));
  }
  for (int i = 0; i < 500; ++i) {
    Mover* owner = movers[size_t(i % 200)];
    switch (i % 3) {
      case 0: owner->StartRoutine(FrameWaiter(&counter)); break;
      case 1: owner->StartRoutine(StepWaiter(&counter), "Step"); break;
      default: owner->StartRoutine(SecondsWaiter(&counter, 0.05f + float(i % 10) * 0.03f));
    }
  }
  for (int i = 0; i < 60; ++i) e.RunFrame();  // settle the contacts
  int hitsBefore = 0;
  for (Mover* m : movers) hitsBefore += m->hits;
  for (auto _ : state) e.RunFrame();
  int hits = -hitsBefore;
  for (Mover* m : movers) hits += m->hits;
  benchmark::DoNotOptimize(counter);
  state.counters["routines"] = e.LiveRoutineCount();
  state.counters["colliders"] = e.physics().ColliderCount();
  state.counters["contacts"] = e.physics().ContactCount();
  state.counters["triggers/frame"] =
      benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}

void BM_EngineFrame(benchmark::State& state) { RunScene(state, 30.0f, 0.1f, 0.04f); }
void BM_EngineFrameCrowded(benchmark::State& state) { RunScene(state, 12.0f, 0.5f, 0.2f); }
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameCrowded)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
