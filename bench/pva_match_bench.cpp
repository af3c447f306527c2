// A whole single-player match, headless, from the ready panel to the result
// card: the busy player against the computer fighter. The "ratio" counter is
// game time over wall time (target: at least 2000).
#include <benchmark/benchmark.h>

#include "match_bench_util.h"

namespace {

void BM_PvaMatch(benchmark::State& state) {
  match_bench::Profile profile;
  double gameSeconds = 0;
  int64_t frames = 0, catches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match_bench::SoloArena arena;
    state.ResumeTiming();
    arena.engine->RunFrame();
    while (!arena.ResultShown() && arena.engine->Frame() < 40000) arena.engine->RunFrame();
    gameSeconds += arena.engine->time().time;
    frames += arena.engine->Frame();
    catches += arena.ctrl->PlayerScore() + arena.ctrl->ComScore();
    state.PauseTiming();
    arena.engine.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
  state.counters["catches"] = benchmark::Counter(double(catches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PvaMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
