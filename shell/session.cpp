#include "shell/session.h"

#include <optional>

#include "imagefiles/adjust_dpi.h"
#include "imagefiles/atomic_file.h"
#include "imagefiles/codec.h"
#include "imagefiles/exif_thumbnail.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"
#include "shell/file_names.h"

namespace mondoray {

void TSession::Open(const std::string& path) {
  // These options stay on for the rest of the run.
  Params.RAW_AutoAdjustColors = true;
  Params.RAW_UseCameraWB = true;

  // Read once, through the checks of ReadFileBytes, for the estimate and the picture.
  ByteBuffer data = ReadFileBytes(path);
  std::optional<int> quality;
  const std::string extension = LowerExtension(path);
  if (extension == ".jpg" || extension == ".jpeg") quality = EstimateJpegQuality(data.Bytes());

  // The picture loads into fresh storage and the old file information is set aside, so that
  // a failed load leaves the current picture and its EXIF data as they were.
  TIEBitmap loaded;
  TIOParamsVals previous;
  previous.SwapFileInfo(Params);
  try {
    LoadFromMemory(data.Bytes(), path, loaded, Params);
    FilteredAdjustDPI(loaded, Params);
  } catch (...) {
    Params.SwapFileInfo(previous);
    throw;
  }
  data = ByteBuffer();  // the conversion after the load does not need the file's bytes

  if (quality) Params.JPEG_Quality = *quality;
  FileName = path;
  OpenDir = FolderPart(path);
  if (SaveDir.empty()) SaveDir = OpenDir;
  MainImageProc.ClearAllUndo();
  view_.IEBitmap() = std::move(loaded);
  view_.Deselect();
  view_.Update();  // tells the window of the new picture
  if (AfterLoad) AfterLoad(MainImageProc);
}

void TSession::Save(const std::string& name) {
  const TIEBitmap& image = view_.IEBitmap();
  // The thumbnail is made while the writer encodes the pixels, where the format allows.
  SaveToFile(name, image, Params, [&image](TIOParamsVals& params) {
    params.EXIF_Bitmap.FreeImage();
    UpdateEXIFThumbnail(params, image, 160, -1, rfTriangle);
  });
  SaveDir = FolderPart(name);
}

}  // namespace mondoray
