// The QR encoder: what it makes reads back as the text, byte for byte, in the
// smallest version at medium error correction; what it cannot hold it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qr_code.h"
#include "support/qr_read.h"

namespace {

// Modules a side of a version.
int Side(int version) { return 17 + 4 * version; }

// The matrix with its quiet zone, `scale` pixels a module, black on white.
std::vector<uint8_t> QrGrey(const plat::QrMatrix& m, int scale, int* side) {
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

}  // namespace

TEST(QrCode, ReadsBackAsTheText) {
  struct Case {
    const char* what;
    std::string text;
    int version;  // the smallest that holds it at medium error correction, in byte mode
  };
  const std::string longest(plat::kQrMaxBytes, 'z');
  const Case cases[] = {
      {"a join link", "https://zorbo.example/play/#join=K7QX2M", 3},
      {"a link of 200 bytes", "https://relay.example.org/?relay=wss%3A%2F%2F" + std::string(145, 'a') + "#join=K7QX2M", 10},
      {"one byte", "a", 1},
      {"Korean in UTF-8 and a zero byte", std::string("\xec\xa1\xb0\xeb\xb3\xb4 \0 join", 13), 1},
      {"the longest refused not", longest, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::QrMatrix m;
    std::string error;
    ASSERT_TRUE(plat::EncodeQr(c.text, &m, &error)) << error;
    EXPECT_EQ(m.size, Side(c.version));
    ASSERT_EQ(m.dark.size(), size_t(m.size) * size_t(m.size));
    int side = 0;
    std::vector<uint8_t> grey = QrGrey(m, 3, &side);
    EXPECT_EQ(test_support::ReadQrCodes(grey, side, side), std::vector<std::string>{c.text});
  }
}

TEST(QrCode, RefusesWhatItCannotHold) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"", "a QR code needs some text"},
      {std::string(plat::kQrMaxBytes + 1, 'z'), "the text is 513 bytes; a QR code here holds at most 512"},
  };
  for (const Case& c : cases) {
    plat::QrMatrix m;
    m.size = 7;
    std::string error;
    EXPECT_FALSE(plat::EncodeQr(c.text, &m, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(m.size, 7) << "the matrix is left as it was";
  }
}
