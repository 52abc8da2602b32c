// The automatic conversion end to end on shipped samples, pinned by the SHA-256 of the pixels it
// makes: a change of any pixel on any route shows here even when every unit test passes.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/image_view.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

// SHA-256 of width, height, format and the rows without their padding (then the alpha rows).
std::string PixelHash(const Bitmap& image, const test::ScratchDir& scratch) {
  const std::string path = scratch.Path("pixels");
  {
    std::ofstream out(path, std::ios::binary);
    out << image.Width() << 'x' << image.Height() << ' ' << static_cast<int>(image.Format()) << '\n';
    const size_t bytes = (static_cast<size_t>(image.Width()) * static_cast<size_t>(image.BitCount()) + 7) / 8;
    for (int y = 0; y < image.Height(); ++y) out.write(reinterpret_cast<const char*>(image.GetScanLine(y)), static_cast<std::streamsize>(bytes));
    if (const Bitmap* alpha = image.AlphaChannelIfAny())
      for (int y = 0; y < alpha->Height(); ++y)
        out.write(reinterpret_cast<const char*>(alpha->GetScanLine(y)), alpha->Width());
  }
  const test::CliResult sum = test::RunProgram({"sha256sum", path});
  return sum.out.substr(0, 64);
}

TEST(AutoConvertGolden, SamplesConvertToTheirKnownPixels) {
  struct Case {
    const char* sample;
    const char* route;
    const char* sha256;
  };
  const Case cases[] = {
      {"canon_s40_480x360.jpg", "camera JPEG",
       "14986d8dcd32b8688613f4dd2fe4fce30adfa03485ce4dbb57d18cc6c2791b35"},
      {"jpeg_gray_snake_600x450.jpg", "grey JPEG",
       "0943441fda75089e6bcc5a1c6bae82cde7ca264b8b329a36033e07e8399e894d"},
      // Its gAMA chunk says linear light: it is read into sRGB's curve first.
      {"png16_gray_basn0g16_32x32.png", "16-bit grey PNG",
       "3b13a14e8ba6bb52db54bdb2fba6b7bf5eea415c1b93aae208b386df62a08ca8"},
      {"coffee_600x400.png", "untagged colour PNG",
       "44ced2efeca438b0626760279f6ce18d3783d07bb742f25f71e82b9d07479562"},
      // The same pixels tagged with an sRGB profile: not a bit differs.
      {"coffee_srgb_tagged_600x400.png", "sRGB-tagged colour PNG",
       "44ced2efeca438b0626760279f6ce18d3783d07bb742f25f71e82b9d07479562"},
      {"gif_anim_traffic_light_4f.gif", "palette GIF",
       "9c1e8283ea710d4f97f19137cf3f2e9e3e18821b8eafcc05dd08dcd0daf59861"},
      {"tiff_1bit_packbits_153x55.tiff", "1-bit TIFF",
       "ab12e74d34a924a326d5d144e0814acde1dd9edc52c61ce2192f31cf6d73bb83"},
      {"tiff16_gray_video001_150x103.tiff", "16-bit grey TIFF",
       "b08c3ede0f8de1429e937aa37c0f4b804f00bb9a6d5c1a1b761a79d9d0481aa9"},
      {"tiff16_rgb_deflate_video001_150x103.tiff", "48-bit colour TIFF",
       "b1ec5894981723a2ea60bc2550f691f331b55541d4085cb7eb451d36aa568c81"},
  };
  test::ScratchDir scratch;
  for (const Case& c : cases) {
    Session session;
    session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
    session.Open(test::SamplePath(c.sample));
    EXPECT_EQ(PixelHash(session.Image(), scratch), c.sha256) << c.route << " (" << c.sample << ")";
  }
}

// An 8-bit mask blends each step's result into the picture by its value, alpha included.
TEST(AutoConvertGolden, ThroughAnEightBitMaskWithAnAlphaChannel) {
  class MaskedView : public BitmapView {
   public:
    SelectionMask* ActiveSelection() override { return &mask; }
    SelectionMask mask;
  } view;
  view.Picture() = test::LoadImage(test::SamplePath("png_rgba_riaphotographs_500x500.png"));
  ASSERT_TRUE(view.Picture().HasAlphaChannel());
  view.mask.AllocateBits(500, 500, 8);
  for (int y = 100; y < 400; ++y)
    for (int x = 50; x < 450; ++x) view.mask.SetPixel(x, y, (x + y) % 256);
  Processor proc(view);
  AutoConvert(proc);
  test::ScratchDir scratch;
  EXPECT_EQ(PixelHash(view.Picture(), scratch), "c8157343ef7dc779de829403069083df5a2dc9b218b1d6e455299f87250516f9");
}

}  // namespace
}  // namespace mondoray
