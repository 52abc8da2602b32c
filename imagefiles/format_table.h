#pragma once
// The table of file formats: every codec, in the order content is recognised, and the lookups
// by extension and by content. A new codec is one entry here.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "imagefiles/codec.h"

namespace mondoray {

const std::vector<ImageCodec>& Codecs();
const ImageCodec* CodecForExtension(std::string_view extension);
const ImageCodec* CodecForContent(std::span<const uint8_t> head);
// The codec that reads a file: recognised from the content, falling back to the extension.
const ImageCodec* CodecForFile(std::span<const uint8_t> data, std::string_view extension);

}  // namespace mondoray
