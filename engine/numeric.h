#pragma once
// The rounding rules every operation shares: Round is ties-to-even, Trunc and div truncate
// toward zero. Expressions meant to run in extended precision use long double.

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace mondoray {

// Ties to even, as the x87 unit rounds in its default mode.
inline int64_t Round(long double v) { return static_cast<int64_t>(std::nearbyintl(v)); }
inline int64_t Trunc(long double v) { return static_cast<int64_t>(v); }

template <typename T>
constexpr T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace mondoray
