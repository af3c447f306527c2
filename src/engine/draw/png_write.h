#pragma once
// A fast PNG writer for screenshots: 8-bit RGB, rows filtered by "Up", one
// deflate stream with fixed Huffman codes and a single-probe match search.
// Several times faster than a default-level encoder at a modest size cost.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Encodes ARGB8888 pixels (pitch in bytes) as a PNG file image; alpha dropped.
std::vector<uint8_t> EncodePng(const uint32_t* argb, int width, int height, int pitchBytes);
// Writes the file; false with a message on failure.
bool WritePng(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
              std::string* error);

}  // namespace eng
