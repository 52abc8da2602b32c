/*
 * Parses the open and save dialog filter strings into labels with their pattern lists, checks
 * selected entries, and checks that a label left without patterns throws std::invalid_argument.
 * The test shows that labels and patterns alternate, separated by "|".
 */
#include "desktop/file_dialog_filters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mondoray {
namespace {

TEST(FileDialogFilters, OpenFilterKeepsItsLabelsAndFiltersByItsPatterns) {
  const std::vector<FileFilter> open = ParseFileFilter(kOpenDialogFilter);
  // The open filter yields fourteen entries.
  ASSERT_EQ(open.size(), 14u);
  // The first label lists fewer extensions than its patterns: the patterns filter.
  EXPECT_EQ(open[0].label, "Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)");
  // Fifteen patterns, among them *.png and *.CR2, stand behind a label that names only seven.
  EXPECT_EQ(open[0].patterns, (std::vector<std::string>{"*.png", "*.gif", "*.jpg", "*.jpeg", "*.bmp", "*.ico",
                                                         "*.emf", "*.wmf", "*.CR2", "*.tif", "*.heic", "*.heif",
                                                         "*.avif", "*.webp", "*.jxl"}));
  EXPECT_EQ(open[9], (FileFilter{"Tiff", {"*.tif"}}));
  EXPECT_EQ(open[10], (FileFilter{"HEIF-Bild (*.heic;*.heif)", {"*.heic", "*.heif"}}));
  EXPECT_EQ(open[13], (FileFilter{"JPEG XL-Bild (*.jxl)", {"*.jxl"}}));
  const std::vector<FileFilter> save = ParseFileFilter(kSaveDialogFilter);
  ASSERT_EQ(save.size(), 6u);
  EXPECT_EQ(save[0], (FileFilter{"JPEG-Grafikdatei (*.jpg)", {"*.jpg"}}));
  EXPECT_EQ(save[4], (FileFilter{"PDF", {"*.pdf"}}));
  EXPECT_EQ(save[5], (FileFilter{"PNG-Grafikdatei (*.png)", {"*.png"}}));
}

TEST(FileDialogFilters, ALabelWithoutPatternsIsRefused) {
  // The trailing "PDF" is a label with no pattern field after it.
  EXPECT_THROW(ParseFileFilter("Tiff|*.tif|PDF"), std::invalid_argument);
}

}  // namespace
}  // namespace mondoray
