// Two headless devices play through two relays on 127.0.0.1, at 60 +- 20 ms
// of added latency: a host on shard 1 and a joiner that knows only shard 0
// (and is sent on). Both traces must hold the same match, event for event.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "relay/relay_fixture.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using relay_test::Process;
using relay_test::Relay;
using test_support::Field;
using test_support::ReadLines;
using test_support::TempDir;
using namespace std::chrono_literals;

const std::vector<std::string> kLatency{"--delay-ms", "60", "--jitter-ms", "20"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Random presses of the four buttons, a few a second.
std::string RandomScript(uint32_t seed, int frames) {
  std::mt19937 rng(seed);
  std::ostringstream s;
  const char* walk[] = {"Left", "Right"};
  for (int f = 5; f < frames; f += 5 + int(rng() % 40)) {
    switch (rng() % 4) {
      case 0: s << f << " click Grab\n"; break;
      case 1: s << f << " click Flash\n"; break;
      default: {
        const char* w = walk[rng() % 2];
        s << f << " down " << w << "\n" << f + 3 + int(rng() % 30) << " up " << w << "\n";
      }
    }
  }
  return s.str();
}

struct Device {
  std::string dir, trace, script;
  std::optional<Process> run;
};

void Prepare(Device& d, const std::string& root, const std::string& name, uint32_t seed, int frames) {
  d.dir = root + "/" + name;
  std::filesystem::create_directories(d.dir);
  d.trace = root + "/" + name + ".jsonl";
  d.script = root + "/" + name + ".txt";
  std::ofstream(d.script) << RandomScript(seed, frames);
}

std::vector<std::string> Args(const Device& d, int frames) {
  return {"--headless", "--frames", std::to_string(frames), "--data-dir", d.dir,
          "--trace", d.trace, "--input", d.script};
}

// The events from the start event on, up to the last frame `upTo`, without
// the device's own clock (game frames and times are shared, so they stay).
std::vector<std::string> Match(const std::vector<std::string>& trace, long upTo) {
  std::vector<std::string> out;
  bool on = false;
  for (const std::string& l : trace) {
    if (Field(l, "ev") == "online" && Field(l, "kind") == "start") on = true;
    if (!on || std::stol(Field(l, "f")) > upTo) continue;
    if (Field(l, "ev") == "online" && Field(l, "kind") == "left") continue;
    out.push_back(l);
  }
  return out;
}

long LastFrame(const std::vector<std::string>& trace) {
  return trace.empty() ? -1 : std::stol(Field(trace.back(), "f"));
}

// Shard 1 first, so shard 0 can name it; the host makes its room on shard 1.
struct Deployment {
  Relay shard1{With({"--shard", "1/2", "--peers", "ws://127.0.0.1:9/,ws://127.0.0.1:9/"}, kLatency)};
  Relay shard0{With({"--shard", "0/2", "--peers", "ws://127.0.0.1:9/," + shard1.url()}, kLatency)};
};

// The host's room code from its first line of stdout.
std::string RoomOf(Process& host) {
  std::optional<std::string> line = host.ReadLine(15s);
  return line && line->starts_with("room ") ? line->substr(5) : "";
}

TEST(OnlineMatch, TwoDevicesPlayTheSameWholeMatchThroughTwoShards) {
  Deployment d;
  ASSERT_TRUE(d.shard1.up() && d.shard0.up());
  TempDir tmp;
  // A whole match of 60 s and its result card, with time to spare for stalls.
  const int frames = 61 * 60 + 240;
  Device host, joiner;
  Prepare(host, tmp.path(), "host", 11, frames);
  Prepare(joiner, tmp.path(), "joiner", 22, frames);
  host.run.emplace(ZORBO_BINARY, With(Args(host, frames), {"--relay", d.shard1.url(), "--online-host", "--seed", "7"}));
  std::string code = RoomOf(*host.run);
  ASSERT_EQ(code.size(), 6u) << host.run->Stderr();
  joiner.run.emplace(ZORBO_BINARY, With(Args(joiner, frames), {"--relay", d.shard0.url(), "--online-join", code}));

  EXPECT_EQ(host.run->Wait(120s), 0) << host.run->Stderr();
  EXPECT_EQ(joiner.run->Wait(30s), 0) << joiner.run->Stderr();

  std::vector<std::string> h = ReadLines(host.trace), j = ReadLines(joiner.trace);
  long upTo = std::min(LastFrame(h), LastFrame(j));
  std::vector<std::string> hm = Match(h, upTo), jm = Match(j, upTo);
  ASSERT_FALSE(hm.empty());
  EXPECT_EQ(Field(hm.front(), "kind"), "start");
  EXPECT_EQ(Field(hm.front(), "seed"), "7");
  ASSERT_EQ(hm.size(), jm.size());
  for (size_t i = 0; i < hm.size(); ++i) ASSERT_EQ(hm[i], jm[i]) << "event " << i;

  // The match ran to its result card, player 1 the host's score first.
  std::vector<std::string> result = test_support::Values(hm, "text", "value", "node", "ResultScore");
  ASSERT_FALSE(result.empty());
  EXPECT_NE(result.back().find("  :  "), std::string::npos);
  for (const auto& t : {h, j})
    for (const std::string& l : t) EXPECT_NE(Field(l, "kind"), "desync") << l;
  bool named = false;
  for (const std::string& l : hm) named |= Field(l, "ev") == "state" && Field(l, "obj") == "Player2";
  EXPECT_TRUE(named) << "the joiner's fighter is Player2 in the host's trace";
}

TEST(OnlineMatch, AJoinerKilledMidMatchIsNoticedByTheHost) {
  Deployment d;
  ASSERT_TRUE(d.shard1.up() && d.shard0.up());
  TempDir tmp;
  const int frames = 20 * 60;
  Device host, joiner;
  Prepare(host, tmp.path(), "host", 3, frames);
  Prepare(joiner, tmp.path(), "joiner", 4, frames);
  host.run.emplace(ZORBO_BINARY, With(Args(host, frames), {"--relay", d.shard1.url(), "--online-host"}));
  std::string code = RoomOf(*host.run);
  ASSERT_EQ(code.size(), 6u) << host.run->Stderr();
  joiner.run.emplace(ZORBO_BINARY, With(Args(joiner, frames), {"--relay", d.shard0.url(), "--online-join", code}));

  auto has = [&](const std::string& kind) {
    for (const std::string& l : ReadLines(host.trace))
      if (Field(l, "ev") == "online" && Field(l, "kind") == kind) return true;
    return false;
  };
  auto until = std::chrono::steady_clock::now() + 20s;
  while (!has("start") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(has("start")) << host.run->Stderr();
  std::this_thread::sleep_for(2s);
  joiner.run->Signal(SIGKILL);
  joiner.run->Wait(5s);
  auto killed = std::chrono::steady_clock::now();
  while (!has("left") && std::chrono::steady_clock::now() < killed + 10s) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(has("left")) << "not noticed within 10 s";
  // The host plays out its frames and ends well.
  EXPECT_EQ(host.run->Wait(30s), 0) << host.run->Stderr();
}

// Bad online flags and scripts stop before any connection, with words saying why.
TEST(OnlineMatch, BadFlagsAndScriptsAreRefusedClearly) {
  TempDir tmp;
  std::string script = tmp.path() + "/s.txt";
  std::ofstream(script) << "10 click P2Grab\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  } cases[] = {
      {{"--headless", "--online-host"}, 2, "need --relay URL"},
      {{"--headless", "--relay", "http://x/", "--online-host"}, 2, "--relay needs a ws:// or wss:// URL"},
      {{"--headless", "--relay", "ws://127.0.0.1:9/", "--online-join", "AB1"}, 2, "room code of six letters"},
      {{"--headless", "--relay", "ws://127.0.0.1:9/", "--online-join", "ABCDEF", "--online-host"}, 2,
       "exclude each other"},
      {{"--relay", "ws://127.0.0.1:9/", "--online-host"}, 2, "for --headless runs"},
      {{"--headless", "--relay", "ws://127.0.0.1:9/", "--online-host", "--input", script}, 2,
       "presses Left, Right, Grab and Flash only"},
      // Nothing listens there: no match, exit 1.
      {{"--headless", "--relay", "ws://127.0.0.1:9/", "--online-join", "abcdef", "--data-dir", tmp.path()}, 1,
       "no online match: cannot reach the relay"},
  };
  for (const Case& c : cases) {
    Process p(ZORBO_BINARY, c.args);
    EXPECT_EQ(p.Wait(20s), c.code) << c.says;
    EXPECT_NE(p.Stderr().find(c.says), std::string::npos) << c.says;
  }
}

}  // namespace
