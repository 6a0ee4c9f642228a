// The variable viewer's list: the names and comments after the index line of
// "_variable.esc", the rows with decimal and hexadecimal values, and the developer gate.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "scenario/scenario_state.h"
#include "scenario/variable_viewer.h"
#include "script/script_vars.h"

namespace {

// The escapes fix the exact bytes, whatever encoding the compiler assumes for the source.
const char kIndexLine[] =
    "\x83\x4f\x83\x8d\x81\x5b\x83\x6f\x83\x8b\x95\xcf\x90\x94\x83\x43\x83\x93\x83\x66\x83\x62\x83\x4e\x83\x58";

TEST(VariableViewer, NamesAndCommentsComeAfterTheIndexLineUntilEnd) {
  const std::string text = std::string("before\t// not read\r\n") + kIndexLine +
                           "\r\n"
                           "\tResult\t// the answer\r\n"
                           "// a comment line\r\n"
                           "Flag_2 //  two slashes, spaces\r\n"
                           "\x82\xa0 Lead\r\n"  // a character before the name
                           "Bare\r\n"
                           "end\r\n"
                           "After // not read\r\n";
  const std::vector<ViewedVariable> v = ParseVariableIndex(text);
  // Four entries remain of the lines given: the one ahead of the index line, the pure comment
  // line, "end" and the line after it yield nothing.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].name, "Result");
  EXPECT_EQ(v[0].comment, "the answer");
  EXPECT_EQ(v[1].name, "Flag_2");
  // The slashes and the blanks next to them are cut from the comment, while blanks and commas
  // inside it stay.
  EXPECT_EQ(v[1].comment, "two slashes, spaces");
  EXPECT_EQ(v[2].name, "Lead");
  EXPECT_EQ(v[3].name, "Bare");
  EXPECT_EQ(v[3].comment, "");
  EXPECT_TRUE(ParseVariableIndex("Result // no index line").empty());
}

TEST(VariableViewer, RowsShowTheValueInDecimalAndHexadecimal) {
  // As a 32-bit two's complement value, -2 is 0xfffffffe, so the hexadecimal column shows the bit
  // pattern and not a signed number.
  SetScriptVar("ViewerTest", -2);
  const std::vector<std::string> row = VariableRow(3, {"ViewerTest", "note"});
  EXPECT_EQ(row, (std::vector<std::string>{"3", "ViewerTest", "-2", "fffffffe", "note"}));
}

TEST(VariableViewer, OnlyDevelopersMayOpenIt) {
  // The settings are global to the test program. The checks below are EXPECTs, which carry on
  // after a failure, so the restoring line at the end is still reached.
  const Settings saved = g_Settings;
  g_Settings.DeveloperOverlay = 0;
#ifndef VOSTREL_DEVELOPER_BUILD
  EXPECT_FALSE(VariableViewerAllowed());
  EXPECT_FALSE(OpenVariableViewer());
  EXPECT_FALSE(IsVariableViewerOpen());
#endif
  g_Settings.DeveloperOverlay = 1;
  EXPECT_TRUE(VariableViewerAllowed());
  g_Settings = saved;
}

}  // namespace
