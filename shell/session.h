#pragma once
// The open and save flows without their user interface. The desktop window and mondoray-cli
// both drive one TSession: it owns the picture being edited (in a headless view), its
// processor with the undo store, the file parameters, and the names the flows keep.
// The caller disables its image commands while Open runs and shows the exceptions it throws.

#include <functional>
#include <string>

#include "engine/image_proc.h"
#include "engine/image_view.h"
#include "imagefiles/io_params.h"

namespace mondoray {

class TSession {
 private:
  BitmapView view_;  // before MainImageProc, which is attached to it

 public:
  TSession() : MainImageProc(view_) {}
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  BitmapView& View() { return view_; }
  TIEBitmap& Image() { return view_.IEBitmap(); }

  // Opens path: the raw-reader options are switched on; for a ".jpg"/".jpeg" name (any case)
  // the quality estimated from the file's tables becomes JPEG_Quality (a file without usable
  // tables keeps the quality there was); the file is loaded by its content and a picture of
  // unequal horizontal and vertical density is resampled to square pixels. On success the
  // picture and its parameters replace the old ones, FileName := path, OpenDir := its folder,
  // SaveDir := OpenDir if it was empty, the undo store is cleared, the selection dropped, and
  // AfterLoad runs. Throws ImageFileError naming the file and the cause; a failed open leaves
  // picture, parameters, names and undo store as they were.
  void Open(const std::string& path);

  // Writes the picture to name in the format of its extension with Params, then
  // SaveDir := name's folder. The source's EXIF thumbnail is replaced by one 160 pixels wide of
  // the current picture, so the preview shows what was saved. Throws ImageFileError; SaveDir
  // then stays.
  void Save(const std::string& name);

  // Runs on MainImageProc after every successful load: the automatic conversion of a freshly
  // opened photo. When it throws, the loaded picture stays and the exception reaches the caller.
  std::function<void(TImageProc&)> AfterLoad;

  TImageProc MainImageProc;
  TIOParamsVals Params;
  std::string FileName;
  std::string OpenDir;  // with its trailing separator
  std::string SaveDir;
};

}  // namespace mondoray
