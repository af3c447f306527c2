#pragma once
// Reads QR codes back with Debian's zbar, as a phone's camera would read the
// screen: from grey pixels, the raw bytes of every code found.
#include <zbar.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qr_code.h"

namespace test_support {

// The texts of the QR codes in a grey picture (one byte a pixel, no padding).
inline std::vector<std::string> ReadQrCodes(const std::vector<uint8_t>& grey, int width, int height) {
  using namespace zbar;  // its C interface, seen from C++
  std::vector<std::string> found;
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);  // the bytes, no guessed charset
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, unsigned(width), unsigned(height));
  zbar_image_set_data(image, grey.data(), unsigned(grey.size()), nullptr);
  if (zbar_scan_image(scanner, image) > 0)
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
      found.emplace_back(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return found;
}

// The matrix with its quiet zone, `scale` pixels a module, black on white.
inline std::vector<uint8_t> QrGrey(const plat::QrMatrix& m, int scale, int* side) {
  const int n = m.size + 2 * plat::kQrQuietModules;
  *side = n * scale;
  std::vector<uint8_t> grey(size_t(*side) * size_t(*side), 255);
  for (int y = 0; y < *side; ++y)
    for (int x = 0; x < *side; ++x) {
      int mx = x / scale - plat::kQrQuietModules, my = y / scale - plat::kQrQuietModules;
      if (mx >= 0 && my >= 0 && mx < m.size && my < m.size && m.Dark(mx, my)) grey[size_t(y) * size_t(*side) + size_t(x)] = 0;
    }
  return grey;
}

}  // namespace test_support
