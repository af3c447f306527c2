// A partner that sends rubbish: a stand-in device of our own joins a real
// game's room through a real relay and, once paired, sends what no game
// sends. The game ends the session with words on its screen (the Online
// scene's before the match, the match's end panel during it), traces
// `malformed`, and never crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/lockstep.h"
#include "relay/relay_fixture.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace {

using relay_test::Device;
using relay_test::Event;
using relay_test::Process;
using relay_test::Relay;
using test_support::Last;
using test_support::ReadLines;
using test_support::TempDir;
using test_support::Values;
using namespace std::chrono_literals;

struct Rubbish {
  const char* name;
  std::string bytes;
};

std::vector<std::string> Args(const TempDir& tmp, const std::string& name, const Relay& relay, int frames) {
  std::filesystem::create_directories(tmp.path() + "/" + name);
  return {"--headless", "--relay", relay.url(), "--frames", std::to_string(frames), "--data-dir",
          tmp.path() + "/" + name, "--lang", "English", "--ads", "none", "--trace", tmp.path() + "/" + name + ".jsonl"};
}

// The words on the screen (the trace's reader keeps a line's letters only).
bool SaysItCouldNotRead(const std::string& shown) {
  return shown.find("The other device sent something") == 0 && shown.find("this game could not read.") != std::string::npos;
}

// On the ready panel: the Online scene says so, whatever the rubbish.
TEST(OnlineMalformed, OnTheReadyPanelTheSceneSaysThePartnersGameSentWhatItCannotRead) {
  const Rubbish cases[] = {
      {"a message of no kind", std::string("\xee\x01\x02\x03", 4)},
      {"an empty message", std::string()},
      {"a ready panel cut short", std::string(1, '\x01')},
      {"a host's ready panel from the joiner", online::EncodeReady({0, 7, 3})},
      {"a rematch before any match", online::EncodeRematch()},
  };
  Relay relay;
  ASSERT_TRUE(relay.up());
  TempDir tmp;
  int n = 0;
  for (const Rubbish& c : cases) {
    const std::string name = "host" + std::to_string(n++);
    std::ofstream(tmp.path() + "/" + name + ".txt") << "10 click Host\n";
    std::vector<std::string> args = Args(tmp, name, relay, 240);
    args.insert(args.end(), {"--scene", "Online", "--input", tmp.path() + "/" + name + ".txt"});
    Process host(ZORBO_BINARY, args);
    std::optional<std::string> room = host.ReadLine(15s);
    ASSERT_TRUE(room && room->starts_with("room ")) << c.name << ": " << host.Stderr();
    Device partner;
    ASSERT_EQ(partner.Join(relay.url(), room->substr(5)), online::PairedLine(false)) << c.name;
    partner.SendBinary(c.bytes);
    // The game leaves the room: the relay closes nothing of ours, it says `left`.
    std::string next;
    for (int i = 0; i < 20 && (next = partner.NextText()) != "left";) ++i;
    EXPECT_EQ(next, "left") << c.name;
    EXPECT_EQ(host.Wait(30s), 0) << c.name << ": " << host.Stderr();
    const std::vector<std::string> trace = ReadLines(tmp.path() + "/" + name + ".jsonl");
    EXPECT_TRUE(SaysItCouldNotRead(Last(Values(trace, "text", "value", "node", "MessageText")))) << c.name;
    EXPECT_EQ(Values(trace, "online", "from", "kind", "malformed"), std::vector<std::string>{"partner"}) << c.name;
    EXPECT_TRUE(Values(trace, "online", "kind", "kind", "left").empty()) << c.name << ": rubbish is no partner gone";
  }
}

// In the match: the end panel says so, the run exits 1.
TEST(OnlineMalformed, InTheMatchTheEndPanelSaysSoAndTheRunExitsOne) {
  const Rubbish cases[] = {
      {"a message of no kind", std::string("\xee\x01\x02\x03", 4)},
      {"an input for a frame far ahead", online::EncodeInput(1000000, 0)},
      {"a second ready panel", online::EncodeReady({0, 0, 0})},
  };
  Relay relay;
  ASSERT_TRUE(relay.up());
  TempDir tmp;
  int n = 0;
  for (const Rubbish& c : cases) {
    const std::string name = "match" + std::to_string(n++);
    std::vector<std::string> args = Args(tmp, name, relay, 300);
    args.push_back("--online-host");
    Process host(ZORBO_BINARY, args);
    std::optional<std::string> room = host.ReadLine(15s);
    ASSERT_TRUE(room && room->starts_with("room ")) << c.name << ": " << host.Stderr();
    Device partner;
    ASSERT_EQ(partner.Join(relay.url(), room->substr(5)), online::PairedLine(false)) << c.name;
    // A joiner as the game is one, up to the match's first inputs: it echoes
    // the host's probes and sends its ready panel.
    partner.SendBinary(online::EncodeReady({0, 0, 0}));
    bool inMatch = false;
    for (int i = 0; i < 200 && !inMatch; ++i) {
      Event e = partner.Next();
      if (e.kind != Event::Binary) continue;
      std::optional<online::GameMsg> m = online::DecodeGameMsg(e.data);
      ASSERT_TRUE(m) << c.name << ": the game sent what it cannot read itself";
      if (m->kind == online::MsgKind::Probe) partner.SendBinary(online::EncodeProbe(m->token, true));
      inMatch = m->kind == online::MsgKind::Input;
    }
    ASSERT_TRUE(inMatch) << c.name << ": " << host.Stderr();
    partner.SendBinary(c.bytes);
    const int status = host.Wait(30s);
    const std::string err = host.Stderr();
    EXPECT_EQ(status, 1) << c.name << ": " << err;
    EXPECT_NE(err.find("the online match ended: the other device"), std::string::npos) << c.name << ": " << err;
    const std::vector<std::string> trace = ReadLines(tmp.path() + "/" + name + ".jsonl");
    EXPECT_TRUE(SaysItCouldNotRead(Last(Values(trace, "text", "value", "node", "OnlineEndText")))) << c.name;
    EXPECT_EQ(Values(trace, "online", "from", "kind", "malformed"), std::vector<std::string>{"partner"}) << c.name;
  }
}

}  // namespace
