#include "imagefiles/jpeg_codec.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/byte_buffer.h"
#include "engine/cancel.h"
#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "imagefiles/atomic_file.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/exif_orientation.h"
#include "imagefiles/jpeg_grey_bands.h"
#include "imagefiles/xmp_packet.h"

namespace mondoray {

namespace {

constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// The signatures of the other segments kept: each ends with its NUL.
constexpr uint8_t kIccHeader[] = "ICC_PROFILE";
constexpr uint8_t kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";
constexpr uint8_t kExtendedXmpHeader[] = "http://ns.adobe.com/xmp/extension/";
constexpr uint8_t kPhotoshopHeader[] = "Photoshop 3.0";
// A JPEG marker segment holds at most 65533 bytes after its length field.
constexpr size_t kMaxExifTiff = 65533 - sizeof kExifHeader;
// Progressive files of ordinary encoders have about ten scans; thousands of tiny scans are
// a way to make decoding take unbounded time.
constexpr int kMaxScans = 500;
constexpr int kThumbnailQuality = 90;
// Images from this size are decoded while another core faults their pages in.
constexpr size_t kPrefaultFrom = size_t{16} << 20;

bool SniffJpeg(std::span<const uint8_t> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// libjpeg reports errors through error_exit, which must not return: it longjmps back to the
// function that called setjmp, which has no objects with destructors of its own.
struct JpegErrors {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[2 * JMSG_LENGTH_MAX];  // room for a cause in the decoder's words
  bool incomplete;                // message says the picture's data ends early
  char warning[JMSG_LENGTH_MAX];  // the first warning about damaged data
  int warnings;
};

[[noreturn]] void FailJpeg(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are kept, not printed. A stream cut short, or entropy data that runs into the
// end-of-image marker, would be decoded with grey in place of the missing part and only a
// warning: those are errors here. Other damage leaves a complete picture and a warning.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  const bool endsEarly = code == JWRN_JPEG_EOF ||
                         (code == JWRN_HIT_MARKER && cinfo->is_decompressor &&
                          reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == JPEG_EOI);
  if (endsEarly) {
    char cause[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, cause);
    std::snprintf(errors->message, sizeof errors->message, "the image data ends before the picture is complete (%s)",
                  cause);
    errors->incomplete = true;
    std::longjmp(errors->jump, 1);
  }
  if (errors->warnings++ == 0) (*cinfo->err->format_message)(cinfo, errors->warning);
}
void OnJpegOutput(j_common_ptr) {}

void OnJpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "the image has more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

void SetUpErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = FailJpeg;
  errors.manager.emit_message = OnJpegMessage;
  errors.manager.output_message = OnJpegOutput;
  errors.message[0] = '\0';
  errors.incomplete = false;
  errors.warning[0] = '\0';
  errors.warnings = 0;
}

// --- reading

// The segments beside the pixels that the file information takes: EXIF is read on its own.
struct JpegMetadata {
  struct Segment {
    int marker;
    std::vector<uint8_t> data;
  };
  std::vector<Segment> segments;
  bool cmyk = false;
  bool converted = false;  // the pixels were made sRGB while they were decoded
};

bool HasSignature(std::span<const uint8_t> data, std::span<const uint8_t> signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// The ICC profile, cut into numbered APP2 chunks; empty with a warning when chunks are missing
// or numbered inconsistently.
std::vector<uint8_t> JoinIccChunks(const JpegMetadata& metadata, std::string& warning) {
  std::vector<const JpegMetadata::Segment*> chunks;
  for (const auto& s : metadata.segments)
    if (s.marker == JPEG_APP0 + 2 && HasSignature(s.data, kIccHeader) && s.data.size() >= sizeof kIccHeader + 2)
      chunks.push_back(&s);
  if (chunks.empty()) return {};
  const size_t count = chunks.front()->data[sizeof kIccHeader + 1];
  std::vector<const JpegMetadata::Segment*> ordered(count, nullptr);
  bool sound = count == chunks.size();
  for (const auto* chunk : chunks) {
    const size_t number = chunk->data[sizeof kIccHeader];
    if (!sound || chunk->data[sizeof kIccHeader + 1] != count || number < 1 || number > count || ordered[number - 1]) {
      sound = false;
      break;
    }
    ordered[number - 1] = chunk;
  }
  if (!sound) {
    warning = "the embedded colour profile is not used: its parts are incomplete; the picture is read as sRGB";
    return {};
  }
  std::vector<uint8_t> profile;
  for (const auto* chunk : ordered) profile.insert(profile.end(), chunk->data.begin() + sizeof kIccHeader + 2, chunk->data.end());
  return profile;
}

// The Photoshop resource holding IPTC-NAA records (0x0404) of the APP13 segments, joined.
std::vector<uint8_t> IptcRecords(const JpegMetadata& metadata) {
  std::vector<uint8_t> resources;
  for (const auto& s : metadata.segments)
    if (s.marker == JPEG_APP0 + 13 && HasSignature(s.data, kPhotoshopHeader))
      resources.insert(resources.end(), s.data.begin() + sizeof kPhotoshopHeader, s.data.end());
  std::vector<uint8_t> iptc;
  size_t at = 0;
  auto bigEndian = [&](size_t offset, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | resources[offset + i];
    return value;
  };
  // Each resource: "8BIM", a 16-bit id, a Pascal name padded to even length, a 32-bit size and
  // the data padded to even length.
  while (at + 7 <= resources.size() && std::memcmp(resources.data() + at, "8BIM", 4) == 0) {
    const uint32_t id = bigEndian(at + 4, 2);
    const size_t nameLength = resources[at + 6];
    const size_t sizeAt = at + 6 + ((nameLength + 2) & ~size_t{1});
    if (sizeAt + 4 > resources.size()) break;
    const size_t size = bigEndian(sizeAt, 4);
    const size_t dataAt = sizeAt + 4;
    if (size > resources.size() - dataAt) break;
    if (id == 0x0404) iptc.insert(iptc.end(), resources.begin() + dataAt, resources.begin() + dataAt + size);
    at = dataAt + ((size + 1) & ~size_t{1});
  }
  return iptc;
}

void TakeMetadata(const JpegMetadata& metadata, TIOParamsVals& params) {
  for (const auto& s : metadata.segments) {
    if (s.marker != JPEG_APP0 + 1) continue;
    if (HasSignature(s.data, kXmpHeader) && params.XMP_Data.empty())
      params.XMP_Data.assign(s.data.begin() + sizeof kXmpHeader, s.data.end());
    else if (HasSignature(s.data, kExtendedXmpHeader))
      params.XMP_Extended.emplace_back(s.data.begin() + sizeof kExtendedXmpHeader, s.data.end());
  }
  params.IPTC_Data = IptcRecords(metadata);
  if (metadata.cmyk) return;
  std::string warning;
  params.ICC_Profile = JoinIccChunks(metadata, warning);
  params.ICC_Converted = metadata.converted;
  if (!warning.empty()) params.LoadWarning = params.LoadWarning.empty() ? warning : params.LoadWarning + "; " + warning;
}

// Converts the rows the decoder has finished from the file's profile to sRGB on another core
// while it decodes the next ones: the decoder runs alone, and the conversion costs nothing then.
class ConvertBehind {
 public:
  ConvertBehind(const SrgbRowConverter& converter, TIEBitmap& bitmap)
      : thread_([this, &converter, &bitmap] { Run(converter, bitmap); }) {}
  ~ConvertBehind() {
    stop_.store(true);
    decoded_.store(kStopped, std::memory_order_release);
    decoded_.notify_one();
  }
  ConvertBehind(const ConvertBehind&) = delete;
  ConvertBehind& operator=(const ConvertBehind&) = delete;

  // rows rows from the top are decoded. Wakes the converter every few rows, not at each.
  void Decoded(int rows, bool last) {
    decoded_.store(rows, std::memory_order_release);
    if (last || rows - woken_ >= 16) {
      decoded_.notify_one();
      woken_ = rows;
    }
  }
  // Waits for the rows decoded so far; call after the last Decoded.
  void Finish() { thread_.join(); }

 private:
  static constexpr int kStopped = -1;

  void Run(const SrgbRowConverter& converter, TIEBitmap& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    int converted = 0;
    while (converted < height) {
      const int decoded = decoded_.load(std::memory_order_acquire);
      if (stop_.load()) return;
      if (decoded == converted) {
        decoded_.wait(converted, std::memory_order_acquire);
        continue;
      }
      for (; converted < decoded; ++converted) converter.Row(bitmap.GetScanLine(converted), width);
    }
  }

  std::atomic<int> decoded_{0};
  std::atomic<bool> stop_{false};
  int woken_ = 0;
  std::jthread thread_;  // last: starts once the rest is set up
};

enum class Layout { Gray, Color, Cmyk, CmykInverted };

struct JpegReadJob {
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  jpeg_progress_mgr progress{};
  ~JpegReadJob() { jpeg_destroy_decompress(&cinfo); }
};

// A decoder over data, with the job's error handling and progress; the caller has set the jump
// target.
void StartReading(JpegReadJob& job, std::span<const uint8_t> data) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  cinfo.err = &job.errors.manager;
  jpeg_create_decompress(&cinfo);
  job.progress.progress_monitor = OnJpegProgress;
  cinfo.progress = &job.progress;
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
}

// The rows from `first` down of a single-scan picture, decoded on a thread of its own by a second
// decoder over the same data: it reads past the rows above by their entropy data alone, which
// is about half the work of decoding them, while the first decoder makes them.
struct BottomPart {
  JpegReadJob job;
  int warningsSkipped = 0;  // met in the rows above, where the first decoder meets them too
  bool done = false;
  std::atomic<bool> stop{false};
  std::atomic<int> topRow{0};  // the row the first decoder makes next
  std::jthread thread;  // last: joined before the rest goes
  ~BottomPart() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

// Everything that may longjmp runs here.
void DecodeBottom(BottomPart& part, std::span<const uint8_t> data, J_COLOR_SPACE space, TIEBitmap& bitmap, int first) {
  if (setjmp(part.job.errors.jump)) return;
  jpeg_decompress_struct& cinfo = part.job.cinfo;
  StartReading(part.job, data);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = space;
  jpeg_start_decompress(&cinfo);
  if (static_cast<int>(cinfo.output_width) != bitmap.Width() || static_cast<int>(cinfo.output_height) != bitmap.Height())
    return;
  if (jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(first)) != static_cast<JDIMENSION>(first)) return;
  part.warningsSkipped = part.job.errors.warnings;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (part.stop.load(std::memory_order_relaxed)) return;
    JSAMPROW row = bitmap.GetScanLine(static_cast<int>(cinfo.output_scanline));
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return;
  }
  jpeg_finish_decompress(&cinfo);
  part.done = true;
  // Done first, as where fresh memory is slow to come by the upper part's larger share of it
  // holds the first decoder back: the pages it has yet to write are faulted in from the split up
  // (the rows above lie at higher addresses), a large page at a time, keeping clear of its rows.
  constexpr uintptr_t kStep = uintptr_t{2} << 20;
  uintptr_t at = reinterpret_cast<uintptr_t>(bitmap.GetScanLine(first - 1));
  while (!part.stop.load(std::memory_order_relaxed)) {
    const int next = part.topRow.load(std::memory_order_relaxed);
    if (next >= first) break;
    const uintptr_t end = std::min((at & ~(kStep - 1)) + kStep, reinterpret_cast<uintptr_t>(bitmap.GetScanLine(next)));
    if (end <= at + kStep / 2 || !PopulateForWriting(reinterpret_cast<void*>(at), end - at)) break;
    at = end;
  }
}

// Adobe applications store CMYK inverted (0 = full ink); others store the ink amount.
void CmykRowToRGB(const uint8_t* cmyk, TRGB* rgb, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    auto paper = [&](int i) { return inverted ? cmyk[i] : 255 - cmyk[i]; };
    const int k = paper(3);
    rgb[x].r = static_cast<uint8_t>((paper(0) * k + 127) / 255);
    rgb[x].g = static_cast<uint8_t>((paper(1) * k + 127) / 255);
    rgb[x].b = static_cast<uint8_t>((paper(2) * k + 127) / 255);
  }
}

