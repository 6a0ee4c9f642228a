// The scheduling of a side's turn: start times from the cell timeline (overlap on other
// cells, waits on the same cells, counter-attacks starting while the attacker returns, the
// lead-in of a party turn) and the phase times of step-backs, entrances and knock-back slides.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle/action/schedule.h"
#include "battle/unit/motion_set.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::bare_unit_t;
using velmora::battle::testing::battle_holder_t;

constexpr double kSmallest = std::numeric_limits<double>::min();

// A skill motion of the length with hit times.
std::unique_ptr<skin::motion_info_t> Motion(double length, std::vector<double> hits) {
  auto motion = std::make_unique<skin::motion_info_t>();
  motion->length = length;
  for (double h : hits) motion->hit_times.insert(h);
  return motion;
}

class ActionSchedule : public ::testing::Test {
 protected:
  // A unit on one cell with its approach and return times.
  std::shared_ptr<bare_unit_t> Unit(int side, grid_t cell, float approach = 0.5f, float back = 0.5f) {
    auto unit = h.add_unit(side, {cell.x, cell.y, cell.x, cell.y});
    unit->info.duration1 = approach;
    unit->info.duration2 = back;
    return unit;
  }
  // An action of the unit on the cells, with an outcome.
  action_t Action(const std::shared_ptr<unit_t>& actor, cell_list_t cells, const skin::motion_info_t* motion,
                  std::uint32_t flags = 0, bool requital = false) {
    skill_row_t row{};
    row.flags_b = flags;
    action_t action(actor, D3DXVECTOR3(0, 0, 0), row, 1, cells.empty() ? grid_t{} : cells[0], true, requital, true,
                    {0.0f, 0.0f}, nullptr);
    action.target.cells = std::move(cells);
    action.skill_motion = motion;
    action.outcome = std::make_shared<action_t::responses_t>();
    return action;
  }
  static std::vector<double> Starts(const std::vector<action_t>& actions) {
    std::vector<double> starts;
    for (const action_t& a : actions) starts.push_back(a.start_time);
    return starts;
  }
  battle_holder_t h;
};

