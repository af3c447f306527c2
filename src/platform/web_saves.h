#pragma once
// Saves in a browser live in an in-memory folder backed by IndexedDB: after
// each durable write the page copies the folder to IndexedDB. Nothing to do on
// the desktop, where the write itself reached the disk.
namespace plat {

// Starts copying the save folder to the browser's storage (in this frame);
// writes that land while a copy runs are copied right after it.
void SavesWritten();

}  // namespace plat