// Everything that may longjmp runs here; objects with destructors live in the caller's frame.
bool DecodeStream(JpegReadJob& job, std::span<const uint8_t> data, TIEBitmap& bitmap, std::vector<uint8_t>& cmykRow,
                  std::vector<uint8_t>& exifTiff, JpegMetadata* metadata,
                  std::optional<PrefaultInBackground>& prefault, std::unique_ptr<SrgbRowConverter>& converter,
                  std::optional<ConvertBehind>& behind, std::optional<BottomPart>& bottom, std::string& failure) {
  if (setjmp(job.errors.jump)) return false;
  jpeg_decompress_struct& cinfo = job.cinfo;
  StartReading(job, data);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  if (metadata) {
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 13, 0xFFFF);
  }
  jpeg_read_header(&cinfo, TRUE);
  try {
    CheckImageSize(cinfo.image_width, cinfo.image_height);
  } catch (const CodecError& e) {
    failure = e.what();
    return false;
  }
  // Saved markers live until the decoder finishes.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof kExifHeader &&
        std::memcmp(m->data, kExifHeader, sizeof kExifHeader) == 0) {
      exifTiff.assign(m->data + sizeof kExifHeader, m->data + m->data_length);
      break;
    }
  }
  if (metadata) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
      metadata->segments.push_back({m->marker, std::vector<uint8_t>(m->data, m->data + m->data_length)});
  }

  Layout layout;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      layout = Layout::Gray;
      cinfo.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      layout = Layout::Color;
      cinfo.out_color_space = JCS_EXT_BGR;  // the byte order of ie24RGB
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      layout = cinfo.saw_Adobe_marker ? Layout::CmykInverted : Layout::Cmyk;
      cinfo.out_color_space = JCS_CMYK;
      // The CMYK conversion here knows no profile: a CMYK profile does not describe its result.
      if (metadata) metadata->cmyk = true;
      break;
    default:
      failure = "unsupported colour layout (" + std::to_string(cinfo.num_components) + " components)";
      return false;
  }
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  if (!bitmap.Allocate(width, height, layout == Layout::Gray ? ie8g : ie24RGB)) {
    failure = "not enough memory for the image";
    return false;
  }
  const bool cmyk = layout == Layout::Cmyk || layout == Layout::CmykInverted;
  if (cmyk) cmykRow.resize(static_cast<size_t>(width) * 4);
  const size_t bytes = static_cast<size_t>(bitmap.RowLen()) * static_cast<size_t>(height);
  if (metadata && layout == Layout::Color && WorkerThreads() > 1) {
    std::string ignored;  // told once the picture is read
    converter = SrgbRowConverter::For(JoinIccChunks(*metadata, ignored));
    if (converter) behind.emplace(*converter, bitmap);
  }
  // A large single-scan picture without a profile to apply is decoded in two parts at once: the
  // part below starts after the entropy data above, so it takes the smaller share. Otherwise the
  // decoder runs alone, and another core faults the image's pages in ahead of it (the top row
  // comes first and lies at the end of the buffer).
  int end = height;
  if (bytes >= kPrefaultFrom && !cmyk && !behind && !jpeg_has_multiple_scans(&cinfo) && WorkerThreads() > 1) {
    const int unit = cinfo.max_v_samp_factor * DCTSIZE;
    end = std::clamp(height * 2 / 3 / unit * unit, unit, height);
    if (end < height) {
      bottom.emplace();
      SetUpErrors(bottom->job.errors);
      bottom->thread = std::jthread(DecodeBottom, std::ref(*bottom), data, cinfo.out_color_space, std::ref(bitmap), end);
    }
  } else if (bytes >= kPrefaultFrom) {
    prefault.emplace(bitmap.GetScanLine(height - 1), bytes);
  }
  while (static_cast<int>(cinfo.output_scanline) < end) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? cmykRow.data() : bitmap.GetScanLine(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      failure = "the image data stops early";
      return false;
    }
    if (cmyk) CmykRowToRGB(cmykRow.data(), bitmap.RGBRow(y), width, layout == Layout::CmykInverted);
    if (behind) behind->Decoded(y + 1, y + 1 == height);
    if (bottom) bottom->topRow.store(y + 1, std::memory_order_relaxed);
  }
  if (!bottom) {
    jpeg_finish_decompress(&cinfo);
    return true;
  }
  bottom->thread.join();
  JpegErrors& below = bottom->job.errors;
  if (!bottom->done) {
    std::memcpy(job.errors.message, below.message, sizeof below.message);
    job.errors.incomplete = below.incomplete;
    if (!job.errors.message[0]) failure = "the image data stops early";
    return false;
  }
  if (job.errors.warnings == 0) std::memcpy(job.errors.warning, below.warning, sizeof below.warning);
  job.errors.warnings += below.warnings - bottom->warningsSkipped;
  jpeg_abort_decompress(&cinfo);
  return true;
}

