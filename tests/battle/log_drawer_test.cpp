// The battle log: views of three and seven lines, groups that hide it or let it be browsed,
// fades, the scroll limits, the hold timer and the shared text pool.
#include <gtest/gtest.h>

#include "battle/log_drawer.h"
#include "core/settings.h"
#include "presentation/presentation_fixture.h"

namespace {

using velmora::battle::log_drawer_t;
namespace drawer = velmora::drawer;

class BattleLog : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    saved_ = g_Settings;
    g_Settings.BtlLogVisible = 1;
  }
  void TearDown() override {
    g_Settings = saved_;
    PresentationTest::TearDown();
  }
  static void Fill(log_drawer_t& log, int count) {
    for (int i = 0; i < count; ++i) log.printf("line %d", i);
  }
  static std::string Shown(const log_drawer_t& log) {
    std::string out;
    for (const auto& line : log.visible_lines) out += std::string(line.c_str()) + ";";
    return out;
  }
  Settings saved_;
};

TEST_F(BattleLog, WithoutAGroupItShowsTheLastThreeLinesAndNeverFades) {
  log_drawer_t log;
  EXPECT_EQ(log.drawer::drawable_t::priority(), 17);
  Advance(log, 1.0);
  EXPECT_EQ(log.text_colour, 0x00FFFFFFu);  // an empty log stays hidden
  Fill(log, 5);
  EXPECT_EQ(Shown(log), "line 4;line 3;line 2;");  // newest first, drawn lowest
  Advance(log, 0.125);
  EXPECT_EQ(log.text_colour, 0x7FFFFFFFu);  // 4 per second: half way
  EXPECT_DOUBLE_EQ(log.short_background.fade, 0.5);
  EXPECT_EQ(log.short_background.image.opacity(), 0.5f);
  EXPECT_EQ(log.scroll_background.fade, 0.0);
  for (int i = 0; i < 10; ++i) Advance(log, 1.0);  // long past the hold time
  EXPECT_EQ(log.text_colour, 0xFFFFFFFFu);
  Advance(log, 5.0, false);
  EXPECT_EQ(log.text_colour, 0xFFFFFFFFu);
}

TEST_F(BattleLog, ABrowsingGroupScrollsSevenLinesAndFadesFiveSecondsAfterTheLastRequest) {
  log_drawer_t log;
  Fill(log, 10);
  std::shared_ptr<int> browsing = log.acquire_group(0);
  EXPECT_EQ(log.acquire_group(0), browsing);  // the same state again: the same token
  Advance(log, 1.0);
  EXPECT_EQ(log.mode, 3);
  EXPECT_TRUE(log.short_background.show);

  EXPECT_FALSE(log.scroll_back());  // at the newest line already; the view switches anyway
  EXPECT_EQ(log.mode, 7);
  EXPECT_TRUE(log.scroll_background.show);
  EXPECT_FALSE(log.short_background.show);
  EXPECT_EQ(log.bottom_margin, 6.0f);
  EXPECT_TRUE(log.scroll_forward());
  EXPECT_TRUE(log.scroll_forward());
  EXPECT_TRUE(log.scroll_forward());
  EXPECT_FALSE(log.scroll_forward());  // the oldest seven lines are in view
  EXPECT_EQ(log.first_shown_index, 3u);
  EXPECT_EQ(Shown(log), "line 6;line 5;line 4;line 3;line 2;line 1;line 0;");
  EXPECT_TRUE(log.scroll_back());
  EXPECT_EQ(log.first_shown_index, 2u);
  EXPECT_TRUE(log.scroll_to_first());
  EXPECT_FALSE(log.scroll_to_first());
  EXPECT_TRUE(log.scroll_to_last_page());
  EXPECT_FALSE(log.scroll_to_last_page());
  EXPECT_EQ(log.first_shown_index, 3u);

  Advance(log, 0.5);
  const std::uint32_t lit = log.text_colour;
  EXPECT_EQ(lit >> 24, 255u);
  EXPECT_EQ(log.scroll_background.fade, 1.0);
  Advance(log, 4.4);
  EXPECT_EQ(log.text_colour, lit);  // 4.9 s since the last request
  Advance(log, 0.25);
  EXPECT_EQ(log.text_colour, 0x7FFFFFFFu);  // hidden: 2 per second down
  Advance(log, 1.0);
  EXPECT_EQ(log.text_colour, 0x00FFFFFFu);
  EXPECT_EQ(log.scroll_background.fade, 0.0);

  log.push("news");  // a write under the browsing group keeps the scroll view and shows it
  EXPECT_EQ(log.mode, 7);
  EXPECT_EQ(log.first_shown_index, 0u);
  Advance(log, 0.25);
  EXPECT_EQ(log.text_colour >> 24, 255u);
}

TEST_F(BattleLog, AHidingGroupKeepsItHiddenWhileLinesGoOnAndCancelsTheHoldTimer) {
  log_drawer_t log;
  Fill(log, 4);
  std::shared_ptr<int> browsing = log.acquire_group(0);
  log.scroll_forward();
  ASSERT_EQ(log.mode, 7);
  ASSERT_GT(log.hold_timer, 0.0);
  std::shared_ptr<int> hiding = log.acquire_group(-1);
  EXPECT_NE(hiding, browsing);
  EXPECT_EQ(log.hold_timer, 0.0);
  log.push("still written");
  EXPECT_EQ(log.mode, 3);  // back to the short view at once
  EXPECT_EQ(log.line_list.size(), 5u);
  for (int i = 0; i < 4; ++i) Advance(log, 0.5);
  EXPECT_EQ(log.text_colour, 0x00FFFFFFu);
  int state = 9;
  ASSERT_TRUE(log.live_group(&state));
  EXPECT_EQ(state, -1);

  hiding.reset();  // the browsing group is current again, with its timer run out
  ASSERT_TRUE(log.live_group(&state));
  EXPECT_EQ(state, 0);
  Advance(log, 0.5);
  EXPECT_EQ(log.text_colour, 0x00FFFFFFu);
  browsing.reset();  // no group: visible for good
  Advance(log, 0.5);
  EXPECT_EQ(log.text_colour >> 24, 255u);
}

TEST_F(BattleLog, ScrollingNeedsAFullPageAndTheSettingHidesEverything) {
  log_drawer_t log;
  Fill(log, 2);
  EXPECT_FALSE(log.scroll_forward());  // fewer lines than the view holds
  EXPECT_FALSE(log.scroll_to_last_page());

  g_Settings.BtlLogVisible = 0;
  Fill(log, 3);
  Advance(log, 1.0);
  EXPECT_EQ(log.text_colour, 0x00FFFFFFu);
  EXPECT_EQ(log.short_background.fade, 0.0);
}

TEST_F(BattleLog, RepeatedTextsShareOneStringInThePool) {
  log_drawer_t log;
  log.push("same");
  log.push("same");
  log.push(static_cast<const char*>(nullptr));  // only the hold timer
  ASSERT_EQ(log.line_list.size(), 2u);
  EXPECT_EQ(log.text_pool.size(), 1u);
  EXPECT_EQ(log.line_list[0].c_str(), log.line_list[1].c_str());
  EXPECT_NE(LogText().find("battle log: same"), std::string::npos);
  std::string wide(5000, 'x');
  log.printf("%s", wide.c_str());
  EXPECT_EQ(log.line_list.front().size(), 4095u);
}

}  // namespace
