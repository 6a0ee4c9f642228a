/*
 * Checks how menu command numbers turn into save and load slots, and the line of text the menu
 * shows for an empty and for a used slot.
 */
#include "scenario/save/slot_menu_text.h"

#include <gtest/gtest.h>

#include <ctime>

#include "core/text_literal.h"

namespace {

TEST(SlotMenuText, CommandsMapToSlots) {
  struct Case {
    int command, save, load;
  };
  // Both ranges hold 110 slots: 40509 - 40400 = 109 is the last one, and the next number gives -1.
  const Case cases[] = {{40400, 0, -1}, {40509, 109, -1}, {40510, -1, -1}, {40200, -1, 0},
                        {40309, -1, 109}, {40310, -1, -1}, {40199, -1, -1}, {40399, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(save::SaveSlotFromCommand(c.command), c.save) << c.command;
    EXPECT_EQ(save::LoadSlotFromCommand(c.command), c.load) << c.command;
  }
}

TEST(SlotMenuText, UsedAndUnusedSlots) {
  save::SaveSlotEntry unused;
  EXPECT_EQ(save::SlotMenuText(unused), Sjis("----/--/--　--:--:--　データ無し"));
  save::SaveSlotEntry used;
  used.used = true;
  save::SetHeaderText(used.header.title, "Chapter");
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  // The file time counts nanoseconds; the extra 999 must not change the seconds shown.
  used.fileTime = static_cast<std::int64_t>(std::mktime(&local)) * 1000000000 + 999;
  EXPECT_EQ(save::SlotMenuText(used), Sjis("2026/03/04　05:06:07　Chapter"));
}

}  // namespace