struct Density {
  int x = 0, y = 0;
};

// Decodes one stream; returns its EXIF block (without the "Exif" header), densities and the
// decoder's warnings about damaged data ("" for none); metadata, when given, gets the APP1,
// APP2 and APP13 segments.
std::vector<uint8_t> DecodeJpeg(std::span<const uint8_t> data, TIEBitmap& bitmap, Density& density,
                                std::string& warning, JpegMetadata* metadata = nullptr) {
  if (!SniffJpeg(data)) throw CodecError("not a JPEG file");
  JpegReadJob job;
  SetUpErrors(job.errors);
  std::vector<uint8_t> cmykRow, exifTiff;
  std::optional<PrefaultInBackground> prefault;
  std::unique_ptr<SrgbRowConverter> converter;
  std::optional<ConvertBehind> behind;
  std::optional<BottomPart> bottom;
  std::string failure;
  if (!DecodeStream(job, data, bitmap, cmykRow, exifTiff, metadata, prefault, converter, behind, bottom, failure)) {
    behind.reset();  // stopped before the pixels go
    prefault.reset();
    bottom.reset();
    bitmap.FreeImage();
    if (failure.empty())
      failure = job.errors.incomplete ? job.errors.message : std::string("corrupt JPEG data (") + job.errors.message + ")";
    throw CodecError(failure);
  }
  if (behind) {
    behind->Finish();
    metadata->converted = true;
  }
  warning = job.errors.warning;
  if (job.errors.warnings > 1) warning += " (and " + std::to_string(job.errors.warnings - 1) + " more warnings)";
  const auto& c = job.cinfo;
  if (c.X_density > 0 && c.Y_density > 0 && (c.density_unit == 1 || c.density_unit == 2)) {
    const double perInch = c.density_unit == 2 ? 2.54 : 1.0;
    density = Density{static_cast<int>(c.X_density * perInch + 0.5), static_cast<int>(c.Y_density * perInch + 0.5)};
  }
  return exifTiff;
}

