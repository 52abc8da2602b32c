#include "modules/heif/heif_read.h"

#include <libheif/heif.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/global_settings.h"
#include "engine/parallel_rows.h"
#include "imagefiles/codec.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/heif_codec.h"

namespace mondoray {

namespace {

// libheif's deep layouts are little-endian; they are read as the host's uint16_t.
static_assert(std::endian::native == std::endian::little);

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
  void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
  void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct NclxFree {
  void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

void AddWarning(FileInfo& params, const std::string& text) {
  params.loadWarning = params.loadWarning.empty() ? text : params.loadWarning + "; " + text;
}

// Throws a libheif failure as a cause the user can act on; format names the file's kind.
void Check(const heif_error& error, HeifBrands brands, const std::string& format) {
  if (error.code == heif_error_Ok) return;
  std::string cause = error.message ? error.message : "";
  while (!cause.empty() && std::isspace(static_cast<unsigned char>(cause.back()))) cause.pop_back();
  if (error.subcode == heif_suberror_End_of_data)
    throw CodecError("the " + format + " file is truncated (" + cause + ")");
  if (error.subcode == heif_suberror_Security_limit_exceeded)
    throw CodecError("the " + format + " file exceeds libheif's limits (" + cause + ")");
  if (error.subcode == heif_suberror_Unsupported_codec) {
    // The brands tell which decoder the file needs: one missing is the installation's fault.
    if (brands == HeifBrands::Avif && !heif_have_decoder_for_format(heif_compression_AV1))
      throw CodecError("the installed libheif has no AV1 decoder, which AVIF files need");
    if (brands == HeifBrands::Hevc && !heif_have_decoder_for_format(heif_compression_HEVC))
      throw CodecError("the installed libheif has no HEVC decoder, which HEIC files need");
    throw CodecError("the " + format + " picture is compressed in a way the installed libheif cannot decode (" +
                     cause + ")");
  }
  if (error.code == heif_error_Unsupported_feature)
    throw CodecError("the " + format + " file uses a feature libheif cannot read (" + cause + ")");
  if (error.code == heif_error_Memory_allocation_error)
    throw CodecError("not enough memory to decode the " + format + " picture (" + cause + ")");
  throw CodecError("corrupt " + format + " data (" + cause + ")");
}

// An ICC profile (prof, rICC) as stored; a coded description (nclx) as the profile it stands
// for. libheif reports the ICC one when a file carries both.
std::vector<uint8_t> ColourProfile(const heif_image_handle* handle, FileInfo& params) {
  switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      std::vector<uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
      if (icc.empty() || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok) return {};
      return icc;
    }
    case heif_color_profile_type_nclx: {
      heif_color_profile_nclx* described = nullptr;
      const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &described);
      const std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(described);
      if (error.code != heif_error_Ok || !nclx) return {};
      bool hdr = false;
      std::vector<uint8_t> icc = ProfileFromNclx(nclx->color_primaries, nclx->transfer_characteristics, hdr);
      if (hdr)
        AddWarning(params, std::string("the picture is HDR (") +
                               (nclx->transfer_characteristics == heif_transfer_characteristic_ITU_R_BT_2100_0_PQ
                                    ? "PQ"
                                    : "HLG") +
                               " transfer); its highlights were clipped to SDR sRGB");
      return icc;
    }
    default:
      return {};
  }
}

// The Exif item begins with the offset of the TIFF header counted from the end of that field.
void TakeExif(const heif_image_handle* handle, FileInfo& params) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return;
  std::vector<uint8_t> item(heif_image_handle_get_metadata_size(handle, id));
  if (item.size() < 4 || heif_image_handle_get_metadata(handle, id, item.data()).code != heif_error_Ok) return;
  const size_t offset = size_t{item[0]} << 24 | size_t{item[1]} << 16 | size_t{item[2]} << 8 | item[3];
  if (offset >= item.size() - 4) return;
  const std::span<const uint8_t> tiff(item.data() + 4 + offset, item.size() - 4 - offset);
  // A block that cannot be parsed counts as none, as in the JPEG reader.
  if (!ReadExifBlock(tiff)) return;
  params.exifData.assign(tiff.begin(), tiff.end());
  params.hasExif = true;
}

