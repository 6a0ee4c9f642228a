// The battle log: views of three and seven lines, groups that hide it or let it be browsed,
// fades, the scroll limits, the hold timer and the shared text pool.
#include <gtest/gtest.h>

#include "battle/log_drawer.h"
#include "core/settings.h"
#include "core/view.h"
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

// Each case: lines in the log, whether a browsing group holds it (its view then has seven
// lines), then requests with the answer and the view's newest line after each: F one line
// older, B one line newer, L the oldest full page, N the newest line.
TEST_F(BattleLog, PagingStopsAtTheOldestFullPageAndTheNewestLine) {
  struct Step {
    char request;
    bool moved;
    std::size_t first;
  };
  struct Case {
    const char* name;
    int lines;
    bool browsing;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"ten lines, seven in view", 10, true,
       {{'L', true, 3}, {'F', false, 3}, {'B', true, 2}, {'F', true, 3}, {'N', true, 0}, {'N', false, 0}}},
      {"one full page", 7, true, {{'F', false, 0}, {'L', false, 0}, {'B', false, 0}}},
      {"one line more than a page", 8, true, {{'F', true, 1}, {'F', false, 1}, {'L', false, 1}, {'B', true, 0}}},
      {"fewer lines than a page", 3, true, {{'F', false, 0}, {'L', false, 0}, {'N', false, 0}}},
      {"ten lines, three in view without a group", 10, false,
       {{'L', true, 7}, {'F', false, 7}, {'B', true, 6}, {'N', true, 0}, {'F', true, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_drawer_t log;
    Fill(log, c.lines);
    std::shared_ptr<int> group = c.browsing ? log.acquire_group(0) : nullptr;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.request);
      bool moved = false;
      switch (step.request) {
        case 'F': moved = log.scroll_forward(); break;
        case 'B': moved = log.scroll_back(); break;
        case 'L': moved = log.scroll_to_last_page(); break;
        default: moved = log.scroll_to_first(); break;
      }
      EXPECT_EQ(moved, step.moved);
      EXPECT_EQ(log.first_shown_index, step.first);
      EXPECT_EQ(log.mode, c.browsing ? 7 : 3);
      const std::size_t in_view = std::min<std::size_t>(log.mode, c.lines - step.first);
      ASSERT_EQ(log.visible_lines.size(), in_view);
      EXPECT_EQ(std::string(log.visible_lines[0].c_str()), "line " + std::to_string(c.lines - 1 - step.first));
    }
  }
  EXPECT_NE(LogText().find("battle log view: lines 4-10 of 10"), std::string::npos);
}

// The lines stand from the view's lower-left corner: 12 reference pixels in, the newest one
// the bottom margin (8 in the short view, 6 in the scroll view) above the bottom edge, each
// older one a line height above the one before.
TEST_F(BattleLog, LinesStandInTheLowerLeftCornerOfTheView) {
  struct Case {
    const char* name;
    double scale;
    RECT rect;
    bool scroll_view;
    std::size_t line;
    int x, y_above_bottom;  // y = bottom - y_above_bottom - (line + 1) x line height
  };
  const Case cases[] = {
      {"reference view, short", 1.0, {0, 0, 1024, 576}, false, 0, 12, 8},
      {"reference view, short, third line", 1.0, {0, 0, 1024, 576}, false, 2, 12, 8},
      {"reference view, scroll", 1.0, {0, 0, 1024, 576}, true, 6, 12, 6},
      {"doubled view", 2.0, {0, 0, 2048, 1152}, false, 0, 24, 16},
      {"pillar-boxed view at 1.5", 1.5, {64, 0, 1600, 864}, true, 1, 64 + 18, 9},
  };
  const ViewState saved = CurrentView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentView() = ViewState{c.scale, c.rect};
    log_drawer_t log;
    if (log.font) {
      EXPECT_EQ(log.line_height, static_cast<int>(std::abs(static_cast<int>(log.font->record.lfHeight)) * 1.2));
    } else {
      EXPECT_EQ(log.line_height, 1);
    }
    Fill(log, 10);
    std::shared_ptr<int> group;
    if (c.scroll_view) {
      group = log.acquire_group(0);
      log.scroll_to_first();
    }
    const POINT at = log.line_origin(c.line);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.rect.bottom - c.y_above_bottom - static_cast<int>(c.line + 1) * log.line_height);
  }
  CurrentView() = saved;
}

}  // namespace