void ReadJpeg(std::span<const uint8_t> data, TIEBitmap& bitmap, TIOParamsVals& params) {
  Density density;
  JpegMetadata metadata;
  std::vector<uint8_t> exifTiff = DecodeJpeg(data, bitmap, density, params.LoadWarning, &metadata);
  params.FileType = "JPEG";
  TakeMetadata(metadata, params);
  params.DpiX = density.x;
  params.DpiY = density.y;
  if (exifTiff.empty()) return;
  const std::optional<ExifContents> exif = ReadExifBlock(exifTiff);
  if (!exif) return;
  params.EXIF_HasEXIFData = true;
  params.EXIF_Data = std::move(exifTiff);
  if (!exif->thumbnail.empty()) {
    try {
      Density ignored;
      std::string thumbnailWarning;  // the thumbnail is replaced on saving
      DecodeJpeg(exif->thumbnail, params.EXIF_Bitmap, ignored, thumbnailWarning);
      ApplyExifOrientation(params.EXIF_Bitmap, exif->orientation);
    } catch (const CodecError&) {
      params.EXIF_Bitmap.FreeImage();  // a damaged thumbnail is no reason to refuse the picture
    }
  }
  ApplyExifOrientation(bitmap, exif->orientation);
  if (exif->orientation >= 5) std::swap(params.DpiX, params.DpiY);
}

