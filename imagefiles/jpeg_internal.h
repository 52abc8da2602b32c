#pragma once
// What the JPEG codec's files share: libjpeg's error handling and the entry points the codec's
// table entry (jpeg_codec.cpp) names. Not for use outside the JPEG codec.

#include <csetjmp>
#include <cstdint>
#include <span>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include "imagefiles/codec.h"

namespace mondoray::jpeg {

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

// Sets the handlers up and clears what they record.
void SetUpErrors(JpegErrors& errors);

bool SniffJpeg(std::span<const uint8_t> head);
// jpeg_reader.cpp
void ReadJpeg(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);
// jpeg_writer.cpp
int WriteJpeg(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options);
int SaveJpegCompleting(const std::string& path, const Bitmap& bitmap, FileInfo& params, const WriteOptions& options,
                       const CompleteParams& complete);

}  // namespace mondoray::jpeg
