// A colour as hue, saturation, value and alpha: the message window's colour as the
// settings store it ("WndColorHSV", four signed 32-bit numbers), with its ARGB form.
#pragma once

#include <cstdint>

struct ColorHSV {
  std::int32_t hue = 0;         // degrees 0-359
  std::int32_t saturation = 0;  // 0-255, 0 = grey
  std::int32_t value = 255;     // 0-255
  std::int32_t alpha = 200;     // 0-255

  bool operator==(const ColorHSV&) const = default;

  // Integer arithmetic; each channel is cut to 8 bits.
  static std::uint32_t ToARGB(const ColorHSV& color);
  static ColorHSV FromARGB(std::uint32_t argb);
};

static_assert(sizeof(ColorHSV) == 16, "stored as 16 bytes");
