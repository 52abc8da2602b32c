#include <gtest/gtest.h>
// Inputs the fuzz targets once broke a reader with, kept so it stays mended. Each file is
// named after the reader it was found against ("tiff_...", "bmp_...") and must be read or
// refused with a clean error.

#include <filesystem>

#include "imagefiles/codec_module.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"

namespace mondoray {
namespace {

TEST(FuzzRegressions, EveryKeptInputIsReadOrRefusedCleanly) {
  namespace fs = std::filesystem;
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(MONDORAY_FUZZ_REGRESSIONS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') continue;
    const ImageCodec* codec = nullptr;
    for (const ImageCodec& c : Codecs()) {
      std::string prefix(c.name);
      for (char& ch : prefix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (name.rfind(prefix + "_", 0) == 0) codec = &c;
    }
    ASSERT_NE(codec, nullptr) << name << " names no reader";
    const std::vector<uint8_t> data = ReadWholeFile(entry.path().string());
    Bitmap image;
    FileInfo params;
    try {
      codec->read(data, image, params, ReadOptions{});
    } catch (const CodecModuleError& e) {
      ADD_FAILURE() << name << " never reached its reader: " << e.what();
    } catch (const CodecError&) {
    }
    ++checked;
  }
  SUCCEED() << checked << " inputs";
}

}  // namespace
}  // namespace mondoray
