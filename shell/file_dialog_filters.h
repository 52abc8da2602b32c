#pragma once
// The open and save dialogs' filters in the "label|patterns|label|patterns" form, where the
// patterns of one entry are separated by ';'. A window toolkit that filters by other rules maps
// each entry itself: the label is what the user reads, the patterns are what filters.

#include <string>
#include <string_view>
#include <vector>

namespace mondoray {

inline constexpr std::string_view kOpenDialogFilter =
    "Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;*.CR2;*.tif;"
    "*.heic;*.heif;*.avif;*.webp;*.jxl|"
    "PNG-Grafik (*.png)|*.png|GIF-Bild (*.gif)|*.gif|JPEG-Grafikdatei (*.jpg)|*.jpg|"
    "JPEG-Grafikdatei (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Symbole (*.ico)|*.ico|"
    "Erweiterte Metadateien (*.emf)|*.emf|Metadateien (*.wmf)|*.wmf|Tiff|*.tif|"
    "HEIF-Bild (*.heic;*.heif)|*.heic;*.heif|AVIF-Bild (*.avif)|*.avif|WebP-Bild (*.webp)|*.webp|"
    "JPEG XL-Bild (*.jxl)|*.jxl";

inline constexpr std::string_view kSaveDialogFilter =
    "JPEG-Grafikdatei (*.jpg)|*.jpg|JPEG-Grafikdatei (*.jpeg)|*.jpeg|Tiff|*.tif|Bitmaps (*.bmp)|*.bmp|PDF|*.pdf|"
    "PNG-Grafikdatei (*.png)|*.png";

// The extension the save dialog appends to a name typed without one.
inline constexpr std::string_view kSaveDefaultSuffix = "jpg";

struct TFileFilter {
  std::string label;
  std::vector<std::string> patterns;
  friend bool operator==(const TFileFilter&, const TFileFilter&) = default;
};

// Splits a filter string; throws std::invalid_argument when a label has no patterns.
std::vector<TFileFilter> ParseFileFilter(std::string_view filter);

}  // namespace mondoray
