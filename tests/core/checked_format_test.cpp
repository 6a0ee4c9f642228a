// Texts from data used as formats: only integer and text conversions with values of their
// kind run; every other '%' is plain text, so no data text reaches printf.
#include <gtest/gtest.h>

#include <string>

#include "core/checked_format.h"

namespace {

using velmora::format_checked;

// A conversion left as text uses up no value: in "%n%d" with {1} the 1 still goes to %d, and in
// "%x %f %p %c %d" the 9 reaches the last one.
TEST(CheckedFormat, RunsOnlyConversionsOfTheValuesKindAndKeepsEveryOtherPercent) {
  struct Case {
    const char* name;
    std::string got, expected;
  };
  // "50% off" matters because printf would read "% o" as an octal conversion with a space flag;
  // here it stays text and the 3 goes to %d. A conversion that can't run keeps its exact spelling,
  // as "%999d" does, so nothing is dropped or clamped.
  const Case cases[] = {
      {"two integers", format_checked("%d takes %i", {2, 4}), "2 takes 4"},
      {"flags, width and precision", format_checked("[%+d][%03d][%-4d][%.2d]", {5, 7, 1, 3}), "[+5][007][1   ][03]"},
      {"a doubled percent", format_checked("100%% sure"), "100% sure"},
      {"a lone percent at the end", format_checked("50%"), "50%"},
      {"a percent before a space", format_checked("50% off %d", {3}), "50% off 3"},
      {"a text conversion without a text value", format_checked("%s fell", {7}), "%s fell"},
      {"a text conversion with no value", format_checked("%s"), "%s"},
      {"%n is never run", format_checked("%n%d", {1}), "%n1"},
      {"other conversions stay text", format_checked("%x %f %p %c %d", {9}), "%x %f %p %c 9"},
      {"more conversions than values", format_checked("%d and %d", {1}), "1 and %d"},
      {"an integer conversion with a text value", format_checked("%d", {"Ari"}), "%d"},
      {"a text value", format_checked("[%s] charges %d", {"Mina", 2}), "[Mina] charges 2"},
      {"a text value is not a format", format_checked("%s", {"50% %s %n"}), "50% %s %n"},
      {"a padded text", format_checked("%5s|%-4s|%.2s", {"ab", "c", "xyz"}), "   ab|c   |xy"},
      {"a width too large to run", format_checked("%999d", {1}), "%999d"},
      {"null format", format_checked(nullptr, {1}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(CheckedFormat, CutsTheTextAtTheLimit) {
  EXPECT_EQ(format_checked("abcdef", {}, 4), "abcd");
  // The limit counts characters of the result, so it can fall inside a converted value: "ab12345"
  // is cut to "ab12".
  EXPECT_EQ(format_checked("ab%d", {12345}, 4), "ab12");
  // With no limit given, the result still stops at 4095 characters.
  EXPECT_EQ(format_checked(std::string(5000, 'x').c_str()).size(), 4095u);
}

}  // namespace
