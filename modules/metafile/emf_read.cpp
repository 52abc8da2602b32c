#include "modules/metafile/metafile_readers.h"

#include <emf2svg.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/numeric.h"
#include "imagefiles/emf_codec.h"
#include "imagefiles/le_bytes.h"
#include "modules/metafile/emf_check.h"
#include "modules/metafile/svg_raster.h"

namespace mondoray {

namespace {

struct Size {
  int64_t width, height;
};

// The picture frame (in 0.01 mm) at 96 dpi; without one, the bounds in device units scaled by
// the reference device's pixels per millimetre.
Size PictureSize(const uint8_t* h) {
  constexpr long double kPixelsPerMm = 96.0L / 25.4L;
  const int64_t frameWidth = int64_t{LE32s(h + 32)} - LE32s(h + 24);
  const int64_t frameHeight = int64_t{LE32s(h + 36)} - LE32s(h + 28);
  if (frameWidth > 0 && frameHeight > 0)
    return {std::max<int64_t>(1, Round(frameWidth / 100.0L * kPixelsPerMm)),
            std::max<int64_t>(1, Round(frameHeight / 100.0L * kPixelsPerMm))};
  const int64_t boundsWidth = int64_t{LE32s(h + 16)} - LE32s(h + 8) + 1;
  const int64_t boundsHeight = int64_t{LE32s(h + 20)} - LE32s(h + 12) + 1;
  const int32_t devX = LE32s(h + 72), devY = LE32s(h + 76), mmX = LE32s(h + 80), mmY = LE32s(h + 84);
  if (boundsWidth <= 0 || boundsHeight <= 0 || devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0)
    throw CodecError("the metafile gives no picture size");
  return {std::max<int64_t>(1, Round(boundsWidth * static_cast<long double>(mmX) / devX * kPixelsPerMm)),
          std::max<int64_t>(1, Round(boundsHeight * static_cast<long double>(mmY) / devY * kPixelsPerMm))};
}

struct CFree {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

void ReadEmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!SniffEmf(data)) throw CodecError("not an enhanced metafile");
  const Size size = PictureSize(data.data());
  CheckImageSize(size.width, size.height);
  const size_t emfLength = CheckEmfStructure(data);

  // The converter takes its input non-const; what follows the end-of-file record is not its.
  std::vector<char> contents(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(emfLength));
  // Without characters the description's offset is unused, yet the converter would read a
  // string of unbounded length there.
  if (LE32(data.data() + 60) == 0) PutLE32(reinterpret_cast<uint8_t*>(contents.data()) + 64, 0);
  char emptyNamespace[] = "";
  generatorOptions options{};
  options.nameSpace = emptyNamespace;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = static_cast<double>(size.width);
  options.imgHeight = static_cast<double>(size.height);
  char* out = nullptr;
  size_t length = 0;
  const int ok = emf2svg(contents.data(), contents.size(), &out, &length, &options);
  std::unique_ptr<char, CFree> svg(out);
  if (!ok || !svg || length == 0) throw CodecError("corrupt enhanced metafile");
  RasteriseSvg(std::string_view(svg.get(), length), static_cast<int>(size.width), static_cast<int>(size.height),
               bitmap);
  params.fileType = "EMF";
}

}  // namespace mondoray
