#include <gtest/gtest.h>

#include "platform/gpu/pixel_format.h"

namespace {

using namespace platform::gpu;

TEST(PixelFormat, ConversionsRoundTripThroughArgb) {
  struct Case {
    D3DFORMAT format;
    std::uint32_t in, out;  // what a colour becomes after a trip through the format
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x80C04020u, 0x80C04020u}, {D3DFMT_X8R8G8B8, 0x80C04020u, 0xFFC04020u},
      {D3DFMT_A8B8G8R8, 0x80C04020u, 0x80C04020u}, {D3DFMT_R8G8B8, 0x12345678u, 0xFF345678u},
      {D3DFMT_R5G6B5, 0xFFFF0000u, 0xFFFF0000u},   {D3DFMT_A1R5G5B5, 0x7F00FF00u, 0x0000FF00u},
      {D3DFMT_A4R4G4B4, 0xFF8040F0u, 0xFF8844EEu}, {D3DFMT_A8, 0x40FFFFFFu, 0x40000000u},
      {D3DFMT_L8, 0xFF808080u, 0xFF808080u},       {D3DFMT_A8L8, 0x20FFFFFFu, 0x20FFFFFFu},
      {D3DFMT_A16B16G16R16F, 0x80FF0000u, 0x80FF0000u},
  };
  for (const auto& c : cases) {
    std::uint8_t bytes[16] = {};
    std::uint32_t back = 0;
    ASSERT_TRUE(FromArgb(c.format, &c.in, 1, bytes)) << c.format;
    ASSERT_TRUE(ToArgb(c.format, bytes, 1, &back)) << c.format;
    EXPECT_EQ(back, c.out) << "format " << c.format;
  }
  EXPECT_EQ(RowPitch(D3DFMT_DXT1, 10), 24u);  // three blocks of 8 bytes
  EXPECT_EQ(RowCount(D3DFMT_DXT5, 10), 3u);
  EXPECT_FALSE(IsConvertible(D3DFMT_DXT1));
}

TEST(PixelFormat, DxtBlocksDecode) {
  // DXT1: colour 0 pure red, colour 1 pure blue, indices 0,1,2,3 on the first row.
  const std::uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  std::uint32_t out[16];
  ASSERT_TRUE(DecodeDxt(D3DFMT_DXT1, dxt1, sizeof dxt1, 4, 4, out));
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0xFF0000FFu);
  EXPECT_EQ(out[2], 0xFFAA0055u);  // two thirds red
  EXPECT_EQ(out[4], 0xFFFF0000u);
  // DXT5: alpha endpoints 255 and 0 with index 1 everywhere → alpha 0.
  std::uint8_t dxt5[16] = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
  ASSERT_TRUE(DecodeDxt(D3DFMT_DXT5, dxt5, sizeof dxt5, 4, 4, out));
  EXPECT_EQ(out[0], 0x00FF0000u);
  EXPECT_FALSE(DecodeDxt(D3DFMT_DXT5, dxt5, 8, 4, 4, out));  // short data
}

}  // namespace
