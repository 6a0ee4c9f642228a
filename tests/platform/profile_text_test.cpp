// INI text read by the profile API's rules: names without regard to case, first one wins,
// comments and blanks, trimmed values with their quotes dropped, the nameless section of
// leading lines, and the double-NUL lists and truncation callers' buffer sizes rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/profile_text.h"

namespace {

using platform::ProfileText;

// The items of a double-NUL list.
std::vector<std::string> Items(const char* list) {
  std::vector<std::string> out;
  for (const char* p = list; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

const char kText[] =
    "; a comment\r\n"
    "[Data]\r\n"
    "  Title = \"The Cave\"  \r\n"
    "title=second\r\n"
    "\r\n"
    "empty=\r\n"
    "quote='half\r\n"
    "[map]\n"
    "\x81\xA1\x81\xA0\x81\xA1\n"  // a row of two-byte codes, no "="
    "  0102\t\n"
    "[ unit ]\n"
    "5 = a, b\n";

TEST(ProfileText, NamesValuesAndSectionLines) {
  const ProfileText ini(kText);
  char buffer[256];
  EXPECT_EQ(ini.GetSectionNames(buffer, sizeof buffer), 14u);
  EXPECT_EQ(Items(buffer), (std::vector<std::string>{"Data", "map", "unit"}));

  EXPECT_EQ(ini.GetString("DATA", "TITLE", "x", buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "The Cave");  // the first key, quotes dropped
  EXPECT_EQ(ini.GetString("data", "empty", "x", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  ini.GetString("data", "quote", nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "'half");  // no matching quote: kept
  EXPECT_EQ(ini.GetString("data", "missing", "dflt  ", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(ini.GetString("nothing", "missing", nullptr, buffer, sizeof buffer), 0u);

  ini.GetString("data", nullptr, nullptr, buffer, sizeof buffer);
  EXPECT_EQ(Items(buffer), (std::vector<std::string>{"Title", "title", "empty", "quote"}));
  ini.GetString("unit", "5", nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a, b");

  EXPECT_EQ(ini.GetSection("MAP", buffer, sizeof buffer), 12u);
  EXPECT_EQ(Items(buffer), (std::vector<std::string>{"\x81\xA1\x81\xA0\x81\xA1", "0102"}));
  ini.GetSection("data", buffer, sizeof buffer);
  EXPECT_EQ(Items(buffer)[0], "Title=\"The Cave\"");
  EXPECT_EQ(ini.GetSection("none", buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], '\0');
}

TEST(ProfileText, LinesBeforeTheFirstSectionFormANamelessOne) {
  char buffer[64];
  const ProfileText leading("key=1\n[map]\n");
  EXPECT_EQ(leading.GetSectionNames(buffer, sizeof buffer), 5u);
  EXPECT_EQ(buffer[0], '\0');  // the list seems to end at once: its first name is empty
  EXPECT_STREQ(buffer + 1, "map");
  EXPECT_EQ(ProfileText("").GetSectionNames(buffer, sizeof buffer), 0u);
  EXPECT_EQ(ProfileText("; only\n\n").GetSectionNames(buffer, sizeof buffer), 0u);
}

TEST(ProfileText, ACloseBracketInsideACharacterDoesNotEndTheName) {
  // 0x5D is "]" alone and the trail byte of "‐" (0x81 0x5D).
  const ProfileText ini("[a\x81\x5D" "b]\nk=v\n");
  char buffer[32];
  ini.GetSectionNames(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "a\x81\x5D" "b");
}

TEST(ProfileText, ListsAndValuesAreCutAsTheBufferAllows) {
  const ProfileText ini("[abc]\n[defgh]\nk=0123456789\n");
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  // "abc\0defgh\0\0" needs 11 bytes; with 8 the second name is cut.
  EXPECT_EQ(ini.GetSectionNames(buffer, 8), 6u);
  EXPECT_EQ(std::string(buffer, 8), std::string("abc\0de\0\0", 8));
  EXPECT_EQ(ini.GetString("defgh", "k", nullptr, buffer, 5), 4u);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(ini.GetString("defgh", "k", nullptr, buffer, 1), 0u);
  EXPECT_EQ(ini.GetSectionNames(buffer, 1), 0u);
  EXPECT_EQ(ini.GetSectionNames(nullptr, 0), 0u);
}

}  // namespace
