#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <functional>
#include <set>

#include "relay/relay_fixture.h"

namespace {

using namespace relay_test;
using online::ErrorKind;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(RelayServer, PairsTwoDevicesAndForwardsTheirMessagesUntouched) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair p(relay.url());
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(online::NormalizeCode(p.code)) << p.code;

  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte.push_back(static_cast<char>(i));
  EXPECT_TRUE(p.Forwards(everyByte));
  // Game messages keep their order; the relay answers pings itself.
  for (int i = 0; i < 50; ++i) p.host.SendBinary(std::to_string(i));
  p.host.Send("ping t7");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(p.joiner.Next().data, std::to_string(i));
  EXPECT_EQ(p.host.NextText(), "pong t7");

  // A partner gone is told, and may host again.
  p.joiner.Close();
  EXPECT_EQ(p.host.NextText(), online::LeftLine());
  p.host.Send("create");
  EXPECT_TRUE(StartsWith(p.host.NextText(), "room "));
}

TEST(RelayServer, CodesAreFreshAndScattered) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Device d;
  ASSERT_FALSE(d.Host(relay.url()).empty());
  std::set<std::string> codes;
  std::string last;
  int sharedPrefix = 0;
  for (int i = 0; i < 40; ++i) {
    d.Send("leave");
    d.Send("create");
    std::string line = d.NextText();
    ASSERT_TRUE(StartsWith(line, "room ")) << line;
    std::string code = line.substr(5);
    if (!last.empty() && code.substr(0, 3) == last.substr(0, 3)) ++sharedPrefix;
    codes.insert(code);
    last = code;
  }
  EXPECT_EQ(codes.size(), 40u);
  EXPECT_LT(sharedPrefix, 3);  // codes in sequence would share their first letters
}

TEST(RelayServer, LeaveEndsTheRoomForBoth) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair p(relay.url());
  ASSERT_TRUE(p.ok);
  p.host.Send("leave");
  EXPECT_EQ(p.joiner.NextText(), online::LeftLine());
  // The code is spent: nobody joins it again.
  Device late;
  EXPECT_TRUE(StartsWith(late.Join(relay.url(), p.code), "error nosuchroom")) << p.code;
  // Messages after the end go nowhere, and close nothing.
  p.joiner.SendBinary("stray");
  p.joiner.Send("ping");
  EXPECT_EQ(p.joiner.NextText(), "pong");
}

TEST(RelayServer, ThirdDeviceIsRefusedAndTheRoomPlaysOn) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair p(relay.url());
  ASSERT_TRUE(p.ok);
  Device third;
  EXPECT_TRUE(StartsWith(third.Join(relay.url(), p.code), "error full ")) << p.code;
  EXPECT_TRUE(p.Forwards());
  // The host cannot join its own room either.
  Device host2;
  std::string code = host2.Host(relay.url());
  host2.Send("join " + code);
  EXPECT_TRUE(StartsWith(host2.NextText(), "error state"));
}

TEST(RelayServer, RefusesAnotherVersionAndAnythingBeforeHello) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  struct Case {
    const char* first;
    const char* answer;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"hello zorbo 2", "error version this relay speaks version 1 and the device version 2"},
           {"hello zorbo 0 later fields", "error version this relay speaks version 1 and the device version 0"},
           {"hello pong 1", "error badmessage"},
           {"create", "error badmessage say hello first"},
           {"HELLO", "error badmessage"}}) {
    Device d;
    ASSERT_TRUE(d.Connect(relay.url()));
    d.Send(c.first);
    EXPECT_TRUE(StartsWith(d.NextText(), c.answer)) << c.first;
    Event closed = d.Next();
    EXPECT_EQ(closed.kind, Event::Closed) << c.first;
    EXPECT_EQ(closed.closeCode, 1008) << c.first;
  }
  // A binary message first is no hello either: nothing comes back, nothing breaks.
  Device d;
  ASSERT_TRUE(d.Connect(relay.url()));
  d.SendBinary("x");
  d.Send(online::HelloLine());
  EXPECT_EQ(d.NextText(), online::WelcomeLine());
}

