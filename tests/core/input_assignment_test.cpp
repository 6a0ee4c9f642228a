/*
 * Checks how function numbers are looked up in two tables stored in the registry, one of key codes
 * and one of pad buttons. The pad table's value name is the text form of the open pad's GUID,
 * which the lookup learns through a query the test installs. A table is kept once read, while a
 * missing one is looked for again on later calls.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/input_assignment.h"
#include "core/registry.h"
#include "settings_fixture.h"

namespace {

class InputAssignmentTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    ResetInputAssignments();
    pad_.Data1 = 0x12AB34CD;
    pad_.Data2 = 0x5678;
    pad_.Data3 = 0x9ABC;
    const std::uint8_t d4[8] = {0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0x0A};
    for (int i = 0; i < 8; ++i) pad_.Data4[i] = d4[i];
  }
  void TearDown() override {
    // The query captures the fixture's `this`, so it has to go before the fixture does.
    SetOpenPadQuery(nullptr);
    ResetInputAssignments();
    SettingsFixture::TearDown();
  }
  void UsePad(bool open, bool infoRead) {
    padQueries_ = 0;
    SetOpenPadQuery([this, open, infoRead] {
      ++padQueries_;
      return OpenPadInfo{open, infoRead, pad_};
    });
  }

  GUID pad_;
  int padQueries_ = 0;
};

TEST(GuidToText, WritesTheRegistryForm) {
  GUID g;
  g.Data1 = 0x12AB34CD;
  g.Data2 = 0x5678;
  g.Data3 = 0x9ABC;
  const std::uint8_t d4[8] = {0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0x0A};
  for (int i = 0; i < 8; ++i) g.Data4[i] = d4[i];
  char buf[1024] = "x";
  EXPECT_STREQ(GuidToText(&g, buf), "{12AB34CD-5678-9ABC-DEF0-01234567890A}");
  // A null GUID returns null but still empties the buffer, which holds the previous text at this
  // point.
  EXPECT_EQ(GuidToText(nullptr, buf), nullptr);
  EXPECT_STREQ(buf, "");
}

TEST_F(InputAssignmentTest, KeyTableAnswersZeroUntilStoredAndKeepsTrying) {
  for (int f = 0; f < kInputFunctionCount; ++f) EXPECT_EQ(GetKeyAssignment(f), 0);
  // The index is the function number, so function 4 gets 0x1C and function 11 gets 0x39.
  std::int32_t table[12] = {0, 0, 0, 0, 0x1C, 0x01, 0x1D, 0, 0, 0, 0, 0x39};
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, table, sizeof table));
  EXPECT_EQ(GetKeyAssignment(4), 0x1C);
  EXPECT_EQ(GetKeyAssignment(11), 0x39);
  // Once read the table stays: a later change is seen by the next run.
  table[4] = 0x2C;
  ASSERT_TRUE(WriteRegistryValue("custom", "KeyCustom", REG_BINARY, table, sizeof table));
  EXPECT_EQ(GetKeyAssignment(4), 0x1C);
}

TEST_F(InputAssignmentTest, PadTableDefaultsAndStoredTable) {
  UsePad(true, true);
  EXPECT_EQ(GetPadButtonAssignment(0), -1);
  EXPECT_EQ(GetPadButtonAssignment(4), 0);
  EXPECT_EQ(GetPadButtonAssignment(8), 4);
  EXPECT_EQ(GetPadButtonAssignment(11), -1);

  std::int32_t table[12] = {7, 6, 5, 4, 3, 2, 1, 0, -1, -1, -1, 9};
  // The name is in lower case although GuidToText writes capitals: registry value names are
  // matched without regard to case.
  ASSERT_TRUE(WriteRegistryValue("custom", "{12ab34cd-5678-9abc-def0-01234567890a}", REG_BINARY,
                                 table, sizeof table));
  EXPECT_EQ(GetPadButtonAssignment(0), 7);
  EXPECT_EQ(GetPadButtonAssignment(11), 9);
  int queries = padQueries_;
  EXPECT_EQ(GetPadButtonAssignment(5), 2);
  EXPECT_EQ(padQueries_, queries);  // loaded once
}

TEST_F(InputAssignmentTest, PadTableWithoutPadOrIdentity) {
  struct Case {
    bool hasQuery, open, infoRead;
    std::int32_t function0, function4;
  } cases[] = {
      {false, false, false, 0, 0},  // no input devices: the unread table
      {true, false, false, 0, 0},   // no pad open: the unread table
      {true, true, false, -1, 0},   // pad without identity: the defaults
  };
  for (const Case& c : cases) {
    // Without this, a table loaded in one case would answer for the next.
    ResetInputAssignments();
    if (c.hasQuery)
      UsePad(c.open, c.infoRead);
    else
      SetOpenPadQuery(nullptr);
    EXPECT_EQ(GetPadButtonAssignment(0), c.function0);
    EXPECT_EQ(GetPadButtonAssignment(4), c.function4);
  }
}

TEST_F(InputAssignmentTest, IndexesOutsideTheTablesAnswerNothing) {
  EXPECT_EQ(GetKeyAssignment(-1), 0);
  // Functions run from 0 to 11, so 12 is the first index past the end. Keys answer 0 there, pad
  // buttons -1, since 0 is a real button.
  EXPECT_EQ(GetKeyAssignment(12), 0);
  UsePad(true, true);
  EXPECT_EQ(GetPadButtonAssignment(12), -1);
}

}  // namespace
