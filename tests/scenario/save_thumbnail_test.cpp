/*
 * Exercises the thumbnail files of save slots: a bitmap with a 128-byte block, holding a slot
 * number and a label, inserted just before its pixels. Small bitmaps are made in memory, passed
 * through the build function and parsed back, so each test compares against bytes it knows.
 * Damaged copies, a wrong slot and short input must be refused, and labels are checked for cutting
 * and markup removal. The last test repeats the round trip on disk, where each step depends on the
 * file the step before left behind.
 */
#include "scenario/save/save_thumbnail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/disk_path.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low byte first, as bitmap headers need; the caller must keep at + 1 inside the
// buffer, since nothing checks it.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more would
  // otherwise reach the sign bit of int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 4 x 2 bitmap: the file header, a 40-byte info header, `extra` bytes of colour table or
// masks, then the pixels.
Bytes Bitmap(std::uint16_t bits, std::uint32_t compression, std::size_t extra) {
  // Bitmap rows are padded to whole 4-byte units: at 24 bits, 4 pixels are 96 bits, so (96 + 31) /
  // 32 = 3 units, or 12 bytes.
  const std::size_t rowBytes = ((4 * bits + 31) / 32) * 4;
  const std::size_t offBits = 54 + extra;
  Bytes b(offBits + rowBytes * 2, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offBits));
  Put32(b, 14, 40);
  Put32(b, 18, 4);
  Put32(b, 22, 2);
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 30, compression);
  for (std::size_t i = 0; i < extra; ++i) b[54 + i] = static_cast<std::uint8_t>(i * 7);
  // The bytes differ from their neighbours and wrap past 255, so pixels moved by even one byte
  // fail the comparison.
  for (std::size_t i = offBits; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA0 + i);
  return b;
}

TEST(SaveThumbnail, BlockSitsWherePixelsBeganAndThePlainBitmapComesBack) {
  struct Case {
    const char* name;
    Bytes bitmap;
  };
  // The extra bytes put the pixels at 54, 1078 and 66, so a block placed at a fixed offset would
  // fail.
  const Case cases[] = {
      {"24-bit", Bitmap(24, 0, 0)},
      {"8-bit palette", Bitmap(8, 0, 1024)},
      {"16-bit with bitfield masks", Bitmap(16, 3, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = save::BuildThumbnailFile(c.bitmap.data(), c.bitmap.size(), 7, "label");
    ASSERT_EQ(file.size(), c.bitmap.size() + 128);
    const std::uint32_t oldOff = Get32(c.bitmap, 10);
    EXPECT_EQ(Get32(file, 10), oldOff + 128);
    EXPECT_EQ(Get32(file, 2), file.size());
    EXPECT_EQ(std::memcmp(file.data() + oldOff, "TZNQ", 4), 0);
    EXPECT_EQ(save::FindThumbnailBlock(file.data(), file.size()), oldOff);
    save::ThumbnailContent content;
    ASSERT_TRUE(save::ParseThumbnailFile(file.data(), file.size(), 7, &content));
    EXPECT_EQ(content.label, "label");
    // Equality of every byte also proves that the size at 2 and the pixel offset at 10 return to
    // their old values.
    EXPECT_EQ(content.bitmap, c.bitmap);
  }
}

TEST(SaveThumbnail, WrongSlotDamagedBlockOrBadFileIsNotUsable) {
  const Bytes bitmap = Bitmap(24, 0, 0);
  const Bytes good = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 3, "ok");
  // The intact file has to pass first, or the refusals below would prove nothing. A null content
  // pointer asks for the check alone.
  ASSERT_TRUE(save::ParseThumbnailFile(good.data(), good.size(), 3, nullptr));
  EXPECT_FALSE(save::ParseThumbnailFile(good.data(), good.size(), 7, nullptr));  // copied by hand to slot 7

  Bytes pixel = good;
  pixel.back() ^= 0xFF;  // the CRC covers the block only
  EXPECT_TRUE(save::ParseThumbnailFile(pixel.data(), pixel.size(), 3, nullptr));

  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  };
  // The block starts at 54 here. The good pixel offset is 54 + 128 = 182 (0xB6): 0x7F in byte 11
  // makes it 0x7FB6, far beyond the 206-byte file, and 60 in byte 10 leaves no room for a block
  // before the pixels.
  const Case damaged[] = {{"label changed", 54 + 17, 'X'}, {"crc changed", 54 + 124, 0},
                          {"magic", 54, 'X'},             {"version", 54 + 8, 2},
                          {"block size", 54 + 4, 64},     {"bfOffBits past the end", 11, 0x7F},
                          {"bfOffBits inside the headers", 10, 60}};
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(save::ParseThumbnailFile(bad.data(), bad.size(), 3, nullptr));
  }
  // 54 bytes end exactly where the block would start; the next line gives the builder headers
  // without pixels, and it returns an empty result.
  EXPECT_FALSE(save::ParseThumbnailFile(good.data(), 54, 3, nullptr));
  EXPECT_TRUE(save::BuildThumbnailFile(bitmap.data(), 54, 3, "x").empty());
}

