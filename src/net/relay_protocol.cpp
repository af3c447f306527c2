/*
 * Turns control messages into text and back, does the arithmetic on room codes and takes relay
 * URLs apart. ParseControl splits a line into words, finds the verb in a table and applies that
 * verb's own checks; the line builders join words without checking them. A room code is a
 * six-digit number in base 22, so MakeCode can choose a value whose remainder is the shard and
 * CodeShard can get it back. No function keeps state between calls, and the parsers report bad
 * input as nullopt.
 */
#include "net/relay_protocol.h"

#include <array>
#include <charconv>
#include <vector>

namespace online {
namespace {

// Read in both directions: ParseControl looks up the name, ErrorKindName the kind. The array size
// has to match the entries, since a spare entry would carry an empty name.
constexpr std::array<std::pair<ErrorKind, std::string_view>, 11> kErrorNames{{
    {ErrorKind::Version, "version"},   {ErrorKind::BadMessage, "badmessage"},
    {ErrorKind::State, "state"},       {ErrorKind::NoSuchRoom, "nosuchroom"},
    {ErrorKind::Full, "full"},         {ErrorKind::Refused, "refused"},
    {ErrorKind::Flood, "flood"},       {ErrorKind::Idle, "idle"},
    {ErrorKind::Busy, "busy"},         {ErrorKind::Slow, "slow"},
    {ErrorKind::Shutdown, "shutdown"},
}};

constexpr std::array<std::pair<Verb, std::string_view>, 12> kVerbs{{
    {Verb::Hello, "hello"},   {Verb::Create, "create"}, {Verb::Join, "join"},
    {Verb::Ping, "ping"},     {Verb::Leave, "leave"},   {Verb::Welcome, "welcome"},
    {Verb::Room, "room"},     {Verb::Paired, "paired"}, {Verb::Redirect, "redirect"},
    {Verb::Left, "left"},     {Verb::Pong, "pong"},     {Verb::Error, "error"},
}};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // The test is <= so that a trailing space still yields an empty last word: "a " gives "a" and
  // "". ParseControl relies on that to refuse it. The words are views into the line and live no
  // longer than it does.
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::optional<int> Version(std::string_view word) {
  int v = 0;
  // Six characters at most keep the number within 999999, so it fits an int.
  if (word.empty() || word.size() > 6) return std::nullopt;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars stops at the first character it cannot use, so "1x" leaves ptr short of the end. It
  // does accept a minus sign, hence the test for v < 0.
  if (ec != std::errc() || ptr != word.data() + word.size() || v < 0) return std::nullopt;
  return v;
}

bool IsToken(std::string_view word, std::size_t max) {
  return !word.empty() && word.size() <= max;  // printable and space-free already
}

}  // namespace

std::optional<Control> ParseControl(std::string_view line) {
  if (line.empty() || line.size() > kMaxMessageBytes) return std::nullopt;
  // Tabs, line breaks and bytes from 128 up all fail here, whether char is signed (they are
  // negative) or not (they are above '~').
  for (char c : line)
    if (c < ' ' || c > '~') return std::nullopt;
  std::vector<std::string_view> w = Words(line);
  // This covers the free text of an error too: two spaces in a row there make the whole line
  // invalid.
  for (std::string_view word : w)
    if (word.empty()) return std::nullopt;  // leading, trailing or double space
  std::optional<Verb> verb;
  for (auto [v, name] : kVerbs)
    if (w[0] == name) verb = v;
  if (!verb) return std::nullopt;
  Control c{*verb, {}, 0, ErrorKind::BadMessage, {}};
  std::size_t n = w.size();
  switch (c.verb) {
    case Verb::Hello: {
      if (n < 3) return std::nullopt;
      std::optional<int> v = Version(w[2]);
      if (!v) return std::nullopt;
      c.arg = w[1];
      c.version = *v;
      return c;
    }
    case Verb::Welcome: {
      std::optional<int> v = n == 2 ? Version(w[1]) : std::nullopt;
      if (!v) return std::nullopt;
      c.version = *v;
      return c;
    }
    case Verb::Create:
    case Verb::Leave:
    case Verb::Left:
      if (n != 1) return std::nullopt;
      return c;
    case Verb::Join:
    case Verb::Room:
      // Only the length is checked here, not the alphabet, so a word that passes may still be
      // refused by NormalizeCode.
      if (n != 2 || !IsToken(w[1], 16)) return std::nullopt;
      c.arg = w[1];
      return c;
    case Verb::Ping:
    case Verb::Pong:
      if (n > 2 || (n == 2 && !IsToken(w[1], kMaxTokenBytes))) return std::nullopt;
      if (n == 2) c.arg = w[1];
      return c;
    case Verb::Paired:
      if (n != 2 || (w[1] != "host" && w[1] != "joiner")) return std::nullopt;
      c.arg = w[1];
      return c;
    case Verb::Redirect:
      // The URL is parsed only to prove it valid; the caller gets the text and parses it again.
      if (n != 2 || !ParseWsUrl(w[1])) return std::nullopt;
      c.arg = w[1];
      return c;
    case Verb::Error: {
      if (n < 2) return std::nullopt;
      bool known = false;
      for (auto [k, name] : kErrorNames)
        if (w[1] == name) {
          c.error = k;
          known = true;
        }
      if (!known) return std::nullopt;
      // Finds the end of the kind, so the text keeps its own spaces. In "error full two players"
      // that is 5 + 1 + 4 = 10, and the text starts at 11; a bare "error full" has length 10 and
      // gives an empty text.
      std::size_t at = w[0].size() + 1 + w[1].size();
      c.text = at < line.size() ? std::string(line.substr(at + 1)) : std::string();
      return c;
    }
  }
  return std::nullopt;
}

std::string HelloLine(int version) { return "hello " + std::string(kProduct) + " " + std::to_string(version); }
std::string WelcomeLine() { return "welcome " + std::to_string(kProtocolVersion); }
std::string RoomLine(std::string_view code) { return "room " + std::string(code); }
std::string PairedLine(bool host) { return host ? "paired host" : "paired joiner"; }
std::string RedirectLine(std::string_view url) { return "redirect " + std::string(url); }
std::string LeftLine() { return "left"; }
std::string PingLine(std::string_view token) { return token.empty() ? "ping" : "ping " + std::string(token); }
std::string PongLine(std::string_view token) { return token.empty() ? "pong" : "pong " + std::string(token); }

std::string_view ErrorKindName(ErrorKind kind) {
  for (auto [k, name] : kErrorNames)
    if (k == kind) return name;
  return "badmessage";
}

// ParseControl takes the line back only if the text is printable ASCII with single spaces and the
// whole stays within kMaxMessageBytes.
std::string ErrorLine(ErrorKind kind, std::string_view text) {
  std::string line = "error " + std::string(ErrorKindName(kind));
  if (!text.empty()) line += " " + std::string(text);
  return line;
}

std::optional<std::string> NormalizeCode(std::string_view code) {
  if (code.size() != static_cast<std::size_t>(kCodeLength)) return std::nullopt;
  std::string out(code);
  for (char& c : out) {
    // Raised to upper case before the lookup, so 'b' passes as 'B', while 'i' becomes 'I' and is
    // refused because the alphabet lacks it.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
  }
  return out;
}

std::optional<std::uint64_t> CodeValue(std::string_view code) {
  std::optional<std::string> norm = NormalizeCode(code);
  if (!norm) return std::nullopt;
  std::uint64_t v = 0;
  // The first letter weighs most and A counts as 0: "AAAAAB" is 1 and "AAAABA" is 22.
  // CodeFromValue is the inverse.
  for (char c : *norm) v = v * kCodeAlphabet.size() + kCodeAlphabet.find(c);
  return v;
}

std::string CodeFromValue(std::uint64_t value) {
  std::string code(kCodeLength, kCodeAlphabet[0]);
  value %= kCodeSpace;
  // Digits come out lowest first, so the code is filled from the right. 23 gives B with 1 left
  // over, then B again: "AAAABB".
  for (int i = kCodeLength - 1; i >= 0; --i) {
    code[i] = kCodeAlphabet[value % kCodeAlphabet.size()];
    value /= kCodeAlphabet.size();
  }
  return code;
}

int CodeShard(std::string_view code, int shards) {
  std::optional<std::uint64_t> v = CodeValue(code);
  if (!v || shards < 1) return -1;
  return static_cast<int>(*v % static_cast<std::uint64_t>(shards));
}

std::string MakeCode(int shard, int shards, const std::function<std::uint64_t(std::uint64_t)>& below) {
  // Values v with v % shards == shard, uniform among those in the code space.
  auto n = static_cast<std::uint64_t>(shards);
  // Rounds (kCodeSpace - shard) / n up, and needs 0 <= shard < shards. With 3 shards, shard 0 has
  // 37793302 values and shard 1 has 37793301. The largest value stays below kCodeSpace, so
  // CodeFromValue does not wrap it and change its remainder.
  std::uint64_t count = (kCodeSpace - static_cast<std::uint64_t>(shard) + n - 1) / n;
  return CodeFromValue(below(count) * n + static_cast<std::uint64_t>(shard));
}

std::optional<WsUrl> ParseWsUrl(std::string_view url) {
  WsUrl u;
  if (url.size() > kMaxUrlBytes) return std::nullopt;
  if (url.starts_with("ws://")) {
    url.remove_prefix(5);
    u.port = "80";
  } else if (url.starts_with("wss://")) {
    url.remove_prefix(6);
    u.tls = true;
    u.port = "443";
  } else {
    return std::nullopt;
  }
  std::size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  if (slash != std::string_view::npos) u.target = std::string(url.substr(slash));
  std::string_view host = authority, port;
  // Brackets are handled first, because the colons inside an IPv6 address would otherwise be taken
  // for the start of a port. The host is stored without them.
  if (authority.starts_with("[")) {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(1, close - 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  for (char c : host)
    if (c <= ' ' || c > '~' || c == '@' || c == '/') return std::nullopt;
  for (char c : u.target)
    if (c <= ' ' || c > '~') return std::nullopt;
  // Without brackets a colon promises a port, so "relay:" is refused rather than given the
  // default.
  if (authority.find(':') != std::string_view::npos && !authority.starts_with("[") && port.empty())
    return std::nullopt;
  if (!port.empty()) {
    int p = 0;
    auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
    if (ec != std::errc() || ptr != port.data() + port.size() || p < 1 || p > 65535) return std::nullopt;
    u.port = std::string(port);
  }
  u.host = std::string(host);
  return u;
}

}  // namespace online
