#include "modules/jxl/jxl_read.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/resizable_parallel_runner.h>
#include <jxl/resizable_parallel_runner_cxx.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "imagefiles/codec.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/jxl_codec.h"

namespace mondoray {

namespace {

constexpr const char* kDataEnds = "the image data ends before the picture is complete";

// A call the decoder refuses only when this reader misuses it.
void AddWarning(FileInfo& params, const std::string& text) {
  params.loadWarning = params.loadWarning.empty() ? text : params.loadWarning + "; " + text;
}

void Require(JxlDecoderStatus status) {
  if (status != JXL_DEC_SUCCESS) throw CodecError("the JPEG XL decoder refused a request of the reader");
}

bool IsSrgb(const JxlColorEncoding& c) {
  return c.color_space == JXL_COLOR_SPACE_RGB && c.white_point == JXL_WHITE_POINT_D65 &&
         c.primaries == JXL_PRIMARIES_SRGB && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The box starts with the big-endian offset of the TIFF header in the rest of it.
void TakeExif(std::span<const uint8_t> box, FileInfo& params) {
  if (box.size() < 4) return;
  const uint32_t offset = static_cast<uint32_t>(box[0]) << 24 | static_cast<uint32_t>(box[1]) << 16 |
                          static_cast<uint32_t>(box[2]) << 8 | box[3];
  if (offset >= box.size() - 4) return;
  const std::span<const uint8_t> tiff = box.subspan(4 + offset);
  if (!ReadExifBlock(tiff)) return;
  params.hasExif = true;
  params.exifData.assign(tiff.begin(), tiff.end());
}

// The Exif or XMP box the decoder is writing out. A compressed box's size is known only once
// unpacked, so the buffer grows; one unpacking beyond kMaxBytes is skipped rather than let
// fill the memory.
class MetadataBox {
 public:
  explicit MetadataBox(JxlDecoder* dec) : dec_(dec) {}

  // At a box event: hands over the box before and starts collecting this one if wanted.
  void Next(bool unpacked, FileInfo& params) {
    Finish(params);
    JxlBoxType type;
    if (JxlDecoderGetBoxType(dec_, type, unpacked ? JXL_TRUE : JXL_FALSE) != JXL_DEC_SUCCESS) return;
    if (std::memcmp(type, "Exif", 4) == 0) kind_ = Kind::Exif;
    else if (std::memcmp(type, "xml ", 4) == 0) kind_ = Kind::Xmp;
    else return;
    uint64_t rawSize = 0;
    JxlDecoderGetBoxSizeRaw(dec_, &rawSize);
    bytes_.resize(static_cast<size_t>(std::clamp<uint64_t>(rawSize, 4096, kMaxBytes)));
    Require(JxlDecoderSetBoxBuffer(dec_, bytes_.data(), bytes_.size()));
  }

  void Grow() {
    const size_t written = bytes_.size() - JxlDecoderReleaseBoxBuffer(dec_);
    if (bytes_.size() >= kMaxBytes) {
      // Without a new buffer the decoder passes over the rest of the box.
      kind_ = Kind::None;
      bytes_ = {};
      return;
    }
    bytes_.resize(std::min(bytes_.size() * 2, kMaxBytes));
    Require(JxlDecoderSetBoxBuffer(dec_, bytes_.data() + written, bytes_.size() - written));
  }

  // At the end of the file or the next box.
  void Finish(FileInfo& params) {
    if (kind_ == Kind::None) return;
    bytes_.resize(bytes_.size() - JxlDecoderReleaseBoxBuffer(dec_));
    if (kind_ == Kind::Exif) TakeExif(bytes_, params);
    else params.xmpData.assign(bytes_.begin(), bytes_.end());
    kind_ = Kind::None;
    bytes_ = {};
  }

 private:
  static constexpr uint64_t kMaxBytes = 16 << 20;
  enum class Kind { None, Exif, Xmp };
  JxlDecoder* dec_;
  Kind kind_ = Kind::None;
  std::vector<uint8_t> bytes_;
};

uint8_t To8(uint16_t v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); }

// The decoded picture: interleaved R, G, B (or grey) samples of 8 or 16 bits, and alpha.
struct Picture {
  int width = 0, height = 0;
  bool colour = false, wide = false;
  LargeBuffer<uint8_t> samples, alpha;
};

void ToBitmap(Picture& p, Bitmap& bitmap, FileInfo& params) {
  const size_t channels = p.colour ? 3 : 1, rowSamples = channels * p.width;
  if (p.wide) {
    auto* deep = reinterpret_cast<uint16_t*>(p.samples.get());
    std::string problem;
    // A profile that cannot be used leaves the samples as they are; the conversion after
    // reading then meets the same profile and reports it.
    params.iccConverted = ConvertRgb16ToSrgb(params.iccProfile, deep, p.width, p.height, rowSamples, problem);
    // In place: byte i is written once the sample that held it has been read.
    for (size_t i = 0, n = rowSamples * p.height; i < n; ++i) p.samples[i] = To8(deep[i]);
  }
  AllocateOrThrow(bitmap, p.width, p.height, p.colour ? PixelFormat::Rgb24 : PixelFormat::Grey8);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* s = p.samples.get() + rowSamples * y;
    uint8_t* d = bitmap.GetScanLine(y);
    if (!p.colour) {
      std::memcpy(d, s, rowSamples);
      continue;
    }
    for (int x = 0; x < p.width; ++x) {
      d[3 * x] = s[3 * x + 2];
      d[3 * x + 1] = s[3 * x + 1];
      d[3 * x + 2] = s[3 * x];
    }
  }
  if (p.alpha) {
    Bitmap& a = bitmap.AlphaChannel();
    for (int y = 0; y < p.height; ++y)
      std::memcpy(a.GetScanLine(y), p.alpha.get() + static_cast<size_t>(p.width) * y, p.width);
    a.SetFull(false);
  }
}

}  // namespace