void TakeXmp(const heif_image_handle* handle, FileInfo& params) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
  if (count <= 0) return;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), count);
  for (const heif_item_id id : ids) {
    const char* type = heif_image_handle_get_metadata_content_type(handle, id);
    if (!type || std::strcmp(type, "application/rdf+xml") != 0) continue;
    std::string xmp(heif_image_handle_get_metadata_size(handle, id), '\0');
    if (heif_image_handle_get_metadata(handle, id, xmp.data()).code == heif_error_Ok) params.xmpData = std::move(xmp);
    return;
  }
}

// Interleaved samples as libheif hands them over: R, G, B (and alpha) per pixel.
struct Samples {
  uint8_t* plane = nullptr;
  int stride = 0;  // bytes
  int width = 0, height = 0;
  int channels = 3;
  uint32_t max = 255;  // the largest sample value
};

template <typename Sample>
Sample* Row(const Samples& s, int y) {
  return reinterpret_cast<Sample*>(s.plane + static_cast<size_t>(s.stride) * static_cast<size_t>(y));
}

// Each sample value rounded to 8 bits: v * 255 / max, to nearest.
std::vector<uint8_t> EightBitTable(uint32_t max) {
  std::vector<uint8_t> table(max + 1);
  for (uint32_t v = 0; v <= max; ++v) table[v] = static_cast<uint8_t>((v * 255 + max / 2) / max);
  return table;
}

