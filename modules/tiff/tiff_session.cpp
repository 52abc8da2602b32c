/*
 * TiffSession opens libtiff on memory instead of a file: reading from a span or writing into a
 * vector that grows as libtiff writes. The read, write and seek callbacks share one Memory offset.
 * Options installs per-handle error and warning handlers with the session as context. OnError
 * keeps the first error, which Fail appends to its message. OnWarning counts warnings only after
 * StartDecoding and keeps data-ran-out warnings apart, so that DecodingWarnings can throw for
 * them. The process-wide handlers are turned off once per process.
 */
#include "modules/tiff/tiff_session.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "engine/global_settings.h"
#include "imagefiles/codec.h"

namespace mondoray {

namespace {

// Messages libtiff raises before a handle exists go to the process-wide handlers.
void SilenceGlobalHandlers() {
  // call_once keeps concurrent sessions from resetting the process-wide handlers at the same time.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// Frees the open options even when Open throws.
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

}  // namespace

// Only the first error is formatted and kept; vsnprintf cuts it at 511 characters. Returning 1
// tells libtiff the message was handled.
int TiffSession::OnError(TIFF*, void* self, const char* module, const char* format, va_list args) {
  auto* session = static_cast<TiffSession*>(self);
  if (session->firstError_.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    session->firstError_ = module && *module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int TiffSession::OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args) {
  auto* session = static_cast<TiffSession*>(self);
  // Warnings raised before StartDecoding, while tags are read, are dropped.
  if (!session->decoding_) return 1;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  const std::string warning = module && *module ? std::string(module) + ": " + text : std::string(text);
  // The fax decoders ("Premature EOF at line ...") and the JPEG one ("Premature end of JPEG
  // file") only warn when the data runs out, and fill the rest of the strip.
  std::string lower = warning;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The test is case-insensitive, so "premature e" matches both "Premature EOF" and "Premature
  // end".
  if (lower.find("premature e") != std::string::npos) {
    if (session->dataEnd_.empty()) session->dataEnd_ = warning;
  } else if (session->warnings_++ == 0) {
    session->firstWarning_ = warning;
  }
  return 1;
}

std::string TiffSession::DecodingWarnings() const {
  if (!dataEnd_.empty()) throw CodecError("the image data ends before the picture is complete (" + dataEnd_ + ")");
  // Three warnings give "first (and 2 more warnings)".
  if (warnings_ > 1) return firstWarning_ + " (and " + std::to_string(warnings_ - 1) + " more warnings)";
  return firstWarning_;
}

TIFFOpenOptions* TiffSession::Options() {
  SilenceGlobalHandlers();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) throw CodecError("cannot start the TIFF library");
  // No single buffer needs more than the largest allowed picture at 8 bytes per pixel.
  const int64_t limit = std::max<int64_t>(Settings().maxPixels * 8, 16 << 20);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limit));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
  return options;
}

TiffSession::TiffSession(std::span<const uint8_t> data) : memory_{data, nullptr, 0} { Open("rm", "not a readable TIFF file"); }

TiffSession::TiffSession(std::vector<uint8_t>& out) : memory_{{}, &out, 0} { Open("wm", "cannot start writing the TIFF"); }

void TiffSession::Open(const char* mode, const std::string& failure) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(Options());
  auto read = [](thandle_t h, tdata_t buffer, tmsize_t size) -> tmsize_t {
    auto* m = static_cast<Memory*>(h);
    const std::span<const uint8_t> bytes = m->Bytes();
    // Reads at or past the end return 0 bytes, and libtiff reports the shortfall.
    if (size <= 0 || m->offset >= bytes.size()) return 0;
    const size_t n = std::min<uint64_t>(static_cast<uint64_t>(size), bytes.size() - m->offset);
    std::memcpy(buffer, bytes.data() + m->offset, n);
    m->offset += n;
    return static_cast<tmsize_t>(n);
  };
  auto write = [](thandle_t h, tdata_t buffer, tmsize_t size) -> tmsize_t {
    auto* m = static_cast<Memory*>(h);
    if (!m->output || size < 0) return 0;
    try {
      // The output grows to cover offset + size; a gap left by seeking past the end is zero-filled
      // by resize.
      if (m->offset + static_cast<uint64_t>(size) > m->output->size()) m->output->resize(m->offset + size);
    } catch (const std::bad_alloc&) {
      return 0;  // libtiff reports a write error; no exception may cross its C frames
    }
    std::memcpy(m->output->data() + m->offset, buffer, static_cast<size_t>(size));
    m->offset += static_cast<uint64_t>(size);
    return size;
  };
  auto seek = [](thandle_t h, toff_t offset, int whence) -> toff_t {
    auto* m = static_cast<Memory*>(h);
    // SEEK_END counts from the output's current size when writing, or from the input's size when
    // reading.
    const uint64_t base = whence == SEEK_CUR ? m->offset : whence == SEEK_END ? m->Bytes().size() : 0;
    // Offsets wrap in toff_t; anything past the end just reads nothing.
    m->offset = base + offset;
    return m->offset;
  };
  // Closing does nothing because the memory belongs to the caller; map returns 0, so libtiff never
  // maps.
  auto close = [](thandle_t) { return 0; };
  auto size = [](thandle_t h) -> toff_t { return static_cast<Memory*>(h)->Bytes().size(); };
  auto map = [](thandle_t, tdata_t*, toff_t*) { return 0; };
  auto unmap = [](thandle_t, tdata_t, toff_t) {};
  // "m": the bytes go through the procedures, never through a map.
  tif_ = TIFFClientOpenExt("memory", mode, &memory_, read, write, seek, close, size, map, unmap, options.get());
  if (!tif_) Fail(failure);
}

// Flushes, then closes, and clears tif_ so the destructor does not close again; if the flush
// fails, Fail throws and the destructor closes the handle.
void TiffSession::Finish() {
  if (!TIFFFlush(tif_)) Fail("writing the TIFF failed");
  TIFFClose(tif_);
  tif_ = nullptr;
}

TiffSession::~TiffSession() {
  if (tif_) TIFFClose(tif_);
}

void TiffSession::Fail(const std::string& what) const {
  throw CodecError(firstError_.empty() ? what : what + " (" + firstError_ + ")");
}

}  // namespace mondoray
