/*
 * Tests Session's opening and saving of files in a scratch folder: which opens set the open and
 * save folders, where the JPEG quality for saving comes from, and that a failed open leaves the
 * file name, folders, file info, picture, view and undo store as they were. They also check that
 * the hook run after loading sees the new picture with undo cleared, and that saving picks its
 * writer by extension and carries a camera's EXIF with a thumbnail made from the edited picture.
 * Each test gets a fresh fixture, so its session starts with no photo open.
 */
#include "shell/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/errors.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_codec.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;

// Two folders with a JPEG of quality 92, the same picture under other names, and a PNG.
class SessionTest : public ::testing::Test {
 protected:
  // The same q60 bytes are written under the .jpeg, .jpe and .jfif names so the quality test can
  // tell the extension apart from the content, and png-named.jpg is PNG content under a .jpg name.
  void SetUp() override {
    fs::create_directories(dir.Dir() / "one");
    fs::create_directories(dir.Dir() / "two");
    Bitmap picture;
    // x * 6 reaches 234 at x = 39 and y * 8 reaches 232 at y = 29, so neither cast wraps and the
    // picture is a smooth two-way gradient with constant blue.
    test::MakeRGB(picture, 40, 30, [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 77}; });
    const std::vector<uint8_t> q92 = EncodeJpeg(picture, 92);
    const std::vector<uint8_t> q60 = EncodeJpeg(picture, 60);
    WriteBytes(Path("one/q92.JPG"), q92);
    WriteBytes(Path("one/q60.jpeg"), q60);
    WriteBytes(Path("one/q60.jpe"), q60);
    WriteBytes(Path("one/q60.jfif"), q60);
    SaveToFile(Path("two/plain.png"), picture, FileInfo{}, WriteOptions{});
    fs::copy_file(Path("two/plain.png"), Path("two/png-named.jpg"));
  }
  std::string Path(const std::string& name) const { return dir.Path(name); }

  test::ScratchDir dir;
  Session session;
};

// Both folders keep a trailing "/"; the second open moves openDir to "two/" while saveDir stays at
// "one/".
TEST_F(SessionTest, FirstOpenSetsTheSaveFolderLaterOpensDoNot) {
  session.Open(Path("one/q92.JPG"));
  EXPECT_EQ(session.fileName, Path("one/q92.JPG"));
  EXPECT_EQ(session.openDir, Path("one") + "/");
  EXPECT_EQ(session.saveDir, Path("one") + "/");
  EXPECT_TRUE(Session::kReadOptions.rawAutoBrightness);
  EXPECT_TRUE(Session::kReadOptions.rawCameraWhiteBalance);

  session.Open(Path("two/plain.png"));
  EXPECT_EQ(session.openDir, Path("two") + "/");
  EXPECT_EQ(session.saveDir, Path("one") + "/");
  EXPECT_EQ(session.Image().Width(), 40);
}

// The steps run in order on one session, so each expected quality depends on the opens before it:
// q92.JPG sets 92 (the upper-case extension still counts), the .jpe and .jfif files keep 92
// although their bytes are q60, and only q60.jpeg moves it to 60.
TEST_F(SessionTest, QualityIsTakenOnlyFromJpgAndJpegNames) {
  EXPECT_EQ(session.writeOptions.jpegQuality, 80);
  struct Step {
    const char* file;
    int quality;  // jpegQuality after opening it
  } steps[] = {
      {"one/q92.JPG", 92},
      {"two/plain.png", 92},       // a PNG keeps the quality of the JPEG before it
      {"one/q60.jpe", 92},         // only .jpg and .jpeg are estimated
      {"one/q60.jfif", 92},
      {"two/png-named.jpg", 92},   // no tables: no estimate, the quality stays
      {"one/q60.jpeg", 60},
  };
  for (const Step& s : steps) {
    session.Open(Path(s.file));
    EXPECT_EQ(session.writeOptions.jpegQuality, s.quality) << s.file;
  }
}

// Saving a snapshot first gives Open an undo step to clear, and the hook checks from inside that
// the clear and the view's picture notice both happened before it runs.
TEST_F(SessionTest, OpenClearsUndoAndRunsTheHookOnTheNewPicture) {
  session.Open(Path("one/q92.JPG"));
  session.undo.Save(session.Image());
  int calls = 0;
  bool told = false;
  // told latches once a Picture change arrives, so changes of other kinds afterwards cannot reset
  // it.
  session.View().OnChange = [&](ViewChange what) { told = told || what == ViewChange::Picture; };
  session.afterLoad = [&](Processor& proc) {
    ++calls;
    EXPECT_TRUE(told);  // the window shows the new picture before the conversion runs
    EXPECT_EQ(&proc, &session.processor);
    EXPECT_FALSE(session.undo.CanUndo());
    EXPECT_EQ(proc.Picture().Width(), 40);
  };
  session.Open(Path("two/plain.png"));
  EXPECT_EQ(calls, 1);
}

