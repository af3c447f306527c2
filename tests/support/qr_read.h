#pragma once
// Reads QR codes back with Debian's zbar, as a phone's camera would read the
// screen: from grey pixels (or an ARGB8888 surface), the raw bytes of every
// code found.
#include <SDL.h>
#include <zbar.h>

#include <cstdint>
#include <string>
#include <vector>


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

// A picture of the screen in grey, as a camera sees it.
inline std::vector<uint8_t> GreyOf(const SDL_Surface* argb) {
  std::vector<uint8_t> grey(size_t(argb->w) * size_t(argb->h));
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
      grey[size_t(y) * size_t(argb->w) + size_t(x)] =
          uint8_t((((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3);
    }
  return grey;
}

}  // namespace test_support