// libheif does not say before decoding whether the picture is coded as luma only; decoded to
// RGB such a picture has R = G = B everywhere, and so does nothing else that is not grey.
template <typename Sample>
bool AllGrey(const Samples& s) {
  for (int y = 0; y < s.height; ++y) {
    const Sample* p = Row<Sample>(s, y);
    for (int x = 0; x < s.width; ++x, p += s.channels)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

// The alpha channel holds straight alpha; libheif leaves premultiplied colours as stored.
template <typename Sample>
void Unpremultiply(const Samples& s) {
  for (int y = 0; y < s.height; ++y) {
    Sample* p = Row<Sample>(s, y);
    for (int x = 0; x < s.width; ++x, p += 4) {
      const uint32_t a = p[3];
      if (a == 0) continue;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<Sample>(std::min<uint32_t>(s.max, (p[c] * s.max + a / 2) / a));
    }
  }
}

template <typename Sample>
void TakeAlpha(const Samples& s, Bitmap& bitmap) {
  const std::vector<uint8_t> eight = EightBitTable(s.max);
  Bitmap& alpha = bitmap.AlphaChannel();
  for (int y = 0; y < s.height; ++y) {
    const Sample* p = Row<Sample>(s, y);
    uint8_t* d = alpha.GetScanLine(y);
    for (int x = 0; x < s.width; ++x) d[x] = eight[p[4 * x + 3]];
  }
  alpha.SetFull(false);
}

// Deep samples become R, G, B at the full 16-bit range in place, for the colour transform.
void ToRgb16(Samples& s) {
  for (int y = 0; y < s.height; ++y) {
    uint16_t* row = Row<uint16_t>(s, y);
    for (int x = 0; x < s.width; ++x) {
      const uint16_t* in = row + static_cast<size_t>(x) * s.channels;
      const uint32_t r = in[0], g = in[1], b = in[2];
      uint16_t* out = row + static_cast<size_t>(x) * 3;  // never past in: the row only shrinks
      out[0] = static_cast<uint16_t>((r * 65535 + s.max / 2) / s.max);
      out[1] = static_cast<uint16_t>((g * 65535 + s.max / 2) / s.max);
      out[2] = static_cast<uint16_t>((b * 65535 + s.max / 2) / s.max);
    }
  }
  s.channels = 3;
  s.max = 65535;
}

template <typename Sample>
void WritePixels(const Samples& s, bool grey, Bitmap& bitmap) {
  const std::vector<uint8_t> eight = EightBitTable(s.max);
  for (int y = 0; y < s.height; ++y) {
    const Sample* p = Row<Sample>(s, y);
    uint8_t* d = bitmap.GetScanLine(y);
    if (grey) {
      for (int x = 0; x < s.width; ++x, p += s.channels) d[x] = eight[p[1]];
    } else {
      for (int x = 0; x < s.width; ++x, p += s.channels, d += 3) {
        d[0] = eight[p[2]];
        d[1] = eight[p[1]];
        d[2] = eight[p[0]];
      }
    }
  }
}

}  // namespace

void ReadHeif(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  // Once, under libheif's own lock, so that parallel batch jobs do not race to register its
  // decoders. The module is never unloaded, so there is no matching deinit.
  static const heif_error started = heif_init(nullptr);
  if (started.code != heif_error_Ok) throw CodecError(std::string("libheif cannot start (") + started.message + ")");
  const HeifBrands brands = BrandsOf(data);
  const std::string format = brands == HeifBrands::Avif ? "AVIF" : "HEIF";

  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) throw CodecError("cannot start the " + format + " reader");
  // libheif refuses an item (tile, alpha, thumbnail) with a side longer than this while it
  // reads the file: the longest side a picture within the pixel limit can have.
  heif_context_set_maximum_image_size_limit(
      context.get(), static_cast<int>(std::min<int64_t>(Settings().maxPixels, 1'000'000'000)));
  heif_context_set_max_decoding_threads(context.get(), WorkerThreads());  // grid tiles
  Check(heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr), brands, format);
  heif_image_handle* primary = nullptr;
  const heif_error found = heif_context_get_primary_image_handle(context.get(), &primary);
  const std::unique_ptr<heif_image_handle, HandleFree> handle(primary);
  Check(found, brands, format);

  // The stored size bounds the shown one (a rotation keeps the pixel count, a crop lowers it),
  // so the limit holds before anything is decoded.
  const int storedWidth = heif_image_handle_get_ispe_width(handle.get());
  const int storedHeight = heif_image_handle_get_ispe_height(handle.get());
  if (storedWidth <= 0 || storedHeight <= 0)
    throw CodecError("the " + format + " file does not give the picture's size");
  CheckImageSize(storedWidth, storedHeight);

  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const bool deep = std::max(heif_image_handle_get_luma_bits_per_pixel(handle.get()),
                             heif_image_handle_get_chroma_bits_per_pixel(handle.get())) > 8;
  const heif_chroma layout = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  // The default options apply the crop, rotation and mirror in the format's order and keep deep
  // samples deep. The EXIF orientation is not applied on top: in HEIF those transformations
  // alone say how the picture is shown.
  heif_image* decoded = nullptr;
  const heif_error decodeError = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, layout, nullptr);
  const std::unique_ptr<heif_image, ImageFree> image(decoded);
  Check(decodeError, brands, format);

  // The size after the transformations: libheif 1.15's handle gives it without the rotation.
  Samples s;
  s.plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &s.stride);
  s.width = heif_image_get_primary_width(image.get());
  s.height = heif_image_get_primary_height(image.get());
  s.channels = alpha ? 4 : 3;
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  if (!s.plane || bits < 1 || bits > 16)
    throw CodecError("libheif returned the " + format + " picture in an unknown layout");
  s.max = (1u << bits) - 1;

  if (alpha && heif_image_is_premultiplied_alpha(image.get())) {
    if (deep) Unpremultiply<uint16_t>(s);
    else Unpremultiply<uint8_t>(s);
  }
  const bool grey = deep ? AllGrey<uint16_t>(s) : AllGrey<uint8_t>(s);
  AllocateOrThrow(bitmap, s.width, s.height, grey ? PixelFormat::Grey8 : PixelFormat::Rgb24);
  if (alpha) {
    if (deep) TakeAlpha<uint16_t>(s, bitmap);
    else TakeAlpha<uint8_t>(s, bitmap);
  }

  params.iccProfile = ColourProfile(handle.get(), params);
  // Deep samples leave their profile's space before rounding to 8 bits would band them. A grey
  // profile is left to the core, which converts grey pictures.
  const std::vector<uint8_t>& icc = params.iccProfile;
  const bool greyProfile = icc.size() >= 20 && std::memcmp(icc.data() + 16, "GRAY", 4) == 0;
  if (deep && !icc.empty() && !greyProfile) {
    ToRgb16(s);
    std::string problem;
    if (ConvertRgb16ToSrgb(icc, reinterpret_cast<uint16_t*>(s.plane), s.width, s.height,
                           static_cast<size_t>(s.stride) / 2, problem)) {
      params.iccConverted = true;
    } else {
      AddWarning(params, "the embedded colour profile is not used: " + problem + "; the picture is read as sRGB");
      params.iccProfile.clear();  // or the core would try it again on the 8-bit picture
    }
  }
  if (deep) WritePixels<uint16_t>(s, grey, bitmap);
  else WritePixels<uint8_t>(s, grey, bitmap);

  TakeExif(handle.get(), params);
  TakeXmp(handle.get(), params);
  params.fileType = format;
}

}  // namespace mondoray
