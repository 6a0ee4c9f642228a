/*
 * Checks the sprite file reader and writer purely in memory: contents are built, written to bytes,
 * sometimes altered at fixed offsets, and read back. Round trips cover eight format versions, and
 * the damage cases start from one whole file with a single change, so a refusal can be tied to
 * that change. The offsets are worked out by hand from the record sizes and from the contents Full
 * builds, so changing Full moves them. The last test needs no bytes and checks how transform
 * records are matched to parts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/sprite/sprite_file.h"

namespace {

// Fills in only what the version can hold, so that the writer accepts the result for each magic
// used here. The first part has negative offsets to show that the sign survives the trip.
SpriteFileContents Full(const char* magic) {
  SpriteFileContents c;
  c.version = sprite_format::FindVersion(magic);
  c.textures = {{"a.png", 0}, {"sub\\b.png", 2}};
  c.parts = {{0, 0, 1, 2, 3, 4, -5, -6}, {1, 0, 7, 8, 9, 10, 11, 12}, {1, 1, 0, 0, 16, 16, 0, 0}};
  c.animations = {{"STAND", "s100 p0"}, {"walk", "p0-1 m8,0"}};
  // The empty list in the middle must keep its place, or the third list would come back as the
  // second.
  if (c.version->points != sprite_format::PointLists::None) c.pointLists = {{{1, 2}, {-3, 4}}, {}, {{5, 6}}};
  if (c.version->transforms) {
    // Fields not set here keep the record's defaults.
    SpriteTransformRecord t;
    t.pattern = 1;
    t.rotation[2] = 0.5f;
    t.scale[0] = 2.0f;
    c.transforms = {t};
  }
  return c;
}

std::vector<std::uint8_t> Bytes(const SpriteFileContents& c) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteSpriteFile(c, &bytes, &error)) << error;
  return bytes;
}

bool Read(const std::vector<std::uint8_t>& bytes, SpriteFileContents* out, std::string* error) {
  return ReadSpriteFile(bytes.data(), bytes.size(), out, error);
}

// Stores the low byte first, whatever the host's byte order. The vector must already reach at + 1,
// as nothing is appended.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // The low half goes first, so 0x00000005 written over a point gives x = 5 and y = 0.
  Put16(b, at, static_cast<std::uint16_t>(v));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// Writes text with its terminator at `at`.
void PutText(std::vector<std::uint8_t>& b, std::size_t at, const char* text) {
  // The count includes the terminator, and the check below it keeps the copy inside the file.
  const std::size_t n = std::strlen(text) + 1;
  ASSERT_LE(at + n, b.size());
  std::memcpy(b.data() + at, text, n);
}

TEST(SpriteFile, EveryVersionReadsBackWhatWasWritten) {
  for (const char* magic : {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"}) {
    const SpriteFileContents in = Full(magic);
    SpriteFileContents out;
    std::string error;
    // Fatal, because the checks that follow index into vectors that a failed read may leave empty.
    ASSERT_TRUE(Read(Bytes(in), &out, &error)) << magic << ": " << error;
    // Compares pointers: the reader must settle on the same version entry that FindVersion
    // returned.
    EXPECT_EQ(out.version, in.version);
    ASSERT_EQ(out.textures.size(), 2u);
    EXPECT_EQ(out.textures[1].name, "sub\\b.png");
    EXPECT_EQ(out.textures[1].blend, 2);
    ASSERT_EQ(out.parts.size(), 3u) << magic;
    // Compares the record as raw bytes, so all its fields are covered at once, not just the ones
    // named elsewhere.
    EXPECT_EQ(std::memcmp(&out.parts[0], &in.parts[0], sizeof(SpritePartRecord)), 0) << magic;
    EXPECT_EQ(out.parts[1].offsetY, 12);
    // For a version without point lists both sides are empty, which also shows that the reader
    // invents none.
    ASSERT_EQ(out.pointLists.size(), in.pointLists.size()) << magic;
    for (std::size_t j = 0; j < in.pointLists.size(); ++j) {
      ASSERT_EQ(out.pointLists[j].size(), in.pointLists[j].size()) << magic << " list " << j;
      for (std::size_t i = 0; i < in.pointLists[j].size(); ++i) {
        EXPECT_EQ(out.pointLists[j][i].x, in.pointLists[j][i].x);
        EXPECT_EQ(out.pointLists[j][i].y, in.pointLists[j][i].y);
      }
    }
    ASSERT_EQ(out.transforms.size(), in.transforms.size()) << magic;
    if (!in.transforms.empty()) { EXPECT_EQ(out.transforms[0].rotation[2], 0.5f); }
    ASSERT_EQ(out.animations.size(), 2u);
    EXPECT_EQ(out.animations[1].name, "walk");
    EXPECT_EQ(out.animations[1].text, "p0-1 m8,0");
  }
}

TEST(SpriteFile, VersionThreePointListsEndAtTheStopPoint) {
  SpriteFileContents c = Full("SPA3");
  // Both slots of each list are filled with a dummy point, so the bytes patched below lie on known
  // points. A point takes 4 bytes and a list 8, which puts the second list at lists + 8.
  c.pointLists = {{{9, 9}, {9, 9}}, {{9, 9}, {9, 9}}};
  std::vector<std::uint8_t> bytes = Bytes(c);
  // The lists follow the two texture records.
  const std::size_t lists = 12 + 2 * 256;
  Put32(bytes, lists, 0x7FFF7FFF);  // stop first: no points, the second point is never read
  Put32(bytes, lists + 8, 0x00000005);
  // Takes the second slot of the second list, leaving one point before the stop.
  Put32(bytes, lists + 12, 0x7FFF7FFF);
  SpriteFileContents out;
  std::string error;
  ASSERT_TRUE(Read(bytes, &out, &error)) << error;
  EXPECT_TRUE(out.pointLists[0].empty());
  ASSERT_EQ(out.pointLists[1].size(), 1u);
  EXPECT_EQ(out.pointLists[1][0].x, 5);
  EXPECT_EQ(out.pointLists[1][0].y, 0);
}

TEST(SpriteFile, DamagedFilesAreRefused) {
  const std::vector<std::uint8_t> v4 = Bytes(Full("SPA4"));
  const std::vector<std::uint8_t> v5 = Bytes(Full("SPX5"));
  // Two 256-byte textures follow the 12-byte header. Each point list is a 4-byte count and 4 bytes
  // a point, so lists of 2, 0 and 1 points take 12, 4 and 8 bytes. Three 16-byte parts come next,
  // which puts the first animation at 12 + 512 + 24 + 48 = 596.
  const std::size_t anim4 = 12 + 2 * 256 + (12 + 4 + 8) + 3 * 16;  // first animation record of v4
  // The damage below writes into these files in place: they must be whole.
  ASSERT_GE(v4.size(), anim4 + 36);
  // Covers the 4-byte fields at 16 and 28 that the section cases patch or read.
  ASSERT_GE(v5.size(), 32u);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Takes the file by value, so each case damages its own copy and v4 and v5 stay whole for the
  // next.
  auto with = [](std::vector<std::uint8_t> b, auto change) {
    change(b);
    return b;
  };
  // Some values are chosen for their arithmetic. A count of 0x40000000 points of 4 bytes is
  // exactly 2^32 bytes, which would wrap to zero in 32 bits and seem to fit; a section offset of
  // 0xFFFFFF00 could likewise wrap once a length is added.
  const Case cases[] = {
      {"short header", std::vector<std::uint8_t>(v4.begin(), v4.begin() + 11)},
      {"SPX1", with(v4, [](auto& b) { std::memcpy(b.data(), "SPX1", 4); })},
      {"SPA1", with(v4, [](auto& b) { std::memcpy(b.data(), "SPA1", 4); })},
      {"SPA6", with(v4, [](auto& b) { std::memcpy(b.data(), "SPA6", 4); })},
      {"not a sprite", with(v4, [](auto& b) { std::memcpy(b.data(), "RIFF", 4); })},
      {"negative parts", with(v4, [](auto& b) { Put16(b, 6, 0xFFFF); })},
      {"257 textures", with(v4, [](auto& b) { Put16(b, 4, 257); })},
      {"too many textures for the file", with(v4, [](auto& b) { Put16(b, 4, 200); })},
      {"parts beyond the end", with(v4, [](auto& b) { Put16(b, 6, 3000); })},
      {"huge point count", with(v4, [](auto& b) { Put32(b, 12 + 512, 0x40000000); })},
      {"part names a missing texture", with(v4, [](auto& b) { Put16(b, 12 + 512 + 24, 2); })},
      {"picture outside the folder", with(v4, [](auto& b) { PutText(b, 12, "..\\x.png"); })},
      {"absolute picture", with(v4, [](auto& b) { PutText(b, 12, "/etc/x"); })},
      {"text beyond the end", with(v4, [&](auto& b) { Put16(b, anim4 + 32, static_cast<std::uint16_t>(b.size())); Put16(b, anim4 + 34, 1); })},
      {"animations beyond the end", with(v4, [](auto& b) { Put16(b, 10, 2000); })},
      {"section table cut", std::vector<std::uint8_t>(v5.begin(), v5.begin() + 20)},
      {"texture section beyond the end", with(v5, [](auto& b) { Put32(b, 16, 0xFFFFFF00u); })},
      {"transform block beyond the end", with(v5, [](auto& b) { Put32(b, 28, static_cast<std::uint32_t>(b.size() - 2)); })},
      {"transform count beyond the end", with(v5, [](auto& b) {
         // The two low bytes of the offset are enough because this file is far shorter than 64 KB.
         // The count at the start of the block is then overwritten.
         const std::uint32_t at = b[28] | b[29] << 8;
         Put32(b, at, 0x10000000u);
       })},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier failure cannot satisfy the check on
    // error.
    SpriteFileContents out;
    std::string error;
    EXPECT_FALSE(Read(c.bytes, &out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(SpriteFile, WriterRefusesWhatTheVersionCannotHold) {
  // Each attempt starts again from contents the version accepts and breaks one rule; here a point
  // list goes into a version that has none.
  SpriteFileContents c = Full("SPA2");
  c.pointLists = {{{1, 1}}};
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
  c = Full("SPA3");
  // Lists in this version have two fixed slots, so a third point has nowhere to go.
  c.pointLists = {{{1, 1}, {2, 2}, {3, 3}}};
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
  c = Full("SPA4");
  c.transforms.resize(1);
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
  c = Full("SPA4");
  // The name field is 32 bytes including the terminator, so 31 characters is the longest name.
  c.animations[0].name = std::string(32, 'N');
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
  c = Full("SPA4");
  // Text positions and lengths are 16-bit, and 70000 is above 65535.
  c.animations[0].text = std::string(70000, ' ');
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
  c = Full("SPA4");
  // Only textures 0 and 1 exist.
  c.parts[0].texture = 5;
  EXPECT_FALSE(WriteSpriteFile(c, &bytes, &error));
}

TEST(SpriteFile, TransformRecordsCountPartsFromTheFirstOfTheirPattern) {
  std::vector<SpritePartRecord> parts(5);
  const std::uint16_t patterns[] = {2, 0, 0, 1, 0};
  for (int i = 0; i < 5; ++i) parts[i].pattern = patterns[i];
  // Each record gets a different rotation, so the value found on a part tells which record reached
  // it.
  auto record = [](std::uint16_t pattern, std::uint16_t k, float rz) {
    SpriteTransformRecord t;
    t.pattern = pattern;
    t.index = k;
    t.rotation[2] = rz;
    return t;
  };
  // Pattern 0 starts at part 1: k=1 is part 2; k=2 reaches part 3 of pattern 1 (nothing);
  // k=3 reaches part 4, which is pattern 0 again; pattern 7 has no parts; k=9 is past the end.
  const auto result = ResolvePartTransforms(parts, {record(0, 1, 1), record(0, 2, 2), record(0, 3, 3),
                                                    record(7, 0, 4), record(2, 9, 5)});
  // Part 2 takes the first record and part 4 the third, as 1 + 1 = 2 and 1 + 3 = 4. The remaining
  // parts keep rotation 0, and scale stays 1 throughout.
  const float expected[] = {0, 0, 1, 0, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(result[i].rotation[2], expected[i]) << "part " << i;
    EXPECT_EQ(result[i].scale[0], 1.0f);
  }
}

}  // namespace
