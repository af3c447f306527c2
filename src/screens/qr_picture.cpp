/*
 * Turns a text into a picture with one black or white texel per module and sizes the widget to a
 * whole number of canvas pixels a module. SetText drops the old picture and calls Make at once if
 * the encoder is ready; otherwise it sets waiting_ and Update calls Make later, once.
 */
#include "screens/qr_picture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/trace.h"
#include "platform/qr_code.h"

namespace {
constexpr uint32_t kDark = 0xFF000000u, kLight = 0xFFFFFFFFu;
}  // namespace

bool QrPicture::SetText(const std::string& text, std::string* error) {
  text_ = text;
  pixels.reset();
  color.a = 0;  // an Image with no picture would draw its colour
  modules_ = pixelsPerModule_ = 0;
  waiting_ = !plat::QrEncoderReady();
  // True while waiting means only that no failure is known yet; a failure in the later Make goes
  // to the log alone.
  return waiting_ || Make(error);
}

void QrPicture::Update() {
  if (waiting_ && plat::QrEncoderReady()) {
    waiting_ = false;
    Make(nullptr);
  }
}

bool QrPicture::Make(std::string* error) {
  plat::QrMatrix m;
  std::string why;
  if (!plat::EncodeQr(text_, &m, &why)) {
    eng::LogWarning("qr: no code for a text of " + std::to_string(text_.size()) + " bytes: " + why);
    if (error) *error = why;
    return false;
  }
  // One texel a module; the drawing scales it by a whole number.
  const int n = m.size + 2 * plat::kQrQuietModules;
  auto pic = std::make_shared<eng::PixelPicture>();
  pic->width = pic->height = n;
  pic->argb.assign(size_t(n) * size_t(n), kLight);
  for (int y = 0; y < m.size; ++y)
    for (int x = 0; x < m.size; ++x)
      if (m.Dark(x, y))
        pic->argb[size_t(y + plat::kQrQuietModules) * size_t(n) + size_t(x + plat::kQrQuietModules)] = kDark;
  modules_ = n;
  // With n at 33 and maxSide 600, 600 / 33 rounds down to 18, for a side of 594. The minimum of 1
  // keeps the size above zero when n exceeds maxSide.
  pixelsPerModule_ = std::max(1, int(std::floor(maxSide / float(n))));
  if (float(pixelsPerModule_ * n) > maxSide)
    eng::LogWarning("qr: a code of " + std::to_string(n) + " modules does not fit " +
                    std::to_string(int(maxSide)) + " px; drawn larger");
  size = {float(pixelsPerModule_ * n), float(pixelsPerModule_ * n)};
  pixels = std::move(pic);
  color = {1, 1, 1, 1};
  return true;
}
