#pragma once
// Pictures decoded ahead on worker threads: what the first frame shows is
// read and decoded while the window and its renderer come up, and the
// texture cache takes each one at first use.
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

class Engine;

namespace pictures {
// The asset paths of the pictures the next drawn frame shows: sprites of the
// active drawables and widgets.
std::vector<std::string> ToDraw(const Engine& e);
// Starts decoding those asset paths in the background.
void Prefetch(const std::vector<std::string>& paths);
// The decoded picture of a prefetched path, now the caller's (waits for its
// decode); nullptr when the path was not prefetched or did not decode.
// *prefetched says whether it was.
SDL_Surface* Take(const std::string& path, bool* prefetched);
// Waits for the workers and frees what nobody took.
void Drop();
}  // namespace pictures

}  // namespace eng