TEST(SaveThumbnail, LongLabelIsCutTo106BytesOnACharacterBoundary) {
  const Bytes bitmap = Bitmap(24, 0, 0);
  const std::string ascii(200, 'a');
  Bytes file = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 0, ascii);
  save::ThumbnailContent content;
  ASSERT_TRUE(save::ParseThumbnailFile(file.data(), file.size(), 0, &content));
  EXPECT_EQ(content.label, std::string(106, 'a'));
  // 'a' and then double-byte characters: the 106th byte would split one.
  std::string pairs = "a";
  // The string is 1 + 60 * 2 = 121 bytes. After 'a', 52 whole characters end at byte 105 and the
  // 53rd would need byte 107, so 105 remain.
  for (int i = 0; i < 60; ++i) pairs += "\x82\xA0";
  file = save::BuildThumbnailFile(bitmap.data(), bitmap.size(), 0, pairs);
  ASSERT_TRUE(save::ParseThumbnailFile(file.data(), file.size(), 0, &content));
  EXPECT_EQ(content.label.size(), 105u);
}

TEST(SaveThumbnail, LabelCleaning) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An unclosed '{' loses only the brace and any reading after '/', while an unclosed '[' takes
  // the rest of the text with it. Line breaks vanish without leaving a space.
  const Case cases[] = {
      {"plain", "plain"},
      {"{base/reading}text", "basetext"},
      {"{\x8A\xBF\x8E\x9A/\x82\xA9\x82\xF1}\x82\xF0", "\x8A\xBF\x8E\x9A\x82\xF0"},  // cp932 ruby
      {"[red]A[/]b", "Ab"},
      {"line 1\r\nline 2", "line 1line 2"},
      {"{base/ruby}[c]x[/c]\ny", "basexy"},
      {"a{code}b", "ab"},
      {"a{open", "aopen"},
      {"a{base/ruby", "abase"},
      {"a[open", "a"},
      {"\x83\x7B{x/y}", "\x83\x7Bx"},  // a trail byte that looks like '{' is not a brace
  };
  for (const Case& c : cases) EXPECT_EQ(save::CleanThumbnailLabel(c.in), c.out) << c.in;
}

class SaveThumbnailFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("vostrel-thumb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string EnginePath(const std::string& name) const { return platform::NativeToEngine((dir_ / name).string()); }
  std::filesystem::path dir_;
};

TEST_F(SaveThumbnailFiles, WriteRelabelAndBrokenFiles) {
  const Bytes bitmap = Bitmap(24, 0, 0);
  const std::string path = EnginePath("save004.bmp");
  ASSERT_TRUE(save::WriteThumbnailFile(path.c_str(), 3, "four", bitmap.data(), bitmap.size()));
  save::ThumbnailContent content;
  ASSERT_TRUE(save::ReadThumbnailFile(path.c_str(), 3, &content));
  EXPECT_EQ(content.bitmap, bitmap);

  // The new slot comes first, then the slot the file must hold now. The file keeps its name and
  // label; only the slot it answers to changes.
  ASSERT_TRUE(save::RelabelSaveThumbnail(path.c_str(), 8, 3));
  EXPECT_FALSE(save::ReadThumbnailFile(path.c_str(), 3, nullptr));
  ASSERT_TRUE(save::ReadThumbnailFile(path.c_str(), 8, &content));
  EXPECT_EQ(content.label, "four");

  // Not the expected slot: the picture is dropped.
  EXPECT_TRUE(save::RelabelSaveThumbnail(path.c_str(), 1, 3));
  // The file holds slot 8 by now, not the expected 3, and the call still reports success after
  // removing it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save004.bmp"));
  // Missing: nothing to do.
  EXPECT_TRUE(save::RelabelSaveThumbnail(path.c_str(), 1, 3));

  // A bitmap that cannot carry a block leaves no file.
  EXPECT_FALSE(save::WriteThumbnailFile(path.c_str(), 3, "x", bitmap.data(), 40));
  // 40 bytes end inside the 54 bytes of headers, so the write fails.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "save004.bmp"));
}

}  // namespace
