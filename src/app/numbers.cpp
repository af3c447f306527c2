#include "app/numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

template <class T>
bool Whole(const std::string& text, T lo, T hi, T* out) {
  T v{};
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out) {
  return Whole(text, lo, hi, out);
}

bool ParseNumber(const std::string& text, uint64_t lo, uint64_t hi, uint64_t* out) {
  return Whole(text, lo, hi, out);
}

bool ParseNumber(const std::string& text, float lo, float hi, float* out) {
  if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // strtof flags an underflow as a range error too; only an overflow is one here.
  const bool overflow = errno == ERANGE && std::fabs(v) >= 1.0f;
  if (*end != '\0' || overflow || !std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace app
