/*
 * Turns a block of 32-bit pixels into PNG bytes and puts them on disk. EncodePng drops alpha,
 * stores each row below the first as differences from the one above, and passes all rows to
 * Deflate as one buffer. Deflate replaces repeats with back references through BitWriter and ends
 * with a checksum of its input; Chunk then wraps the result with a length and a CRC. WritePng
 * encodes everything in memory before it opens its target, so a picture that cannot be encoded
 * touches no file.
 */
#include "engine/draw/png_write.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Entry n is what eight shift steps make of byte n, so Crc can take a whole byte per lookup. Built
// once, on first use.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> a{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      a[n] = c;
    }
    return a;
  }();
  return t;
}

// Returns the running value without the final inversion, which Chunk applies.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  const auto& t = CrcTable();
  for (size_t i = 0; i < n; ++i) c = t[(c ^ p[i]) & 255] ^ (c >> 8);
  return c;
}

// a sums the bytes starting from 1 and b sums every a, so byte order counts. The single byte 97
// gives a = b = 98, returned as 0x00620062; no bytes give 1.
uint32_t Adler(const uint8_t* p, size_t n) {
  uint32_t a = 1, b = 0;
  while (n > 0) {
    size_t k = n < 5552 ? n : 5552;  // the largest run without overflow
    n -= k;
    while (k--) {
      a += *p++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // LSB-first bits, as deflate packs its header fields and extra bits.
  void Bits(uint32_t v, int n) {
    // count_ is below 32 between calls, so up to 32 new bits fit. v must have no bits set from n
    // upwards, or they would mix with the bits added next.
    acc_ |= uint64_t(v) << count_;
    count_ += n;
    if (count_ >= 32) {
      uint8_t b[4] = {uint8_t(acc_), uint8_t(acc_ >> 8), uint8_t(acc_ >> 16), uint8_t(acc_ >> 24)};
      out_.insert(out_.end(), b, b + 4);
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  // A Huffman code, sent most significant bit first.
  void Code(uint32_t code, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1) << (n - 1 - i);
    Bits(r, n);
  }
  // Pads the last partial byte with zero bits. That step can take count_ below zero, hence the
  // reset.
  void Flush() {
    while (count_ > 0) {
      out_.push_back(uint8_t(acc_));
      acc_ >>= 8;
      count_ -= 8;
    }
    acc_ = 0;
    count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// Fixed Huffman literal/length codes, reversed once up front.
struct FixedCodes {
  uint16_t code[288];
  uint8_t len[288];
  FixedCodes() {
    for (int i = 0; i < 288; ++i) {
      int c, l;
      if (i < 144) c = 0x30 + i, l = 8;
      else if (i < 256) c = 0x190 + (i - 144), l = 9;
      else if (i < 280) c = i - 256, l = 7;
      else c = 0xC0 + (i - 280), l = 8;
      // Stored reversed so that lit can pass codes straight to Bits, which sends the lowest bit
      // first. Symbol 0 has the 8-bit code 00110000 and is kept as 00001100.
      uint32_t r = 0;
      for (int k = 0; k < l; ++k) r |= ((uint32_t(c) >> k) & 1) << (l - 1 - k);
      code[i] = uint16_t(r);
      len[i] = uint8_t(l);
    }
  }
};

const int kLenBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void Deflate(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  static const FixedCodes fc;
  out.push_back(0x78);  // zlib header: deflate, 32K window
  out.push_back(0x01);
  BitWriter w(out);
  w.Bits(1, 1);  // final block
  w.Bits(1, 2);  // fixed Huffman codes
  constexpr int kHashBits = 15;
  constexpr size_t kWindow = 32768;
  // The latest indexed position for each hash, -1 for none. A newer position overwrites the older,
  // so each search has one candidate at most.
  std::vector<int64_t> head(size_t(1) << kHashBits, -1);
  auto lit = [&](int v) { w.Bits(fc.code[v], fc.len[v]); };
  size_t i = 0;
  int misses = 0;  // literals in a row: long runs of them skip the search more and more
  while (i < n) {
    // From 32 misses every second position is searched, from 96 every fourth. Skipped bytes are
    // not indexed either; a match resets the count.
    if (misses >= 32 && (misses & ((misses >> 5) > 3 ? 3 : (misses >> 5))) != 0) {
      lit(data[i]);
      ++i;
      ++misses;
      continue;
    }
    int best = 0;
    size_t dist = 0;
    if (i + 4 <= n) {
      uint32_t k;
      std::memcpy(&k, data + i, 4);
      uint32_t h = (k * 2654435761u) >> (32 - kHashBits);
      int64_t cand = head[h];
      head[h] = int64_t(i);
      // Runs of one byte (flat areas) match at distance 1 even without a hash hit.
      if (i > 0 && data[i - 1] == data[i] && data[i] == data[i + 1] && data[i] == data[i + 2]) cand = int64_t(i) - 1;
      // Different bytes can share a hash, so the candidate's first three bytes are compared before
      // it counts as a match.
      if (cand >= 0 && i - size_t(cand) <= kWindow && std::memcmp(data + cand, data + i, 3) == 0) {
        size_t maxLen = std::min<size_t>(258, n - i);
        size_t l = 3;
        while (l < maxLen && data[size_t(cand) + l] == data[i + l]) ++l;
        best = int(l);
        dist = i - size_t(cand);
      }
    }
    if (best < 3) {
      lit(data[i]);
      ++i;
      ++misses;
      continue;
    }
    misses = 0;
    int lc = 28;
    while (kLenBase[lc] > best) --lc;
    // Length 20 falls in the step starting at 19 (lc 12): symbol 269, then 1 in two extra bits.
    // Distance 100 likewise gives dc 13, then 3 in five extra bits.
    lit(257 + lc);
    if (kLenExtra[lc]) w.Bits(uint32_t(best - kLenBase[lc]), kLenExtra[lc]);
    int dc = 29;
    while (kDistBase[dc] > int(dist)) --dc;
    w.Code(uint32_t(dc), 5);
    if (kDistExtra[dc]) w.Bits(uint32_t(int(dist) - kDistBase[dc]), kDistExtra[dc]);
    // Index a few positions inside the match so later data can refer to it.
    size_t end = i + size_t(best);
    // The search already indexed i itself. A match of 10 adds i + 1, i + 5 and i + 9.
    for (size_t j = i + 1; j < end && j + 4 <= n; j += 4) {
      uint32_t k;
      std::memcpy(&k, data + j, 4);
      head[(k * 2654435761u) >> (32 - kHashBits)] = int64_t(j);
    }
    i = end;
  }
  lit(256);  // end of block
  w.Flush();
  // Taken over the uncompressed input and appended high byte first, which needs the bit stream
  // flushed to a whole byte.
  uint32_t a = Adler(data, n);
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(a >> s));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  Put32(png, uint32_t(body.size()));
  // Marks the type field: the CRC covers type and body but not the length before them.
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* argb, int width, int height, int pitchBytes) {
  std::vector<uint8_t> png;
  if (!argb || width <= 0 || height <= 0) return png;
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.insert(png.end(), sig, sig + 8);
  std::vector<uint8_t> ihdr;
  Put32(ihdr, uint32_t(width));
  Put32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  Chunk(png, "IHDR", ihdr);

  // Filtered scanlines: row 0 as it is, the others as the difference from the row above.
  size_t rowBytes = size_t(width) * 3 + 1;
  std::vector<uint8_t> raw(rowBytes * size_t(height));
  std::vector<uint8_t> prev(size_t(width) * 3, 0), cur(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped in bytes because the pitch may be larger than width * 4.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(argb) +
                                                            size_t(y) * size_t(pitchBytes));
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x];
      cur[size_t(x) * 3] = uint8_t(p >> 16);
      cur[size_t(x) * 3 + 1] = uint8_t(p >> 8);
      cur[size_t(x) * 3 + 2] = uint8_t(p);
    }
    uint8_t* row = raw.data() + size_t(y) * rowBytes;
    row[0] = y == 0 ? 0 : 2;
    // The difference wraps modulo 256: 5 below 250 is stored as 11, and a reader adding 250 gets 5
    // back.
    for (size_t k = 0; k < cur.size(); ++k) row[1 + k] = uint8_t(cur[k] - (y == 0 ? 0 : prev[k]));
    // This row becomes the row above; the old buffer is fully overwritten next time round.
    std::swap(prev, cur);
  }
  std::vector<uint8_t> z;
  z.reserve(raw.size() / 2);
  Deflate(raw.data(), raw.size(), z);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

bool WritePng(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
              std::string* error) {
  std::vector<uint8_t> png = EncodePng(argb, width, height, pitchBytes);
  if (png.empty()) {
    if (error) *error = "nothing to write";
    return false;
  }
  // A file is written beside its place and renamed onto it when whole, so a
  // failed write leaves no partial picture (and an older one stays). Other
  // targets (a device, a pipe) are written straight.
  struct stat st {};
  bool direct = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  std::string tmp = direct ? path : path + ".part-" + std::to_string(::getpid());
  // O_EXCL refuses a temporary file that already exists, and the early return below leaves that
  // file alone.
  int fd = direct ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC)
                  : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < png.size();) {
    // A write may accept only part of the data, so done advances by what was taken; an interrupted
    // call is repeated.
    ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // Kept because close and unlink can change errno before the message is built.
  int savedErrno = errno;
  // Close can report a late write error, so it is checked before the rename puts the file in
  // place.
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && !direct && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    if (!direct) ::unlink(tmp.c_str());
    if (error) *error = "cannot write " + path + ": " + std::strerror(savedErrno);
  }
  return ok;
}

}  // namespace eng
