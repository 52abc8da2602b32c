#pragma once
// The open and save dialogs' filters in the "label|patterns|label|patterns" form, where the
// patterns of one entry are separated by ';'. A window toolkit that filters by other rules maps
// each entry itself: the label is what the user reads, the patterns are what filters.

#include <string>
#include <string_view>
#include <vector>

#include "shell/ui_text.h"

namespace mondoray {

// The labels are German; the window translates them under the context "FileFilters".
inline constexpr std::string_view kOpenDialogFilter =
    UI_TEXT("FileFilters", "Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)")
    "|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.CR2;*.tif;*.heic;*.heif;*.avif;*.webp;*.jxl|"
    UI_TEXT("FileFilters", "PNG-Grafik (*.png)") "|*.png|"
    UI_TEXT("FileFilters", "GIF-Bild (*.gif)") "|*.gif|"
    UI_TEXT("FileFilters", "JPEG-Grafikdatei (*.jpg)") "|*.jpg|"
    UI_TEXT("FileFilters", "JPEG-Grafikdatei (*.jpeg)") "|*.jpeg|"
    UI_TEXT("FileFilters", "Bitmaps (*.bmp)") "|*.bmp|"
    UI_TEXT("FileFilters", "Symbole (*.ico)") "|*.ico|"
    UI_TEXT("FileFilters", "Erweiterte Metadateien (*.emf)") "|*.emf|"
    UI_TEXT("FileFilters", "Metadateien (*.wmf)") "|*.wmf|"
    UI_TEXT("FileFilters", "Tiff") "|*.tif|"
    UI_TEXT("FileFilters", "HEIF-Bild (*.heic;*.heif)") "|*.heic;*.heif|"
    UI_TEXT("FileFilters", "AVIF-Bild (*.avif)") "|*.avif|"
    UI_TEXT("FileFilters", "WebP-Bild (*.webp)") "|*.webp|"
    UI_TEXT("FileFilters", "JPEG XL-Bild (*.jxl)") "|*.jxl";

inline constexpr std::string_view kSaveDialogFilter =
    UI_TEXT("FileFilters", "JPEG-Grafikdatei (*.jpg)") "|*.jpg|"
    UI_TEXT("FileFilters", "JPEG-Grafikdatei (*.jpeg)") "|*.jpeg|"
    UI_TEXT("FileFilters", "Tiff") "|*.tif|"
    UI_TEXT("FileFilters", "Bitmaps (*.bmp)") "|*.bmp|"
    UI_TEXT("FileFilters", "PDF") "|*.pdf|"
    UI_TEXT("FileFilters", "PNG-Grafikdatei (*.png)") "|*.png";

// The extension the save dialog appends to a name typed without one.
inline constexpr std::string_view kSaveDefaultSuffix = "jpg";

struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Splits a filter string; throws std::invalid_argument when a label has no patterns.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

}  // namespace mondoray
