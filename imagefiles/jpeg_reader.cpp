// The JPEG codec's reader: libjpeg's decoder (two at once on a large single-scan picture), with
// the conversion from the file's profile to sRGB behind it; jpeg_metadata.cpp takes the segments.

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <jerror.h>

#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/exif_orientation.h"
#include "imagefiles/jpeg_internal.h"
#include "imagefiles/jpeg_metadata.h"

namespace mondoray::jpeg {

namespace {

// Progressive files of ordinary encoders have about ten scans; thousands of tiny scans are
// a way to make decoding take unbounded time.
constexpr int kMaxScans = 500;
// Images from this size are decoded while another core faults their pages in.
constexpr size_t kPrefaultFrom = size_t{16} << 20;

void OnJpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "the image has more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

// Converts the rows the decoder has finished from the file's profile to sRGB on another core
// while it decodes the next ones: the decoder runs alone, and the conversion costs nothing then.
class ConvertBehind {
 public:
  ConvertBehind(const SrgbRowConverter& converter, Bitmap& bitmap)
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

  void Run(const SrgbRowConverter& converter, Bitmap& bitmap) {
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
void DecodeBottom(BottomPart& part, std::span<const uint8_t> data, J_COLOR_SPACE space, Bitmap& bitmap, int first) {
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
void CmykRowToRGB(const uint8_t* cmyk, Rgb* rgb, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    auto paper = [&](int i) { return inverted ? cmyk[i] : 255 - cmyk[i]; };
    const int k = paper(3);
    rgb[x].r = static_cast<uint8_t>((paper(0) * k + 127) / 255);
    rgb[x].g = static_cast<uint8_t>((paper(1) * k + 127) / 255);
    rgb[x].b = static_cast<uint8_t>((paper(2) * k + 127) / 255);
  }
}

// Everything that may longjmp runs here; objects with destructors live in the caller's frame.
bool DecodeStream(JpegReadJob& job, std::span<const uint8_t> data, Bitmap& bitmap, std::vector<uint8_t>& cmykRow,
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
      cinfo.out_color_space = JCS_EXT_BGR;  // the byte order of PixelFormat::Rgb24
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
  if (!bitmap.Allocate(width, height, layout == Layout::Gray ? PixelFormat::Grey8 : PixelFormat::Rgb24)) {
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
std::vector<uint8_t> DecodeJpeg(std::span<const uint8_t> data, Bitmap& bitmap, Density& density,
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

}  // namespace

void ReadJpeg(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  Density density;
  JpegMetadata metadata;
  std::vector<uint8_t> exifTiff = DecodeJpeg(data, bitmap, density, params.loadWarning, &metadata);
  params.fileType = "JPEG";
  TakeMetadata(metadata, params);
  params.dpiX = density.x;
  params.dpiY = density.y;
  if (exifTiff.empty()) return;
  const std::optional<ExifContents> exif = ReadExifBlock(exifTiff);
  if (!exif) return;
  params.hasExif = true;
  params.exifData = std::move(exifTiff);
  if (!exif->thumbnail.empty()) {
    try {
      Density ignored;
      std::string thumbnailWarning;  // the thumbnail is replaced on saving
      DecodeJpeg(exif->thumbnail, params.exifThumbnail, ignored, thumbnailWarning);
      ApplyExifOrientation(params.exifThumbnail, exif->orientation);
    } catch (const CodecError&) {
      params.exifThumbnail.FreeImage();  // a damaged thumbnail is no reason to refuse the picture
    }
  }
  ApplyExifOrientation(bitmap, exif->orientation);
  if (exif->orientation >= 5) std::swap(params.dpiX, params.dpiY);
}

}  // namespace mondoray::jpeg
