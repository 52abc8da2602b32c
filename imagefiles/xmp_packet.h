#pragma once
// The XMP packet a saved file carries: the source's, with the tags the saved picture would
// contradict set right.

#include <string>

namespace mondoray {

// packet with tiff:Orientation 1, the pixel dimensions (exif:PixelXDimension/PixelYDimension,
// tiff:ImageWidth/ImageLength) of width x height where the packet has them, and, when
// profileConverted, no photoshop:ICCProfile (the picture is sRGB now). A packet that needs no
// change, or that cannot be parsed, is returned as it is.
std::string SavedXmpPacket(const std::string& packet, int width, int height, bool profileConverted);

}  // namespace mondoray
