// The construction forms of timeline steps that add values of their own (the move forms'
// curves and landing height) and the area highlight step with its restriction to the cells
// the targets stood on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle/action/action.h"
#include "battle/move/move_job.h"
#include "battle/unit/job_kinds.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

TEST(StepBuilders, MoveFormsAddTheirCurvesAndLandingHeight) {
  battle_holder_t h;
  auto unit = h.make_unit();
  const D3DXVECTOR3 to(4, 0.5f, -2);
  auto linear = job::make_job<job::straight_move_t>(unit, std::int32_t{2}, to);
  EXPECT_EQ(linear->param.duration, 2.0);
  EXPECT_EQ(linear->param.curve.kind, 0);
  EXPECT_EQ(linear->param.curve.exponent, 1.0);
  EXPECT_EQ(linear->param.curve.exponent2, 1.0);
  EXPECT_FALSE(linear->param.curve.reversed);
  EXPECT_EQ(linear->param.end, to);
  auto eased = job::make_job<job::straight_move_t>(unit, 0.35, to, std::int32_t{2});
  EXPECT_EQ(eased->param.duration, 0.35);
  EXPECT_EQ(eased->param.curve.kind, 2);
  EXPECT_EQ(eased->param.curve.exponent, 2.0);
  EXPECT_EQ(eased->param.curve.exponent2, 2.0);
  EXPECT_FALSE(eased->param.curve.reversed);
  // A jump lands at the landing point's height whatever its ground course.
  for (const D3DXVECTOR3& landing : {D3DXVECTOR3(9, 1.5f, -4), D3DXVECTOR3(-3, 1.5f, 8)}) {
    auto jump = job::make_job<job::parabola_move_t>(unit, 0.4, 5.0f, landing);
    EXPECT_EQ(jump->param.duration, 0.4);
    EXPECT_EQ(jump->param.end_height, 1.5);
    EXPECT_EQ(jump->param.height, 5.0);
  }
}

// Five area cells in a row; responses whose boxes before cover two of them.
TEST(StepBuilders, TheAreaHighlightKeepsOnlyTheCellsOfTheResponses) {
  target_info_t target;
  for (int x = 1; x <= 5; ++x) {
    target.cells.push_back({x, 0});
    target.points.push_back(D3DXVECTOR3(static_cast<float>(x), 0, 0));
  }
  target.cell = {3, 0};
  action_t::response_t a, b;
  a.box_before = {2, 0, 2, 1};
  b.box_before = {4, -1, 4, 0};
  struct Case {
    const char* name;
    std::vector<action_t::response_t> responses;
    std::vector<float> kept;  // the x of the points left
  };
  const Case cases[] = {
      {"two of five", {a, b}, {2, 4}},
      {"a box covering none", {action_t::response_t{}}, {}},
      {"empty list: nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const target_info_t kept = action_t::restrict_area(target, c.responses);
    ASSERT_EQ(kept.points.size(), c.kept.size());
    ASSERT_EQ(kept.cells.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(kept.points[i].x, c.kept[i]);
      EXPECT_EQ(kept.cells[i].x, static_cast<int>(c.kept[i]));  // cell and point leave together
    }
    EXPECT_EQ(kept.cell, target.cell);
  }
}

TEST(StepBuilders, TheAreaHighlightStepGoesOnEitherQueueAsOneCallback) {
  battle_holder_t h;
  auto unit = h.add_unit(1, {-1, 0, -1, 0});
  auto held = unit->push_job<velmora::battle::testing::held_job_t>();  // keeps the own queue busy
  target_info_t target;
  target.cells = {{1, 0}};
  target.points = {D3DXVECTOR3(1, 0, 0)};
  const std::vector<action_t::response_t> none;
  action_t::push_area_highlight(*unit, nullptr, target, &none);
  ASSERT_EQ(unit->jobs.pending.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<job::callback_t>(unit->jobs.pending.front()), nullptr);
  auto queue = job::make_queue(unit);
  ASSERT_TRUE(queue);
  queue->push<velmora::battle::testing::held_job_t>();
  action_t::push_area_highlight(*queue, nullptr, target);
  ASSERT_EQ(queue->pending.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<job::callback_t>(queue->pending.front()), nullptr);
  held->finish();
  h.frame(0.1);  // a highlight without a battle system shows nothing and finishes
  EXPECT_FALSE(unit->jobs.busy());
}

}  // namespace