TEST(RelayServer, OversizedFloodsAndGarbageCloseOnlyTheOffender) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair bystanders(relay.url());
  ASSERT_TRUE(bystanders.ok);

  struct Case {
    const char* name;
    std::function<void(Device&)> offend;
    int closeCode;
    const char* lastWords;  // the text before the close, if any
  };
  std::vector<Case> cases{
      {"oversized", [](Device& d) { d.SendBinary(std::string(online::kMaxMessageBytes + 1, 'x')); }, 1009, nullptr},
      {"flood",
       [](Device& d) {
         for (int i = 0; i < online::kMaxMessagesPerSecond + 50; ++i) d.SendBinary("f");
       },
       1008, "error flood"},
      {"garbage text", [](Device& d) { d.Send("\x7f\x01 nonsense"); }, 1008, "error badmessage"},
      {"relay's own words", [](Device& d) { d.Send("paired host"); }, 1008, "error badmessage"},
  };
  for (const Case& c : cases) {
    Pair room(relay.url());
    ASSERT_TRUE(room.ok) << c.name;
    // The largest allowed message still goes through.
    room.host.SendBinary(std::string(online::kMaxMessageBytes, 'y'));
    EXPECT_EQ(room.joiner.Next().data.size(), online::kMaxMessageBytes) << c.name;
    c.offend(room.joiner);
    Event e = room.joiner.Next();
    while (e.kind == Event::Binary) e = room.joiner.Next();  // what the partner sent before
    if (c.lastWords) {
      EXPECT_TRUE(e.kind == Event::Text && StartsWith(e.data, c.lastWords)) << c.name << ": " << e.data;
      e = room.joiner.Next();
    }
    EXPECT_EQ(e.kind, Event::Closed) << c.name;
    EXPECT_EQ(e.closeCode, c.closeCode) << c.name;
    Event told = room.host.Next();
    while (told.kind == Event::Binary) told = room.host.Next();  // the flood's forwarded part
    EXPECT_EQ(told.data, online::LeftLine()) << c.name;
    EXPECT_TRUE(bystanders.Forwards()) << c.name;
  }

  // Bytes that are no WebSocket at all, on a bare TCP connection.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(relay.url().substr(relay.url().rfind(':') + 1))));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string junk = "GARBAGE / HTTP/9\r\n\x01\x02\x03\r\n\r\n" + std::string(5000, '\xff');
  EXPECT_GT(write(fd, junk.data(), junk.size()), 0);
  char buf[256];
  EXPECT_GE(read(fd, buf, sizeof buf), 0);  // an answer or the close, never a hang
  close(fd);
  EXPECT_TRUE(bystanders.Forwards());
}

