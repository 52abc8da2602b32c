/*
 * Connects the format table to files. Loading picks a codec from the content and the extension,
 * runs its reader, converts to sRGB, and turns memory and Error failures into ImageFileError with
 * the bitmap emptied. Saving picks the codec from the extension alone, checks its size limit, and
 * writes through WriteFileAtomically. The completing SaveToFile lets a codec with saveCompleting
 * run complete itself; otherwise complete runs first, then the plain save.
 */
#include "imagefiles/image_io.h"

#include "imagefiles/atomic_file.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"

namespace mondoray {

void LoadFromMemory(std::span<const uint8_t> data, const std::string& name, Bitmap& bitmap, FileInfo& params,
                    const ReadOptions& options) {
  if (data.empty()) throw ImageFileError(name, "the file is empty");
  // The extension hint is lowercased to match the lowercase extensions in the table.
  const ImageCodec* codec = CodecForFile(data, LowerExtension(name));
  // A matched codec that has no read function counts the same as no match.
  if (!codec || !codec->read) throw ImageFileError(name, "unknown image format");
  // Reset before reading so that no field from a previous file survives into this one.
  params = FileInfo();
  // A buffer of the same size and format would otherwise keep its old alpha channel.
  bitmap.FreeImage();
  try {
    codec->read(data, bitmap, params, options);
    // Once, at the edge: everything after the load works in sRGB.
    ConvertToSrgb(bitmap, params);
  } catch (const std::bad_alloc&) {
    bitmap.FreeImage();
    throw ImageFileError(name, "not enough memory to read the image");
  } catch (const Error& e) {
    bitmap.FreeImage();
    throw ImageFileError(name, e.what());
  }
}

void LoadFromFileAuto(const std::string& path, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  const ByteBuffer data = ReadFileBytes(path);
  LoadFromMemory(data.Bytes(), path, bitmap, params, options);
}

bool CanSaveExtension(const std::string& path) {
  const ImageCodec* codec = CodecForExtension(LowerExtension(path));
  return codec && codec->write;
}

bool SaveCarriesExifThumbnail(const std::string& path, const FileInfo& params) {
  const ImageCodec* codec = CodecForExtension(LowerExtension(path));
  return codec && codec->exifThumbnail && params.hasExif;
}

std::string SaveSizeProblem(const std::string& path, int width, int height) {
  const ImageCodec* codec = CodecForExtension(LowerExtension(path));
  // No limit applies to an unknown extension or to a maxSide of 0. For JPEG, whose maxSide is
  // JPEG_MAX_DIMENSION, a side one pixel longer yields the message.
  if (!codec || codec->maxSide == 0 || (width <= codec->maxSide && height <= codec->maxSide)) return {};
  return "the image is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than a " +
         std::string(codec->name) + " file holds (" + std::to_string(codec->maxSide) + " pixels a side)";
}

int SaveToFile(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options) {
  const ImageCodec* codec = CodecForExtension(LowerExtension(path));
  if (!codec || !codec->write)
    throw ImageFileError(path, "cannot write files with the extension \"" + LowerExtension(path) + "\"");
  if (bitmap.IsEmpty()) throw ImageFileError(path, "there is no image to write");
  // Every check comes before the atomic write starts, so a refused save touches no file.
  if (const std::string problem = SaveSizeProblem(path, bitmap.Width(), bitmap.Height()); !problem.empty())
    throw ImageFileError(path, problem);
  int channels = 0;
  // The codec writes to the temporary path it is given, and its channel count leaves the callback
  // through the captured variable.
  WriteFileAtomically(path,
                      [&](const std::string& tempPath) { channels = codec->write(tempPath, bitmap, params, options); });
  return channels;
}

int SaveToFile(const std::string& path, const Bitmap& bitmap, FileInfo& params, const WriteOptions& options,
               const CompleteParams& complete) {
  const ImageCodec* codec = CodecForExtension(LowerExtension(path));
  // Checked before complete runs, so an oversized picture fails without calling it.
  if (const std::string problem = SaveSizeProblem(path, bitmap.Width(), bitmap.Height()); !problem.empty())
    throw ImageFileError(path, problem);
  if (codec && codec->saveCompleting && !bitmap.IsEmpty())
    return codec->saveCompleting(path, bitmap, params, options, complete);
  // Reached for codecs without saveCompleting, for empty bitmaps and for unknown extensions.
  // complete has already run when the plain save then throws for a missing writer or an empty
  // image.
  complete(params);
  return SaveToFile(path, bitmap, params, options);
}

}  // namespace mondoray
