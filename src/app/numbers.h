#pragma once
// The one reader of numbers in flags and script lines. The whole text must be
// the number (no blanks, no sign beyond a leading "-" where the range allows
// it) and lie in [lo, hi]. A decimal so small that it underflows is taken as
// the tiny number (or 0) it reads as; one too large for its type is refused.
#include <cstdint>
#include <string>

namespace app {

bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out);
bool ParseNumber(const std::string& text, uint64_t lo, uint64_t hi, uint64_t* out);
bool ParseNumber(const std::string& text, float lo, float hi, float* out);

}  // namespace app
