// A writer killed at random moments never leaves an older value or a damaged
// file behind: every write that returned is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "platform/pref_store.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* kKey = "Counter";

// Reads what the writer reported; false at end of stream.
bool ReadReport(int fd, int32_t* out) {
  size_t got = 0;
  char* p = reinterpret_cast<char*>(out);
  while (got < sizeof *out) {
    ssize_t n = ::read(fd, p + got, sizeof *out - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

[[noreturn]] void Writer(int fd, int32_t first) {
  for (int32_t n = first;; ++n) {
    plat::GuardedPrefs::SetInt(kKey, n);
    // Only after the write returned.
    if (::write(fd, &n, sizeof n) != ssize_t(sizeof n)) _exit(3);
  }
}

TEST(PlatformPrefsCrash, KilledWriterLeavesTheLastReportedValueOrTheNext) {
  eng::SetLogQuiet(true);
  test_support::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  plat::SetDataDir(dir.path());
  plat::GuardedPrefs::Reset();
  int altered = 0;
  int listener = plat::GuardedPrefs::AddAlterationListener([&](const std::string&) { ++altered; });

  std::mt19937 rng(20261223);
  int32_t stored = 0;  // what the store held after the previous kill
  int killedMidRun = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    plat::GuardedPrefs::Reset();  // no open database across fork
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Writer(fds[1], stored + 1);
    }
    ::close(fds[1]);

    // Let it report a few writes (sometimes none), then kill it at a random moment.
    int32_t last = stored;
    int wanted = std::uniform_int_distribution<int>(0, 6)(rng);
    for (int i = 0; i < wanted; ++i) {
      int32_t n;
      if (!ReadReport(fds[0], &n)) break;
      last = n;
    }
    ::usleep(useconds_t(std::uniform_int_distribution<int>(0, 1500)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
    int32_t n;
    while (ReadReport(fds[0], &n)) last = n;  // reported before it died
    ::close(fds[0]);
    if (last > stored) ++killedMidRun;

    int32_t now = plat::GuardedPrefs::GetInt(kKey, 0);
    ASSERT_TRUE(now == last || now == last + 1) << "stored " << now << ", last reported " << last;
    ASSERT_TRUE(plat::PrefStore::Get().Persistent());
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      ASSERT_EQ(e.path().filename().string().find("damaged"), std::string::npos)
          << e.path().filename();
    ASSERT_EQ(altered, 0);
    stored = now;
  }
  // The kills landed while writes were going on, not only before the first.
  EXPECT_GT(killedMidRun, 100);
  plat::GuardedPrefs::RemoveAlterationListener(listener);
  plat::GuardedPrefs::Reset();
  eng::SetLogQuiet(false);
}

}  // namespace
