// The converted photo saved as a grey JPEG against the three-channel JPEG of the same picture:
// the grey levels a decoder gives, the encoder's luminance table and the metadata are the same,
// only the file is smaller.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <jpeglib.h>

#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_codec.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct JpegHeader {
  int components = 0;
  std::array<uint16_t, 64> lumaTable{};
};

JpegHeader ReadHeader(const std::string& bytes) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  JpegHeader header;
  header.components = cinfo.num_components;
  const JQUANT_TBL* table = cinfo.quant_tbl_ptrs[cinfo.comp_info[0].quant_tbl_no];
  std::copy(table->quantval, table->quantval + 64, header.lumaTable.begin());
  jpeg_destroy_decompress(&cinfo);
  return header;
}

// The file up to its first quantisation table: the file header and every metadata segment.
std::string BeforeTables(const std::string& jpeg) { return jpeg.substr(0, jpeg.find("\xFF\xDB")); }

TEST(SessionChannels, AConvertedPhotoIsAGreyJpegWithTheLevelsAndMetadataOfThreeChannelsInASmallerFile) {
  test::ScratchDir dir;
  Session session;
  session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
  session.Open(test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg"));
  ASSERT_EQ(session.Image().Format(), PixelFormat::Rgb24);
  // Both encoders: libjpeg's, and the band encoder where the processor runs it.
  struct BandsBack {
    ~BandsBack() { UseGreyJpegBands(true); }
  } bandsBack;
  for (const bool bands : {true, false}) {
    SCOPED_TRACE(bands ? "band encoder" : "libjpeg");
    UseGreyJpegBands(bands);
    WriteOptions options = session.writeOptions;
    options.channels = Channels::Own;
    EXPECT_EQ(session.Save(dir.Path("rgb.jpg"), options), 3);
    options.channels = Channels::Auto;
    EXPECT_EQ(session.Save(dir.Path("grey.jpg"), options), 1);

    FileInfo rgbInfo, greyInfo;
    Bitmap rgb, grey;
    LoadFromFileAuto(dir.Path("rgb.jpg"), rgb, rgbInfo);
    LoadFromFileAuto(dir.Path("grey.jpg"), grey, greyInfo);
    ASSERT_EQ(rgb.Format(), PixelFormat::Rgb24);
    ASSERT_EQ(grey.Format(), PixelFormat::Grey8);
    int differing = 0;
    for (int y = 0; y < grey.Height(); ++y)
      for (int x = 0; x < grey.Width(); ++x) {
        const Rgb p = rgb.RGBRow(y)[x];
        const uint8_t level = grey.GetScanLine(y)[x];
        differing += p.r != level || p.g != level || p.b != level;
      }
    EXPECT_EQ(differing, 0);

    const std::string rgbBytes = test::ReadText(dir.Path("rgb.jpg")), greyBytes = test::ReadText(dir.Path("grey.jpg"));
    const JpegHeader rgbHeader = ReadHeader(rgbBytes), greyHeader = ReadHeader(greyBytes);
    EXPECT_EQ(rgbHeader.components, 3);
    EXPECT_EQ(greyHeader.components, 1);
    EXPECT_EQ(greyHeader.lumaTable, rgbHeader.lumaTable);
    EXPECT_LT(greyBytes.size(), rgbBytes.size());

    // EXIF with the thumbnail of the picture made as before, XMP and IPTC: the same segments.
    EXPECT_EQ(BeforeTables(greyBytes), BeforeTables(rgbBytes));
    EXPECT_TRUE(greyInfo.hasExif);
    EXPECT_EQ(greyInfo.exifThumbnail.Width(), 160);
    EXPECT_FALSE(greyInfo.xmpData.empty());
    EXPECT_FALSE(greyInfo.iptcData.empty());
  }
}

}  // namespace
}  // namespace mondoray
