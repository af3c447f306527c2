// A rematch in the headless online run: both devices press Rematch on the
// result card and play a second whole match, the same on both, on the next
// seed. Two minutes of real time: the one test of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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

// Each match's events, from its start event to its result's score, without
// the rematch's words (which device asked first is each device's own).
std::vector<std::vector<std::string>> Matches(const std::vector<std::string>& trace) {
  std::vector<std::vector<std::string>> out;
  bool on = false;
  for (const std::string& l : trace) {
    if (Field(l, "ev") == "online" && Field(l, "kind") == "start") {
      out.emplace_back();
      on = true;
    }
    if (!on || (Field(l, "ev") == "text" && Field(l, "node") == "RematchText")) continue;
    out.back().push_back(l);
    if (Field(l, "ev") == "text" && Field(l, "node") == "ResultScore") on = false;
  }
  return out;
}

TEST(OnlineRematch, BothAskAndASecondMatchPlaysTheSameOnBoth) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  TempDir tmp;
  // The result card shows about 3720 ticks in; the second match's by 7500.
  const std::string frames = "7600";
  std::ofstream(tmp.path() + "/s.txt") << "3850 click Rematch\n4100 click Grab\n4300 down Left\n4340 up Left\n";
  auto args = [&](const std::string& name) {
    std::filesystem::create_directories(tmp.path() + "/" + name);
    return std::vector<std::string>{"--headless", "--frames", frames, "--ads", "none", "--data-dir",
                                    tmp.path() + "/" + name, "--trace", tmp.path() + "/" + name + ".jsonl",
                                    "--input", tmp.path() + "/s.txt", "--relay", relay.url()};
  };
  std::vector<std::string> h = args("host"), j = args("joiner");
  h.push_back("--online-host");
  Process host(ZORBO_BINARY, h);
  std::optional<std::string> room = host.ReadLine(15s);
  ASSERT_TRUE(room && room->starts_with("room ")) << host.Stderr();
  j.insert(j.end(), {"--online-join", room->substr(5)});
  Process joiner(ZORBO_BINARY, j);
  EXPECT_EQ(host.Wait(200s), 0) << host.Stderr();
  EXPECT_EQ(joiner.Wait(30s), 0) << joiner.Stderr();

  auto hm = Matches(ReadLines(tmp.path() + "/host.jsonl")), jm = Matches(ReadLines(tmp.path() + "/joiner.jsonl"));
  ASSERT_EQ(hm.size(), 2u) << "a second match started";
  ASSERT_EQ(jm.size(), 2u);
  EXPECT_EQ(Field(hm[1].front(), "seed"), "2") << "the rematch plays on the next seed";
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(Field(hm[m].back(), "node"), "ResultScore") << "match " << m << " reached its result";
    ASSERT_EQ(hm[m].size(), jm[m].size()) << "match " << m;
    for (size_t i = 0; i < hm[m].size(); ++i) ASSERT_EQ(hm[m][i], jm[m][i]) << "match " << m << " event " << i;
  }
  // Both matches start alike: frame 0 at the same time on the same clock.
  EXPECT_EQ(Field(hm[0].front(), "t"), Field(hm[1].front(), "t"));
}

}  // namespace
