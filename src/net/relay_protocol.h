#pragma once
// The relay's wire protocol (docs/online.md tells it whole). One WebSocket
// message is either a text line of control or a binary game message, which the
// relay forwards to the partner untouched.
//   device -> relay   "hello zorbo V"  "create"  "join CODE"  "ping TOKEN"  "leave"
//   relay -> device   "welcome V"  "room CODE"  "paired host|joiner"  "redirect URL"
//                     "left"  "pong TOKEN"  "error KIND TEXT"
// A room's code names the shard that made it: CodeValue(code) % shards.
// Plain C++ with no network code, so every build (the browser's too) shares it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace online {

constexpr int kProtocolVersion = 1;
constexpr std::string_view kProduct = "zorbo";

// Letters only, without the look-alikes I, L, O and Q.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPRSTUVWXYZ";
constexpr int kCodeLength = 6;
constexpr std::uint64_t kCodeSpace = 22ull * 22 * 22 * 22 * 22 * 22;

// What the relay allows one connection and one source address.
constexpr std::size_t kMaxMessageBytes = 1024;
constexpr int kMaxMessagesPerSecond = 200;
constexpr int kFailedJoinsPerMinute = 20;
constexpr int kRefusedSeconds = 60;
constexpr int kDefaultIdleSeconds = 60;  // a waiting host pings within this
constexpr std::size_t kMaxTokenBytes = 64;
constexpr std::size_t kMaxUrlBytes = 512;

enum class Verb { Hello, Create, Join, Ping, Leave, Welcome, Room, Paired, Redirect, Left, Pong, Error };

enum class ErrorKind { Version, BadMessage, State, NoSuchRoom, Full, Refused, Flood, Idle, Busy, Slow, Shutdown };

struct Control {
  Verb verb;
  std::string arg;    // hello: product; join/room: code; ping/pong: token; paired: role; redirect: URL
  int version = 0;    // hello, welcome
  ErrorKind error = ErrorKind::BadMessage;
  std::string text;   // error: the words for a person
};

// Strict: one space between words, printable ASCII only, nothing left over
// (except after hello's version, where a later version may add fields).
std::optional<Control> ParseControl(std::string_view line);

std::string HelloLine(int version = kProtocolVersion);
std::string WelcomeLine();
std::string RoomLine(std::string_view code);
std::string PairedLine(bool host);
std::string RedirectLine(std::string_view url);
std::string LeftLine();
std::string PingLine(std::string_view token);
std::string PongLine(std::string_view token);
std::string ErrorLine(ErrorKind kind, std::string_view text);
std::string_view ErrorKindName(ErrorKind kind);

// Codes: upper or lower case in, upper case out; nullopt for anything else.
std::optional<std::string> NormalizeCode(std::string_view code);
std::optional<std::uint64_t> CodeValue(std::string_view code);
std::string CodeFromValue(std::uint64_t value);
int CodeShard(std::string_view code, int shards);  // -1 if not a code
// A fresh code of shard `shard` of `shards`; `below(n)` is a uniform random
// number in [0, n) from a cryptographic source, so codes cannot be foreseen.
std::string MakeCode(int shard, int shards, const std::function<std::uint64_t(std::uint64_t)>& below);

struct WsUrl {
  bool tls = false;
  std::string host;
  std::string port;
  std::string target = "/";
};
// "ws://HOST[:PORT][/PATH]" or "wss://..."; IPv6 hosts in brackets.
std::optional<WsUrl> ParseWsUrl(std::string_view url);

}  // namespace online
