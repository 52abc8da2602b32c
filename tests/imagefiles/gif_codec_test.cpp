/*
 * Builds single-frame GIF files in memory with giflib and checks what the reader makes of them.
 * Interlaced rows must come back in picture order, and the first frame alone becomes the picture,
 * with its transparent index as alpha. Damaged or oversized files must raise an ImageFileError
 * with a readable message. MakeGif writes through giflib's output callback, and Decode loads the
 * bytes under the name test.gif, which the expected messages begin with.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <vector>

#include "engine/errors.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

// The one frame MakeGif writes: its place and size on the screen, whether its rows are stored
// interlaced, the palette index made transparent (negative for none), and index(x, y) giving each
// pixel's palette index.
struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlace = false;
  int transparent = -1;
  uint8_t (*index)(int x, int y) = nullptr;
};

// Encodes one frame with giflib: four colours in the global table, rows in file order.
std::vector<uint8_t> MakeGif(int screenWidth, int screenHeight, int background, const Frame& f) {
  std::vector<uint8_t> out;
  // giflib hands each encoded block to this callback. EGifOpen stored &out as UserData, so the
  // bytes are appended to out, and returning length reports all of them written.
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  EXPECT_NE(gif, nullptr);
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, background, map);
  if (f.transparent >= 0) {
    // Flag byte 1 marks the last byte as the transparent index; the two zero bytes are the delay.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(f.transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
  std::vector<int> order;
  // Interlaced rows go out in the four GIF passes; for a height of 11 the order is 0, 8, 4, 2, 6,
  // 10, 1, 3, 5, 7, 9.
  if (f.interlace) {
    for (int start : {0, 4})
      for (int y = start; y < f.height; y += 8) order.push_back(y);
    for (int y = 2; y < f.height; y += 4) order.push_back(y);
    for (int y = 1; y < f.height; y += 2) order.push_back(y);
  } else {
    for (int y = 0; y < f.height; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(f.width));
  for (int y : order) {
    for (int x = 0; x < f.width; ++x) line[x] = f.index(x, y);
    EGifPutLine(gif, line.data(), f.width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bitmap Decode(const std::vector<uint8_t>& bytes) {
  Bitmap image;
  FileInfo params;
  LoadFromMemory(bytes, "test.gif", image, params);
  return image;
}

TEST(Gif, InterlacedFrameComesOutInPictureOrder) {
  Frame f;
  f.width = 5;
  f.height = 11;
  f.interlace = true;
  f.index = [](int x, int y) { return static_cast<uint8_t>((x + y) % 4); };
  Bitmap image = Decode(MakeGif(5, 11, 0, f));
  ASSERT_EQ(image.Format(), PixelFormat::Palette8);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(image.GetScanLine(y)[x], (x + y) % 4) << x << "," << y;
  // Palette entries are expected as giflib's red, green, blue triple written in reverse, so table
  // entry 2, {0, 0, 255}, reads as Rgb{255, 0, 0}.
  EXPECT_EQ(image.GetPalette(2), (Rgb{255, 0, 0}));
  EXPECT_EQ(image.GetPalette(3), (Rgb{9, 9, 9}));
  EXPECT_FALSE(image.HasAlphaChannel());
}

TEST(Gif, ThePictureIsTheFirstFrameWithItsTransparentColourAsAlpha) {
  // A 2 x 2 frame at (3, 1) on a 6 x 4 screen; its colour 1 is transparent. The screen
  // around it holds no pixels of the file: nothing is made up for it.
  Frame f;
  f.left = 3;
  f.top = 1;
  f.width = 2;
  f.height = 2;
  f.transparent = 1;
  f.index = [](int x, int y) { return static_cast<uint8_t>(x == 0 && y == 0 ? 1 : 2); };
  Bitmap image = Decode(MakeGif(6, 4, 3, f));
  ASSERT_EQ(image.Width(), 2);
  ASSERT_EQ(image.Height(), 2);
  ASSERT_TRUE(image.HasAlphaChannel());
  const Bitmap& alpha = image.AlphaChannel();
  EXPECT_EQ(alpha.GetScanLine(0)[0], 0);  // transparent colour
  EXPECT_EQ(alpha.GetScanLine(0)[1], 255);
  EXPECT_EQ(alpha.GetScanLine(1)[0], 255);
  EXPECT_EQ(image.GetScanLine(1)[1], 2);

  // A few dozen bytes: a one-pixel frame on a screen of 16000 x 16000 pixels.
  f = Frame{0, 0, 1, 1, false, -1, [](int, int) { return uint8_t{2}; }};
  // Sizing the picture by the screen would mean 256 million pixels; the expected result is the 1 x
  // 1 frame.
  image = Decode(MakeGif(16000, 16000, 0, f));
  EXPECT_EQ(image.Width(), 1);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_FALSE(image.HasAlphaChannel());
}

std::string DecodeError(const std::vector<uint8_t>& bytes) {
  try {
    Decode(bytes);
  } catch (const ImageFileError& e) {
    return e.what();
  }
  return "loaded";
}

TEST(Gif, HostileAndBrokenFilesGiveAClearError) {
  Frame f;
  f.width = 4;
  f.height = 4;
  f.index = [](int, int) { return uint8_t{1}; };
  std::vector<uint8_t> huge = MakeGif(4, 4, 0, f);  // the frame (after screen and table) says 65535 x 65535
  // Offset 25 follows the 13 bytes of header and screen descriptor and the 12-byte table. The
  // descriptor's width and height sit at 30 and 32, after the separator and two 16-bit position
  // fields.
  ASSERT_EQ(huge[25], ',');
  PutLE16(&huge[30], 65535);
  PutLE16(&huge[32], 65535);
  EXPECT_NE(DecodeError(huge).find("the image is 65535 x 65535 pixels"), std::string::npos) << DecodeError(huge);

  std::vector<uint8_t> good = MakeGif(40, 40, 0, Frame{0, 0, 40, 40, false, -1, [](int x, int) { return uint8_t(x % 4); }});
  // Dropping the last 12 bytes removes the trailer and the block terminator and cuts into the LZW
  // data.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size()) - 12);
  EXPECT_NE(DecodeError(truncated).find("test.gif: corrupt GIF data"), std::string::npos);

  std::vector<uint8_t> noImage(good.begin(), good.begin() + 13 + 12);  // header, screen, table
  // A trailer right after the colour table gives a well-formed file with no image descriptor.
  noImage.push_back(';');
  EXPECT_EQ(DecodeError(noImage), "test.gif: the GIF file holds no image");
}

}  // namespace
}  // namespace mondoray
