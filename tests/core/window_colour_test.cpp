// The message window colour's HSV and ARGB forms.
#include <gtest/gtest.h>

#include "core/color_hsv.h"

namespace {

// Divisions truncate. For {30, 255, 255} green is 255 * (15300 - 7650) / 15300 = 127.5, kept as
// 127 = 0x7F. For {200, 128, 200} red is 200 * (255 - 128) / 255 = 99 = 0x63.
TEST(WindowColourSetting, ToArgbConvertsWithIntegerArithmetic) {
  struct Case {
    ColorHSV hsv;
    std::uint32_t argb;
  };
  for (const Case& c : {
           Case{{0, 0, 255, 200}, 0xC8FFFFFFu},    // the default: white at alpha 200
           Case{{120, 255, 255, 255}, 0xFF00FF00u},
           Case{{359, 255, 255, 0}, 0x00FF0004u},  // sector 5, f 59: B = 255 * 255 / 15300
           Case{{0, 255, 255, 128}, 0x80FF0000u},
           Case{{240, 255, 255, 255}, 0xFF0000FFu},
           Case{{60, 255, 255, 255}, 0xFFFFFF00u},
           Case{{30, 255, 255, 255}, 0xFFFF7F00u},  // t = 255 * (15300 - 30 * 255) / 15300
           Case{{200, 128, 200, 10}, 0x0A63A6C8u},
           Case{{0, 0, 0, 255}, 0xFF000000u},
           Case{{300, 255, 100, 1}, 0x01640064u},
       })
    EXPECT_EQ(ColorHSV::ToARGB(c.hsv), c.argb)
        << c.hsv.hue << "," << c.hsv.saturation << "," << c.hsv.value << "," << c.hsv.alpha;
}

// Value is the largest channel and saturation its spread. For 0x6486C8 the value is 200,
// saturation 100 * 255 / 200 = 127, and hue 240 + (100 - 134) * 60 / 100 = 220. Black has no
// largest channel to divide by and gives zeros. The conversions are not exact inverses: hue 359
// becomes blue 4, which comes back as hue 0.
TEST(WindowColourSetting, FromArgbFindsHueSaturationAndValue) {
  struct Case {
    std::uint32_t argb;
    ColorHSV hsv;
  };
  for (const Case& c : {
           Case{0x80FF0000u, {0, 255, 255, 128}},
           Case{0xFF0000FFu, {240, 255, 255, 255}},
           Case{0xFF00FF00u, {120, 255, 255, 255}},
           Case{0xC8FFFFFFu, {0, 0, 255, 200}},  // grey: hue and saturation 0
           Case{0x40808080u, {0, 0, 128, 64}},
           Case{0x00000000u, {0, 0, 0, 0}},
           Case{0xFFFF0004u, {0, 255, 255, 255}},  // (0 - 4) * 60 / 255 truncates to 0
           Case{0xFFFF0010u, {357, 255, 255, 255}},  // (0 - 16) * 60 / 255 = -3 wraps to 357
           Case{0xFF6486C8u, {220, 127, 200, 255}},
       }) {
    const ColorHSV got = ColorHSV::FromARGB(c.argb);
    EXPECT_EQ(got, c.hsv) << std::hex << c.argb << std::dec << " -> " << got.hue << "," << got.saturation << ","
                          << got.value << "," << got.alpha;
  }
}

}  // namespace
