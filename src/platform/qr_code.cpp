/*
 * Turns a short text into a square grid of dark and light modules, with libqrencode on the desktop
 * and a script run by the page in the browser. EncodeQr checks the length first, fills a local
 * matrix and moves it to the caller once encoding has worked, so a failed call leaves the caller's
 * matrix as it was. In the browser it also goes through QrEncoderReady, which requests the script
 * while it is still coming.
 */
#include "platform/qr_code.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/draw/asset_dir.h"
#include "engine/draw/web_assets.h"
#else
#include <qrencode.h>

#include <cerrno>
#include <cstring>
#endif

namespace plat {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

#ifdef __EMSCRIPTEN__
// The browser's encoder: qrcode-generator's script, among the assets (the
// build takes it from npm). Read and run once, then kept on the module.
// Returns the modules a side, or 0 with the reason in `why`.
EM_JS(int, zorbo_qr_encode, (const char* script, const uint8_t* data, int length, uint8_t* out, int room,
                             char* why, int whyRoom), {
  try {
    if (!Module.zorboQrEncoder) {
      const source = new TextDecoder().decode(FS.readFile(UTF8ToString(script)));
      const module = { exports: {} };
      // The script runs as a function body with its own module object. With define undefined, a
      // script that looks for an AMD loader finds none and exports through module.exports.
      new Function('module', 'exports', 'define', source)(module, module.exports, undefined);
      if (typeof module.exports !== 'function') throw new Error('the script holds no QR encoder');
      Module.zorboQrEncoder = module.exports;
    }
    // Its byte mode takes a string of char codes 0 to 255: the bytes as they are.
    let text = "";
    for (let i = 0; i < length; ++i) text += String.fromCharCode(HEAPU8[data + i]);
    // Type number 0 lets the encoder choose the smallest version that fits.
    const qr = Module.zorboQrEncoder(0, 'M');
    qr.addData(text, 'Byte');
    qr.make();
    const n = qr.getModuleCount();
    // Checked before the first write: the loop below stores straight into the caller's heap
    // memory.
    if (n * n > room) throw new Error('a code of ' + n + ' modules a side');
    for (let y = 0; y < n; ++y)
      for (let x = 0; x < n; ++x) HEAPU8[out + y * n + x] = qr.isDark(y, x) ? 1 : 0;
    return n;
  } catch (e) {
    stringToUTF8(String((e && e.message) || e), why, whyRoom);
    return 0;
  }
});

const char kScript[] = "lib/qrcode.js";
#endif

}  // namespace

bool QrEncoderReady() {
#ifdef __EMSCRIPTEN__
  // Any state but Coming counts as ready. If the script then cannot be read, EncodeQr reports that
  // as an encoder failure.
  if (eng::AssetStatus(eng::AssetPath(kScript), kScript) != eng::AssetState::Coming) return true;
  eng::WantAssets({kScript});
  return false;
#else
  return true;
#endif
}

bool EncodeQr(std::string_view text, QrMatrix* out, std::string* error) {
  if (text.empty()) return Fail(error, "a QR code needs some text");
  if (text.size() > kQrMaxBytes)
    return Fail(error, "the text is " + std::to_string(text.size()) + " bytes; a QR code here holds at most " +
                           std::to_string(kQrMaxBytes));
  QrMatrix m;
#ifdef __EMSCRIPTEN__
  if (!QrEncoderReady()) return Fail(error, "the QR encoder has not arrived yet");
  constexpr int kLargest = 177;
  // Room for the largest code, 177 * 177 = 31329 modules, since the size is known only after
  // encoding.
  m.dark.assign(size_t(kLargest) * kLargest, 0);
  char why[256] = "";
  m.size = zorbo_qr_encode(eng::AssetPath(kScript).c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                           int(text.size()), m.dark.data(), int(m.dark.size()), why, int(sizeof why));
  if (m.size <= 0) return Fail(error, std::string("the QR encoder failed: ") + why);
  // Rows were packed at the code's own width, so cutting the tail is enough: a side of 21 keeps
  // the first 441 entries.
  m.dark.resize(size_t(m.size) * size_t(m.size));
#else
  // Cleared so that an older error is not reported as this one; if it is still 0 after a failure,
  // EINVAL supplies the message.
  errno = 0;
  QRcode* code = QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
  if (!code) return Fail(error, std::string("the QR encoder failed: ") + std::strerror(errno ? errno : EINVAL));
  m.size = code->width;
  m.dark.resize(size_t(m.size) * size_t(m.size));
  for (size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = code->data[i] & 1;  // the low bit is dark
  QRcode_free(code);
#endif
  *out = std::move(m);
  return true;
}

}  // namespace plat