TEST_F(ActionSchedule, StartTimesComeFromTheCellTimeline) {
  const auto two = Motion(2.0, {0.5});
  const auto early_hit = Motion(2.0, {0.1});
  auto ari = Unit(1, {-1, 0}), mina = Unit(1, {-1, 1});
  auto slime = Unit(2, {1, 0}), bat = Unit(2, {1, 1});
  struct Case {
    const char* name;
    std::vector<action_t> actions;
    int group;
    bool dear;
    std::vector<double> expected;
  };
  std::vector<Case> cases;
  // Without skill motions both party actions on other enemies start at the lead-in.
  cases.push_back({"disjoint, no motions", {Action(ari, {{1, 0}}, nullptr), Action(mina, {{1, 1}}, nullptr)}, 1,
                   false, {0.3, 0.3}});
  // With motions the second starts 0.2 s before the first motion ends (its cells are free).
  cases.push_back({"disjoint, motions", {Action(ari, {{1, 0}}, two.get()), Action(mina, {{1, 1}}, two.get())}, 1,
                   false, {0.3, 2.1}});
  // The same enemy: its cell is hittable again at the first's end (0.3 + 2 + 0.25 back),
  // less the second's time to its first hit.
  cases.push_back({"same target", {Action(ari, {{1, 0}}, two.get()), Action(mina, {{1, 0}}, early_hit.get())}, 1,
                   false, {0.3, 2.45}});
  cases.push_back({"dear request", {Action(ari, {{1, 0}}, nullptr)}, 1, true, {0.3 + 5.0 / 6.0}});
  // An enemy turn has no lead-in; a start of exactly 0 becomes the negative smallest double.
  cases.push_back({"enemy turn", {Action(slime, {{-1, 0}}, nullptr), Action(bat, {{-1, 1}}, nullptr)}, 2, false,
                   {-kSmallest, -kSmallest}});
  // An enemy action first in a party list drops the lead-in.
  cases.push_back({"enemy first", {Action(slime, {{-1, 0}}, nullptr), Action(mina, {{1, 1}}, nullptr)}, 1, false,
                   {-kSmallest, -kSmallest}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    schedule_actions(c.actions, c.group, c.dear);
    const std::vector<double> starts = Starts(c.actions);
    ASSERT_EQ(starts.size(), c.expected.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_DOUBLE_EQ(starts[i], c.expected[i]) << i;
    EXPECT_TRUE(std::signbit(starts[0]) || starts[0] > 0.0);
  }
  EXPECT_EQ(lead_in(1, true), 0.3 + 0.8333333333333334);
  EXPECT_DOUBLE_EQ(lead_in(1, true), 1.1333333333333333);
  EXPECT_EQ(lead_in(2, false), 0.0);
}

// A counter-attack may start 0.1 s after its attacker's cells become hittable less the
// attacker's return time; a plain action waits until they are hittable.
TEST_F(ActionSchedule, ACounterAttackBeginsWhileTheAttackerReturns) {
  const auto one = Motion(1.0, {0.5});
  auto ari = Unit(1, {-1, 0});
  auto slime = Unit(2, {1, 0});
  for (bool requital : {true, false}) {
    SCOPED_TRACE(requital);
    std::vector<action_t> actions{Action(ari, {{1, 0}}, one.get())};
    actions.push_back(Action(slime, {}, nullptr, 0, requital));
    actions.back().outcome.reset();
    schedule_actions(actions, 1, false);
    // Ari: 0.3 + 1.0 + 0.25 back = 1.55, the slime's cell hittable from then.
    EXPECT_DOUBLE_EQ(actions[0].start_time, 0.3);
    EXPECT_DOUBLE_EQ(actions[1].start_time, requital ? 1.55 - 0.25 + 0.1 : 1.55);
  }
}

TEST_F(ActionSchedule, DurationsComeFromTheRowTheFlagsAndTheMotion) {
  const auto motion = Motion(1.5, {0.7, 0.2});
  auto ari = Unit(1, {-1, 0}, 0.6f, 0.8f);
  auto slime = Unit(2, {1, 0}, 0.6f, 0.8f);
  struct Case {
    const char* name;
    std::shared_ptr<unit_t> actor;
    std::uint32_t flags;
    const skin::motion_info_t* motion;
    action_times_t expected;
  };
  const double eps = std::numeric_limits<double>::epsilon();
  const Case cases[] = {
      {"party runs", ari, 0x20, motion.get(), {0.6, 0.8, 1.5, 0.2, 0.7}},
      {"party steps forward", ari, 0x800, motion.get(), {0.3, 0.4, 1.5, 0.2, 0.7}},
      {"party in place: half the return", ari, 0, motion.get(), {0.0, 0.4, 1.5, 0.2, 0.7}},
      {"enemy in place", slime, 0, motion.get(), {0.0, 0.0, 1.5, 0.2, 0.7}},
      {"no skill motion", slime, 0, nullptr, {0.0, 0.0, eps, kSmallest, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    action_t action = Action(c.actor, {}, c.motion, c.flags);
    const action_times_t t = action_times(action, *c.actor);
    EXPECT_FLOAT_EQ(static_cast<float>(t.pre), static_cast<float>(c.expected.pre));
    EXPECT_FLOAT_EQ(static_cast<float>(t.post), static_cast<float>(c.expected.post));
    EXPECT_EQ(t.length, c.expected.length);
    EXPECT_EQ(t.first_hit, c.expected.first_hit);
    EXPECT_EQ(t.last_hit, c.expected.last_hit);
  }
}

// Step-backs add 0.2 s, entrances 0.5 s; a knock-back slide counts only beside them.
TEST_F(ActionSchedule, PhaseTimesOfStepBacksEntrancesAndSlides) {
  const auto one = Motion(1.0, {0.5});
  auto ari = Unit(1, {-1, 0});
  auto slime = Unit(2, {1, 0});
  auto called = Unit(2, {2, 0});
  struct Case {
    const char* name;
    bool step_back, split, moved;
    double x1, x2, x3;
  };
  const Case cases[] = {
      {"plain knock-back", false, false, true, 0, 0, 0},
      {"step-back", true, false, false, 0, 0.2, 0},
      {"entrance", false, true, false, 0, 0, 0.5},
      {"both with a slide of two cells", true, true, true, 2 * 0.075 + 0.05 + 0.25, 0.2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<action_t> actions{Action(ari, {{1, 0}}, one.get()), Action(ari, {{1, 0}}, one.get())};
    auto& outcome = *actions[0].outcome;
    outcome.moved = c.moved;
    action_t::response_t record(slime);
    record.cell_after = {3, 0};
    outcome.responses.push_back(record);
    if (c.step_back)
      outcome.step_backs = std::make_shared<std::vector<action_t::step_back_t>>(
          std::vector<action_t::step_back_t>{{called, box_t{2, 0, 2, 0}, box_t{3, 0, 3, 0}}});
    if (c.split)
      outcome.splits_and_calls = std::make_shared<std::vector<action_t::split_call_t>>(std::vector<action_t::split_call_t>{
          {slime, called, std::make_shared<float>(0.0f), box_t{2, 0, 2, 0}, box_t{2, 1, 2, 1}, false}});
    schedule_actions(actions, 1, false);
    EXPECT_DOUBLE_EQ(actions[0].phase_times[0], c.x1);
    EXPECT_DOUBLE_EQ(actions[0].phase_times[1], c.x2);
    EXPECT_DOUBLE_EQ(actions[0].phase_times[2], c.x3);
    // The next action of the same actor starts after the phases, 0.2 s before the motion's end.
    EXPECT_DOUBLE_EQ(actions[1].start_time,
                     std::max(0.3 + c.x1 + c.x2 + c.x3 + 1.0 - 0.2, 0.3 + 1.0 + 0.25 + 0.2));
  }
}

}  // namespace