// A device that stops reading while its partner sends within the limits: once
// 256 kB wait for it, the relay closes it (`error slow`), its partner is told
// and other rooms play on. Its receive window is made small so the kernel's
// buffers fill in a moment and the relay's own queue takes the rest.
TEST(RelayServer, ADeviceThatDoesNotReadIsClosedSlowAndOnlyItsRoomEnds) {
  namespace asio = boost::asio;
  namespace ws = boost::beast::websocket;
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair bystanders(relay.url());
  ASSERT_TRUE(bystanders.ok);
  Device host;
  std::string code = host.Host(relay.url());
  ASSERT_FALSE(code.empty());

  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  socket.open(asio::ip::tcp::v4());
  socket.set_option(asio::socket_base::receive_buffer_size(4096));
  online::WsUrl url = *online::ParseWsUrl(relay.url());
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(url.port))});
  ws::stream<asio::ip::tcp::socket> reader(std::move(socket));
  reader.handshake("127.0.0.1:" + url.port, "/");
  boost::beast::flat_buffer buffer;
  // One message with a timeout: its text, "<binary>", or "<closed CODE>".
  auto next = [&](std::chrono::milliseconds timeout = 10s) {
    std::string got = "<timeout>";
    buffer.clear();
    reader.async_read(buffer, [&](boost::beast::error_code ec, std::size_t) {
      if (ec) got = "<closed " + std::to_string(reader.reason().code) + ">";
      else if (reader.got_binary()) got = "<binary>";
      else got = boost::beast::buffers_to_string(buffer.data());
    });
    ioc.restart();
    ioc.run_for(timeout);
    return got;
  };
  reader.text(true);
  reader.write(asio::buffer(online::HelloLine()));
  ASSERT_EQ(next(), online::WelcomeLine());
  reader.write(asio::buffer("join " + code));
  ASSERT_EQ(next(), online::PairedLine(false));
  ASSERT_EQ(host.NextText(), online::PairedLine(true));

  // 1000 bytes, 180 a second: under both limits. The reader reads nothing meanwhile.
  const std::string message(1000, 'x');
  auto until = std::chrono::steady_clock::now() + 60s;
  Event told;
  while (told.kind == Event::Timeout && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 9; ++i) host.SendBinary(message);
    told = host.Next(50ms);
  }
  ASSERT_EQ(told.kind, Event::Text);
  EXPECT_EQ(told.data, online::LeftLine());
  EXPECT_TRUE(bystanders.Forwards());

  // Read at last, it finds what it was sent, then why it was closed.
  int forwarded = 0;
  std::string last = next();
  for (; last == "<binary>"; last = next()) ++forwarded;
  EXPECT_GE(forwarded * message.size(), 256u * 1024u);
  EXPECT_TRUE(StartsWith(last, "error slow")) << last;
  EXPECT_EQ(next(), "<closed 1008>");
  // The host may play again.
  host.Send("create");
  EXPECT_TRUE(StartsWith(host.NextText(), "room "));
}

TEST(RelayServer, FailedJoinsAreCountedPerAddress) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Device host;
  std::string code = host.Host(relay.url());
  ASSERT_FALSE(code.empty());
  std::string wrong = code == "AAAAAA" ? "AAAAAB" : "AAAAAA";

  Device guesser;
  ASSERT_TRUE(guesser.Connect(relay.url(), "127.0.0.2"));
  guesser.Send(online::HelloLine());
  ASSERT_EQ(guesser.NextText(), online::WelcomeLine());
  for (int i = 0; i < online::kFailedJoinsPerMinute; ++i) {
    guesser.Send(i % 2 ? "join " + wrong : "join NOTACODE");
    EXPECT_TRUE(StartsWith(guesser.NextText(), "error nosuchroom")) << i;
  }
  // Now even the right code is refused from that address, on a new connection too.
  guesser.Send("join " + code);
  EXPECT_TRUE(StartsWith(guesser.NextText(), "error refused"));
  Device again;
  EXPECT_TRUE(StartsWith(again.Join(relay.url(), code, "127.0.0.2"), "error refused"));
  // Another address joins the same room at once.
  Device friendly;
  EXPECT_EQ(friendly.Join(relay.url(), code, "127.0.0.3"), online::PairedLine(false));
  EXPECT_EQ(host.NextText(), online::PairedLine(true));

  // Successful joins never count: one address joins more rooms than the limit allows failures.
  for (int i = 0; i < online::kFailedJoinsPerMinute + 2; ++i) {
    Pair p(relay.url(), "127.0.0.1", "127.0.0.4");
    ASSERT_TRUE(p.ok) << i;
  }
}

