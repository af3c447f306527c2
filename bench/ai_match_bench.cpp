// The reference human against the computer fighter for 90 s of game time,
// headless, without a trace. The "ratio" counter is game time over wall time
// (target: at least 2000).
#include <benchmark/benchmark.h>

#include "match_bench_util.h"
#include "../tests/support/solo_match.h"

namespace {

void BM_AiMatch(benchmark::State& state) {
  match_bench::Profile profile;
  AiController::HoldDifficulty(int(state.range(0)));
  double gameSeconds = 0;
  uint64_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    solo_match::Arena a = solo_match::BuildArena(seed, 90);
    solo_match::ReferenceHuman human(a.human, a.com, seed++);
    eng::Engine& e = *a.engine;
    e.SetHooks({[&](eng::Engine& en) { human.Act(en.time().time); }, {}});
    state.ResumeTiming();
    const double start = e.time().time;
    while (e.time().time - start < 90) e.RunFrame();
    gameSeconds += e.time().time - start;
    state.PauseTiming();
    a.engine.reset();
    state.ResumeTiming();
  }
  AiController::HoldDifficulty(std::nullopt);
  state.counters["ratio"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AiMatch)->Arg(0)->Arg(13)->Arg(27)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
