/*
 * Decodes the first picture of a WebP file into a bitmap the size of the canvas, and collects the
 * file's ICC profile, Exif and XMP. ReadWebp checks the signature and size, parses the chunks with
 * the demuxer in partial mode, and decodes the first frame's fragment into a temporary BGR or BGRA
 * buffer. It then copies that buffer into the bitmap's colour rows and a separate alpha plane.
 * Check turns decoder status codes into CodecError, and DemuxDelete frees the demuxer on every
 * exit, including when a step throws. A file whose data ends after the first frame still loads,
 * with a warning.
 */
#include "modules/webp/webp_read.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "imagefiles/codec.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/webp_codec.h"

namespace mondoray {

namespace {

// Every truncation case uses this text, so a file cut short gets the same message wherever the cut
// is found.
constexpr const char* kDataEnds = "the image data ends before the picture is complete";

// VP8_STATUS_OK returns. Every status not named here, such as a bitstream error, is reported as
// corrupt data.
void Check(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return;
    case VP8_STATUS_NOT_ENOUGH_DATA: throw CodecError(kDataEnds);
    case VP8_STATUS_OUT_OF_MEMORY: throw CodecError("not enough memory to decode the picture");
    case VP8_STATUS_UNSUPPORTED_FEATURE: throw CodecError("the WebP file uses a feature the decoder does not support");
    default: throw CodecError("corrupt WebP data");
  }
}

// Lets the unique_ptr in ReadWebp free the demuxer however the function is left.
struct DemuxDelete {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// The first chunk of the type, pointing into the file's bytes; empty when there is none.
std::span<const uint8_t> FirstChunk(const WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator chunk;
  // Chunk number 1 asks for the first chunk of that type; a return of 0 means there is none.
  if (!WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) return {};
  const std::span<const uint8_t> bytes(chunk.chunk.bytes, chunk.chunk.size);
  // The span stays usable after the iterator is released, because it points into the bytes given
  // to the demuxer and not into the iterator.
  WebPDemuxReleaseChunkIterator(&chunk);
  return bytes;
}

void TakeMetadata(const WebPDemuxer* demux, FileInfo& params) {
  const std::span<const uint8_t> icc = FirstChunk(demux, "ICCP");
  // An absent chunk assigns an empty profile, so a profile left over from earlier is cleared.
  params.iccProfile.assign(icc.begin(), icc.end());
  std::span<const uint8_t> exif = FirstChunk(demux, "EXIF");
  // Some writers keep the JPEG segment's header in front of the TIFF structure.
  static constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Only the six-byte prefix is dropped; the rest is passed on as the TIFF structure.
  if (exif.size() >= 6 && std::memcmp(exif.data(), kExifHeader, 6) == 0) exif = exif.subspan(6);
  // The block is kept only when ReadExifBlock accepts it; otherwise hasExif and exifData stay as
  // they were.
  if (!exif.empty() && ReadExifBlock(exif)) {
    params.hasExif = true;
    params.exifData.assign(exif.begin(), exif.end());
  }
  const std::span<const uint8_t> xmp = FirstChunk(demux, "XMP ");
  params.xmpData.assign(xmp.begin(), xmp.end());
}

}  // namespace

void ReadWebp(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!WebpCodec().sniff(data)) throw CodecError("not a WebP file");
  // The size (an extended file's canvas) is checked before any chunk is parsed or pixel decoded.
  WebPBitstreamFeatures features;
  Check(WebPGetFeatures(data.data(), data.size(), &features));
  CheckImageSize(features.width, features.height);

