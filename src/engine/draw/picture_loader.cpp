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

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
  bool byPage = false;  // the page decodes it off its thread (the browser's own decoder)
};

struct Loader {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::string, Job> jobs;
  std::vector<std::string> queue;  // next to decode at the back
  std::vector<std::string> atPage;  // being decoded by the page
  std::set<std::string> taken;      // in the texture cache: not decoded again
  std::vector<std::thread> workers;
  int running = 0;  // workers that have not run out of work
  bool forBlitter = false;
};

Loader& L() {
  static Loader l;
  return l;
}

// Its own lock: a decode may run under the loader's.
std::mutex countMu;
std::map<std::string, int> decodes;

Decoded DecodeOne(const std::string& path, bool forBlitter) {
  {
    std::lock_guard<std::mutex> lock(countMu);
    ++decodes[path];
  }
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

// A page decodes a JPEG (a big opaque floor) with the browser's own decoder in
// a worker, off the page's one thread; stb in here would hold a frame for
// tens of ms. PNGs stay here: a canvas premultiplies their alpha.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
bool PageDecodes(const std::string& file) {
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".jpg") != 0) return false;
  return EM_ASM_INT({ return Module.zorboPictures ? Module.zorboPictures.decode(UTF8ToString($0)) : 0; },
                    file.c_str()) != 0;
}

// Whether the page is done with it: into *d when it is (a failure leaves *d
// unset, and the picture is decoded here instead).
bool PageDecoded(const std::string& file, Decoded* d, bool* failed) {
  int size[2] = {0, 0};
  int state = EM_ASM_INT(
      {
        const d = Module.zorboPictures.done(UTF8ToString($0));
        if (!d) return d === null ? -1 : 0;
        HEAP32[$1 >> 2] = d.w;
        HEAP32[($1 >> 2) + 1] = d.h;
        return 1;
      },
      file.c_str(), size);
  *failed = state < 0;
  if (state <= 0) return state < 0;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 32, SDL_PIXELFORMAT_ARGB8888);
  bool copied = s && EM_ASM_INT(
                         {
                           const d = Module.zorboPictures.done(UTF8ToString($0));
                           Module.zorboPictures.drop(UTF8ToString($0));
                           if (!d) return 0;
                           const src = new Uint8Array(d.pixels);
                           const row = d.w * 4;
                           if ($2 == row) HEAPU8.set(src, $1);
                           else for (let y = 0; y < d.h; ++y) HEAPU8.set(src.subarray(y * row, (y + 1) * row), $1 + y * $2);
                           return 1;
                         },
                         file.c_str(), s->pixels, s->pitch) != 0;
  if (!copied) {
    if (s) SDL_FreeSurface(s);
    *failed = true;
    return true;
  }
  d->surface = s;
  return true;
}

void PageForget(const std::string& file) {
  EM_ASM({ if (Module.zorboPictures) Module.zorboPictures.drop(UTF8ToString($0)); }, file.c_str());
}
#else
bool PageDecodes(const std::string&) { return false; }
bool PageDecoded(const std::string&, Decoded*, bool* failed) { return *failed = true; }
void PageForget(const std::string&) {}
#endif

// The page's decodes that are done move to the finished jobs; failed ones
// join the queue, to be decoded here.
void CollectFromPage(Loader& l) {
  for (size_t i = 0; i < l.atPage.size();) {
    const std::string& path = l.atPage[i];
    Job& j = l.jobs[path];
    Decoded d;
    bool failed = false;
    if (!PageDecoded(AssetPath(path), &d, &failed)) {
      ++i;
      continue;
    }
    j.byPage = false;
    if (failed) {
      l.queue.push_back(path);
    } else {
      if (l.forBlitter) {
        d.pixels = soft::Picture::FromSurface(d.surface);
        SDL_FreeSurface(d.surface);
        d.surface = nullptr;
      }
      j.result = std::move(d);
      j.done = true;
    }
    l.atPage.erase(l.atPage.begin() + long(i));
  }
}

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
    for (auto& [bytes, p] : sized) {
      if (!kWorkers && PageDecodes(AssetPath(p))) {
        l.jobs[p].byPage = true;
        l.atPage.push_back(p);
      } else {
        l.queue.push_back(p);
      }
    }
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
  CollectFromPage(l);
  while (!l.queue.empty()) {
    std::string path = std::move(l.queue.back());
    l.queue.pop_back();
    Job& j = l.jobs[path];
    j.result = DecodeOne(path, l.forBlitter);
    j.done = true;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
  }
  return !l.queue.empty() || !l.atPage.empty();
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
  if (!kWorkers && it->second.byPage) CollectFromPage(l);
  if (!kWorkers && !it->second.done) {  // wanted now: decoded now, out of its turn
    l.queue.erase(std::remove(l.queue.begin(), l.queue.end(), path), l.queue.end());
    if (it->second.byPage) {
      PageForget(AssetPath(path));
      l.atPage.erase(std::remove(l.atPage.begin(), l.atPage.end(), path), l.atPage.end());
      it->second.byPage = false;
    }
    it->second.result = DecodeOne(path, l.forBlitter);
    it->second.done = true;
  }
  l.cv.wait(lock, [&] { return it->second.done; });
  Decoded d = std::move(it->second.result);
  l.jobs.erase(it);
  return d;
}

Decoded DecodeNow(const std::string& path) { return DecodeOne(path, false); }

int Decodes(const std::string& path) {
  std::lock_guard<std::mutex> lock(countMu);
  auto it = decodes.find(path);
  return it == decodes.end() ? 0 : it->second;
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
    for (const std::string& p : l.atPage) PageForget(AssetPath(p));
    l.atPage.clear();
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
