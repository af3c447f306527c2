// Cold start of the zorbo binary under SDL's offscreen driver: from spawning
// the process to its exit after the first frame, (a) headless with a
// screenshot of frame 0, (b) window mode with one presented frame.
// Target: <= 300 ms.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

bool RunOnce(const std::vector<std::string>& args) {
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    if (s.rfind("SDL_VIDEODRIVER=", 0) != 0 && s.rfind("SDL_AUDIODRIVER=", 0) != 0) env.push_back(s);
  }
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 0, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ColdStartHeadlessScreenshot(benchmark::State& state) {
  std::string shot = "/tmp/zorbo_cold_start_" + std::to_string(getpid()) + ".png";
  for (auto _ : state)
    if (!RunOnce({ZORBO_BINARY, "--headless", "--scene", "Demo", "--frames", "1", "--screenshot", "0:" + shot}))
      state.SkipWithError("zorbo failed");
  unlink(shot.c_str());
}
BENCHMARK(BM_ColdStartHeadlessScreenshot)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

void BM_ColdStartWindowFirstFrame(benchmark::State& state) {
  for (auto _ : state)
    if (!RunOnce({ZORBO_BINARY, "--scene", "Demo", "--frames", "1"})) state.SkipWithError("zorbo failed");
}
BENCHMARK(BM_ColdStartWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