  // Partial parsing tells data that ends early from damaged data.
  const WebPData bytes{data.data(), data.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemuxPartial(&bytes, &state));
  // A null demuxer with any state other than a parse error means the header itself was incomplete,
  // which is reported as data ending early.
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR)
    throw CodecError(state == WEBP_DEMUX_PARSE_ERROR ? "corrupt WebP data (damaged chunks)" : kDataEnds);
  // The canvas, not the first frame, sets the bitmap's size.
  const int canvasWidth = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const int canvasHeight = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));

  WebPIterator frame;
  // With the state at WEBP_DEMUX_DONE the whole file was parsed, so a missing frame means there is
  // none. In any other state the data stopped before the frame.
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
    throw CodecError(state == WEBP_DEMUX_DONE ? "the WebP file holds no picture" : kDataEnds);
  const std::span<const uint8_t> fragment(frame.fragment.bytes, frame.fragment.size);
  // These values are copied out before the iterator is released two lines below.
  const int x0 = frame.x_offset, y0 = frame.y_offset, width = frame.width, height = frame.height;
  const bool alpha = frame.has_alpha != 0, complete = frame.complete != 0;
  WebPDemuxReleaseIterator(&frame);
  // A partial parse can return a first frame whose data is cut off; only a complete frame is
  // decoded.
  if (!complete) throw CodecError(kDataEnds);
  // For example, a frame 60 pixels wide at x 150 on a 200-pixel canvas ends at 210 and is refused,
  // because the copy below would otherwise write past the bitmap's rows.
  if (x0 < 0 || y0 < 0 || width <= 0 || height <= 0 || x0 + width > canvasWidth || y0 + height > canvasHeight)
    throw CodecError("corrupt WebP data (the first frame lies outside the canvas)");

  WebPDecoderConfig config;
  // The call returns false when the linked libwebp does not match the decoder ABI of the headers.
  if (!WebPInitDecoderConfig(&config)) throw CodecError("the WebP library does not match the module");
  const int channels = alpha ? 4 : 3;
  const size_t stride = static_cast<size_t>(width) * channels;
  // There is one row per frame row, with 3 or 4 bytes per pixel: a frame 100 pixels wide with
  // alpha has a stride of 400.
  const LargeBuffer<uint8_t> pixels = AllocateLarge<uint8_t>(stride * height);
  config.options.use_threads = WorkerThreads() > 1;
  // This is blue-green-red byte order; the copy below moves these three bytes per pixel unchanged
  // into the Rgb24 rows.
  config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
  // The decoder writes into pixels instead of allocating its own output, so nothing has to be
  // freed through libwebp afterwards.
  config.output.is_external_memory = 1;
  config.output.u.RGBA = WebPRGBABuffer{pixels.get(), static_cast<int>(stride), stride * height};
  Check(WebPDecode(fragment.data(), fragment.size(), &config));

  // An animation's first frame may cover only a region of the canvas, which starts transparent.
  const bool covers = x0 == 0 && y0 == 0 && width == canvasWidth && height == canvasHeight;
  AllocateOrThrow(bitmap, canvasWidth, canvasHeight, PixelFormat::Rgb24);
  // An alpha plane is made when the frame has alpha or leaves part of the canvas uncovered; an
  // opaque frame that covers the whole canvas gets none.
  Bitmap* alphaChannel = alpha || !covers ? &bitmap.AlphaChannel() : nullptr;
  if (!covers) {
    // Colour and alpha both start at 0, so the canvas outside the frame stays transparent black.
    bitmap.Fill(0);
    alphaChannel->Fill(0);
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = pixels.get() + stride * y;
    // x0 counts pixels and each bitmap pixel has three bytes, so a frame at x0 = 10 starts 30
    // bytes into the row.
    uint8_t* d = bitmap.GetScanLine(y0 + y) + 3 * static_cast<size_t>(x0);
    if (!alpha) {
      std::memcpy(d, s, 3 * static_cast<size_t>(width));
      // A frame without alpha on a partly covered canvas is marked opaque inside its own
      // rectangle.
      if (alphaChannel) std::memset(alphaChannel->GetScanLine(y0 + y) + x0, 255, static_cast<size_t>(width));
      continue;
    }
    uint8_t* a = alphaChannel->GetScanLine(y0 + y) + x0;
    for (int x = 0; x < width; ++x) {
      // For x = 2 the colour comes from source bytes 8 to 10 and the alpha from byte 11.
      std::memcpy(d + 3 * x, s + 4 * x, 3);
      a[x] = s[4 * x + 3];
    }
  }
  if (alphaChannel) alphaChannel->SetFull(false);

  // Metadata is read from the same demuxer after the pixels; chunks the partial parse did not
  // reach are not found and count as absent.
  TakeMetadata(demux.get(), params);
  params.fileType = "WebP";
  // Any state other than done means the parse stopped early while the first frame was complete, so
  // the picture is kept and a warning is added.
  if (state != WEBP_DEMUX_DONE)
    params.loadWarning = "the file ends early: what follows the first picture (further frames or metadata) is missing";
}

}  // namespace mondoray
