#pragma once
// What the command line asked for.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng { class Engine; }

// The deployment's relay and the browser build's page, set when the game is
// built (docs/online.md, "How a device finds the relay").
#ifndef ZORBO_RELAY_URL
#define ZORBO_RELAY_URL "ws://127.0.0.1:8081/"
#endif
#ifndef ZORBO_PAGE_URL
#define ZORBO_PAGE_URL "http://127.0.0.1:8080/"
#endif

struct RunOptions {
  bool headless = false;
  std::string scene = "Main";
  int64_t frames = -1;  // -1: until quit
  uint64_t seed = 1;
  bool seedGiven = false;     // --seed was on the command line
  int fps = 60;
  std::string inputFile;
  std::string traceFile;
  bool traceHash = false;     // --trace-hash: the state's hash once a second
  std::string recordFile;     // window mode: the play written as an input script
  std::string dataDir;        // empty: the per-user data folder
  std::string lang;           // empty: the device's language
  std::string ads = "house";  // house | none
  std::string installedApps;  // comma separated ids
  int computerSkill = -1;
  int screenW = 1080, screenH = 1920;  // --screen: the canvas's size, canvas pixels
  bool screenGiven = false;     // held skill level of the computer fighter; -1: it starts at 0 and rises
  std::vector<std::pair<int64_t, std::string>> screenshots;  // frame, png path
  std::string relay;          // --relay URL (empty: the build's default)
  std::string pageUrl;        // --page-url (empty: the build's default)
  bool onlineHost = false;    // --online-host
  std::string onlineJoin;     // --online-join CODE
  bool Online() const { return onlineHost || !onlineJoin.empty(); }
};

// An output file named on the command line must not be the input script nor
// lie in the data folder (the saved profile): false with a message naming the
// flag. Every flag that writes a file checks its path here.
bool CheckOutputPath(const RunOptions& o, const std::string& flag, const std::string& path,
                     std::string* error);
// The output flags of the options (--trace, --record, --screenshot), each
// through CheckOutputPath.
bool CheckOutputPaths(const RunOptions& o, std::string* error);

// Platform services set-up from the options (data folder, language, ads,
// installed apps). Returns false with a message when the set-up cannot be done.
bool SetUpPlatform(const RunOptions& o, std::string* error);
// Once per frame, after the engine's frame: ad loads and cards.
void TickPlatform(eng::Engine& e);
