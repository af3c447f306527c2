/*
 * Checks the relay's text protocol as pure functions, with no process or socket. Room codes are
 * made from a scripted number source and read back to their shard, control lines are parsed both
 * from literals and from the builders that write them, and WebSocket URLs are split into their
 * parts. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "net/relay_protocol.h"

namespace {

using namespace online;

TEST(RelayProtocol, CodesRoundTripAndNameTheirShard) {
  std::uint64_t n = 0;
  // Stands in for the random source: it gives 0, 7919, 15838 and so on, each reduced below the
  // bound, so a failure repeats exactly. The count runs on across all three loops.
  auto counter = [&n](std::uint64_t bound) { return (n++ * 7919) % bound; };
  for (int shards : {1, 2, 3, 7, 22, 1000})
    for (int shard = 0; shard < shards; shard += std::max(1, shards / 5))
      for (int i = 0; i < 20; ++i) {
        std::string code = MakeCode(shard, shards, counter);
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(CodeShard(code, shards), shard) << code;
        EXPECT_EQ(CodeFromValue(*CodeValue(code)), code);
      }
  // The extreme values stay inside the code space.
  EXPECT_EQ(MakeCode(0, 1, [](std::uint64_t b) { return b - 1; }), "ZZZZZZ");
  // The last shard drawing the largest number gives the highest value, which must not spill into a
  // seventh letter.
  EXPECT_EQ(MakeCode(2, 3, [](std::uint64_t b) { return b - 1; }).size(), 6u);
  EXPECT_EQ(MakeCode(0, 1, [](std::uint64_t) { return 0; }), "AAAAAA");
}

TEST(RelayProtocol, CodesHoldNoLookAlikes) {
  for (char c : std::string("ILOQ01"))
    EXPECT_EQ(kCodeAlphabet.find(c), std::string_view::npos) << c;
  EXPECT_EQ(NormalizeCode("abcdef"), "ABCDEF");
  for (const char* bad : {"ABCDE", "ABCDEFG", "ABCDE0", "ABCDEI", "ABC EF", ""})
    EXPECT_FALSE(NormalizeCode(bad)) << bad;
  // A code with a letter outside the alphabet belongs to no shard, and -1 can't be mistaken for
  // one since shards count from 0.
  EXPECT_EQ(CodeShard("ABCDE1", 2), -1);
}

TEST(RelayProtocol, ParsesEachLineAndRefusesTheRest) {
  auto hello = ParseControl("hello zorbo 1");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->verb, Verb::Hello);
  EXPECT_EQ(hello->version, 1);
  // A later version may add words after its number; this one still reads the number.
  auto later = ParseControl("hello zorbo 7 with more");
  ASSERT_TRUE(later);
  // The parser accepts a foreign version number, which lets the relay answer with a version error
  // instead of a bad message.
  EXPECT_EQ(later->version, 7);
  auto error = ParseControl("error full that room has its two players");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, ErrorKind::Full);
  EXPECT_EQ(error->text, "that room has its two players");
  auto redirect = ParseControl("redirect wss://relay1.example.com/");
  ASSERT_TRUE(redirect);
  EXPECT_EQ(redirect->arg, "wss://relay1.example.com/");
  for (const char* line : {"create", "leave", "left", "ping", "ping 12", "pong abc", "join ABCDEF", "room ABCDEF",
                           "paired host", "paired joiner", "welcome 1", "error idle"})
    EXPECT_TRUE(ParseControl(line)) << line;
  for (const char* line : {"", "hello", "hello zorbo", "hello zorbo x", "hello  zorbo 1", " create", "create ",
                           "create now", "join", "join A B", "paired both", "error nonsense", "redirect http://x/",
                           "Create", "ping \x01", "welcome"})
    EXPECT_FALSE(ParseControl(line)) << line;
  // The explicit length 7 keeps the trailing NUL; built from the literal alone, the string would
  // end at "create" and parse.
  EXPECT_FALSE(ParseControl(std::string("create\0", 7)));
  EXPECT_FALSE(ParseControl("ping " + std::string(65, 'a')));
}

TEST(RelayProtocol, LinesParseBackToWhatMadeThem) {
  EXPECT_EQ(ParseControl(HelloLine())->version, kProtocolVersion);
  EXPECT_EQ(ParseControl(WelcomeLine())->version, kProtocolVersion);
  EXPECT_EQ(ParseControl(RoomLine("ABCDEF"))->arg, "ABCDEF");
  EXPECT_EQ(ParseControl(PairedLine(true))->arg, "host");
  EXPECT_EQ(ParseControl(PongLine("x1"))->arg, "x1");
  EXPECT_EQ(ParseControl(ErrorLine(ErrorKind::Refused, "wait"))->error, ErrorKind::Refused);
}

TEST(RelayProtocol, WebSocketUrls) {
  struct Case {
    const char* url;
    bool ok;
    bool tls = false;
    const char* host = "";
    const char* port = "";
    const char* target = "";
  };
  for (const Case& c : std::initializer_list<Case>{
           {"ws://127.0.0.1:8081/", true, false, "127.0.0.1", "8081", "/"},
           {"ws://relay.example.com", true, false, "relay.example.com", "80", "/"},
           {"wss://relay.example.com/zorbo/0", true, true, "relay.example.com", "443", "/zorbo/0"},
           {"ws://[::1]:9000/x", true, false, "::1", "9000", "/x"},
           {"http://relay/", false}, {"ws://", false}, {"ws://host:0/", false}, {"ws://host:99999/", false},
           {"ws://host:/", false}, {"ws://ho st/", false}, {"ws://[::1/", false}}) {
    std::optional<WsUrl> u = ParseWsUrl(c.url);
    // Stops the test on a mismatch, so the fields below are read only from a URL that parsed.
    ASSERT_EQ(u.has_value(), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(u->tls, c.tls) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
}

}  // namespace
