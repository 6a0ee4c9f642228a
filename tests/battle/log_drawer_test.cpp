// The battle log's groups: while any holder keeps a group token the log pages by its short
// view; the newest group still held names the group.
#include <gtest/gtest.h>

#include "battle/log_drawer.h"

namespace {

using velmora::battle::log_drawer_t;

TEST(BattleLogGroups, AHeldGroupShortensThePageUntilItsLastHolderLetsGo) {
  log_drawer_t log;
  for (int i = 0; i < 12; ++i) log.push("line");
  int id = 99;
  EXPECT_FALSE(log.live_group(&id));
  log.scroll_to_last_page();
  EXPECT_EQ(log.first_shown, 7u);  // 12 lines, pages of 5

  std::shared_ptr<int> command = log.acquire_group(-1);
  std::shared_ptr<int> ending = log.acquire_group(0);
  ASSERT_TRUE(log.live_group(&id));
  EXPECT_EQ(id, 0);
  EXPECT_EQ(log.view_lines(), 3u);
  log.scroll_to_last_page();
  EXPECT_EQ(log.first_shown, 9u);  // pages of 3
  EXPECT_FALSE(log.scroll_forward());

  std::shared_ptr<int> second_holder = ending;
  ending.reset();
  ASSERT_TRUE(log.live_group(&id));
  EXPECT_EQ(id, 0);  // still held
  second_holder.reset();
  ASSERT_TRUE(log.live_group(&id));
  EXPECT_EQ(id, -1);  // the older group is the one left
  command.reset();
  EXPECT_FALSE(log.live_group());
  EXPECT_EQ(log.view_lines(), 5u);
  EXPECT_TRUE(log.scroll_to_last_page());
  EXPECT_EQ(log.first_shown, 7u);
}

}  // namespace
