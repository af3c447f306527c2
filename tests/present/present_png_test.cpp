// The screenshot encoder: what it writes reads back pixel for pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/draw/png_write.h"

namespace {

// Each case holds its picture as a function of x and y alone, so the test can call it once to fill
// the buffer and again to check the file, with no second copy kept.
struct Case {
  const char* name;
  int w, h;
  uint32_t (*pixel)(int x, int y);
};

uint32_t Flat(int, int) { return 0xFF123456u; }
uint32_t Gradient(int x, int y) { return 0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x + y) & 255); }
uint32_t Noise(int x, int y) {
  // Unsigned products wrap in a defined way, so the write pass and the check pass get the same
  // value for a pixel.
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return 0xFF000000u | (h & 0xFFFFFF);
}
// Along row 0, x 0..6 gives 0 and so red, x 7..20 gives 1 or 2 and so white, and x 21 starts red
// again.
uint32_t Stripes(int x, int y) { return ((x / 7 + y / 5) % 3) ? 0xFFFFFFFFu : 0x80FF0000u; }  // alpha dropped

}  // namespace

TEST(PresentPng, WrittenFilesReadBackExactly) {
  const std::vector<Case> cases = {
      {"flat", 300, 200, Flat},       {"gradient", 513, 97, Gradient}, {"noise", 257, 129, Noise},
      {"stripes", 1080, 64, Stripes}, {"one pixel", 1, 1, Gradient},
  };
  auto dir = std::filesystem::temp_directory_path() / "zorbo_present_png";
  std::filesystem::create_directories(dir);
  for (const Case& k : cases) {
    // At width 300 a row is 1200 bytes of pixels in a pitch of 1212, so an encoder that stepped by
    // width would shear the picture.
    int pitch = k.w * 4 + 12;  // padded rows
    std::vector<uint8_t> buf(size_t(pitch) * size_t(k.h));
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        reinterpret_cast<uint32_t*>(buf.data() + size_t(y) * size_t(pitch))[x] = k.pixel(x, y);
    std::string path = (dir / (std::string(k.name) + ".png")).string();
    std::string err;
    ASSERT_TRUE(eng::WritePng(path, reinterpret_cast<const uint32_t*>(buf.data()), k.w, k.h, pitch, &err))
        << k.name << ": " << err;
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << k.name << ": " << IMG_GetError();
    // The loader picks its own pixel layout, so the picture is converted before its 32-bit values
    // are compared.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->w, k.w);
    EXPECT_EQ(c->h, k.h);
    int bad = 0;
    // Both sizes bound the loops because the size checks above do not stop the test when they
    // fail.
    for (int y = 0; y < k.h && y < c->h; ++y)
      for (int x = 0; x < k.w && x < c->w; ++x) {
        uint32_t got = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch)[x];
        if ((got & 0xFFFFFF) != (k.pixel(x, y) & 0xFFFFFF)) ++bad;
      }
    EXPECT_EQ(bad, 0) << k.name;
    SDL_FreeSurface(c);
  }
  // 300x200 is 60,000 pixels, or 180,000 bytes at three bytes each, so staying under 2000 takes
  // real compression.
  EXPECT_EQ(std::filesystem::file_size(dir / "flat.png") < 2000, true) << "flat areas compress";
}

TEST(PresentPng, UnwritablePathIsAnError) {
  uint32_t px = 0xFFFFFFFFu;
  std::string err;
  EXPECT_FALSE(eng::WritePng("/no/such/folder/x.png", &px, 1, 1, 4, &err));
  EXPECT_NE(err.find("/no/such/folder/x.png"), std::string::npos) << err;
  EXPECT_FALSE(eng::WritePng("/tmp/x.png", nullptr, 0, 0, 0, &err));
}
