/*
 * Control points get a random identity at construction; the custom-layout setters store and then
 * call OnCustomEvent, while Assign copies all stored state except the handler, without notifying.
 */
#include "curves/point_item.h"

#include <random>

namespace mondoray {

// One 64-bit generator per thread, seeded once from two random_device draws; each 8-byte half of
// the GUID comes from one draw, lowest byte first, before the version and variant bits are forced.
PointId PointId::Create() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }()};
  PointId guid;
  for (size_t i = 0; i < guid.bytes.size(); i += 8) {
    uint64_t bits = generator();
    for (size_t k = 0; k < 8; ++k) guid.bytes[i + k] = static_cast<uint8_t>(bits >> (8 * k));
  }
  guid.bytes[6] = static_cast<uint8_t>((guid.bytes[6] & 0x0F) | 0x40);  // version 4
  guid.bytes[8] = static_cast<uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return guid;
}

CurvePointItem::CurvePointItem(CustomEvent onCustomEvent)
    : OnCustomEvent(std::move(onCustomEvent)), uniqueID_(PointId::Create()) {}

// Does not switch UseCustomLayout on.
void CurvePointItem::SetCustomPointSize(int value) {
  customPointSize_ = value;
  CustomChanged();
}

void CurvePointItem::SetCustomLineSize(int value) {
  customLineSize_ = value;
  CustomChanged();
}

void CurvePointItem::SetCustom(RgbColour outlineColor, RgbColour fillColor, int pointSize, int lineSize) {
  useCustomLayout_ = true;
  customOutlineColor_ = outlineColor;
  customFillColor_ = fillColor;
  customPointSize_ = pointSize;
  customLineSize_ = lineSize;
  CustomChanged();
}

void CurvePointItem::UnSetCustom() {
  useCustomLayout_ = false;
  CustomChanged();
}

void CurvePointItem::Assign(const CurvePointItem& source) {
  if (&source == this) return;
  x_ = source.x_;
  y_ = source.y_;
  // The identity is copied too, so afterwards both items report the same UniqueID.
  uniqueID_ = source.uniqueID_;
  useCustomLayout_ = source.useCustomLayout_;
  customOutlineColor_ = source.customOutlineColor_;
  customFillColor_ = source.customFillColor_;
  customPointSize_ = source.customPointSize_;
  customLineSize_ = source.customLineSize_;
}

}  // namespace mondoray
