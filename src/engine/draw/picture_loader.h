#pragma once
// Pictures decoded ahead on worker threads: what the first frame shows is
// read and decoded while the window and its renderer come up, and the
// texture cache takes each one at first use. The browser build has no
// threads: there they are decoded in slices between frames (DecodeFor).
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/soft_blit.h"

struct SDL_Surface;

namespace eng {

class Engine;

namespace pictures {
// The asset paths of the pictures the next drawn frame shows: sprites of the
// active drawables and widgets.
std::vector<std::string> ToDraw(const Engine& e);
// Starts decoding those asset paths in the background, into surfaces (not
// those already taken since the last Forget). The
// browser build has no threads: there they wait for DecodeFor.
void Prefetch(const std::vector<std::string>& paths);
// Without worker threads, decodes waiting pictures for about that long (at
// least one; a picture is never cut), in the texture's format; with workers
// it only looks. True while some are still waiting or decoding.
bool DecodeFor(double seconds);
// From now on decoded pictures are also turned into our blitter's pixels (the
// window draws with it); those decoded before stay surfaces.
void SetForBlitter(bool forBlitter);
// A decoded picture: one of the two is set, or neither when it did not decode
// and error says why.
struct Decoded {
  SDL_Surface* surface = nullptr;  // the caller's to free
  std::unique_ptr<soft::Picture> pixels;
  std::string error;
};
// The decoded picture of a prefetched path, now the caller's (waits for its
// decode); *prefetched says whether the path was prefetched.
Decoded Take(const std::string& path, bool* prefetched);
// Decodes a picture now, on this thread, as a surface (one not prefetched).
Decoded DecodeNow(const std::string& path);
// How many times the picture at this path was decoded, ahead or now (tests).
int Decodes(const std::string& path);
// The texture cache let go of what it took: those may be decoded again.
void Forget();
// Whether a prefetched picture is still decoding.
bool Busy();
// Waits for the workers and frees what nobody took.
void Drop();
}  // namespace pictures

}  // namespace eng
