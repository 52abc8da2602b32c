#include "shell/file_names.h"

#include <gtest/gtest.h>

namespace mondoray {
namespace {

TEST(FileNamesTest, DefaultSaveNameReplacesTheExtension) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/fotos/Urlaub.2014.JPG", "Urlaub.2014_bw.jpg"},  // only the last dot starts the extension
      {"/a/b.c/photo", "photo_bw.jpg"},                  // a dot in a folder is no extension
      {"/fotos/a\\b.jpg", "a\\b_bw.jpg"},              // a backslash is part of the name
      {"photo", "photo_bw.jpg"},
      {"scan.tiff", "scan_bw.jpg"},
      {"/home/anna/raw/IMG_5952.CR2", "IMG_5952_bw.jpg"},
      {"/home/anna/photo.", "photo_bw.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultSaveName(c.path), c.expected) << c.path;
}

TEST(FileNamesTest, FolderPartKeepsItsTrailingSeparator) {
  EXPECT_EQ(FolderPart("/home/anna/photo.jpg"), "/home/anna/");
  EXPECT_EQ(FolderPart("/fotos/a\\b.jpg"), "/fotos/");
  EXPECT_EQ(FolderPart("photo.jpg"), "");
  EXPECT_EQ(FileNamePart("/home/anna/photo.jpg"), "photo.jpg");
}

}  // namespace
}  // namespace mondoray
