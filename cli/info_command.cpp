// mondoray-cli info [--json] FILE...: what the program reads from each file, as key: value lines
// or as JSON.

#include <iostream>
#include <optional>
#include <sstream>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/usage_error.h"
#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"

namespace mondoray::cli {

namespace {

void PrintInfoHelp() {
  std::cout << "Usage: mondoray-cli info [--json] FILE...\n\n"
               "Loads each file and prints, one block per file:\n"
               "  file, format, width, height, pixel_format,\n"
               "  jpeg_quality (JPEG only: estimated from the quantisation tables, or none),\n"
               "  exif (yes/no), thumbnail (WxH of the EXIF thumbnail, or none).\n"
               "A file that cannot be read is reported and the others are still shown;\n"
               "the exit code is then 1.\n\n"
               "Options:\n"
               "  --json  the same facts as one JSON object (a JSON array of them for several\n"
               "          files): jpeg_quality a number or null, exif true or false, thumbnail\n"
               "          {\"width\", \"height\"} or null; a file that cannot be read is\n"
               "          {\"file\", \"error\"}. A name that is not UTF-8 has U+FFFD for its\n"
               "          stray bytes and all its bytes in hex under file_hex.\n";
}

// The jpeg flag is kept apart from quality. A JPEG whose estimate gives nothing still prints
// jpeg_quality as none or null, while other formats print no such key at all.
struct Facts {
  std::string format;
  int width, height;
  std::string pixelFormat;
  bool jpeg;
  std::optional<int> quality;
  bool exif;
  std::optional<std::pair<int, int>> thumbnail;
};

Facts Read(const std::string& path) {
  Bitmap bitmap;
  FileInfo params;
  // The file is read once, and its bytes serve both the decoding and the quality estimate.
  const ByteBuffer data = ReadFileBytes(path);
  LoadFromMemory(data.Bytes(), path, bitmap, params);
  // Warnings go to standard error, so standard output holds only the facts.
  if (!params.loadWarning.empty()) std::cerr << "mondoray-cli: warning: " << path << ": " << params.loadWarning << '\n';
  Facts facts{params.fileType, bitmap.Width(), bitmap.Height(), std::string(PixelFormatName(bitmap.Format())),
              params.fileType == "JPEG", std::nullopt, params.hasExif, std::nullopt};
  if (facts.jpeg) facts.quality = EstimateJpegQuality(data.Bytes());
  // A thumbnail is reported only when the EXIF thumbnail is not empty.
  if (!params.exifThumbnail.IsEmpty()) facts.thumbnail = {params.exifThumbnail.Width(), params.exifThumbnail.Height()};
  return facts;
}

std::string Text(const std::string& path, const Facts& f) {
  std::ostringstream out;
  out << "file: " << path << '\n'
      << "format: " << f.format << '\n'
      << "width: " << f.width << '\n'
      << "height: " << f.height << '\n'
      << "pixel_format: " << f.pixelFormat << '\n';
  // Only JPEG files get this line.
  if (f.jpeg) out << "jpeg_quality: " << (f.quality ? std::to_string(*f.quality) : "none") << '\n';
  out << "exif: " << (f.exif ? "yes" : "no") << '\n' << "thumbnail: ";
  if (f.thumbnail)
    out << f.thumbnail->first << 'x' << f.thumbnail->second << '\n';
  else
    out << "none\n";
  return out.str();
}

nlohmann::ordered_json Json(const std::string& path, const Facts& f) {
  // ordered_json keeps insertion order, so the keys come out in the same order as the text lines.
  nlohmann::ordered_json object;
  // SetName adds file_hex when the name is not valid UTF-8.
  SetName(object, "file", path);
  object["format"] = f.format;
  object["width"] = f.width;
  object["height"] = f.height;
  object["pixel_format"] = f.pixelFormat;
  if (f.jpeg) object["jpeg_quality"] = OrNull(f.quality);
  object["exif"] = f.exif;
  object["thumbnail"] = f.thumbnail ? nlohmann::ordered_json{{"width", f.thumbnail->first}, {"height", f.thumbnail->second}}
                                    : nlohmann::ordered_json();
  return object;
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
  bool json = false, filesOnly = false;
  std::vector<std::string> files;
  for (const std::string& a : args) {
    // An argument that does not start with "--" is a file, which includes "-" and "-x". After "--"
    // every argument is a file.
    if (filesOnly || a.rfind("--", 0) != 0) {
      // "-h" is help only before "--", so `info -- -h` reads a file named -h.
      if (a == "-h" && !filesOnly) {
        PrintInfoHelp();
        return kExitOk;
      }
      files.push_back(a);
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "--help") {
      PrintInfoHelp();
      return kExitOk;
    } else if (a == "--json") {
      json = true;
    } else {
      throw UsageError("unknown option \"" + a + "\"; see `mondoray-cli info --help`");
    }
  }
  if (files.empty()) throw UsageError("info needs at least one FILE; usage: mondoray-cli info [--json] FILE...");
  // With --json every file gives one element, so the array lines up with the arguments.
  const bool array = json && files.size() > 1;
  bool failed = false, printed = false;
  if (array) std::cout << "[\n";
  for (const std::string& path : files) {
    std::string error;
    std::optional<Facts> facts;
    // Only ImageFileError and bad_alloc are caught here; any other exception leaves RunInfo.
    try {
      facts = Read(path);
    } catch (const ImageFileError& e) {
      error = e.what();
    } catch (const std::bad_alloc&) {
      error = path + ": not enough memory to read the image";
    }
    if (!error.empty()) {
      std::cerr << "mondoray-cli: " << error << '\n';
      failed = true;
    }
    // With --json a file that failed still gets an object with its error. In text mode it prints
    // nothing to standard output.
    if (json) {
      nlohmann::ordered_json object;
      if (facts) {
        object = Json(path, *facts);
      } else {
        SetName(object, "file", path);
        object["error"] = error;
      }
      // ",\n" goes before every element but the first, and array elements are indented. The flush
      // shows each file's result as soon as it is done.
      std::cout << (printed ? ",\n" : "") << (array ? "  " : "") << JsonLine(object) << (array ? "" : "\n")
                << std::flush;
      printed = true;
    } else if (facts) {
      // A blank line separates the text blocks.
      std::cout << (printed ? "\n" : "") << Text(path, *facts) << std::flush;
      printed = true;
    }
  }
  if (array) std::cout << "\n]\n";
  // Every file is tried before the exit code reports any failure.
  return failed ? kExitFailed : kExitOk;
}

}  // namespace mondoray::cli
