/*
 * Checks how three version numbers become a short version, a 32-bit packed version and a display
 * text, first from made-up numbers, then with no information at all, and last from the running
 * program's own build constants.
 */
#include <gtest/gtest.h>

#include "core/version.h"
#include "platform/build_info.h"

namespace {

// The short version has the major in its high byte and minor * 10 + third in its low byte, both
// capped at 255: 1.25.4 gives 254 (0xFE), while 2.30.0 would give 300 and stays at 0xFF. The
// packed form keeps the low 8 bits of the major instead, so 300 becomes 0x2C. In the text, third 0
// shows as a space and 1 as the letter a.
TEST(Version, NumbersAndTextsFromTheProductVersion) {
  struct Case {
    unsigned major, minor, third;
    int shortVersion;
    std::uint32_t packed;
    const char* text;
  } cases[] = {
      {1, 1, 1, 0x010B, 0x01010001u, "Game Ver.1.01a\r\nCopyright Maker"},
      {2, 30, 0, 0x02FF, 0x021E0000u, "Game Ver.2.30 \r\nCopyright Maker"},
      {1, 0, 0, 0x0100, 0x01000000u, "Game Ver.1.00 \r\nCopyright Maker"},
      {1, 25, 4, 0x01FE, 0x01190004u, "Game Ver.1.25d\r\nCopyright Maker"},
      {1, 25, 5, 0x01FF, 0x01190005u, "Game Ver.1.25e\r\nCopyright Maker"},
      {300, 2, 0, 0xFF14, 0x2C020000u, "Game Ver.300.02 \r\nCopyright Maker"},
  };
  for (const Case& c : cases) {
    VS_FIXEDFILEINFO info = MakeFixedFileInfo(c.major, c.minor, c.third);
    EXPECT_EQ(ShortProductVersion(&info), c.shortVersion) << c.major << "." << c.minor;
    EXPECT_EQ(PackedProductVersion(&info), c.packed) << c.major << "." << c.minor;
    ModuleVersionInfo m{"Game", "Maker", static_cast<std::uint16_t>(c.major),
                        static_cast<std::uint16_t>(c.minor), static_cast<std::uint16_t>(c.third)};
    EXPECT_EQ(FormatModuleVersionText(m), c.text);
  }
}

TEST(Version, MissingInformationFallsBack) {
  // 256 is 0x0100, the same short version as 1.00.
  EXPECT_EQ(ShortProductVersion(nullptr), 256);
  EXPECT_EQ(PackedProductVersion(nullptr), 0u);
}

TEST(Version, TheProgramsOwnComeFromTheBuild) {
  const VS_FIXEDFILEINFO* info = GetModuleVersionInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(GetPackedProductVersion(),
            static_cast<std::uint32_t>(((VOSTREL_VERSION_MAJOR * 256 | VOSTREL_VERSION_MINOR) << 16) |
                                       VOSTREL_VERSION_PATCH));
  EXPECT_EQ(GetProductDescription(), VOSTREL_DESCRIPTION);
  // rfind with start 0 can match at the beginning alone, so this is a prefix test.
  EXPECT_EQ(GetModuleVersionText().rfind(VOSTREL_DESCRIPTION " Ver.", 0), 0u);
  EXPECT_NE(GetModuleFilePath().find("vostrel_tests"), std::string::npos);
}

}  // namespace
