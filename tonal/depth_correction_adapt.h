#pragma once
// The local adaptation of the depth correction: L * (1 + A) / (L + A) where L + A > 0, else 0,
// with L a luma level and A its blurred neighbourhood plus half the mean, rounded to a single as
// the extended-precision quotient is.

#include <array>
#include <cstdint>

namespace mondoray {

float AdaptOne(float l, float a);

// a[x] := AdaptOne(L, a[x]) for n values, with L = l[x], or levels[luma[x]].
void AdaptRow(const float* l, float* a, int n);
void AdaptRow(const uint8_t* luma, const std::array<float, 256>& levels, float* a, int n);

}  // namespace mondoray
