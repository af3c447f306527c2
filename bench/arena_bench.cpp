// 90 s of a busy two-player arena, headless: both fighters throw whenever
// ready, walk and flash, buffs come and go. The "ratio" counter is game time
// over wall time (target: at least 2000).
#include <benchmark/benchmark.h>

#include "match_bench_util.h"

namespace {

constexpr float kGameSeconds = 90;

void BM_Arena90s(benchmark::State& state) {
  match_bench::Profile profile;
  int64_t catches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match_bench::Arena arena(kGameSeconds + 10);  // the clock outlasts the run
    state.ResumeTiming();
    const int frames = int(kGameSeconds * 60) + 2;
    for (int i = 0; i < frames; ++i) arena.engine->RunFrame();
    catches += arena.ctrl->P1Score() + arena.ctrl->P2Score();
    state.PauseTiming();
    arena.engine.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = benchmark::Counter(kGameSeconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["catches"] = benchmark::Counter(double(catches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Arena90s)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
