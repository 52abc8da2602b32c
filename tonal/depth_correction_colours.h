#pragma once
// The colour stages of the depth correction, run together row by row: each pixel's colour is
// rebuilt around its adapted luma through the gamma 2.2 table and the caller's gamma table, then
// its saturation is scaled.

#include <array>
#include <cstdint>

#include "engine/pixel_format.h"

namespace mondoray {

class DepthColours {
 public:
  // levels[y] is the luma level L of the luma byte y.
  DepthColours(double gamma, int saturation, const std::array<float, 256>& levels);

  // Which vector instructions a row may use: the widest the processor has, four doubles at a time
  // (AVX2), or none; all give the same pixels.
  enum class Vectors { Widest, Four, None };

  // The width pixels of px, with their luma bytes and adapted levels L2.
  void Row(Rgb* px, const uint8_t* luma, const float* adapted, int width, Vectors vectors = Vectors::Widest) const;

 private:
  Rgb Pixel(Rgb c, uint8_t luma, float adapted) const;
  Rgb Rebuilt(Rgb c, uint8_t luma, float adapted) const;
  Rgb Saturated(Rgb c) const;
  Rgb SaturatedExactly(Rgb c) const;
  void RowOneByOne(Rgb* px, const uint8_t* luma, const float* adapted, int width) const;
  int RowInFours(Rgb* px, const uint8_t* luma, const float* adapted, int width) const;
  int RowInSixteens(Rgb* px, const uint8_t* luma, const float* adapted, int width) const;

  std::array<uint8_t, 256> t22_, tg_;
  std::array<uint8_t, 256> base_;  // T22[Trunc(L * 255)] for each luma byte
  double s_;
  double weight_[3][3];  // output channel o takes weight_[o][i] of input channel i (red, green, blue)
  int64_t part_[3][3][256];  // the weighted values in fixed point, 32 fractional bits
  // The same tables as doubles for the vector lookups.
  std::array<double, 256> t22Double_, tgDouble_, baseDouble_;
};

}  // namespace mondoray