void ReadJxl(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!JxlCodec().sniff(data)) throw CodecError("not a JPEG XL file");
  const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  const JxlResizableParallelRunnerPtr runner = JxlResizableParallelRunnerMake(nullptr);
  if (!decoder || !runner) throw CodecError("cannot start the JPEG XL decoder");
  JxlDecoder* dec = decoder.get();
  Require(JxlDecoderSetParallelRunner(dec, JxlResizableParallelRunner, runner.get()));
  Require(JxlDecoderSubscribeEvents(
      dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE | JXL_DEC_BOX));
  // Our alpha channel is straight, whatever the file stores.
  Require(JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE));
  // A library without Brotli leaves compressed boxes packed; their types then say "brob".
  const bool unpacked = JxlDecoderSetDecompressBoxes(dec, JXL_TRUE) == JXL_DEC_SUCCESS;
  // The input stays open until the picture is done: with it closed, libjxl 0.7 reports data
  // that ends early as an error like any other, instead of asking for more.
  Require(JxlDecoderSetInput(dec, data.data(), data.size()));
  bool closed = false;

  JxlBasicInfo info{};
  Picture picture;
  std::optional<uint32_t> alphaIndex;
  JxlPixelFormat format{};
  MetadataBox box(dec);
  bool pictureDone = false;
  for (bool reading = true; reading;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(dec);
    switch (status) {
      case JXL_DEC_BASIC_INFO: {
        Require(JxlDecoderGetBasicInfo(dec, &info));
        // While it applies the orientation (the default), libjxl reports the turned size.
        CheckImageSize(info.xsize, info.ysize);
        picture.width = static_cast<int>(info.xsize);
        picture.height = static_cast<int>(info.ysize);
        picture.colour = info.num_color_channels == 3;
        for (uint32_t i = 0; i < info.num_extra_channels && !alphaIndex; ++i) {
          JxlExtraChannelInfo extra;
          Require(JxlDecoderGetExtraChannelInfo(dec, i, &extra));
          if (extra.type == JXL_CHANNEL_ALPHA) alphaIndex = i;
        }
        JxlResizableParallelRunnerSetThreads(
            runner.get(), std::min<size_t>(static_cast<size_t>(WorkerThreads()),
                                           JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize)));
        break;
      }
      case JXL_DEC_COLOR_ENCODING: {
        // Lossy pictures are coded in the format's own space: libjxl renders them into sRGB
        // itself, at full precision (left to choose, it hands over 8-bit linear light, which
        // bands in the shadows).
        if (!info.uses_original_profile) {
          JxlColorEncoding srgbEncoding{};
          srgbEncoding.color_space = picture.colour ? JXL_COLOR_SPACE_RGB : JXL_COLOR_SPACE_GRAY;
          srgbEncoding.white_point = JXL_WHITE_POINT_D65;
          srgbEncoding.primaries = JXL_PRIMARIES_SRGB;
          srgbEncoding.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
          srgbEncoding.rendering_intent = JXL_RENDERING_INTENT_RELATIVE;
          Require(JxlDecoderSetPreferredColorProfile(dec, &srgbEncoding));
        }
        JxlColorEncoding encoding;
        const bool srgb = JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
                              JXL_DEC_SUCCESS &&
                          IsSrgb(encoding);
        // Deep samples would lose shades if reduced to 8 bits before the conversion to sRGB.
        picture.wide = picture.colour && !srgb && info.bits_per_sample > 8;
        format = JxlPixelFormat{picture.colour ? 3u : 1u, picture.wide ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, 0};
        JxlColorEncoding original;
        if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL, &original) ==
                JXL_DEC_SUCCESS &&
            (original.transfer_function == JXL_TRANSFER_FUNCTION_PQ ||
             original.transfer_function == JXL_TRANSFER_FUNCTION_HLG)) {
          const bool pq = original.transfer_function == JXL_TRANSFER_FUNCTION_PQ;
          AddWarning(params, std::string("the picture is HDR (") + (pq ? "PQ" : "HLG") +
                                 " transfer); its highlights were clipped to SDR sRGB");
          if (info.uses_original_profile && original.color_space == JXL_COLOR_SPACE_RGB) {
            // The samples are in the HDR curve: a profile that puts SDR white at sRGB white and
            // clips above it (the format's primary codes are the coded-colour codes; P3 with
            // D65 is Display P3).
            const int primaries = original.primaries == JXL_PRIMARIES_P3 && original.white_point == JXL_WHITE_POINT_D65
                                      ? 12
                                      : static_cast<int>(original.primaries);
            bool hdr = false;
            params.iccProfile = ProfileFromNclx(primaries, static_cast<int>(original.transfer_function), hdr);
            break;
          }
        }
        size_t iccSize = 0;
        if (JxlDecoderGetICCProfileSize(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA, &iccSize) == JXL_DEC_SUCCESS) {
          params.iccProfile.resize(iccSize);
          if (JxlDecoderGetColorAsICCProfile(dec, &format, JXL_COLOR_PROFILE_TARGET_DATA, params.iccProfile.data(),
                                             iccSize) != JXL_DEC_SUCCESS)
            params.iccProfile.clear();
        }
        break;
      }
      case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
        // The decoder refuses buffers smaller than it needs.
        const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
        const size_t bytes = pixels * format.num_channels * (picture.wide ? 2 : 1);
        picture.samples = AllocateLarge<uint8_t>(bytes);
        Require(JxlDecoderSetImageOutBuffer(dec, &format, picture.samples.get(), bytes));
        if (alphaIndex) {
          const JxlPixelFormat alphaFormat{1, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
          picture.alpha = AllocateLarge<uint8_t>(pixels);
          Require(JxlDecoderSetExtraChannelBuffer(dec, &alphaFormat, picture.alpha.get(), pixels, *alphaIndex));
        }
        break;
      }
      case JXL_DEC_FULL_IMAGE:
        pictureDone = true;
        // Of an animation the first frame only; after a still picture its trailing boxes.
        reading = !info.have_animation;
        break;
      case JXL_DEC_BOX:
        box.Next(unpacked, params);
        break;
      case JXL_DEC_BOX_NEED_MORE_OUTPUT:
        box.Grow();
        break;
      case JXL_DEC_SUCCESS:
        if (!pictureDone) throw CodecError("the JPEG XL file holds no picture");
        box.Finish(params);
        reading = false;
        break;
      case JXL_DEC_NEED_MORE_INPUT:
        if (!pictureDone) throw CodecError(kDataEnds);
        if (!closed) {
          // Closed now, the decoder tells a file that ends between boxes from one cut in a box.
          JxlDecoderCloseInput(dec);
          closed = true;
          break;
        }
        [[fallthrough]];
      case JXL_DEC_ERROR:
        if (!pictureDone) throw CodecError("corrupt JPEG XL data");
        params.loadWarning = "the data after the picture is damaged or cut off; metadata may be missing";
        reading = false;
        break;
      default:
        throw CodecError("the JPEG XL decoder stopped at a step this reader does not take");
    }
  }

  ToBitmap(picture, bitmap, params);
  params.fileType = "JPEG XL";
}

}  // namespace mondoray
