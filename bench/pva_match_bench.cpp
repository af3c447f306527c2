// A whole single-player match, headless, from the ready panel to the result
// card: the balance tool's reference human against the computer fighter,
// whose skill rises with each of its deaths (or is held at one level). The
// "ratio" counter is game time over wall time (target: at least 2000).
#include <benchmark/benchmark.h>

#include <optional>

#include "match_bench_util.h"

namespace {

void BM_PvaMatch(benchmark::State& state) {
  match_bench::Profile profile;
  const int held = int(state.range(0));
  AiController::HoldDifficulty(held < 0 ? std::nullopt : std::optional<int>(held));
  double gameSeconds = 0;
  int64_t frames = 0, catches = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    match_bench::SoloArena arena(true, seed++);
    state.ResumeTiming();
    arena.engine->RunFrame();
    while (!arena.ResultShown() && arena.engine->Frame() < 60000) arena.engine->RunFrame();
    gameSeconds += arena.engine->time().time;
    frames += arena.engine->Frame();
    catches += arena.ctrl->PlayerScore() + arena.ctrl->ComScore();
    state.PauseTiming();
    arena.engine.reset();
    state.ResumeTiming();
  }
  AiController::HoldDifficulty(std::nullopt);
  state.counters["ratio"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
  state.counters["catches"] = benchmark::Counter(double(catches), benchmark::Counter::kAvgIterations);
}
// -1: the skill rises as in play; 0, 13, 27: held there.
BENCHMARK(BM_PvaMatch)->Arg(-1)->Arg(0)->Arg(13)->Arg(27)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
