// The link under the online match, driven as the game drives it: by Poll()
// alone, on the caller's thread, against a relay on 127.0.0.1.
#include "net/online_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "relay/relay_fixture.h"

namespace {

using relay_test::Relay;
using namespace std::chrono_literals;

// One end of the link together with a record of what it was told. The link is declared last
// because its callbacks write to the other members: they are built before it and destroyed after
// it. The callbacks hold this, so a Side must stay where it was created.
struct Side {
  std::optional<std::string> room, ended;
  bool paired = false, partnerLeft = false;
  std::vector<std::string> got;
  online::OnlineLink link{Events()};

  online::OnlineLink::Events Events() {
    // The data arrives as a view, so its bytes are copied into got to outlast the call.
    return {[this](const std::string& c) { room = c; }, [this](bool) { paired = true; },
            [this](std::string_view d) { got.emplace_back(d); },
            [this](const std::string& why, bool left) { ended = why, partnerLeft = left; }};
  }
};

// Polls both links until `done` holds or 10 s have passed.
template <class F>
bool PollUntil(std::vector<Side*> sides, F done) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    // Every side is polled in each round, since a link that is not polled reports nothing and the
    // other side could wait in vain.
    for (Side* s : sides) s->link.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

TEST(OnlineLink, PairsAndCarriesGameMessagesOnlyInsidePoll) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Side host, joiner;
  std::string err;
  ASSERT_TRUE(host.link.Host(relay.url(), &err)) << err;
  std::this_thread::sleep_for(300ms);  // the relay has answered by now; no Poll, no event
  EXPECT_FALSE(host.room);
  ASSERT_TRUE(PollUntil({&host}, [&] { return host.room.has_value(); }));

  ASSERT_TRUE(joiner.link.Join(relay.url(), *host.room, &err)) << err;
  ASSERT_TRUE(PollUntil({&host, &joiner}, [&] { return host.paired && joiner.paired; }));
  // A zero byte and 0xff, with the length given, show that the message travels as raw bytes and is
  // not cut at the zero.
  host.link.SendGame(std::string("\x01\x00\xff", 3));
  joiner.link.SendGame("back");
  ASSERT_TRUE(PollUntil({&host, &joiner}, [&] { return !host.got.empty() && !joiner.got.empty(); }));
  EXPECT_EQ(joiner.got, std::vector<std::string>{std::string("\x01\x00\xff", 3)});
  EXPECT_EQ(host.got, std::vector<std::string>{"back"});

  joiner.link.Leave();
  // The joiner is polled here too, so an end reported to it during the wait would show in the last
  // check.
  ASSERT_TRUE(PollUntil({&host, &joiner}, [&] { return host.ended.has_value(); }));
  EXPECT_TRUE(host.partnerLeft);
  EXPECT_EQ(*host.ended, "the other player has left");
  EXPECT_FALSE(joiner.ended);  // who leaves is told nothing more
}

TEST(OnlineLink, RefusalsSayWhy) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  // An empty code means hosting, any other means joining. A filled error is expected from the call
  // itself, and otherwise ended is expected later through Poll.
  struct Case {
    std::string url, code, error, ended;
  } cases[] = {
      {"http://127.0.0.1:1/", "", "is not a ws:// or wss:// URL", ""},
      {relay.url(), "ABC", "is not a room code", ""},
      {"wss://127.0.0.1:1/", "", "", "this build speaks plain ws:// only"},
      {relay.url(), "ABCDEF", "", "there is no room ABCDEF"},
      {"ws://127.0.0.1:1/", "ABCDEF", "", "cannot reach the relay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.code);
    Side s;
    std::string err;
    bool ok = c.code.empty() ? s.link.Host(c.url, &err) : s.link.Join(c.url, c.code, &err);
    if (!c.error.empty()) {
      EXPECT_FALSE(ok);
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      continue;
    }
    ASSERT_TRUE(ok) << err;
    EXPECT_FALSE(s.ended);  // told by Poll, not by the call
    ASSERT_TRUE(PollUntil({&s}, [&] { return s.ended.has_value(); }));
    // Looks for a part of the reason only, so the text around it may vary.
    EXPECT_NE(s.ended->find(c.ended), std::string::npos) << *s.ended;
    EXPECT_FALSE(s.partnerLeft);
  }
}

}  // namespace
