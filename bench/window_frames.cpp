// Frame times in window mode over a whole match (two-player and single-player) with SDL's software
// renderer at 1080x1920 (under the offscreen video driver when there is no
// display). Each frame counts events, the game's frame and the drawing.
// Counters: median and 99th percentile in milliseconds (target: p99 < 16 ms).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/window.h"
#include "match_bench_util.h"

namespace {

// Plays one match of the arena that make() builds in a software-rendered window and collects
// the frame times.
template <class A, class Make>
void WindowFrames(benchmark::State& state, Make make) {
  setenv("SDL_RENDER_DRIVER", "software", 1);
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  match_bench::Profile profile;
  std::vector<double> ms;
  std::string err;
  for (auto _ : state) {
    eng::Window::Options wo;
    wo.visible = true;
    wo.software = true;
    wo.vsync = false;
    wo.width = 1080;
    wo.height = 1920;
    auto window = eng::Window::Create(wo, &err);
    if (!window) {
      state.SkipWithError(err.c_str());
      break;
    }
    // Game time runs at exactly 1/60 s a frame so every run plays the same match.
    std::unique_ptr<A> owned = make();
    A& arena = *owned;
    eng::Window* w = window.get();
    arena.engine->SetHooks({[&arena, w](eng::Engine& e) {
                              w->PumpEvents(e);
                              arena.Play(e);
                            },
                            [w](eng::Engine& e) { w->Draw(e); }});
    arena.engine->RunFrame();
    while (!arena.ResultShown() && arena.engine->Frame() < 40000) {
      auto t0 = std::chrono::steady_clock::now();
      arena.engine->RunFrame();
      auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    arena.engine.reset();
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1)))]; };
  state.counters["frames"] = double(ms.size());
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = ms.back();
  SDL_Quit();
}

void BM_WindowFramesPvpMatch(benchmark::State& state) {
  WindowFrames<match_bench::Arena>(state, [] { return std::make_unique<match_bench::Arena>(0, true); });
}
void BM_WindowFramesPvaMatch(benchmark::State& state) {
  WindowFrames<match_bench::SoloArena>(state, [] { return std::make_unique<match_bench::SoloArena>(true); });
}
BENCHMARK(BM_WindowFramesPvpMatch)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_WindowFramesPvaMatch)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
