#pragma once
// Opening libtiff with its messages captured: nothing reaches stderr, and the first error
// becomes the cause of the CodecError a failed call throws.

#include <tiffio.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

class TiffSession {
 public:
  // Reads the TIFF held in data (which must outlive the session).
  explicit TiffSession(std::span<const uint8_t> data);
  // Writes a TIFF into out (which must outlive the session); complete after Finish().
  explicit TiffSession(std::vector<uint8_t>& out);
  ~TiffSession();
  TiffSession(const TiffSession&) = delete;
  TiffSession& operator=(const TiffSession&) = delete;

  TIFF* Handle() const { return tif_; }
  // Writes what is pending of a TIFF being written and closes it; throws CodecError on failure.
  void Finish();
  // Throws CodecError with what (e.g. "corrupt TIFF data") and libtiff's first error message.
  [[noreturn]] void Fail(const std::string& what) const;

  // Warnings count from here on: the ones libtiff raises while it decodes pixels are about
  // damaged data, unlike those about the directory's tags before.
  void StartDecoding() { decoding_ = true; }
  // After decoding: throws CodecError when a decoder warned that the data ended before the
  // picture did (libtiff then fills the rest); otherwise the first warning, with the count of
  // the others, or "".
  std::string DecodingWarnings() const;

 private:
  // The bytes libtiff works on: the input read, or the output grown as libtiff writes.
  struct Memory {
    std::span<const uint8_t> input;
    std::vector<uint8_t>* output = nullptr;
    uint64_t offset = 0;
    std::span<const uint8_t> Bytes() const { return output ? std::span<const uint8_t>(*output) : input; }
  };
  static int OnError(TIFF*, void* self, const char* module, const char* format, va_list args);
  static int OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args);
  TIFFOpenOptions* Options();
  // Opens memory_ with mode ("rm" or "wm"); failure is what Fail says when libtiff refuses.
  void Open(const char* mode, const std::string& failure);

  Memory memory_;
  std::string firstError_;
  bool decoding_ = false;
  std::string dataEnd_;  // the warning that the data ended early
  std::string firstWarning_;
  int warnings_ = 0;
  TIFF* tif_ = nullptr;
};

void ReadTiff(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);
int WriteTiff(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options);

}  // namespace mondoray
