#include "engine/draw/picture_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/render.h"
#include "engine/ui/ui.h"

namespace eng::pictures {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkers = false;  // the browser build: decoding takes turns with the frames
#else
constexpr bool kWorkers = true;
#endif

struct Job {
  Decoded result;
  bool done = false;
};

struct Loader {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, Job> jobs;
  std::vector<std::string> queue;  // next to decode at the back
  std::set<std::string> taken;      // in the texture cache: not decoded again
  std::vector<std::thread> workers;
  int running = 0;  // workers that have not run out of work
  bool forBlitter = false;
};

Loader& L() {
  static Loader l;
  return l;
}

Decoded DecodeOne(const std::string& path, bool forBlitter) {
  Decoded d;
  d.surface = IMG_Load(AssetPath(path).c_str());
  if (!d.surface) d.error = IMG_GetError();  // the reason lives on this thread only
  if (forBlitter && d.surface) {
    d.pixels = soft::Picture::FromSurface(d.surface);
    SDL_FreeSurface(d.surface);
    d.surface = nullptr;
    if (!d.pixels) d.error = "an empty picture";
  } else if (!kWorkers && d.surface && d.surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    // In the texture's own format, so that the frame that first draws it only
    // copies it up (converting is most of a picture's upload).
    if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(d.surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(d.surface);
      d.surface = argb;
    }
  }
  return d;
}

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
void Work() {
  Loader& l = L();
  for (;;) {
    std::string path;
    bool forBlitter = false;
    {
      std::lock_guard<std::mutex> lock(l.mu);
      if (l.queue.empty()) {
        --l.running;
        return;
      }
      path = std::move(l.queue.back());
      l.queue.pop_back();
      forBlitter = l.forBlitter;
    }
    Decoded d = DecodeOne(path, forBlitter);
    {
      std::lock_guard<std::mutex> lock(l.mu);
      Job& j = l.jobs[path];
      j.result = std::move(d);
      j.done = true;
    }
    l.cv.notify_all();
  }
}

// SDL keeps a failed load's error text per thread and frees it at thread exit
// only for threads it made itself: free it here, or each worker that met a bad
// picture leaks it.
void Worker() {
  Work();
  SDL_TLSCleanup();
}
#endif

const std::string* SpriteOf(const Component& c) {
  if (auto* s = dynamic_cast<const SpriteRenderer*>(&c)) return s->visible ? &s->sprite.path : nullptr;
  if (auto* b = dynamic_cast<const Button*>(&c)) return &b->sprite.path;
  if (auto* i = dynamic_cast<const Image*>(&c)) return &i->sprite.path;
  if (auto* p = dynamic_cast<const Panel*>(&c)) return &p->sprite.path;
  return nullptr;
}

}  // namespace

std::vector<std::string> ToDraw(const Engine& e) {
  std::set<std::string> seen;
  for (const auto& n : e.Nodes()) {
    if (n->IsDestroyed() || !n->ActiveInHierarchy()) continue;
    for (const auto& c : n->Components())
      if (const std::string* p = c->Enabled() ? SpriteOf(*c) : nullptr; p && !p->empty()) seen.insert(*p);
  }
  return {seen.begin(), seen.end()};
}

void SetForBlitter(bool forBlitter) {
  std::lock_guard<std::mutex> lock(L().mu);
  L().forBlitter = forBlitter;
}

void Prefetch(const std::vector<std::string>& paths) {
  Loader& l = L();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);  // once, here: the workers must not race to do it
  // SDL reads the CPU's features on first need, unguarded: a worker's first
  // surface meeting the main thread's first sound conversion sees no SSE2 for
  // a moment, and the sound finds no converter. Settle them before any worker.
  SDL_HasSSE2();
  std::vector<std::pair<uintmax_t, std::string>> sized;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    for (const std::string& p : paths) {
      if (l.jobs.count(p) || l.taken.count(p)) continue;
      std::error_code ec;
      uintmax_t bytes = std::filesystem::file_size(AssetPath(p), ec);
      // A file still on its way (the browser) is left to the texture cache,
      // which asks for it again once it is in.
      if (ec && !kWorkers) continue;
      l.jobs[p];
      sized.push_back({ec ? 0 : bytes, p});
    }
    // The biggest files first (taken from the back), so the longest decode
    // does not start last.
    std::sort(sized.begin(), sized.end());
    for (auto& [bytes, p] : sized) l.queue.push_back(p);
  }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads: DecodeFor decodes them a slice at a time, between frames.
#else
  std::unique_lock<std::mutex> lock(l.mu);
  if (l.running == 0) {  // the old workers are gone or on their way out
    std::vector<std::thread> old;
    old.swap(l.workers);
    lock.unlock();
    for (auto& t : old) t.join();
    lock.lock();
  }
  int want = std::min(int(l.queue.size()), int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  for (; l.running < want; ++l.running) l.workers.emplace_back(Worker);
#endif
}

bool DecodeFor(double seconds) {
  if (kWorkers) return Busy();
  Loader& l = L();
  auto start = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(l.mu);  // no other thread: the lock is only for form
  while (!l.queue.empty()) {
    std::string path = std::move(l.queue.back());
    l.queue.pop_back();
    Job& j = l.jobs[path];
    j.result = DecodeOne(path, l.forBlitter);
    j.done = true;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
  }
  return !l.queue.empty();
}

bool Busy() {
  std::lock_guard<std::mutex> lock(L().mu);
  for (const auto& [p, j] : L().jobs)
    if (!j.done) return true;
  return false;
}

Decoded Take(const std::string& path, bool* prefetched) {
  Loader& l = L();
  std::unique_lock<std::mutex> lock(l.mu);
  l.taken.insert(path);
  auto it = l.jobs.find(path);
  *prefetched = it != l.jobs.end();
  if (!*prefetched) return {};
  if (!kWorkers && !it->second.done) {  // wanted now: decoded now, out of its turn
    l.queue.erase(std::remove(l.queue.begin(), l.queue.end(), path), l.queue.end());
    it->second.result = DecodeOne(path, l.forBlitter);
    it->second.done = true;
  }
  l.cv.wait(lock, [&] { return it->second.done; });
  Decoded d = std::move(it->second.result);
  l.jobs.erase(it);
  return d;
}

void Forget() {
  std::lock_guard<std::mutex> lock(L().mu);
  L().taken.clear();
}

void Drop() {
  Loader& l = L();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(l.mu);
    l.queue.clear();
    workers.swap(l.workers);
  }
  for (auto& t : workers) t.join();
  std::lock_guard<std::mutex> lock(l.mu);
  for (auto& [p, j] : l.jobs)
    if (j.result.surface) SDL_FreeSurface(j.result.surface);
  l.jobs.clear();
  l.taken.clear();
}

}  // namespace eng::pictures
