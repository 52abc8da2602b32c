/*
 * Each check queries the processor once, in a function-local static whose initialisation runs once
 * even across threads; later calls return the cached answer, and the wider checks build on the
 * narrower ones.
 */
#include "engine/cpu_features.h"

namespace mondoray {

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}

bool HaveAvx2Fma() {
  static const bool have = [] {
    __builtin_cpu_init();
    return HaveAvx2() && __builtin_cpu_supports("fma");
  }();
  return have;
}

bool HaveAvx512() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return have;
}

bool HaveAvx512Bytes() {
  static const bool have = [] {
    __builtin_cpu_init();
    // Byte permutes need all three: the foundation, the byte-and-word extension and VBMI.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
  }();
  return have;
}

bool HaveAvx512Bits() {
  static const bool have = [] {
    __builtin_cpu_init();
    return HaveAvx512Bytes() && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }();
  return have;
}

}  // namespace mondoray
