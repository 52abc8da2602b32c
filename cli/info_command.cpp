// mondoray-cli info FILE...: what the program reads from each file, as key: value lines.

#include <iostream>
#include <optional>
#include <sstream>

#include "cli/commands.h"
#include "cli/usage_error.h"
#include "engine/errors.h"
#include "imagefiles/atomic_file.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"

namespace mondoray::cli {

namespace {

void PrintInfoHelp() {
  std::cout << "Usage: mondoray-cli info FILE...\n\n"
               "Loads each file and prints, one block per file:\n"
               "  file, format, width, height, pixel_format,\n"
               "  jpeg_quality (JPEG only: estimated from the quantisation tables, or none),\n"
               "  exif (yes/no), thumbnail (WxH of the EXIF thumbnail, or none).\n"
               "A file that cannot be read is reported and the others are still shown;\n"
               "the exit code is then 1.\n";
}

std::string Info(const std::string& path) {
  TIEBitmap bitmap;
  TIOParamsVals params;
  const ByteBuffer data = ReadFileBytes(path);
  LoadFromMemory(data.Bytes(), path, bitmap, params);
  std::optional<int> quality;
  if (params.FileType == "JPEG") quality = EstimateJpegQuality(data.Bytes());
  if (!params.LoadWarning.empty()) std::cerr << "mondoray-cli: warning: " << path << ": " << params.LoadWarning << '\n';

  std::ostringstream out;
  out << "file: " << path << '\n'
      << "format: " << params.FileType << '\n'
      << "width: " << bitmap.Width() << '\n'
      << "height: " << bitmap.Height() << '\n'
      << "pixel_format: " << PixelFormatName(bitmap.PixelFormat()) << '\n';
  if (params.FileType == "JPEG") out << "jpeg_quality: " << (quality ? std::to_string(*quality) : "none") << '\n';
  out << "exif: " << (params.EXIF_HasEXIFData ? "yes" : "no") << '\n' << "thumbnail: ";
  if (params.EXIF_Bitmap.IsEmpty())
    out << "none\n";
  else
    out << params.EXIF_Bitmap.Width() << 'x' << params.EXIF_Bitmap.Height() << '\n';
  return out.str();
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      PrintInfoHelp();
      return kExitOk;
    }
  if (args.empty()) throw UsageError("info needs at least one FILE; usage: mondoray-cli info FILE...");
  bool failed = false, printed = false;
  for (const std::string& path : args) {
    try {
      const std::string block = Info(path);
      std::cout << (printed ? "\n" : "") << block << std::flush;
      printed = true;
    } catch (const ImageFileError& e) {
      std::cerr << "mondoray-cli: " << e.what() << '\n';
      failed = true;
    } catch (const std::bad_alloc&) {
      std::cerr << "mondoray-cli: " << path << ": not enough memory to read the image\n";
      failed = true;
    }
  }
  return failed ? kExitFailed : kExitOk;
}

}  // namespace mondoray::cli
