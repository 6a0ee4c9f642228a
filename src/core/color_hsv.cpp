/*
 * Converts between packed ARGB and hue, saturation and value in integers, with hue split into six
 * sectors of 60 degrees. Divisions truncate, so a colour taken there and back may differ slightly.
 */
#include "core/color_hsv.h"

#include <algorithm>

namespace {

std::uint32_t Channel(std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFF; }

std::uint32_t Pack(std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b) {
  return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

}  // namespace

std::uint32_t ColorHSV::ToARGB(const ColorHSV& c) {
  const std::int32_t v = c.value, s = c.saturation;
  if (s == 0) return Pack(c.alpha, v, v, v);
  // A stored hue outside 0-359 still lands in one of the six sectors.
  const std::int32_t hue = (c.hue % 360 + 360) % 360;
  const std::int32_t sector = hue / 60;
  const std::int32_t f = hue % 60;
  // 15300 is 255 * 60, the full saturation times the sector width. Hue 90, saturation 255 and
  // value 200 give sector 1 and f = 30, so p = 0, q = 100 and the colour is (100, 200, 0).
  const std::int32_t p = (255 - s) * v / 255;
  const std::int32_t q = (15300 - s * f) * v / 15300;
  const std::int32_t t = v * (15300 - (60 - f) * s) / 15300;
  switch (sector) {
    case 0: return Pack(c.alpha, v, t, p);
    case 1: return Pack(c.alpha, q, v, p);
    case 2: return Pack(c.alpha, p, v, t);
    case 3: return Pack(c.alpha, p, q, v);
    case 4: return Pack(c.alpha, t, p, v);
    default: return Pack(c.alpha, v, p, q);
  }
}

ColorHSV ColorHSV::FromARGB(std::uint32_t argb) {
  const std::int32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const std::int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
  ColorHSV c{0, 0, hi, static_cast<std::int32_t>(argb >> 24)};
  // Greys leave here with hue and saturation 0; past this point neither `d` nor `hi` can be 0 as a
  // divisor.
  if (hi == lo) return c;
  const std::int32_t d = hi - lo;
  if (r == hi)
    c.hue = (g - b) * 60 / d;
  else if (g == hi)
    c.hue = (b - r) * 60 / d + 120;
  else
    c.hue = (r - g) * 60 / d + 240;
  // Only the red branch can go below 0: (200, 0, 100) gives -30, stored as 330.
  if (c.hue < 0) c.hue += 360;
  c.saturation = d * 255 / hi;
  return c;
}
