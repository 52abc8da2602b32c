// Cancelling long work: whenever the request comes, the picture, the undo store, the names and
// the file on disk are as they were before the command.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/cancel.h"
#include "imagefiles/file_bytes.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

// A session with a photo opened (no conversion) and turned, so that the undo store holds the
// untouched photo and the picture differs from it.
void Prepare(Session& session) {
  session.Open(test::SamplePath("canon_s40_480x360.jpg"));
  session.Rotate(1);
}

struct Command {
  const char* name;
  std::function<void(Session&)> run;
};

const Command kCommands[] = {
    {"resize", [](Session& s) { s.Resize(1100, 1400, ResampleFilter::Bicubic); }},
    {"filter", [](Session& s) { s.ApplyFilter(FilterType::WallisFilter, 100, 5); }},
    {"conversion", [](Session& s) {
       s.afterLoad = [](Processor& proc) { AutoConvert(proc); };
       s.Open(test::SamplePath("coffee_600x400.png"));
     }},
};

TEST(SessionCancelTest, ACancelAnywhereInTheWorkLeavesTheSessionAsItWas) {
  for (const Command& command : kCommands) {
    // How many reports the whole command makes.
    int reports = 0;
    {
      Session session;
      Prepare(session);
      session.processor.onProgress = [&](Processor&, int) { ++reports; };
      command.run(session);
    }
    ASSERT_GT(reports, 20) << command.name;

    for (int percent : {10, 50, 90}) {
      SCOPED_TRACE(std::string(command.name) + " at " + std::to_string(percent) + " %");
      Session session;
      Prepare(session);
      const Bitmap before = test::Copy(session.Image());
      const std::string fileName = session.fileName;
      const int quality = session.writeOptions.jpegQuality;

      CancelFlag cancel;
      const CancelScope scope(&cancel);
      int seen = 0;
      session.processor.onProgress = [&](Processor&, int) {
        if (++seen == reports * percent / 100) cancel.Request();
      };
      EXPECT_THROW(command.run(session), OperationCancelled);
      EXPECT_EQ(seen, reports * percent / 100);  // stopped at the report that saw the request

      EXPECT_TRUE(test::SamePixels(session.Image(), before));
      EXPECT_EQ(session.fileName, fileName);
      EXPECT_EQ(session.writeOptions.jpegQuality, quality);
      EXPECT_EQ(session.undo.Count(), 1);
      session.processor.onProgress = nullptr;
      session.Undo();
      EXPECT_EQ(session.Image().Width(), 480);  // the photo before the turn
    }
  }
}

TEST(SessionCancelTest, ACancelledSaveLeavesTheOldFile) {
  test::ScratchDir dir;
  for (const char* name : {"out.jpg", "out.tif", "out.png", "out.pdf"}) {
    SCOPED_TRACE(name);
    Session session;
    Prepare(session);
    const std::string path = dir.Path(name);
    session.Save(path);
    const std::vector<uint8_t> saved = ReadWholeFile(path);

    session.Rotate(1);
    CancelFlag cancel;
    cancel.Request();
    const CancelScope scope(&cancel);
    EXPECT_THROW(session.Save(path), OperationCancelled);
    EXPECT_EQ(ReadWholeFile(path), saved);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Dir())) ++files;
  EXPECT_EQ(files, 4);  // no temporary left beside them
}

}  // namespace
}  // namespace mondoray
