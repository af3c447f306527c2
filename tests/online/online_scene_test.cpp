// The scene "Online" played by scripts through the real binary, against a
// relay on 127.0.0.1: the menu, the keypad, cancelling, a code that names
// no room, and two devices that meet by code, pick their skins, play and
// part (one leaves from the pause panel, the other is told).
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
using test_support::Last;
using test_support::ReadLines;
using test_support::TempDir;
using test_support::Values;
using namespace std::chrono_literals;

std::vector<std::string> Texts(const std::string& trace, const std::string& node) {
  return Values(ReadLines(trace), "text", "value", "node", node);
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::vector<std::string> Device(const TempDir& tmp, const std::string& name, const Relay& relay, int frames) {
  std::filesystem::create_directories(tmp.path() + "/" + name);
  return {"--headless", "--scene", "Online", "--relay", relay.url(), "--frames", std::to_string(frames),
          "--data-dir", tmp.path() + "/" + name, "--lang", "English", "--ads", "none",
          "--trace", tmp.path() + "/" + name + ".jsonl", "--input", tmp.path() + "/" + name + ".txt"};
}

// One device: a room made and left again, the keypad typed and erased, and
// a code of no room answered in words.
TEST(OnlineScene, HostCancelKeypadAndACodeOfNoRoom) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  TempDir tmp;
  std::ofstream(tmp.path() + "/one.txt") << "10 click Host\n"
                                            "120 click Cancel\n"
                                            "130 click Join\n"
                                            "140 click CodeA\n"
                                            "141 click CodeB\n"
                                            "142 click CodeBack\n"
                                            "150 click CodeA\n151 click CodeA\n152 click CodeA\n"
                                            "153 click CodeA\n154 click CodeA\n155 click CodeA\n"
                                            "160 click CodeGo\n";
  Process p(ZORBO_BINARY, Device(tmp, "one", relay, 300));
  std::optional<std::string> room = p.ReadLine(15s);
  ASSERT_TRUE(room && room->starts_with("room ")) << p.Stderr();
  EXPECT_EQ(p.Wait(30s), 0) << p.Stderr();
  const std::string trace = tmp.path() + "/one.jsonl";
  std::vector<std::string> captions = Texts(trace, "WaitCaption");
  EXPECT_TRUE(Has(captions, "Your room code"));
  EXPECT_EQ(Last(captions), "Joining the room…");
  EXPECT_TRUE(Has(Texts(trace, "RoomCode"), room->substr(5)));
  EXPECT_TRUE(Has(Texts(trace, "RoomLink"), "http://127.0.0.1:8080/#join=" + room->substr(5)));
  std::vector<std::string> typed = Texts(trace, "CodeText");
  EXPECT_TRUE(Has(typed, "A B _ _ _ _"));
  EXPECT_TRUE(Has(typed, "A _ _ _ _ _")) << "CodeBack erases the last letter";
  EXPECT_EQ(Last(typed), "A A A A A A");
  EXPECT_NE(Last(Texts(trace, "MessageText")).find("There is no room with this code."), std::string::npos);
}

// Two devices meet by code, each picks its skin, the match starts on both
// with the same seed; the host leaves from the pause panel and the joiner
// is told in words.
TEST(OnlineScene, TwoDevicesMeetByCodePlayAndOneLeaves) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  TempDir tmp;
  // Select once the partner is surely in; game frames start again at 0 with
  // the match, so the pause comes 500 frames into it.
  std::ofstream(tmp.path() + "/host.txt") << "10 click Host\n"
                                             "420 click Select\n"
                                             "500 click Pause\n"
                                             "510 click PauseHome\n";
  Process host(ZORBO_BINARY, Device(tmp, "host", relay, 700));
  std::optional<std::string> room = host.ReadLine(15s);
  ASSERT_TRUE(room && room->starts_with("room ")) << host.Stderr();
  const std::string code = room->substr(5);
  {
    std::ofstream s(tmp.path() + "/joiner.txt");
    s << "10 click Join\n";
    for (size_t i = 0; i < code.size(); ++i) s << 20 + i << " click Code" << code[i] << "\n";
    s << "40 click CodeGo\n"
         "200 click Next\n"
         "210 click Select\n";
  }
  Process joiner(ZORBO_BINARY, Device(tmp, "joiner", relay, 700));
  EXPECT_EQ(host.Wait(60s), 0) << host.Stderr();
  EXPECT_EQ(joiner.Wait(60s), 0) << joiner.Stderr();

  std::vector<std::string> h = ReadLines(tmp.path() + "/host.jsonl"), j = ReadLines(tmp.path() + "/joiner.jsonl");
  std::vector<std::string> hs = Values(h, "online", "seed", "kind", "start"), js = Values(j, "online", "seed", "kind", "start");
  ASSERT_EQ(hs.size(), 1u);
  EXPECT_EQ(hs, js);
  EXPECT_EQ(Last(Values(h, "scene", "name")), "Main") << "the host left for the title";
  EXPECT_TRUE(Has(Values(j, "online", "kind"), "left"));
  EXPECT_EQ(Last(Texts(tmp.path() + "/joiner.jsonl", "OnlineEndText")), "The other player has left the match.");
  EXPECT_EQ(Last(Values(j, "scene", "name")), "OnlineMatch") << "the joiner stays until it goes home";
}

}  // namespace
