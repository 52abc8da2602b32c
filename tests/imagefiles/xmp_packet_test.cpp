// What a saved file keeps of the source's metadata: XMP, IPTC and EXIF survive the conversion,
// tags the saved picture would contradict are set right, and no foreign colour profile goes along.

#include "imagefiles/xmp_packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(XmpPacketTest, OrientationAndSizeFollowTheSavedPicture) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
      "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' tiff:Orientation='6' exif:PixelXDimension='4000' "
      "exif:PixelYDimension='3000' photoshop:ICCProfile='Adobe RGB (1998)'>"
      "<dc:subject><rdf:Bag><rdf:li>harbour</rdf:li></rdf:Bag></dc:subject>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  const std::string saved = SavedXmpPacket(packet, 800, 1200, true);
  EXPECT_NE(saved.find("harbour"), std::string::npos);
  EXPECT_NE(saved.find("tiff:Orientation=\"1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("exif:PixelXDimension=\"800\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("exif:PixelYDimension=\"1200\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ICCProfile"), std::string::npos) << saved;
  // Without the conversion the profile's name is still true of the picture.
  EXPECT_NE(SavedXmpPacket(packet, 800, 1200, false).find("ICCProfile"), std::string::npos);
  // Nothing to set right, or nothing to parse: the packet stays byte for byte.
  const std::string plain = SavedXmpPacket(packet, 800, 1200, true);
  EXPECT_EQ(SavedXmpPacket(plain, 800, 1200, true), plain);
  EXPECT_EQ(SavedXmpPacket("<not xmp", 1, 1, true), "<not xmp");
}

// The photographer's keywords, creator and rights and the camera's EXIF survive convert into a
// JPEG, a PNG and a TIFF (IPTC only into the JPEG), and read back through the JPEG reader.
TEST(XmpPacketTest, ConvertKeepsXmpIptcAndExif) {
  test::ScratchDir scratch;
  const std::string source = test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg");
  for (const char* format : {"jpg", "png", "tif"}) {
    SCOPED_TRACE(format);
    const std::string out = scratch.Path(std::string("out.") + format);
    const test::CliResult result = test::RunCliProgram({"convert", "-o", out, source});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = FileText(out);
    for (const char* text : {"harbour", "boats", "Sample Author", "CC0", "Canon"})  // XMP, and the EXIF Make
      EXPECT_NE(bytes.find(text), std::string::npos) << text;
    if (std::string_view(format) != "tif") {
      EXPECT_NE(bytes.find(std::string_view(format) == "jpg" ? "http://ns.adobe.com/xap/1.0/" : "XML:com.adobe.xmp"),
                std::string::npos);
    }
    if (std::string_view(format) == "jpg") {
      Bitmap bitmap;
      FileInfo params;
      LoadFromFileAuto(out, bitmap, params);
      EXPECT_TRUE(params.hasExif);
      EXPECT_NE(params.xmpData.find("harbour"), std::string::npos);
      const std::string iptc(params.iptcData.begin(), params.iptcData.end());
      EXPECT_NE(iptc.find("\x1c\x02\x19\x00\x07harbour"), std::string::npos);  // record 2:25, Keywords
      EXPECT_NE(iptc.find("boats"), std::string::npos);
    }
  }
}

TEST(XmpPacketTest, NoProfileOfTheSourceIsCopied) {
  test::ScratchDir scratch;
  const std::string out = scratch.Path("out.jpg");
  const test::CliResult result =
      test::RunCliProgram({"convert", "-o", out, test::SamplePath("jpeg_a98_snake_600x450.jpg")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(FileText(out).find("ICC_PROFILE"), std::string::npos);
}

}  // namespace
}  // namespace mondoray
