// The mix preview renders the bytes the session's mix edit makes, on any number of threads.

#include <gtest/gtest.h>

#include <vector>

#include "engine/parallel_rows.h"
#include "shell/auto_convert.h"
#include "shell/edit.h"
#include "shell/edit_values.h"
#include "shell/mix_preview.h"
#include "shell/session.h"
#include "history_support.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(MixPreviewTest, RendersTheBytesOfTheMixEditOnAnyNumberOfThreads) {
  test::ScratchDir dir;
  Session session;
  // Keeping the colour stage lets the preview below be built from the picture as it was before the
  // conversion that afterLoad runs on open.
  session.keepColourStage = true;
  session.afterLoad = [&session](Processor& proc) { AutoConvert(proc, {}, session.Conversion()); };
  session.Open(test::SamplePath("coffee_600x400.png"));
  // The preview is built once, before any mix is applied, and is reused for every text and thread
  // count in the loops below.
  const MixPreview preview(session.ColourStageAsEdited());
  ASSERT_EQ(preview.Width(), session.Image().Width());
  // Each row is five bytes wider than the picture, so Render must follow the stride it is given;
  // at a width of 600 the stride is 605.
  std::vector<uint8_t> rows(static_cast<size_t>(preview.Width() + 5) * static_cast<size_t>(preview.Height()));
  const size_t stride = static_cast<size_t>(preview.Width() + 5);

  for (const char* text : {"mix", "mix=film=tri-x-400,filter=red,blue=-40", "mix=weights=-50:100:50,orange=100,aqua=-70"}) {
    // The session's own mix edit gives the expected bytes. Its picture's green channel is then
    // compared with the grey level the preview writes for the same edit.
    session.Apply(ParseEdit(text));
    for (int threads : {1, 2, 5}) {
      // The limit holds only until the end of this iteration, so each render runs with exactly 1,
      // 2 or 5 workers.
      ScopedWorkerThreads limit(threads);
      preview.Render(GreyMixOf(ParseEdit(text)), rows.data(), stride);
      // Only the first Width() bytes of each row are checked; the five extra bytes per row are
      // never compared.
      for (int y = 0; y < preview.Height(); ++y)
        for (int x = 0; x < preview.Width(); ++x)
          ASSERT_EQ(rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x)], session.Image().RGBRow(y)[x].g)
              << text << " " << threads << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace mondoray