// --- writing

// The stream goes into large-buffer memory: a few large pages for megabytes of output.
struct BufferDestination {
  jpeg_destination_mgr manager;  // first: libjpeg hands back a pointer to it
  ByteBuffer* out;
};

void StartBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<BufferDestination*>(cinfo->dest);
  dest->manager.next_output_byte = dest->out->Data() + dest->out->Size();
  dest->manager.free_in_buffer = dest->out->Capacity() - dest->out->Size();
}

boolean GrowBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<BufferDestination*>(cinfo->dest);
  dest->out->SetSize(dest->out->Capacity());  // libjpeg calls this only with the buffer full
  bool grown = true;
  try {
    dest->out->Reserve(dest->out->Size());
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  StartBuffer(cinfo);
  return TRUE;
}

void FinishBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<BufferDestination*>(cinfo->dest);
  dest->out->SetSize(dest->out->Capacity() - dest->manager.free_in_buffer);
}

struct JpegWriteJob {
  jpeg_compress_struct cinfo{};
  JpegErrors errors{};
  BufferDestination destination{};
  ByteBuffer out;
  size_t headerEnd = 0;
  ~JpegWriteJob() { jpeg_destroy_compress(&cinfo); }
};

// Everything up to the first row; the caller has set the jump target.
void StartStream(JpegWriteJob& job, const TIEBitmap& image, int quality, int dpiX, int dpiY,
                 std::span<const uint8_t> app1) {
  jpeg_compress_struct& cinfo = job.cinfo;
  cinfo.err = &job.errors.manager;
  jpeg_create_compress(&cinfo);
  job.destination.manager.init_destination = StartBuffer;
  job.destination.manager.empty_output_buffer = GrowBuffer;
  job.destination.manager.term_destination = FinishBuffer;
  job.destination.out = &job.out;
  cinfo.dest = &job.destination.manager;

  const bool gray = image.PixelFormat() == ie8g;
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = gray ? 1 : 3;
  cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (dpiX > 0 && dpiY > 0 && dpiX <= 65535 && dpiY <= 65535) {
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(dpiX);
    cinfo.Y_density = static_cast<UINT16>(dpiY);
  }
  jpeg_start_compress(&cinfo, TRUE);
  // Markers written now follow the file header (SOI and JFIF) directly.
  job.headerEnd = static_cast<size_t>(job.destination.manager.next_output_byte - job.out.Data());
  if (!app1.empty()) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
}