TEST_F(SessionTest, FailedOpenChangesNothing) {
  session.Open(Path("one/q92.JPG"));
  // A failed open that replaced fileInfo would drop this flag, which the loop checks after each
  // bad path.
  session.fileInfo.hasExif = true;  // stands for the EXIF data of the open photo
  session.undo.Save(session.Image());
  const std::vector<uint8_t> good = ReadWholeFile(Path("one/q60.jpeg"));
  // The first 300 bytes of a valid JPEG make a file that starts right but ends early.
  WriteBytes(Path("two/cut.jpg"), std::vector<uint8_t>(good.begin(), good.begin() + 300));
  // Any view notice fails the test, so even a change that was later restored counts as a change.
  session.View().OnChange = [](ViewChange) { ADD_FAILURE() << "a failed open changed the view"; };
  ASSERT_EQ(::mkfifo(Path("two/pipe.jpg").c_str(), 0600), 0);  // would block a reader that waits for a writer

  // A cut JPEG, a missing name under two extensions, and a FIFO must each throw ImageFileError
  // whose message holds the full path.
  for (const std::string& bad :
       {Path("two/cut.jpg"), Path("two/missing.jpg"), Path("two/missing.png"), Path("two/pipe.jpg")}) {
    try {
      session.Open(bad);
      ADD_FAILURE() << bad << ": no exception";
    } catch (const ImageFileError& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
    // After each failure all of these are as the first open left them, the undo snapshot saved
    // above included.
    EXPECT_EQ(session.fileName, Path("one/q92.JPG"));
    EXPECT_EQ(session.openDir, Path("one") + "/");
    EXPECT_EQ(session.writeOptions.jpegQuality, 92);
    EXPECT_TRUE(session.fileInfo.hasExif);
    EXPECT_EQ(session.fileInfo.fileType, "JPEG");
    EXPECT_EQ(session.Image().Width(), 40);
    EXPECT_TRUE(session.undo.CanUndo());
  }
}

// A successful save moves saveDir to the folder written into; the failed saves (a missing folder
// and the unknown extension .gif2) throw and leave saveDir at "one/", and the missing folder is
// not created.
TEST_F(SessionTest, SaveWritesByExtensionAndRemembersTheFolder) {
  session.Open(Path("one/q92.JPG"));
  session.Save(Path("two/out.pdf"));
  EXPECT_EQ(session.saveDir, Path("two") + "/");
  const std::vector<uint8_t> pdf = ReadWholeFile(Path("two/out.pdf"));
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");

  session.Save(Path("one/out_bw.jpg"));
  EXPECT_EQ(session.saveDir, Path("one") + "/");
  Bitmap saved;
  FileInfo params;
  LoadFromFileAuto(Path("one/out_bw.jpg"), saved, params);
  EXPECT_EQ(params.fileType, "JPEG");

  EXPECT_THROW(session.Save(Path("missing/x.jpg")), ImageFileError);
  EXPECT_THROW(session.Save(Path("two/x.gif2")), ImageFileError);
  EXPECT_EQ(session.saveDir, Path("one") + "/");
  EXPECT_FALSE(fs::exists(Path("missing")));
}

// The picture is turned grey after opening, so the Grey8 thumbnail in the saved file shows it was
// made from the edited picture, while the EXIF still holds the camera's "Canon" text; 480 x 360
// scaled to 160 wide gives 120 high.
TEST_F(SessionTest, CameraJpegKeepsItsExifAndGetsAThumbnailOfTheResult) {
  session.Open(test::SamplePath("canon_s40_480x360.jpg"));
  session.Image().SetPixelFormat(PixelFormat::Grey8);
  session.Save(Path("two/camera_bw.jpg"));
  Bitmap saved;
  FileInfo params;
  LoadFromFileAuto(Path("two/camera_bw.jpg"), saved, params);
  EXPECT_TRUE(params.hasExif);
  const std::string exif(params.exifData.begin(), params.exifData.end());
  EXPECT_NE(exif.find("Canon"), std::string::npos);
  EXPECT_EQ(params.exifThumbnail.Width(), 160);
  EXPECT_EQ(params.exifThumbnail.Height(), 120);
  EXPECT_EQ(params.exifThumbnail.Format(), PixelFormat::Grey8);
}

// Before, every save made a thumbnail 160 wide of any height: 1 x 16000 asked for 160 x 2,560,000.
TEST_F(SessionTest, AThinPictureSavesWithAThumbnailWithin160By640AndOnlyAJpegGetsOne) {
  // The thumbnail fits within 160 x 640 with at least one pixel a side: for 400 x 1601, 160 wide
  // would need 1601 * 160 / 400 = 640.4 rows, so the height binds and 400 * 640 / 1601 = 159.9
  // gives 159.
  struct Case {
    int width, height;
    const char* name;
    int thumbWidth, thumbHeight;  // 0 x 0: none made, the camera's stays in the parameters
  } cases[] = {
      {1, 16000, "tall.jpg", 1, 640},   {2, 20000, "taller.jpg", 1, 640}, {16000, 1, "wide.jpg", 160, 1},
      {400, 1601, "upright.jpg", 159, 640}, {1, 16000, "tall.png", 0, 0},  {1, 16000, "tall.tif", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.Open(test::SamplePath("canon_s40_480x360.jpg"));
    // The picture is replaced after opening while fileInfo keeps the camera's data; the cast takes
    // x + y modulo 256.
    test::MakeGray(session.Image(), c.width, c.height, [](int x, int y) { return static_cast<uint8_t>(x + y); });
    session.Save(Path(c.name));
    Bitmap saved;
    FileInfo params;
    LoadFromFileAuto(Path(c.name), saved, params);
    EXPECT_EQ(saved.Width(), c.width);
    EXPECT_EQ(saved.Height(), c.height);
    // PNG and TIFF files get no thumbnail, and the session's fileInfo still holds the camera's
    // 160-wide Rgb24 one from the open.
    if (c.thumbWidth == 0) {
      EXPECT_EQ(session.fileInfo.exifThumbnail.Format(), PixelFormat::Rgb24);
      EXPECT_EQ(session.fileInfo.exifThumbnail.Width(), 160);
      continue;
    }
    EXPECT_EQ(params.exifThumbnail.Width(), c.thumbWidth);
    EXPECT_EQ(params.exifThumbnail.Height(), c.thumbHeight);
  }
}

}  // namespace
}  // namespace mondoray
