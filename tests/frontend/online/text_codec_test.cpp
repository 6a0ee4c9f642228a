// Base64 and the URL codec: standard forms, escapes, CP932 text and long texts.
#include "frontend/online/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCodec, Base64IsStandardWithoutLineBreaks) {
  struct Case {
    std::string input;
    bool escape;
    std::string expected;
  } cases[] = {
      {"", false, ""},
      {"a", false, "YQ=="},
      {"ab", false, "YWI="},
      {"abc", false, "YWJj"},
      {std::string("\xfb\xff", 2), false, "+/8="},
      // Escaped '+' and '/' take three characters each; the padding is still that of the plain form.
      {std::string("\xfb\xff", 2), true, "%2b%2f8="},
      {std::string("\xfb\xef\xbe", 3), true, "%2b%2b%2b%2b"},
      {"\x82\xa0", false, "gqA="},  // the CP932 character a (hiragana)
  };
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.input, c.escape), c.expected) << c.input;

  // 57 bytes make exactly 76 characters, with no line break and no padding; 58 bytes go on
  // on the same line.
  const std::string bytes57(57, 'x');
  const std::string encoded = Base64Encode(bytes57, false);
  EXPECT_EQ(encoded.size(), 76u);
  EXPECT_EQ(encoded.find_first_of("\r\n="), std::string::npos);
  const std::string encoded58 = Base64Encode(bytes57 + "x", false);
  EXPECT_EQ(encoded58.size(), 80u);
  EXPECT_EQ(encoded58.substr(76), "eA==");
}

TEST(TextCodec, UrlEncodingKeepsOnlyPlainCharacters) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {"a b", "a%20b"},
      {"~*!", "~*!"},
      {"AZaz09-_.", "AZaz09-_."},
      {";/?:@&=+,$#%<>\"", "%3B%2F%3F%3A%40%26%3D%2B%2C%24%23%25%3C%3E%22"},
      {"\x82\xa0", "%82%A0"},          // a double-byte character: both bytes
      {"\x82\x5c", "%82%5C"},          // its trail byte looks like '\' and is still encoded
      {"\xb1", "%B1"},                 // a single-byte katakana
      {std::string("\t\x7f", 2), "%09\x7f"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.input), c.expected) << c.input;
}

TEST(TextCodec, UrlDecodingHasNoLengthCapAndLeavesPlusAlone) {
  EXPECT_EQ(UrlDecode("%41+%2b%2B"), "A+++");
  EXPECT_EQ(UrlDecode("%4"), "%4");
  EXPECT_EQ(UrlDecode("%zz%"), "%zz%");
  EXPECT_EQ(UrlDecode("%82%A0"), "\x82\xa0");
  // Long texts round-trip whole (no 1023-character cut).
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 3 ? "\x82\xa0" : "a b&";
  EXPECT_EQ(UrlDecode(UrlEncode(text)), text);
}

}  // namespace

namespace {

// Address parts for the desktop's handlers: only unreserved characters (and those the caller
// keeps) stay, so no text can end its field or add a query, a header or an argument.
TEST(UriEncode, OnlyUnreservedCharactersAndTheKeptOnesStay) {
  struct Case {
    const char* text;
    const char* keep;
    const char* encoded;
  } cases[] = {
      {"a-b_c.d~9", "", "a-b_c.d~9"},
      {"a b&c=d?e#f", "", "a%20b%26c%3Dd%3Fe%23f"},
      {"/game dir/doc/index.html", "/", "/game%20dir/doc/index.html"},
      {"x@y.example", "@", "x@y.example"},
      {"サ", "", "%E3%82%B5"},
      {"\r\n-", "", "%0D%0A-"},
  };
  for (const Case& c : cases) EXPECT_EQ(UriEncode(c.text, c.keep), c.encoded) << c.text;
}

}  // namespace
