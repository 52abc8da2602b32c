#pragma once
// The weightings of red, green and blue into one grey or brightness value. Each belongs to the
// operation that defines it and is kept in the form that operation computes with, so that the
// same colour may well get different greys in different operations.

namespace mondoray {

template <typename T>
struct GreyWeights {
  T red, green, blue;
};

// Percent, the global settings' default: 8-bit grey from colour or palette, histogram, equalisation, edge map.
inline constexpr GreyWeights<int> kDefaultGreyPercent{21, 71, 8};
// 21.2, 71.3 and 7.5 %, adding up to 257000 so that the sum over 1000 is 16-bit: colour to 16-bit grey.
inline constexpr GreyWeights<int> kGrey16Weights{54484, 183241, 19275};
// Of linear light, the sRGB primaries' luminance: the grey conversion by luminance.
inline constexpr GreyWeights<long double> kLinearLuminance{0.2126L, 0.7152L, 0.0722L};
// The depth correction's luma, in extended precision and in thousandths (its whole-number and vector paths).
inline constexpr GreyWeights<long double> kDepthLuma{0.299L, 0.587L, 0.114L};
inline constexpr GreyWeights<int> kDepthLumaThousandths{299, 587, 114};
// Percent: the tone curves' luminance, which their luminance-keeping colour spaces follow.
inline constexpr GreyWeights<int> kCurveLuminancePercent{30, 60, 10};

}  // namespace mondoray
