#pragma once
// QR codes of short texts (the link that opens the game into an online
// room): Debian's libqrencode on the desktop, a JavaScript encoder in the
// browser, which arrives with the assets after the title.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The modules of a code without its quiet zone, row by row from the top left.
struct QrMatrix {
  int size = 0;                // modules a side: 21 (version 1) to 177 (version 40)
  std::vector<uint8_t> dark;   // size * size; 1 is a dark module
  bool Dark(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)] != 0; }
};

// The light border a reader needs around the code, in modules.
constexpr int kQrQuietModules = 4;
// Longer texts are refused: a denser code than that (version 18, 89 modules)
// is hard for a phone's camera to read off another screen.
constexpr size_t kQrMaxBytes = 512;

// Whether EncodeQr can run now. Always on the desktop; in the browser once
// the encoder's script is in (until then it is asked for first).
bool QrEncoderReady();

// The text's bytes as one QR code in byte mode, medium error correction, the
// smallest version that holds them. False with a message for an empty text,
// one over kQrMaxBytes, an encoder not yet in, or a failing encoder.
bool EncodeQr(std::string_view text, QrMatrix* out, std::string* error);

}  // namespace plat
