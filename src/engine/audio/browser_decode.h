#pragma once
// The browser's own audio decoder: it decodes on a thread of its own, so a
// sound's first play costs the page's main thread no decoding (SDL_mixer
// decodes an Ogg whole, on the spot, for tens of milliseconds). Outside the
// browser nothing starts and the mixer decodes as before.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng::audio::browser {

// Starts decoding the file at fullPath into interleaved samples of
// `channels` channels at `rate` a second, 16-bit or 32-bit float. 0 when
// the browser cannot (no decoder, no such file).
int Start(const std::string& fullPath, int rate, int channels, bool asFloat);

constexpr long kDecoding = -2;
constexpr long kFailed = -1;
// kDecoding, kFailed, or the byte size of the decoded samples.
long Size(int job);

// Copies the decoded samples (Size bytes) to `out`, and forgets the job.
void Take(int job, void* out);

// Forgets the job, decoded or not.
void Drop(int job);

// Whether the page has made its audio context: 1 it has, 0 not yet (it
// makes it at the first tap or key), -1 it never will (no Web Audio, or not
// a page).
int PageContext();

// Tests stand in for the browser: `decode` gives a file's samples in the
// asked format, nothing while it still decodes (it is asked again at the next
// look), or no samples when the decode failed. Empty: the browser's again.
using Decoder = std::function<std::optional<std::vector<uint8_t>>(const std::string& fullPath, int rate,
                                                                  int channels, bool asFloat)>;
void SetDecoderForTest(Decoder decode);
// And for the page: `state` answers PageContext. Empty: the page's again.
void SetPageContextForTest(std::function<int()> state);

}  // namespace eng::audio::browser
