// The JPEG codec's writer: libjpeg's encoder, or the band encoder for grey pictures, into
// memory; the metadata segments (jpeg_metadata.cpp) go in after the file header. A colour picture
// whose pixels are all grey is coded as one component from its rows as they are, without a grey
// copy, where the options ask for it.

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <jerror.h>

#include "engine/byte_buffer.h"
#include "engine/byte_tables.h"
#include "engine/cancel.h"
#include "engine/parallel_rows.h"
#include "imagefiles/atomic_file.h"
#include "imagefiles/jpeg_codec.h"
#include "imagefiles/jpeg_grey_bands.h"
#include "imagefiles/jpeg_internal.h"
#include "imagefiles/jpeg_metadata.h"

namespace mondoray {

namespace jpeg {

namespace {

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

// Everything up to the first row, of one component when grey, else of three; the caller has set
// the jump target.
void StartStream(JpegWriteJob& job, const Bitmap& image, bool grey, int quality, int dpiX, int dpiY,
                 std::span<const uint8_t> app1) {
  jpeg_compress_struct& cinfo = job.cinfo;
  cinfo.err = &job.errors.manager;
  jpeg_create_compress(&cinfo);
  job.destination.manager.init_destination = StartBuffer;
  job.destination.manager.empty_output_buffer = GrowBuffer;
  job.destination.manager.term_destination = FinishBuffer;
  job.destination.out = &job.out;
  cinfo.dest = &job.destination.manager;

  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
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

enum class Encoded { Done, Failed, Colour };

// greyRow: room for a row of grey, to code a Rgb24 image as one component from its rows as they
// come; Colour at the first pixel that is not grey. Null: the image as its format is.
Encoded EncodeStream(JpegWriteJob& job, const Bitmap& image, uint8_t* greyRow, int quality, int dpiX, int dpiY,
                     std::span<const uint8_t> app1) {
  if (setjmp(job.errors.jump)) return Encoded::Failed;
  StartStream(job, image, greyRow || image.Format() == PixelFormat::Grey8, quality, dpiX, dpiY, app1);
  jpeg_compress_struct& cinfo = job.cinfo;
  while (cinfo.next_scanline < cinfo.image_height) {
    if (cinfo.next_scanline % kCancelRows == 0) ThrowIfCancelled();
    JSAMPROW row = const_cast<uint8_t*>(image.GetScanLine(static_cast<int>(cinfo.next_scanline)));
    if (greyRow) {
      if (!GreyChannel(row, static_cast<size_t>(image.Width()), greyRow)) return Encoded::Colour;
      row = greyRow;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return Encoded::Done;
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
bool WriteGreyHeader(JpegWriteJob& job, const Bitmap& image, bool oneComponent, int quality, int dpiX, int dpiY,
                     std::span<const uint8_t> app1, JpegGreyTables& tables) {
  if (setjmp(job.errors.jump)) return false;
  StartStream(job, image, oneComponent, quality, dpiX, dpiY, app1);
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

// A whole stream, where its file header ends (the place of an APP1 segment), and its components.
struct JpegStream {
  ByteBuffer bytes;
  size_t headerEnd = 0;
  int components = 0;
};

// Room for a stream of as many bytes as the pixels: only the memory written is claimed, and a
// block of an image freed earlier can serve it, whose pages need no first-touch faults.
size_t StreamRoom(const Bitmap& image) {
  return static_cast<size_t>(image.RowLen()) * static_cast<size_t>(image.Height()) + (size_t{1} << 16);
}

// out may bring the room already; channels as WriteOptions::channels.
JpegStream EncodeJpegToBuffer(const Bitmap& image, int quality, int dpiX, int dpiY, std::span<const uint8_t> app1,
                              Channels channels, ByteBuffer out = {}) {
  if (image.IsEmpty()) throw CodecError("there is no image to write");
  // JPEG holds 8-bit grey or colour; other formats, and grey where three channels are asked for,
  // are written through a converted copy.
  Bitmap converted;
  const Bitmap* source = &image;
  const PixelFormat f = image.Format();
  const PixelFormat target = channels == Channels::Rgb || (f != PixelFormat::Grey8 && f != PixelFormat::Bilevel &&
                                                           f != PixelFormat::Grey16 && f != PixelFormat::Float32)
                                 ? PixelFormat::Rgb24
                                 : PixelFormat::Grey8;
  if (f != target) {
    converted.AssignImage(image);
    converted.SetPixelFormat(target);
    source = &converted;
  }
  // The encoders find out whether a colour picture is all grey from the rows they code, and start
  // again in colour at the first pixel that is not.
  const bool greyFromColour = channels == Channels::Auto && target == PixelFormat::Rgb24;
  out.Reserve(StreamRoom(*source) + app1.size());
  quality = std::clamp(quality, 1, 100);
  if (greyBands.load(std::memory_order_relaxed) && GreyBandsAvailable()) {
    JpegWriteJob header;
    header.out = std::move(out);
    SetUpErrors(header.errors);
    JpegGreyTables tables;
    const bool grey = greyFromColour || target == PixelFormat::Grey8;
    if (WriteGreyHeader(header, *source, grey, quality, dpiX, dpiY, app1, tables) &&
        AppendGreyJpegScan(*source, tables, header.out))
      return JpegStream{std::move(header.out), header.headerEnd, tables.components};
    out = std::move(header.out);
    out.SetSize(0);
  }
  std::vector<uint8_t> greyRow(greyFromColour ? static_cast<size_t>(source->Width()) : 0);
  for (uint8_t* grey = greyRow.empty() ? nullptr : greyRow.data();; grey = nullptr) {
    JpegWriteJob job;
    job.out = std::move(out);
    SetUpErrors(job.errors);
    const Encoded encoded = EncodeStream(job, *source, grey, quality, dpiX, dpiY, app1);
    if (encoded == Encoded::Failed)
      throw CodecError(std::string("writing the JPEG failed (") + job.errors.message + ")");
    if (encoded == Encoded::Done) return JpegStream{std::move(job.out), job.headerEnd, job.cinfo.num_components};
    out = std::move(job.out);
    out.SetSize(0);
  }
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

}  // namespace

int WriteJpeg(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options) {
  const std::vector<uint8_t> segments = FileSegments(bitmap, params);
  const JpegStream stream =
      EncodeJpegToBuffer(bitmap, options.jpegQuality, params.dpiX, params.dpiY, {}, options.channels);
  WriteJpegFile(path, stream, segments);
  return stream.components;
}

// The pixels do not depend on the EXIF fields that complete changes: they are encoded on a
// thread of their own while the calling thread, with the remaining worker threads, runs complete
// and builds the EXIF block. Failures surface in the order of the one-pass save: complete's
// exception unchanged, then the EXIF block's, then the encoder's, both naming the file.
int SaveJpegCompleting(const std::string& path, const Bitmap& bitmap, FileInfo& params, const WriteOptions& options,
                       const CompleteParams& complete) {
  const int quality = options.jpegQuality, dpiX = params.dpiX, dpiY = params.dpiY;
  const Channels channels = options.channels;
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
      stream = EncodeJpegToBuffer(bitmap, quality, dpiX, dpiY, {}, channels, std::move(room));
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
  return stream.components;
}

}  // namespace jpeg

void UseGreyJpegBands(bool use) { jpeg::greyBands = use; }

std::vector<uint8_t> EncodeJpeg(const Bitmap& image, int quality, int dpiX, int dpiY,
                                std::span<const uint8_t> exifTiff) {
  const jpeg::JpegStream stream =
      jpeg::EncodeJpegToBuffer(image, quality, dpiX, dpiY, jpeg::ExifSegment(exifTiff), Channels::Own);
  return {stream.bytes.Bytes().begin(), stream.bytes.Bytes().end()};
}

}  // namespace mondoray
