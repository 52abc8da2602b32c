#pragma once
// The rounding rules every operation shares: Round is ties-to-even, Trunc and div truncate
// toward zero. Expressions meant to run in extended precision use long double.

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace mondoray {

// Ties to even, as the x87 unit rounds in its default mode. Below 2^52 in magnitude, adding and
// removing 2^63 rounds to a whole number in the extended format itself, which then converts
// exactly through a double: this avoids a library call per value.
inline int64_t Round(long double v) {
  if (!(std::fabs(v) < 0x1p52L)) return static_cast<int64_t>(std::nearbyintl(v));
  const long double r = v >= 0 ? (v + 0x1p63L) - 0x1p63L : (v - 0x1p63L) + 0x1p63L;
  return static_cast<int64_t>(static_cast<double>(r));
}

// Toward zero. A direct conversion of an extended value switches the x87 rounding mode twice;
// converting through the nearest double and stepping back where that crossed a whole number
// gives the same result much faster.
inline int64_t Trunc(long double v) {
  if (!(std::fabs(v) < 0x1p52L)) return static_cast<int64_t>(v);
  int64_t t = static_cast<int64_t>(static_cast<double>(v));
  if (v >= 0) {
    if (static_cast<long double>(t) > v) --t;
  } else if (static_cast<long double>(t) < v) {
    ++t;
  }
  return t;
}

template <typename T>
constexpr T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace mondoray
