// Picture readers and writers: round trips, hand-made files of each layout, and bad
// files that must fail cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixtures.h"
#include "platform/image/image.h"

namespace {

using namespace platform::image;

Image Decoded(const std::vector<std::uint8_t>& file) {
  Image image;
  std::string error;
  EXPECT_TRUE(DecodeImage(file.data(), file.size(), &image, &error)) << error;
  return image;
}

TEST(ImageFiles, WritersAndReadersRoundTrip) {
  auto pixels = test_images::Gradient(5, 3);
  auto png = EncodePng(5, 3, pixels.data());
  Image p = Decoded(png);
  EXPECT_EQ(p.info.type, FileType::Png);
  EXPECT_EQ(p.info.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(p.pixels, pixels);

  Image source;
  source.info.width = 5, source.info.height = 3;
  source.pixels = pixels;
  source.has_alpha = true;
  Image b = Decoded(EncodeBmp(source));
  EXPECT_EQ(b.info.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(b.pixels, pixels);

  auto flat = std::vector<std::uint32_t>(64, 0xFF3366CCu);
  Image j = Decoded(EncodeJpeg(8, 8, flat.data(), 95));
  EXPECT_EQ(j.info.format, D3DFMT_X8R8G8B8);
  for (std::uint32_t c : j.pixels)
    for (int s = 0; s < 24; s += 8) EXPECT_NEAR(static_cast<int>((c >> s) & 0xFF), static_cast<int>((0x3366CC >> s) & 0xFF), 3);
}

TEST(ImageFiles, PalettedPictureKeepsItsIndicesThroughABmp) {
  auto png = test_images::PalettedPng();
  Image p = Decoded(png);
  EXPECT_EQ(p.kind, PixelKind::Indexed8);
  EXPECT_EQ(p.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(p.pixels[1], 0xFF00FF00u);
  auto bmp = EncodeBmp(p);
  EXPECT_EQ(bmp[28], 8);  // bits per pixel
  Image b = Decoded(bmp);
  EXPECT_EQ(b.info.format, D3DFMT_P8);
  EXPECT_EQ(b.pixels, p.pixels);
}

TEST(ImageFiles, HandMadeTgaAndDdsLayoutsDecode) {
  // 2x2 true-colour TGA, run-length encoded, bottom row first, 8 alpha bits.
  std::vector<std::uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8,
                                   0x81, 0x00, 0x00, 0xFF, 0x80,   // two red, alpha 0x80 (bottom row)
                                   0x01, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};  // blue, green
  Image t = Decoded(tga);
  EXPECT_EQ(t.info.type, FileType::Tga);
  EXPECT_EQ(t.info.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(t.pixels, (std::vector<std::uint32_t>{0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0x80FF0000u}));

  auto dds = test_images::Dds(D3DFMT_DXT1, 4, 4, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0});
  Image d = Decoded(dds);
  EXPECT_EQ(d.info.format, D3DFMT_DXT1);
  EXPECT_EQ(d.pixels[15], 0xFFFF0000u);
}

TEST(ImageFiles, DamagedFilesFailWithAReason) {
  auto pixels = test_images::Gradient(16, 16);
  Image source;
  source.info.width = source.info.height = 16;
  source.pixels = pixels;
  std::vector<std::vector<std::uint8_t>> files = {
      EncodePng(16, 16, pixels.data()), EncodeJpeg(16, 16, pixels.data(), 90), EncodeBmp(source),
      test_images::Dds(D3DFMT_DXT5, 16, 16, std::vector<std::uint8_t>(256, 0x55)),
  };
  for (const auto& file : files) {
    auto cut = std::vector<std::uint8_t>(file.begin(), file.begin() + file.size() / 2);
    Image out;
    std::string error;
    EXPECT_FALSE(DecodeImage(cut.data(), cut.size(), &out, &error)) << "truncated file of " << file.size();
    EXPECT_FALSE(error.empty());
  }
  // A header that claims a picture far beyond the size limit is refused before allocation.
  auto huge = EncodeBmp(source);
  std::uint32_t side = 70000;
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  Image out;
  std::string error;
  EXPECT_FALSE(DecodeImage(huge.data(), huge.size(), &out, &error));
  std::vector<std::uint8_t> noise = {0x12, 0x99, 0x01, 0x77, 0x00, 0x42};
  EXPECT_FALSE(DecodeImage(noise.data(), noise.size(), &out, &error));
  ImageInfo info;
  EXPECT_FALSE(ReadImageInfo(noise.data(), noise.size(), &info));
}

}  // namespace

TEST(ImageFiles, RunLengthBmpFillsRowsBottomUpAndRefusesRunsPastARow) {
  // 4 x 3, 8 bits: a run of four 1s; an absolute run 2, 3, 1 (padded) and a run of one 2; a
  // skip of one pixel and a run of two 3s; the end mark. Skipped pixels keep index 0.
  std::vector<std::uint8_t> runs = {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1};
  auto file = [&](const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> f(14 + 40 + 16, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    f[0] = 'B', f[1] = 'M';
    put32(10, 14 + 40 + 16);
    put32(14, 40), put32(18, 4), put32(22, 3);
    f[26] = 1, f[28] = 8;
    put32(30, 1), put32(46, 4);
    for (int i = 0; i < 4; ++i) f[54 + i * 4] = static_cast<std::uint8_t>(i * 50);  // blue = 50 x index
    f.insert(f.end(), data.begin(), data.end());
    return f;
  };
  Image image = Decoded(file(runs));
  EXPECT_EQ(image.kind, PixelKind::Indexed8);
  EXPECT_EQ(image.indices, (std::vector<std::uint8_t>{0, 3, 3, 0, 2, 3, 1, 2, 1, 1, 1, 1}));
  EXPECT_EQ(image.pixels[1], 0xFF000096u);
  runs[0] = 5;  // five pixels in a row of four
  const auto bad = file(runs);
  std::string error;
  EXPECT_FALSE(DecodeImage(bad.data(), bad.size(), &image, &error));
  EXPECT_EQ(error, "BMP run-length data is corrupt");
}
