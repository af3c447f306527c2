/*
 * Decodes audio files through the page's OfflineAudioContext and hands interleaved samples to C++
 * by polling. Start gives a job id, Size is asked until it stops answering kDecoding, then Take
 * copies the bytes out or Drop gives the job up; both remove its entry. In a browser build the
 * jobs live in a map on Module that the JavaScript functions share. While a test decoder is set,
 * the same four calls work on a C++ map instead.
 */
#include "engine/audio/browser_decode.h"

#include <cstring>
#include <map>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Each decode begins in a task of its own, on one decoding context per
// format, and the decoded buffer is interleaved and converted a few
// milliseconds a task: neither a scene's twenty sounds nor half a minute of
// music makes a long task of the page.
EM_JS(int, zorbo_decode_start, (const char* path, int rate, int channels, int asFloat), {
  if (typeof OfflineAudioContext === 'undefined') return 0;
  const d = Module.zorboDecodes || (Module.zorboDecodes = { next: 1, all: new Map(), contexts: {} });
  const id = d.next++;
  const job = { state: -2, out: null };
  d.all.set(id, job);
  const budget = 4;  // ms of converting a task
  const pause = () => new Promise((resolve) => setTimeout(resolve, 0));
  const convert = async (buffer) => {
    const frames = buffer.length, have = buffer.numberOfChannels, n = channels;
    const from = [];
    for (let c = 0; c < have; ++c) from.push(buffer.getChannelData(c));
    const out = asFloat ? new Float32Array(frames * n) : new Int16Array(frames * n);
    const mix = n === 1 && have > 1;  // a mono device hears every channel
    let began = performance.now();
    for (let f0 = 0; f0 < frames; f0 += 4096) {
      // The clock is read once per block of 4096 frames, so a task can run past the budget by the
      // block it is in.
      if (performance.now() - began > budget) {
        await pause();
        if (!d.all.has(id)) return;  // dropped meanwhile
        began = performance.now();
      }
      const f1 = Math.min(frames, f0 + 4096);
      for (let c = 0; c < n; ++c) {
        // A device with more channels than the file repeats the file's last one: stereo output of
        // a mono file reads channel 0 twice.
        const a = from[Math.min(c, have - 1)];
        for (let f = f0; f < f1; ++f) {
          let v = a[f];
          if (mix) {
            for (let k = 1; k < have; ++k) v += from[k][f];
            // The average rather than the sum keeps the mix in range: 1.0 and 0.5 give 0.75.
            v /= have;
          }
          // Clamped before it is stored, because an Int16Array wraps values that do not fit: 1.2
          // becomes 32767, and 0.5 becomes 16384.
          if (!asFloat) v = v <= -1 ? -32768 : v >= 1 ? 32767 : Math.round(v * 32767);
          out[f * n + c] = v;
        }
      }
    }
    job.out = out;
    job.state = out.byteLength;
  };
  const file = UTF8ToString(path);
  setTimeout(async () => {
    try {
      const bytes = FS.readFile(file);
      const key = rate + '/' + channels;
      // decodeAudioData resamples to its context's rate, so a context serves one rate only. A
      // length of 1 is enough, as nothing is rendered on it.
      const ctx = d.contexts[key] || (d.contexts[key] = new OfflineAudioContext(channels, 1, rate));
      // slice makes a copy whose buffer holds exactly the file's bytes; decodeAudioData detaches
      // the buffer it is given.
      const buffer = await ctx.decodeAudioData(bytes.slice().buffer);
      if (d.all.has(id)) await convert(buffer);
    } catch (e) {
      // A file that cannot be read and data that cannot be decoded both end here; -1 is kFailed on
      // the C++ side.
      job.state = -1;
    }
  }, 0);
  return id;
});

EM_JS(double, zorbo_decode_size, (int id), {
  const job = Module.zorboDecodes && Module.zorboDecodes.all.get(id);
  return job ? job.state : -1;
});

EM_JS(void, zorbo_decode_take, (int id, void* out), {
  const jobs = Module.zorboDecodes;
  const job = jobs && jobs.all.get(id);
  if (job && job.out) HEAPU8.set(new Uint8Array(job.out.buffer, 0, job.out.byteLength), out);
  if (jobs) jobs.all.delete(id);
});

EM_JS(int, zorbo_audio_context, (), {
  if (Module.SDL2 && Module.SDL2.audioContext) return 1;
  return typeof AudioContext !== 'undefined' || typeof webkitAudioContext !== 'undefined' ? 0 : -1;
});

// A conversion under way notices the missing entry after its next pause and stops there.
EM_JS(void, zorbo_decode_drop, (int id), {
  if (Module.zorboDecodes) Module.zorboDecodes.all.delete(id);
});
#endif

namespace eng::audio::browser {

namespace {
// The tests' stand-in and its jobs.
struct StandIn {
  struct Job {
    std::string path;
    int rate, channels;
    bool asFloat;
    // Unset while the decode goes on; set but empty when it failed.
    std::optional<std::vector<uint8_t>> samples;
  };
  Decoder decode;
  std::function<int()> pageContext;
  int next = 1;
  std::map<int, Job> jobs;
};
StandIn& T() {
  static StandIn t;
  return t;
}
}  // namespace

void SetDecoderForTest(Decoder decode) {
  T().decode = std::move(decode);
  // Old jobs go with the old decoder, but next keeps counting, so their ids are not handed out
  // again.
  T().jobs.clear();
}

void SetPageContextForTest(std::function<int()> state) { T().pageContext = std::move(state); }

int PageContext() {
  if (T().pageContext) return T().pageContext();
#ifdef __EMSCRIPTEN__
  return zorbo_audio_context();
#else
  return -1;
#endif
}

int Start(const std::string& fullPath, int rate, int channels, bool asFloat) {
  if (StandIn& t = T(); t.decode) {
    t.jobs[t.next] = {fullPath, rate, channels, asFloat, std::nullopt};
    return t.next++;
  }
#ifdef __EMSCRIPTEN__
  return zorbo_decode_start(fullPath.c_str(), rate, channels, asFloat ? 1 : 0);
#else
  return 0;
#endif
}

long Size(int job) {
  if (StandIn& t = T(); t.decode) {
    auto j = t.jobs.find(job);
    if (j == t.jobs.end()) return kFailed;
    StandIn::Job& d = j->second;
    // The decoder is asked at each look until it gives a value, which is then kept for Take.
    if (!d.samples) d.samples = t.decode(d.path, d.rate, d.channels, d.asFloat);
    if (!d.samples) return kDecoding;
    return d.samples->empty() ? kFailed : long(d.samples->size());
  }
#ifdef __EMSCRIPTEN__
  return long(zorbo_decode_size(job));
#else
  return kFailed;
#endif
}

void Take(int job, void* out) {
  if (StandIn& t = T(); t.decode) {
    auto j = t.jobs.find(job);
    if (j != t.jobs.end() && j->second.samples) std::memcpy(out, j->second.samples->data(), j->second.samples->size());
    t.jobs.erase(job);
    return;
  }
#ifdef __EMSCRIPTEN__
  zorbo_decode_take(job, out);
#endif
}

void Drop(int job) {
  if (StandIn& t = T(); t.decode) {
    t.jobs.erase(job);
    return;
  }
#ifdef __EMSCRIPTEN__
  zorbo_decode_drop(job);
#endif
}

}  // namespace eng::audio::browser
