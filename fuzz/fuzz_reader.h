#pragma once
// Shared body of the fuzz targets: one reader on arbitrary bytes. A clean CodecError is a
// correct answer; anything else (crash, leak, other exception, hang) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/global_settings.h"
#include "imagefiles/codec.h"
#include "imagefiles/codec_module.h"

namespace mondoray::fuzz {

inline int RunReader(const ImageCodec& codec, const uint8_t* data, size_t size) {
  // A lower pixel limit keeps each run inside libFuzzer's memory budget; the limit's checks
  // are the same at any value.
  Settings().maxPixels = 16 * 1000 * 1000;
  Bitmap bitmap;
  FileInfo params;
  try {
    codec.read(std::span<const uint8_t>(data, size), bitmap, params, ReadOptions{});
  } catch (const CodecModuleError& e) {
    // A broken build, not a finding: without its module no input would reach the reader.
    std::fprintf(stderr, "%s\n", e.what());
    std::abort();
  } catch (const Error&) {
  }
  return 0;
}

}  // namespace mondoray::fuzz
