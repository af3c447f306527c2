// A whole two-player match, headless, from the ready panel to the result card:
// both players confirm, then throw whenever ready. The "ratio" counter is game
// time over wall time (target: at least 2000).
#include <benchmark/benchmark.h>

#include "match_bench_util.h"

namespace {

void BM_PvpMatch(benchmark::State& state) {
  match_bench::Profile profile;
  double gameSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    match_bench::Arena arena;  // the scene's own match length
    state.ResumeTiming();
    // The result panel is hidden by the controller's start, in the first frame.
    arena.engine->RunFrame();
    while (!arena.ResultShown() && arena.engine->Frame() < 20000) arena.engine->RunFrame();
    gameSeconds += arena.engine->time().time;
    frames += arena.engine->Frame();
    state.PauseTiming();
    arena.engine.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PvpMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
