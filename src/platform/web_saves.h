#pragma once
// Saves in a browser live in an in-memory folder backed by IndexedDB: after
// each durable write the page copies the folder to IndexedDB, and the write's
// "pref" events are traced once IndexedDB has committed that copy. On the
// desktop the write itself reached the disk: they are traced at once.
#include <vector>

#include "engine/core/trace.h"

namespace plat {

// Starts copying the save folder to the browser's storage (in this frame;
// writes that land while a copy runs are copied right after it). `events`
// are the fields of the "pref" events of this write.
void SavesWritten(std::vector<eng::TraceFields> events);

// Once a frame: traces the events of the copies committed since the last
// call; a copy the browser refused traces its events as "pref_memory".
void SavesTick();

}  // namespace plat
