/*
 * Raises a long double base to a power, taking integral exponents through square-and-multiply and
 * the rest through exp and log.
 */
#include "tonal/power.h"

#include <cmath>
#include <cstdint>

namespace mondoray {

namespace {

long double IntPower(long double base, int64_t exponent) {
  long double result = 1;
  long double square = base;
  for (uint64_t n = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent); n != 0; n >>= 1) {
    if (n & 1) result *= square;
    // The last squaring is skipped, since its result is never used.
    if (n > 1) square *= square;
  }
  return exponent < 0 ? 1 / result : result;
}

}  // namespace

long double Power(long double base, long double exponent) {
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0L)
    return IntPower(base, static_cast<int64_t>(exponent));
  if (base == 0) return 0;
  return std::exp(exponent * std::log(base));
}

}  // namespace mondoray
