#pragma once
// Playing the single-player match through the real binary: the script that
// goes from the title into the arena, the frame of an event in a trace, and
// an aimer that finds, run by run, the frames at which a press of the hook
// catches the computer (the aim swings by itself, so only some presses do).
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

namespace test_support {

// Frame of the n-th (from 0) event of kind ev whose field equals value; -1 when none.
inline long FrameOf(const std::vector<std::string>& trace, const std::string& ev, const std::string& field,
                    const std::string& value, int n = 0) {
  for (const auto& l : trace)
    if (Field(l, "ev") == ev && Field(l, field) == value && n-- == 0) return std::stol(Field(l, "f"));
  return -1;
}

// From the title into the single-player arena, ready by frame 150.
inline constexpr const char* kIntoTheArena =
    "30 click PlayerVsComputer\n60 click Next\n64 click Prev\n100 click Select\n";

// One run of a script on an empty profile of its own: its trace.
inline std::vector<std::string> TryScript(const std::string& script, long frames, const std::string& flags) {
  TempDir dir{"zorbo_e2e_pva_try"};
  std::ofstream(dir / "play.txt") << script;
  RunZorbo("--headless --scene Main --seed 7 --ads house --frames " + std::to_string(frames) + " --input " +
           (dir / "play.txt") + " --trace " + (dir / "trace.jsonl") + " --data-dir " + (dir / "data") +
           " --lang English " + flags);
  return ReadLines(dir / "trace.jsonl");
}

// Presses the hook at frames where it catches the computer. The aim swings by
// itself, so only some presses catch; every sixth frame of one whole swing
// (1.2 s) is tried at once, each in a run of its own, then the frames between
// them, and the first that catches is kept.
struct Aimer {
  std::string flags;
  std::string script = kIntoTheArena;
  long from = 150;  // the player is ready from here on

  // False when the match ended before a catch was found.
  bool NextCatch() {
    for (int round = 0; round < 20; ++round) {
      std::vector<long> tries;
      for (long c = from + (round % 2) * 3; c < from + 72; c += 6) tries.push_back(c);
      std::vector<std::future<std::vector<std::string>>> runs;
      for (long c : tries)
        runs.push_back(std::async(std::launch::async, TryScript,
                                  script + std::to_string(c) + " click Grab\n", c + 330, flags));
      for (size_t i = 0; i < tries.size(); ++i) {
        const std::vector<std::string> t = runs[i].get();
        const long c = tries[i];
        const long end = FrameOf(t, "sfx", "id", "GameOver");
        if (end >= 0 && end <= c) return false;
        long caught = -1;
        for (const auto& l : t)
          if (Field(l, "ev") == "msg" && Field(l, "name") == "GetScore" && Field(l, "arg") == "2" &&
              std::stol(Field(l, "f")) > c && std::stol(Field(l, "f")) <= c + 150) {
            caught = std::stol(Field(l, "f"));
            break;
          }
        if (caught < 0) continue;
        for (size_t k = i + 1; k < tries.size(); ++k) runs[k].wait();
        script += std::to_string(c) + " click Grab\n";
        // The next try once the computer is back and its shield is gone.
        from = caught + 60;
        for (const auto& l : t)
          if (Field(l, "ev") == "state" && Field(l, "obj") == "Computer" && Field(l, "state") == "Idle" &&
              std::stol(Field(l, "f")) > caught) {
            from = std::stol(Field(l, "f")) + 95;
            break;
          }
        return true;
      }
      if (round % 2 == 1) from += 72;
    }
    return false;
  }
};

}  // namespace test_support
