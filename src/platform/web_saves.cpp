/*
 * Holds back the trace events of each save until the page reports what became of the copy that
 * carries it. SavesWritten puts the events in a queue under the page's copy number, and SavesTick
 * settles entries from the front against two marks, the highest copy committed and the highest one
 * failed. With no page functions and nothing waiting, events are traced at once.
 */
#include "platform/web_saves.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace plat {

namespace {

struct Waiting {
  double copy;  // the page's number for the copy that carries the write
  std::vector<eng::TraceFields> events;
};

std::deque<Waiting>& Queue() {
  static std::deque<Waiting> q;
  return q;
}

void TraceAll(const std::vector<eng::TraceFields>& events, const std::string& why) {
  for (const eng::TraceFields& f : events) {
    if (why.empty()) {
      eng::Trace::Event("pref", f);
    } else {
      eng::TraceFields g = f;
      g.emplace_back("why", why);
      eng::Trace::Event("pref_memory", g);
    }
  }
}

}  // namespace

void SavesWritten(std::vector<eng::TraceFields> events) {
  double copy = 0;
#ifdef __EMSCRIPTEN__
  copy = EM_ASM_DOUBLE({ return Module.zorboSavesWritten ? Module.zorboSavesWritten() : 0; });
#endif
  // No page (the Node runner writes real files): the write is lasting now.
  if (copy <= 0 && Queue().empty()) {
    TraceAll(events, "");
    return;
  }
  // A write without a copy number also lands here while older ones wait, so events keep the order
  // of the writes.
  Queue().push_back({copy, std::move(events)});
  SavesTick();
}

void SavesTick() {
  if (Queue().empty()) return;
  double committed = 1e300;
  std::string failed;
  double failedUpTo = 0;
#ifdef __EMSCRIPTEN__
  committed = EM_ASM_DOUBLE({ return Module.zorboSavesCommitted ? Module.zorboSavesCommitted() : 1e300; });
  char why[256] = {0};
  failedUpTo = EM_ASM_DOUBLE({
    const f = Module.zorboSavesFailed ? Module.zorboSavesFailed() : null;
    if (!f) return 0;
    stringToUTF8(f.why, $0, $1);
    return f.upTo;
  }, why, int(sizeof why));
  // The reason must not stay empty, because the loop below takes an empty one to mean no failure.
  if (failedUpTo > 0) failed = why[0] ? why : "refused";
#endif
  while (!Queue().empty()) {
    Waiting& w = Queue().front();
    // The committed mark is tested first and wins. With committed 3 and failures up to 5, copies 2
    // and 3 trace as saved, 4 and 5 as kept in memory, and 6 waits.
    if (w.copy <= committed) {
      TraceAll(w.events, "");
    } else if (!failed.empty() && w.copy <= failedUpTo) {
      // Kept in memory; the next copy that commits takes the whole folder.
      eng::LogWarning("the browser's storage did not take the save (" + failed + ")");
      TraceAll(w.events, "the browser's storage did not take the write: " + failed);
    } else {
      break;
    }
    Queue().pop_front();
  }
}

}  // namespace plat
