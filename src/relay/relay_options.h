#pragma once
// The relay's command line. A bad flag gives the words for a person and the
// caller exits 2.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/relay_protocol.h"

namespace relay {

struct Options {
  std::string listenHost = "127.0.0.1";
  unsigned short listenPort = 8081;
  int shard = 0;
  int shards = 1;
  std::vector<std::string> peers;  // the deployment's relays in shard order
  int delayMs = 0;                 // added to every forwarded message, for tests
  int jitterMs = 0;                // uniform in [-jitter, +jitter], never reordering
  int idleSeconds = online::kDefaultIdleSeconds;
  int maxRooms = 50000;
  int threads = 0;                 // 0: up to 8, one a core
  int batchUs = 500;               // a busy thread lets messages gather this long between passes
};

struct Usage {};  // --help

// The options, a usage request, or the reason the flags are wrong.
std::variant<Options, Usage, std::string> ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

// "HOST:PORT" or "[V6]:PORT"; port 0 picks one.
bool ParseHostPort(const std::string& text, std::string* host, unsigned short* port);
// A whole decimal number in [lo, hi].
std::optional<long> ParseNumber(const std::string& text, long lo, long hi);

}  // namespace relay