TEST(RelayServer, RedirectsToTheShardThatMadeTheRoomOnce) {
  // Shard 1 first, so shard 0 can name its real address; shard 1 never sends anyone to 0 here.
  Relay shard1({"--shard", "1/2", "--peers", "ws://127.0.0.1:9/,ws://127.0.0.1:9/"});
  ASSERT_TRUE(shard1.up());
  Relay shard0({"--shard", "0/2", "--peers", "ws://127.0.0.1:9/," + shard1.url()});
  ASSERT_TRUE(shard0.up());

  Device host;
  std::string code = host.Host(shard1.url());
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(online::CodeShard(code, 2), 1);

  // A joiner that knows only shard 0 is sent to shard 1, then pairs there.
  Device first;
  EXPECT_EQ(first.Join(shard0.url(), code), online::RedirectLine(shard1.url()));
  Event closed = first.Next();
  EXPECT_EQ(closed.kind, Event::Closed);
  EXPECT_EQ(closed.closeCode, 1000);
  Device joiner;
  EXPECT_EQ(joiner.Join(shard1.url(), code), online::PairedLine(false));
  EXPECT_EQ(host.NextText(), online::PairedLine(true));
  host.SendBinary("across");
  EXPECT_EQ(joiner.Next().data, "across");

  // Rooms of shard 0 stay on shard 0.
  Pair local(shard0.url());
  ASSERT_TRUE(local.ok);
  EXPECT_EQ(online::CodeShard(local.code, 2), 0);
}

TEST(RelayServer, IdleConnectionsAreClosedAndPingsKeepThemOpen) {
  Relay relay({"--idle-seconds", "1"});
  ASSERT_TRUE(relay.up());
  Device quiet, waiting;
  ASSERT_FALSE(quiet.Host(relay.url()).empty());
  ASSERT_FALSE(waiting.Host(relay.url()).empty());
  for (int i = 0; i < 8; ++i) {
    waiting.Send("ping");
    EXPECT_EQ(waiting.NextText(), "pong");
    waiting.Pump(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(StartsWith(quiet.NextText(), "error idle"));
  EXPECT_EQ(quiet.Next().kind, Event::Closed);
  EXPECT_FALSE(waiting.closed());
}

TEST(RelayServer, SigtermTellsEveryDeviceAndExitsCleanly) {
  Relay relay;
  ASSERT_TRUE(relay.up());
  Pair p(relay.url());
  ASSERT_TRUE(p.ok);
  Device waiting;
  ASSERT_FALSE(waiting.Host(relay.url()).empty());
  relay.process().Signal(SIGTERM);
  for (Device* d : {&p.host, &p.joiner, &waiting}) {
    std::string words = d->NextText();
    // Either the notice comes first, or the partner's leaving does and then the notice.
    if (words == online::LeftLine()) words = d->NextText();
    EXPECT_TRUE(StartsWith(words, "error shutdown")) << words;
    Event e = d->Next();
    EXPECT_EQ(e.kind, Event::Closed);
    EXPECT_EQ(e.closeCode, 1001);
  }
  EXPECT_EQ(relay.process().Wait(), 0) << relay.process().Stderr();
}

TEST(RelayServer, DelayAndJitterSlowEveryMessageAndKeepTheOrder) {
  Relay relay({"--delay-ms", "60", "--jitter-ms", "20"});
  ASSERT_TRUE(relay.up());
  Pair p(relay.url());
  ASSERT_TRUE(p.ok);
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> sentAt;
  std::vector<double> lagMs;
  for (int i = 0; i < 40; ++i) {
    sentAt.push_back(Clock::now());
    p.host.SendBinary(std::to_string(i));
    p.host.Pump(std::chrono::milliseconds(3));
  }
  for (int i = 0; i < 40; ++i) {
    Event e = p.joiner.Next();
    ASSERT_EQ(e.kind, Event::Binary);
    EXPECT_EQ(e.data, std::to_string(i));
    lagMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sentAt[static_cast<std::size_t>(i)]).count());
  }
  // Received late by at least the least delay; the times vary with the jitter.
  // (Messages are read after all were sent, so only the lower bound is exact.)
  double least = *std::min_element(lagMs.begin(), lagMs.end());
  EXPECT_GE(least, 39.0);
  p.joiner.SendBinary("back");
  auto t0 = Clock::now();
  EXPECT_EQ(p.host.Next().data, "back");
  double backMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_GE(backMs, 39.0);
}

