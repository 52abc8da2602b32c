#pragma once
// Film grain: gradient noise over three octaves added to the grey levels, its size a share of the
// picture's short side, so that prints of the same photo from 12 and from 24 megapixels show the
// same grain, and less of it in deep shadows and highlights by a mid-tone bias. The noise is a
// function of a pixel's place in the whole picture and of a seed alone: the lattice gradients come
// from a counter-based hash of (seed, octave, lattice point), the lattice's values for a row are
// formed in doubles without contractions and rounded to whole units, each pixel's sum of them is
// exact in whole numbers, and the seed comes from the picture's content mixed with the edit's own.
// No thread count, band of rows, shown area, vector unit or file name changes a pixel; each photo
// of a batch gets its own grain, and a rerun the same bytes.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/processor.h"

namespace mondoray {

inline constexpr double kMinGrainSize = 0.1;
inline constexpr double kMaxGrainSize = 20;
// At strength 100 the grain's standard deviation in the mid-tones, in 8-bit levels.
inline constexpr double kFullGrainLevels = 12;

struct FilmGrainSettings {
  // The grains' size in thousandths of the picture's short side (kMinGrainSize..kMaxGrainSize):
  // the lattice spacing of the finest octave, which the two coarser ones clump; a pixel at least.
  double size = 1;
  int strength = 40;  // 0..100; 0 leaves the picture as it is
  // 0..100: how much less grain black and white get than the mid-tones; at 100 they get none.
  int bias = 50;
  uint64_t seed = 0;  // another grain for the same photo
  bool operator==(const FilmGrainSettings&) const = default;
};

// What the grain's seed takes from the picture: the first 64 bits of the SHA-256 of its size, its
// pixel format and a 64-bit hash of each row's pixels (the hashes taken on several threads).
uint64_t PictureFingerprint(const Bitmap& picture);

// One grain for a picture of a given size and fingerprint, ready to run on rows from any thread.
class GrainRenderer {
 public:
  GrainRenderer(const FilmGrainSettings& grain, int width, int height, uint64_t fingerprint);
  ~GrainRenderer();
  GrainRenderer(const GrainRenderer&) = delete;
  GrainRenderer& operator=(const GrainRenderer&) = delete;

  // The rectangle [x1, x2) x [y1, y2) of source with the grain added, written to the same pixels
  // of dest, on several threads. Pixel (x, y) of source lies at (x + left, y + top) of the picture
  // the renderer was made for (a selection's copy lies at its corner); source and dest have the
  // same size and format, Rgb24 or Grey8, and may be one bitmap. A grey pixel gets the same value
  // added to its three channels, so it stays grey; a colour pixel gets the value its grey by
  // luminance gets. rowsDone(y), where given, runs on the calling thread in increasing y once the
  // rows up to y are done.
  void Render(const Bitmap& source, Bitmap& dest, int x1, int y1, int x2, int y2, int left = 0, int top = 0,
              const std::function<void(int y)>& rowsDone = {}) const;

 private:
  struct Octave;
  class BandNoise;
  std::vector<Octave> octaves_;
  double levels_;  // the grain's standard deviation in levels at the middle grey
  double bias_;    // 0..1
};

// Adds the grain to the processor's picture (within the selection), made 24-bit first unless it
// is Grey8; its fingerprint is the whole picture's as the grain meets it. Strength 0 does nothing.
void FilmGrain(Processor& proc, const FilmGrainSettings& grain);

}  // namespace mondoray
