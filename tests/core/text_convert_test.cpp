/*
 * Runs text through the CP932, UTF-16 and UTF-8 conversions, then through the encoding detector,
 * the wide-text helpers and the CP932 byte helpers, comparing against literal results. The
 * conversion rows go both ways, so a row there must hold text that survives a round trip; lossy
 * input has its own test. Much of the data has trail bytes that look like ASCII, which breaks code
 * that walks bytes instead of characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text_convert.h"
#include "platform/cp932.h"
#include "platform/text_encoding.h"

namespace {

// "表示" in CP932: 0x95 0x5C 0x8E 0xA6 — the first trail byte is the backslash byte.
const char kHyouji[] = "\x95\x5C\x8E\xA6";

TEST(TextConvert, Cp932AndUnicode) {
  struct Case {
    std::string cp932;
    std::u16string wide;
  } cases[] = {
      {"abc", u"abc"},
      {"C:\\path~", u"C:\\path~"},  // 0x5C and 0x7E keep their ASCII meaning
      {kHyouji, u"表示"},
      {"\x82\xA0\x82\xA2", u"あい"},
      {"\xB1\xB2", u"ｱｲ"},  // single-byte katakana
      {"\x87\x40", u"①"},   // a code-page-932 extension
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToWString(c.cp932.c_str()), c.wide);
    EXPECT_EQ(WStringToAnsi(c.wide), c.cp932);
    EXPECT_EQ(platform::Utf8ToCp932(platform::Cp932ToUtf8(c.cp932)), c.cp932);
  }
  EXPECT_EQ(MultiByteToWString(CP_UTF8, "\xE8\xA1\xA8"), u"表");
  EXPECT_EQ(platform::Cp932ToUtf8(kHyouji), "\xE8\xA1\xA8\xE7\xA4\xBA");
}

TEST(TextConvert, LengthsNullAndBadBytes) {
  EXPECT_EQ(AnsiToWString("abcdef", 3), u"abc");
  EXPECT_EQ(AnsiToWString(nullptr), u"");
  EXPECT_EQ(WStringToMultiByte(nullptr), "");
  EXPECT_EQ(WStringToMultiByte(u"xyz", 2), "xy");
  EXPECT_EQ(AnsiToWString("a\x81"), u"a\uFFFD");      // lead byte at the end
  // The literal is split because "\xFFb" would be read as one hex escape, b being a hex digit.
  EXPECT_EQ(AnsiToWString("a\xFF" "b"), u"a\uFFFDb");   // byte with no meaning
  EXPECT_EQ(WStringToMultiByte(u"a\u00E9b"), "a?b");  // no CP932 form
}

TEST(TextConvert, DetectTextEncoding) {
  struct Case {
    // Rows with zero bytes give their length explicitly, since a plain literal would end at the
    // first zero. FF FE 00 00 must give 2, though its first two bytes alone would give 4.
    std::string bytes;
    int expected;
  } cases[] = {
      {std::string("\xFF\xFE\x00\x00", 4), 2}, {std::string("\x00\x00\xFE\xFF", 4), 1},
      {std::string("\xFF\xFE\x41\x00", 4), 4}, {"\xFE\xFF", 3},
      {"\xEF\xBB\xBF", 5},                      {"\xEF", 0},
      {std::string("\xFF\xFE\x00", 3), 4},      {"abc", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectTextEncoding(c.bytes.data(), c.bytes.size()), c.expected);
  EXPECT_EQ(DetectTextEncoding(nullptr, 4), 0);
}

TEST(TextConvert, TrimAndLineBreaksAndByteOrder) {
  EXPECT_EQ(TrimWString(u" a b "), u"a b");
  EXPECT_EQ(TrimWString(u"\u3000\t\r\nx\u00A0"), u"x");
  EXPECT_EQ(TrimWString(u"   "), u"");
  EXPECT_EQ(NormalizeLineBreaks(u"a\rb\nc\r\nd"), u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(NormalizeLineBreaks(u"\n\n\r\r"), u"\r\n\r\n\r\n\r\n");
  // The length cuts the pair after \r, and that lone \r still becomes a full \r\n.
  EXPECT_EQ(NormalizeLineBreaks(u"a\r\nb", 2), u"a\r\n");
  EXPECT_EQ(ReverseWideByteOrder(u"\u4100\u3042"), u"\u0041\u4230");
}

TEST(Cp932, LeadBytesStepsAndCaseFolding) {
  EXPECT_TRUE(IsCp932LeadByte(0x81));
  EXPECT_TRUE(IsCp932LeadByte(0x9F));
  EXPECT_FALSE(IsCp932LeadByte(0xA0));
  EXPECT_FALSE(IsCp932LeadByte(0xDF));
  EXPECT_TRUE(IsCp932LeadByte(0xE0));
  EXPECT_TRUE(IsCp932LeadByte(0xFC));
  EXPECT_FALSE(IsCp932LeadByte(0xFD));

  std::string s = std::string("a") + kHyouji + "b";
  const char* p = s.c_str();
  const char* end = p + s.size();
  // The characters start at offsets 0, 1, 3 and 5, so a step from 1 must land on 3 and not on the
  // trail byte at 2.
  EXPECT_EQ(Cp932CharNext(p + 1, end), p + 3);
  EXPECT_EQ(Cp932CharPrev(p, p + 5), p + 3);
  EXPECT_EQ(Cp932CharPrev(p, p + 3), p + 1);
  EXPECT_EQ(Cp932CharNext(end - 1, end), end);

  // "\x83\x41" is the katakana ア: its trail byte 'A' must not be folded.
  EXPECT_EQ(Cp932ToLower("ABC\x83\x41Z"), "abc\x83\x41z");
  EXPECT_EQ(Cp932CompareNoCase("Main", "MAIN"), 0);
  EXPECT_NE(Cp932CompareNoCase("\x83\x41", "\x83\x61"), 0);
  EXPECT_LT(Cp932CompareNoCase("a", "ab"), 0);
}

}  // namespace