TEST(RelayServer, BadFlagsSayWhyAndExit2) {
  struct Case {
    std::vector<std::string> args;
    const char* words;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"--listen", "nowhere"}, "--listen takes HOST:PORT"},
           {{"--listen", "127.0.0.1:70000"}, "--listen takes HOST:PORT"},
           {{"--shard", "2/2"}, "--shard takes I/N"},
           {{"--shard", "1/2"}, "needs --peers with 2 URLs"},
           {{"--shard", "0/2", "--peers", "ws://a/,http://b/"}, "'http://b/' is not one"},
           {{"--peers", "ws://a/"}, "--peers needs --shard"},
           {{"--delay-ms", "-5"}, "--delay-ms takes a whole number"},
           {{"--jitter-ms", "x"}, "--jitter-ms takes a whole number"},
           {{"--idle-seconds", "0"}, "--idle-seconds takes a whole number"},
           {{"--frobnicate", "1"}, "unknown flag --frobnicate"},
           {{"--threads"}, "--threads needs a value"},
           {{"--batch-us", "9000"}, "--batch-us takes a whole number"},
       }) {
    Process relay(ZORBO_RELAY_BINARY, c.args);
    EXPECT_EQ(relay.Wait(), 2) << c.words;
    EXPECT_NE(relay.Stderr().find(c.words), std::string::npos) << c.words;
  }
}

TEST(RelayLoad, BadFlagsSayWhyAndExit2) {
  struct Case {
    std::vector<std::string> args;
    const char* words;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{"--rooms", "2", "--seconds", "1"}, "--url, --rooms and --seconds are needed"},
           {{"--url", "http://127.0.0.1:1/", "--rooms", "2", "--seconds", "1"}, "--url takes a ws:// URL"},
           {{"--url", "ws://127.0.0.1:1/", "--rooms", "0", "--seconds", "1"}, "--rooms takes a whole number"},
           {{"--url", "ws://127.0.0.1:1/", "--rooms", "2", "--seconds", "1", "--size", "8"}, "--size takes"},
           {{"--url", "ws://127.0.0.1:1/", "--rooms", "2", "--seconds", "1", "--batch-us", "-1"}, "--batch-us takes"},
           {{"--url", "ws://127.0.0.1:1/", "--bogus", "1"}, "unknown flag --bogus"},
       }) {
    Process load(ZORBO_RELAY_LOAD_BINARY, c.args);
    EXPECT_EQ(load.Wait(), 2) << c.words;
    EXPECT_NE(load.Stderr().find(c.words), std::string::npos) << c.words;
  }
}

TEST(RelayLoad, AFewRoomsLoseNothing) {
  // Both ways a thread runs: gathering between passes (the default) and waking for each message.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"--batch-us", "0"}}) {
    Relay relay(args);
    ASSERT_TRUE(relay.up());
    Process load(ZORBO_RELAY_LOAD_BINARY, {"--url", relay.url(), "--rooms", "8", "--seconds", "2", "--threads",
                                            "2", "--relay-pid", std::to_string(relay.process().pid())});
    EXPECT_EQ(load.Wait(30s), 0);
    std::string out = load.RestOfStdout();
    EXPECT_NE(out.find("rooms 8 paired of 8"), std::string::npos) << out;
    EXPECT_NE(out.find(", lost 0, out of order 0"), std::string::npos) << out;
    EXPECT_NE(out.find("added latency p50 "), std::string::npos) << out;
    EXPECT_EQ(out.find("no arrival time from the kernel"), std::string::npos) << out;
    EXPECT_NE(out.find("relay cpu "), std::string::npos) << out;
  }
}

}  // namespace
