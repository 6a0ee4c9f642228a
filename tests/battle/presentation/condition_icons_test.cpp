// Condition icons: which conditions show where, the status row's scroll, and the icons over
// the units cycling, fading in and out with the show marker.
#include <gtest/gtest.h>

#include "battle/bare_unit.h"
#include "battle/presentation/condition_icons.h"
#include "battle/unit/unit.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;
using ConditionIcons = PresentationTest;

// The ids are added in the order given, so a case can list them unsorted, as {18, 3, 14, 10} does,
// and check the order the display code returns.
std::shared_ptr<unit_t> UnitWith(std::initializer_list<int> ids) {
  auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
  unit->points[0] = unit->max_points[0] = 10;
  unit->info.height = 1.5f;
  unit->info.scale = 1.0f;
  for (int id : ids) unit->conditions.add(id);
  return unit;
}

// Reads the ids in the row's current order, front first, so a scroll shows up as a rotated list.
std::vector<int> RowIds(const condition_icon_row_t& row) {
  std::vector<int> ids;
  for (const auto& icon : row.icons) ids.push_back(icon.id);
  return ids;
}

TEST_F(ConditionIcons, RowsShowConditionsOutsideTenToFifteenOnePerKindAndTheOverUnitIconsTheRest) {
  const struct {
    std::initializer_list<int> conditions;
    std::vector<int> row_ids, over_unit_kinds;
  } cases[] = {
      {{3}, {3}, {}},
      {{12}, {}, {22}},
      {{8, 18}, {8}, {}},  // both kind 12: the lower id
      {{18, 3, 14, 10}, {3, 18}, {20, 24}},
      {{7, 9, 16}, {}, {}},  // no icon
  };
  for (const auto& c : cases) {
    auto unit = UnitWith(c.conditions);
    EXPECT_EQ(condition_display_ids(*unit, false), c.row_ids);
    // The expected kinds are the id plus 10: 10 and 14 give 20 and 24, in ascending order although
    // 14 was added first.
    EXPECT_EQ(conditions_drawer_t::icon_kinds(*unit), c.over_unit_kinds);
  }
}

TEST_F(ConditionIcons, ARowOfFourScrollsOneIconASecondAndFadesTheEndsAndThreeStayStill) {
  auto unit = UnitWith({1, 2, 3, 4});
  condition_icon_row_t row(1.0f);
  row.sync(*unit);
  ASSERT_EQ(RowIds(row), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(row.icons[0].picture.top(), 296.0f);  // kind 15's icon
  row.set_position(100, 50);
  row.advance(0.25);
  // The ends fade at twice the scroll clock: at 0.25 s the first icon is at 1 - 2 x 0.25 and the
  // last at 2 x 0.25.
  EXPECT_FLOAT_EQ(row.icons[0].picture.opacity(), 0.5f);
  EXPECT_EQ(row.icons[1].picture.opacity(), 1.0f);
  EXPECT_FLOAT_EQ(row.icons[3].picture.opacity(), 0.5f);
  // The target moves left with the clock: the first of four icons starts at (1 - 3) x 24 = -48 and
  // is at -54 after a quarter of a second.
  EXPECT_FLOAT_EQ(row.icons[0].target, (1 - 3.25f) * 24);
  row.advance(0.75);
  EXPECT_EQ(RowIds(row), (std::vector<int>{2, 3, 4, 1}));
  // After a turn the clock restarts at the smallest positive double, not at zero; exact zero is
  // what a row that stands still holds.
  EXPECT_EQ(row.scroll_clock, DBL_MIN);
  row.advance(0.1);  // between relayouts the ends keep fading with the scroll clock
  EXPECT_FLOAT_EQ(row.icons[0].picture.opacity(), 0.8f);
  EXPECT_FLOAT_EQ(row.icons[3].picture.opacity(), 0.2f);
  // The clock is now at 0.6 s, past the half second the fades need, so both opacities are held at
  // their limits.
  row.advance(0.5);
  EXPECT_EQ(row.icons[0].picture.opacity(), 0.0f);
  EXPECT_EQ(row.icons[3].picture.opacity(), 1.0f);

  unit->conditions.remove(4);
  row.sync(*unit);
  // Syncing drops the missing id but keeps the scrolled order; it does not sort back to 1, 2, 3.
  EXPECT_EQ(RowIds(row), (std::vector<int>{2, 3, 1}));
  row.advance(2.0);
  EXPECT_EQ(row.scroll_clock, 0.0);
  EXPECT_EQ(RowIds(row), (std::vector<int>{2, 3, 1}));
  for (const auto& icon : row.icons) EXPECT_EQ(icon.picture.opacity(), 1.0f);
  // Three icons spread left of the row's place and arrive there.
  EXPECT_NEAR(row.icons[2].x, 0.0f, 1e-3);
  EXPECT_NEAR(row.icons[0].x, -48.0f, 1e-3);
  EXPECT_NEAR(row.icons[0].picture.position().x, 52.0f, 1e-3);
  EXPECT_EQ(row.icons[0].picture.position().y, 50.0f);

  unit->conditions.clear();
  row.sync(*unit);
  EXPECT_TRUE(row.icons.empty());
  EXPECT_EQ(row.scroll_clock, 0.0);
}

TEST_F(ConditionIcons, OverUnitIconsCycleAfterTheFirstLongerTurnAndFadeOutWhenReleased) {
  conditions_drawer_t drawer;
  auto unit = UnitWith({10, 11, 12});
  auto bare = UnitWith({3});
  drawer.add_unit(unit);
  drawer.add_unit(bare);
  drawer.add_unit(nullptr);
  EXPECT_EQ(drawer.waiting.size(), 2u);
  auto marker = drawer.show();
  ASSERT_EQ(drawer.entries.size(), 1u);
  EXPECT_EQ(drawer.waiting.size(), 1u);  // no over-unit icon: it waits
  auto& entry = *drawer.entries[0];
  const struct {
    double seconds;
    int front;
    float fade;
  } steps[] = {{0.1, 20, 0.5f}, {0.9, 20, 1.0f}, {0.2, 21, 1.0f}, {0.9, 21, 1.0f}, {0.1, 22, 1.0f}, {1.0, 20, 1.0f}};
  // The times add up to 0.1, 1.0, 1.2, 2.1, 2.2 and 3.2 s: kind 20 is still in front at 1.0 and
  // gone by 1.2, then the front changes a second apart and comes round to 20 again.
  for (const auto& step : steps) {
    Advance(drawer, step.seconds);
    drawer.prepare();
    EXPECT_EQ(entry.kinds.front(), step.front) << step.seconds;
    EXPECT_NEAR(entry.fade, step.fade, 1e-6) << step.seconds;
  }
  EXPECT_EQ(entry.icon.top(), 296.0f);
  EXPECT_EQ(entry.icon.left(), 10 * 24.0f);  // kind 20's icon

  marker.reset();  // shrinks and fades out over 0.2 s, then waits again
  Advance(drawer, 0.1);
  drawer.prepare();
  ASSERT_EQ(drawer.entries.size(), 1u);
  EXPECT_NEAR(drawer.entries[0]->fade, 0.5f, 1e-6);
  Advance(drawer, 0.1);
  drawer.prepare();
  EXPECT_TRUE(drawer.entries.empty());
  // The unit that faded out has joined the one that never had an icon to show.
  EXPECT_EQ(drawer.waiting.size(), 2u);
}

}  // namespace