bool EncodeStream(JpegWriteJob& job, const TIEBitmap& image, int quality, int dpiX, int dpiY,
                  std::span<const uint8_t> app1) {
  if (setjmp(job.errors.jump)) return false;
  StartStream(job, image, quality, dpiX, dpiY, app1);
  jpeg_compress_struct& cinfo = job.cinfo;
  while (cinfo.next_scanline < cinfo.image_height) {
    if (cinfo.next_scanline % kCancelRows == 0) ThrowIfCancelled();
    JSAMPROW row = const_cast<uint8_t*>(image.GetScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

std::atomic<bool> greyBands = true;

JpegHuffmanTable HuffmanTable(const JHUFF_TBL* table) {
  JpegHuffmanTable t;
  size_t symbols = 0;
  for (size_t i = 0; i < 16; ++i) symbols += t.counts[i] = table->bits[i + 1];
  t.symbols.assign(table->huffval, table->huffval + std::min<size_t>(symbols, 256));
  return t;
}

// The stream's header up to its start-of-scan segment as libjpeg writes it, and the tables it
// chose, for the band encoder of grey pictures: libjpeg writes the header on the first row it
// is handed and only buffers that row. False where libjpeg's set-up is not the one the band
// encoder reproduces.
bool WriteGreyHeader(JpegWriteJob& job, const TIEBitmap& image, int quality, int dpiX, int dpiY,
                     std::span<const uint8_t> app1, JpegGreyTables& tables) {
  if (setjmp(job.errors.jump)) return false;
  StartStream(job, image, quality, dpiX, dpiY, app1);
  const jpeg_compress_struct& cinfo = job.cinfo;
  const bool grey = cinfo.num_components == 1;
  if (cinfo.data_precision != 8 || cinfo.optimize_coding || cinfo.arith_code || cinfo.progressive_mode ||
      cinfo.restart_interval != 0 || cinfo.restart_in_rows != 0 || cinfo.dct_method != JDCT_ISLOW ||
      cinfo.scan_info != nullptr || (!grey && (cinfo.num_components != 3 || cinfo.jpeg_color_space != JCS_YCbCr)))
    return false;
  const jpeg_component_info* c = cinfo.comp_info;
  if (grey ? c[0].h_samp_factor != 1 || c[0].v_samp_factor != 1
           : c[0].h_samp_factor != 2 || c[0].v_samp_factor != 2 || c[1].h_samp_factor != 1 || c[1].v_samp_factor != 1 ||
                 c[2].h_samp_factor != 1 || c[2].v_samp_factor != 1 || c[1].dc_tbl_no != c[2].dc_tbl_no ||
                 c[1].ac_tbl_no != c[2].ac_tbl_no)
    return false;
  JSAMPROW row = const_cast<uint8_t*>(image.GetScanLine(0));
  jpeg_write_scanlines(&job.cinfo, &row, 1);
  job.out.SetSize(static_cast<size_t>(job.destination.manager.next_output_byte - job.out.Data()));
  tables.components = cinfo.num_components;
  const JQUANT_TBL* quant = cinfo.quant_tbl_ptrs[c[0].quant_tbl_no];
  if (!quant) return false;
  std::copy(quant->quantval, quant->quantval + 64, tables.lumaQuant.begin());
  tables.lumaDc = HuffmanTable(cinfo.dc_huff_tbl_ptrs[c[0].dc_tbl_no]);
  tables.lumaAc = HuffmanTable(cinfo.ac_huff_tbl_ptrs[c[0].ac_tbl_no]);
  if (!grey) {
    tables.chromaDc = HuffmanTable(cinfo.dc_huff_tbl_ptrs[c[1].dc_tbl_no]);
    tables.chromaAc = HuffmanTable(cinfo.ac_huff_tbl_ptrs[c[1].ac_tbl_no]);
  }
  return true;
}

// The APP1 contents for an EXIF block: "Exif\0\0" and the block; nothing for no block.
std::vector<uint8_t> ExifSegment(std::span<const uint8_t> exifTiff) {
  if (exifTiff.empty()) return {};
  if (exifTiff.size() > kMaxExifTiff)
    throw CodecError("the EXIF data (" + std::to_string(exifTiff.size()) + " bytes) does not fit into a JPEG file");
  std::vector<uint8_t> app1(std::begin(kExifHeader), std::end(kExifHeader));
  app1.insert(app1.end(), exifTiff.begin(), exifTiff.end());
  return app1;
}

// A whole stream, and where its file header ends: the place of an APP1 segment.
struct JpegStream {
  ByteBuffer bytes;
  size_t headerEnd = 0;
};

// Room for a stream of as many bytes as the pixels: only the memory written is claimed, and a
// block of an image freed earlier can serve it, whose pages need no first-touch faults.
size_t StreamRoom(const TIEBitmap& image) {
  return static_cast<size_t>(image.RowLen()) * static_cast<size_t>(image.Height()) + (size_t{1} << 16);
}

// out may bring the room already.
JpegStream EncodeJpegToBuffer(const TIEBitmap& image, int quality, int dpiX, int dpiY, std::span<const uint8_t> app1,
                              ByteBuffer out = {}) {
  if (image.IsEmpty()) throw CodecError("there is no image to write");
  // JPEG holds 8-bit grey or colour; other formats are written through a converted copy.
  TIEBitmap converted;
  const TIEBitmap* source = &image;
  const TIEPixelFormat f = image.PixelFormat();
  if (f != ie8g && f != ie24RGB) {
    converted.AssignImage(image);
    converted.SetPixelFormat(f == ie1g || f == ie16g || f == ie32f ? ie8g : ie24RGB);
    source = &converted;
  }
  out.Reserve(StreamRoom(*source) + app1.size());
  quality = std::clamp(quality, 1, 100);
  if (greyBands.load(std::memory_order_relaxed) && GreyBandsAvailable()) {
    JpegWriteJob header;
    header.out = std::move(out);
    SetUpErrors(header.errors);
    JpegGreyTables tables;
    if (WriteGreyHeader(header, *source, quality, dpiX, dpiY, app1, tables) && AppendGreyJpegScan(*source, tables, header.out))
      return JpegStream{std::move(header.out), header.headerEnd};
    out = std::move(header.out);
    out.SetSize(0);
  }
  JpegWriteJob job;
  job.out = std::move(out);
  SetUpErrors(job.errors);
  if (!EncodeStream(job, *source, quality, dpiX, dpiY, app1))
    throw CodecError(std::string("writing the JPEG failed (") + job.errors.message + ")");
  return JpegStream{std::move(job.out), job.headerEnd};
}

// The APP1 contents a file of image gets from params: the source's EXIF block with the
// thumbnail EXIF_Bitmap (where it fits), or nothing without EXIF_HasEXIFData.
std::vector<uint8_t> FileExifSegment(const TIEBitmap& image, const TIOParamsVals& params) {
  if (!params.EXIF_HasEXIFData) return {};
  std::vector<uint8_t> thumbnail;
  if (!params.EXIF_Bitmap.IsEmpty()) thumbnail = EncodeJpeg(params.EXIF_Bitmap, kThumbnailQuality);
  // A preview is no reason to fail a save: one too large for the segment is left out.
  if (thumbnail.size() > kMaxExifTiff) thumbnail.clear();
  return ExifSegment(
      BuildExifBlock(params.EXIF_Data, thumbnail, image.Width(), image.Height(), params.ICC_Converted));
}

// One marker segment, framed, appended to out; contents too long for a segment are left out.
void AppendSegment(std::vector<uint8_t>& out, int marker, std::initializer_list<std::span<const uint8_t>> parts) {
  size_t length = 2;  // counts itself
  for (const auto& part : parts) length += part.size();
  if (length > 0xFFFF) return;
  out.insert(out.end(), {0xFF, static_cast<uint8_t>(marker), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
}

// The segments a file of image gets from params after the file header: EXIF, then the source's
// XMP (corrected, with its extension parts) and IPTC records. No colour profile: the picture is
// sRGB, which an untagged JPEG means.
std::vector<uint8_t> FileSegments(const TIEBitmap& image, const TIOParamsVals& params) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> exif = FileExifSegment(image, params);
  if (!exif.empty()) AppendSegment(out, JPEG_APP0 + 1, {exif});
  if (!params.XMP_Data.empty()) {
    const std::string packet = SavedXmpPacket(params.XMP_Data, image.Width(), image.Height(), params.ICC_Converted);
    AppendSegment(out, JPEG_APP0 + 1,
                  {kXmpHeader, std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size())});
    for (const auto& part : params.XMP_Extended) AppendSegment(out, JPEG_APP0 + 1, {kExtendedXmpHeader, part});
  }
  if (!params.IPTC_Data.empty()) {
    const size_t size = params.IPTC_Data.size();
    const uint8_t resource[12] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, static_cast<uint8_t>(size >> 24),
                                  static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                                  static_cast<uint8_t>(size)};
    const uint8_t pad[1] = {0};
    AppendSegment(out, JPEG_APP0 + 13,
                  {kPhotoshopHeader, resource, params.IPTC_Data, std::span(pad, size % 2)});
  }
  return out;
}

// The file of a stream encoded without EXIF, with the segments where libjpeg puts an APP1 when
// it writes the marker itself: the same bytes as the one-pass encoding.
void WriteJpegFile(const std::string& path, const JpegStream& stream, std::span<const uint8_t> segments) {
  const std::span<const uint8_t> bytes = stream.bytes.Bytes();
  if (segments.empty()) {
    WriteBytes(path, bytes);
    return;
  }
  WriteBytes(path, {bytes.first(stream.headerEnd), segments, bytes.subspan(stream.headerEnd)});
}

void WriteJpeg(const std::string& path, const TIEBitmap& bitmap, const TIOParamsVals& params) {
  const std::vector<uint8_t> segments = FileSegments(bitmap, params);
  WriteJpegFile(path, EncodeJpegToBuffer(bitmap, params.JPEG_Quality, params.DpiX, params.DpiY, {}), segments);
}

// The pixels do not depend on the EXIF fields that complete changes: they are encoded on a
// thread of their own while the calling thread, with the remaining worker threads, runs complete
// and builds the EXIF block. Failures surface in the order of the one-pass save: complete's
// exception unchanged, then the EXIF block's, then the encoder's, both naming the file.
void SaveJpegCompleting(const std::string& path, const TIEBitmap& bitmap, TIOParamsVals& params,
                        const CompleteParams& complete) {
  const int quality = params.JPEG_Quality, dpiX = params.DpiX, dpiY = params.DpiY;
  // Taken before complete allocates anything, so that a block freed by the last operation on
  // the image is still there to serve it. Should it fail, the encoder asks again and reports.
  ByteBuffer room;
  try {
    room.Reserve(StreamRoom(bitmap));
  } catch (const std::bad_alloc&) {
  }
  JpegStream stream;
  std::exception_ptr encodeError;
  auto encode = [&, cancel = CurrentCancelFlag()] {
    const CancelScope scope(cancel);
    try {
      stream = EncodeJpegToBuffer(bitmap, quality, dpiX, dpiY, {}, std::move(room));
    } catch (...) {
      encodeError = std::current_exception();
    }
  };
  std::vector<uint8_t> segments;
  std::exception_ptr exifError;
  const int threads = WorkerThreads();
  {
    std::jthread encoder;
    if (threads > 1) encoder = std::jthread(encode);
    ScopedWorkerThreads others(threads - 1);
    complete(params);
    try {
      segments = FileSegments(bitmap, params);
    } catch (...) {
      exifError = std::current_exception();
    }
  }
  if (threads <= 1) encode();
  WriteFileAtomically(path, [&](const std::string& tempPath) {
    if (exifError) std::rethrow_exception(exifError);
    if (encodeError) std::rethrow_exception(encodeError);
    WriteJpegFile(tempPath, stream, segments);
  });
}

}  // namespace

void UseGreyJpegBands(bool use) { greyBands = use; }

std::vector<uint8_t> EncodeJpeg(const TIEBitmap& image, int quality, int dpiX, int dpiY,
                                std::span<const uint8_t> exifTiff) {
  const JpegStream stream = EncodeJpegToBuffer(image, quality, dpiX, dpiY, ExifSegment(exifTiff));
  return {stream.bytes.Bytes().begin(), stream.bytes.Bytes().end()};
}

ImageCodec JpegCodec() {
  return ImageCodec{.name = "JPEG",
                    .extensions = {".jpg", ".jpeg"},
                    .sniff = SniffJpeg,
                    .read = ReadJpeg,
                    .write = WriteJpeg,
                    .saveCompleting = SaveJpegCompleting,
                    .maxSide = JPEG_MAX_DIMENSION,
                    .exifThumbnail = true};
}

}  // namespace mondoray
