// Read before every source file of the browser build: its C++ library lacks
// std::bit_cast and floating-point std::to_chars, which the game uses.
#pragma once
#ifdef __cplusplus
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace zorbo_compat {
// Shortest text that reads back as the same value, in the fixed ("%f") or
// general ("%g") form, always with '.' as the point.
template <class T>
inline to_chars_result ShortestToChars(char* first, char* last, T value, bool fixed) {
  char buf[512];
  int n = 0;
  for (int precision = 0; precision <= 40; ++precision) {
    n = std::snprintf(buf, sizeof buf, fixed ? "%.*f" : "%.*g", precision, double(value));
    if (n < 0 || n >= int(sizeof buf)) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i)
      if (buf[i] == ',') buf[i] = '.';
    T back = sizeof(T) == sizeof(float) ? T(std::strtof(buf, nullptr)) : T(std::strtod(buf, nullptr));
    if (back == value || value != value) break;
  }
  if (n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, errc()};
}
}  // namespace zorbo_compat

inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
  return zorbo_compat::ShortestToChars(first, last, value, fmt == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
  return zorbo_compat::ShortestToChars(first, last, value, fmt == chars_format::fixed);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return zorbo_compat::ShortestToChars(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return zorbo_compat::ShortestToChars(first, last, value, false);
}

}  // namespace std
#endif
