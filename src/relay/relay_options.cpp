/*
 * Turns the command line into an Options value, a help request or a sentence saying what is wrong.
 * ParseOptions walks the words once, a flag and then its value, and returns at the first mistake;
 * rules that tie several flags together wait until the walk is over, so the order of flags does
 * not matter. Whole numbers, the port and shard numbers included, pass through ParseNumber, and
 * ParseHostPort takes the listen address apart.
 */
#include "relay/relay_options.h"

#include <boost/asio/ip/address.hpp>
#include <algorithm>
#include <charconv>

namespace relay {

std::optional<long> ParseNumber(const std::string& text, long lo, long hi) {
  long v = 0;
  // from_chars skips no spaces and stops at the first character it can't use, so the test below
  // also wants ptr at the end: "12ms" stops at the m and is refused. A number too big for a long
  // comes back in ec.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi)
    return std::nullopt;
  return v;
}

bool ParseHostPort(const std::string& text, std::string* host, unsigned short* port) {
  // The last colon splits, since an IPv6 address has colons of its own: "[::1]:8081" gives "[::1]"
  // and "8081".
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = text.substr(0, colon);
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  boost::system::error_code ec;
  // make_address reads only a literal IP address and looks up no names, so "localhost:8081" fails
  // here.
  boost::asio::ip::make_address(h, ec);
  std::optional<long> p = ParseNumber(text.substr(colon + 1), 0, 65535);
  // Both halves are judged before either output is written, so a refused text leaves the caller's
  // host and port as they were.
  if (ec || !p) return false;
  *host = h;
  *port = static_cast<unsigned short>(*p);
  return true;
}

std::string UsageText() {
  return "usage: zorbo-relay [--listen HOST:PORT] [--shard I/N --peers URL0,URL1,...]\n"
         "                   [--delay-ms D] [--jitter-ms J] [--idle-seconds S]\n"
         "                   [--max-rooms N] [--threads T] [--batch-us U]\n"
         "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8081; port 0 picks one)\n"
         "  --shard I/N         this relay is shard I of N (default 0/1)\n"
         "  --peers URLS        the N relays' public URLs (ws:// or wss://), in shard order\n"
         "  --delay-ms D        add D ms to every forwarded message (tests)\n"
         "  --jitter-ms J       vary that by up to J ms either way, keeping the order (tests)\n"
         "  --idle-seconds S    close a connection silent for S seconds (default 60)\n"
         "  --max-rooms N       refuse new rooms past N (default 50000)\n"
         "  --threads T         network threads (default: cores, at most 8)\n"
         "  --batch-us U        a busy thread lets messages gather U microseconds between\n"
         "                      passes (default 500; 0 wakes for each)\n";
}

std::variant<Options, Usage, std::string> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool shardGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") return Usage{};
    if (!flag.starts_with("--")) return "unexpected argument '" + flag + "'";
    static const std::vector<std::string> known{"--listen",       "--shard",     "--peers",  "--delay-ms",
                                                "--jitter-ms",    "--idle-seconds", "--max-rooms", "--threads", "--batch-us"};
    // Checked before the value is fetched, so a misspelt flag at the end of the line is called
    // unknown instead of lacking a value. A new flag has to be added to this list and to the chain
    // below.
    if (std::find(known.begin(), known.end(), flag) == known.end()) return "unknown flag " + flag;
    if (i + 1 >= args.size()) return flag + " needs a value";
    // The word after a flag is its value whatever it looks like: in "--listen --help" the second
    // word is read as an address.
    const std::string& value = args[++i];
    // Returns the complaint, or nothing when the number was stored; a refused value leaves *out
    // alone. The cast needs every range passed in to fit an int.
    auto number = [&](long lo, long hi, int* out) -> std::optional<std::string> {
      std::optional<long> v = ParseNumber(value, lo, hi);
      if (!v)
        return flag + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
               ", not '" + value + "'";
      *out = static_cast<int>(*v);
      return std::nullopt;
    };
    std::optional<std::string> bad;
    if (flag == "--listen") {
      if (!ParseHostPort(value, &o.listenHost, &o.listenPort))
        return "--listen takes HOST:PORT with an IP address and a port from 0 to 65535, not '" + value + "'";
    } else if (flag == "--shard") {
      std::size_t slash = value.find('/');
      // N is read first because it bounds I: "2/4" allows 0 to 3 and passes, "4/4" does not.
      // Without a slash n stays empty, and that leaves s empty too.
      std::optional<long> n = slash == std::string::npos ? std::nullopt : ParseNumber(value.substr(slash + 1), 1, 1000);
      std::optional<long> s = n ? ParseNumber(value.substr(0, slash), 0, *n - 1) : std::nullopt;
      if (!s) return "--shard takes I/N with 0 <= I < N <= 1000, not '" + value + "'";
      o.shard = static_cast<int>(*s);
      o.shards = static_cast<int>(*n);
      shardGiven = true;
    } else if (flag == "--peers") {
      // A second --peers replaces the first list instead of adding to it.
      o.peers.clear();
      std::size_t start = 0;
      while (true) {
        std::size_t comma = value.find(',', start);
        std::string url = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!online::ParseWsUrl(url)) return "--peers takes ws:// or wss:// URLs separated by commas; '" + url + "' is not one";
        o.peers.push_back(url);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (flag == "--delay-ms") {
      bad = number(0, 10000, &o.delayMs);
    } else if (flag == "--jitter-ms") {
      bad = number(0, 10000, &o.jitterMs);
    } else if (flag == "--idle-seconds") {
      bad = number(1, 3600, &o.idleSeconds);
    } else if (flag == "--max-rooms") {
      bad = number(1, 10000000, &o.maxRooms);
    } else if (flag == "--threads") {
      bad = number(1, 64, &o.threads);
    } else if (flag == "--batch-us") {
      bad = number(0, 5000, &o.batchUs);
    } else {
      return "unknown flag " + flag;
    }
    if (bad) return *bad;
  }
  // Tested after the loop, when both flags have been seen: "--shard 1/3" with two URLs stops here.
  if (o.shards > 1 && o.peers.size() != static_cast<std::size_t>(o.shards))
    return "--shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + " needs --peers with " +
           std::to_string(o.shards) + " URLs, one a shard (got " + std::to_string(o.peers.size()) + ")";
  // What is left to catch is peers without --shard, or "0/1" with a number of URLs other than one.
  if (!o.peers.empty() && (!shardGiven || o.peers.size() != static_cast<std::size_t>(o.shards)))
    return shardGiven ? "--peers names " + std::to_string(o.peers.size()) + " relays but --shard says " +
                            std::to_string(o.shards)
                      : std::string("--peers needs --shard I/N");
  return o;
}

}  // namespace relay
