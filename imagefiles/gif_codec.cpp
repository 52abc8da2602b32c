#include "imagefiles/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mondoray {

namespace {

bool SniffGif(std::span<const uint8_t> head) {
  return head.size() >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

struct MemoryInput {
  std::span<const uint8_t> data;
  size_t offset = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), input->data.size() - input->offset);
  std::memcpy(out, input->data.data() + input->offset, n);
  input->offset += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void Fail(const GifFileType* gif) {
  const char* cause = GifErrorString(gif->Error);
  throw CodecError(std::string("corrupt GIF data (") + (cause ? cause : "unknown error") + ")");
}

void ReadGif(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!SniffGif(data)) throw CodecError("not a GIF file");
  MemoryInput input{data, 0};
  int error = 0;
  GifHandle gif(DGifOpen(&input, ReadFromMemory, &error));
  if (!gif) {
    const char* cause = GifErrorString(error);
    throw CodecError(std::string("corrupt GIF data (") + (cause ? cause : "unknown error") + ")");
  }

  // Walk to the first image, keeping the transparent colour of the control block before it.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail(gif.get());
    if (record == TERMINATE_RECORD_TYPE) throw CodecError("the GIF file holds no image");
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail(gif.get());
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    }
    while (block) {
      if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail(gif.get());
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(gif.get());

  // The picture is the first frame: what the file's pixel data describes. The rest of the
  // logical screen holds nothing, and a screen of 16000 x 16000 pixels around a frame of one
  // pixel would be a picture made out of nothing.
  const GifImageDesc& frame = gif->Image;
  const int width = frame.Width, height = frame.Height;
  CheckImageSize(width, height);
  AllocateOrThrow(bitmap, width, height, PixelFormat::Palette8);

  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  for (int i = 0; i < 256; ++i) {
    if (colors && i < colors->ColorCount) {
      const GifColorType& c = colors->Colors[i];
      bitmap.SetPalette(i, Rgb{c.Blue, c.Green, c.Red});
    } else if (colors) {
      bitmap.SetPalette(i, Rgb{0, 0, 0});
    } else {  // no colour table at all: grey levels
      const auto v = static_cast<uint8_t>(i);
      bitmap.SetPalette(i, Rgb{v, v, v});
    }
  }

  // Interlaced frames deliver every 8th row from 0, every 8th from 4, every 4th from 2, then the odd rows.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(frame.Height));
  if (frame.Interlace) {
    constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < frame.Height; y += kStep[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < frame.Height; ++y) order.push_back(y);
  }
  for (int y : order)
    if (DGifGetLine(gif.get(), bitmap.GetScanLine(y), width) == GIF_ERROR) Fail(gif.get());

  if (transparent >= 0 && transparent < 256) {
    Bitmap& alpha = bitmap.AlphaChannel();
    for (int y = 0; y < height; ++y) {
      uint8_t* a = alpha.GetScanLine(y);
      const uint8_t* p = bitmap.GetScanLine(y);
      for (int x = 0; x < width; ++x) a[x] = p[x] == transparent ? 0 : 255;
    }
    alpha.SetFull(false);
  }
  params.fileType = "GIF";
}

}  // namespace

ImageCodec GifCodec() { return ImageCodec{"GIF", {".gif"}, SniffGif, ReadGif, nullptr}; }

}  // namespace mondoray
