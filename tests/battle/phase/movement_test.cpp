// Movement paths and move jobs: timing and end values of straight, horizontal and parabola
// paths, the parabola's fit, the move references, missing units and a stopped clock; the
// job queue starting idle units at once; a jump with a slide, peeks and prediction.
#include <cmath>

#include <gtest/gtest.h>

#include "battle/move/move_job.h"
#include "battle/move/paths.h"
#include "phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

TEST(BattleMovePath, ParabolaFitThroughStartMiddleAndEnd) {
  double m[3][4] = {{1, 1, 1, 0}, {2.25, 1.5, 1, 2}, {4, 2, 1, 0}};
  move::solve_3x4(m);
  EXPECT_NEAR(m[0][3], -8.0, 1e-9);
  EXPECT_NEAR(m[1][3], 24.0, 1e-9);
  EXPECT_NEAR(m[2][3], -16.0, 1e-9);

  move::parabola_t path(nullptr, {1.0, 0.0, 2.0});
  EXPECT_EQ(path.shift, 1.0);
  EXPECT_NEAR(path.a, -8.0, 1e-9);
  EXPECT_NEAR(path.b, 24.0, 1e-9);
  EXPECT_NEAR(path.c, -16.0, 1e-9);
  velmora::advancer::advance_context_t quarter{velmora::advancer::advance_context_t::kClockRuns, 0.25};
  D3DXVECTOR3 p{0, 0, 0};
  path.peek_position(p, quarter, nullptr);
  EXPECT_FLOAT_EQ(p.y, 1.5f);
  EXPECT_EQ(path.progress, 0.0);  // a peek keeps the progress
}

TEST(BattleMovePath, TimingCases) {
  struct case_t {
    const char* name;
    double duration;
    double start_height;
    std::vector<std::pair<double, float>> steps;  // elapsed, height after the step
    int alive_after;                              // steps after which the path is gone (index)
  };
  // A jump of 2.0 over 0.2 s: the top at 0.1 s, exactly 0 when 0.2 s have passed; from a
  // unit in the air the curve starts at its height and still lands at 0.
  const case_t cases[] = {
      {"ground", 0.2, 0.0, {{0.1, 2.0f}, {0.1, 0.0f}}, 1},
      {"air", 0.2, 3.0, {{0.0, 3.0f}, {0.1, 3.5f}, {0.1, 0.0f}}, 2},
      {"zero duration", 0.0, 1.0, {{0.0, 0.0f}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    battle_holder_t h;
    auto unit = h.make_unit();
    unit->position = {4, static_cast<float>(c.start_height), 5};
    unit->start_parabola_move({c.duration, 0.0, 2.0});
    std::weak_ptr<move::move_t> path = unit->move_b;
    ASSERT_FALSE(path.expired());
    EXPECT_TRUE(unit->move_a.expired());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      h.frame(c.steps[i].first);
      EXPECT_NEAR(unit->position.y, c.steps[i].second, 1e-5) << "step " << i;
      EXPECT_EQ(unit->position.x, 4.0f);
      EXPECT_EQ(path.expired(), static_cast<int>(i) >= c.alive_after) << "step " << i;
    }
    EXPECT_EQ(unit->position.y, 0.0f);  // exact end value, never an extrapolation
  }
}

TEST(BattleMovePath, StraightAndHorizontalPaths) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->position = {0, 1, 0};
  unit->start_straight_move({0.4, {4, 3, -8}, {}});
  EXPECT_FALSE(unit->move_a.expired());
  EXPECT_FALSE(unit->move_b.expired());
  h.frame(0.1);
  EXPECT_FLOAT_EQ(unit->position.x, 1.0f);
  EXPECT_FLOAT_EQ(unit->position.y, 1.5f);
  EXPECT_FLOAT_EQ(unit->position.z, -2.0f);
  h.frame(0.1, false);  // the clock stops: nothing moves, no time is counted
  EXPECT_FLOAT_EQ(unit->position.x, 1.0f);
  h.frame(0.4);
  EXPECT_EQ(unit->position.x, 4.0f);
  EXPECT_EQ(unit->position.z, -8.0f);
  EXPECT_TRUE(unit->move_b.expired());

  // A horizontal path leaves the height to whoever changes it.
  unit->start_horizontal_move({0.2, {0, 100, 0}, {}});
  EXPECT_FALSE(unit->move_a.expired());
  EXPECT_TRUE(unit->move_b.expired());
  unit->position.y = 7;
  h.frame(0.1);
  EXPECT_FLOAT_EQ(unit->position.x, 2.0f);
  EXPECT_EQ(unit->position.y, 7.0f);
  h.frame(0.1);
  EXPECT_EQ(unit->position.x, 0.0f);
  EXPECT_EQ(unit->position.y, 7.0f);
  EXPECT_TRUE(unit->move_a.expired());
}

TEST(BattleMovePath, StraightPathTakesTheVerticalReferenceOfARunningParabola) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->start_parabola_move({1.0, 0.0, 2.0});
  auto parabola = unit->move_b.lock();
  unit->start_straight_move({1.0, {1, 0, 0}, {}});
  EXPECT_NE(unit->move_b.lock(), parabola);
  EXPECT_EQ(unit->move_b.lock(), unit->move_a.lock());
  EXPECT_EQ(h.battle->owned.size(), 2u);  // the old path is not stopped
}

TEST(BattleMovePath, PathOfAGoneUnitRunsOutItsTime) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->start_straight_move({0.2, {1, 1, 1}, {}});
  std::weak_ptr<move::move_t> path = unit->move_a;
  unit.reset();
  h.frame(0.1);
  EXPECT_FALSE(path.expired());
  h.frame(0.1);
  EXPECT_TRUE(path.expired());
  EXPECT_TRUE(h.battle->owned.empty());
}

TEST(BattleMoveJob, JobsStartPathsWhenTheirTurnComes) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->position = {0, 0, 0};
  auto first = unit->push_job<job::straight_move_t>(0.2, D3DXVECTOR3{2, 0, 0});
  EXPECT_EQ(unit->jobs.current.lock(), first);  // an idle queue starts the job at once
  auto wait = unit->push_job<job::move_wait_t>();
  auto jump = unit->push_job<job::parabola_move_t>(0.2, 2.0f);
  EXPECT_EQ(unit->jobs.pending.size(), 2u);  // a busy queue keeps them
  EXPECT_TRUE(unit->move_a.expired());

  unit->position = {1, 0, 0};  // the path starts from where the unit stands at its begin
  h.frame(0.1, false);
  EXPECT_TRUE(unit->move_a.expired());
  h.frame(0.0);
  ASSERT_FALSE(unit->move_a.expired());
  EXPECT_EQ(unit->jobs.current.lock(), wait);
  h.frame(0.1);
  EXPECT_FLOAT_EQ(unit->position.x, 1.5f);
  EXPECT_EQ(unit->jobs.current.lock(), wait);  // waits for the path
  h.frame(0.1);  // the path ends before the wait job looks, which then finishes
  EXPECT_EQ(unit->position.x, 2.0f);
  EXPECT_EQ(unit->jobs.current.lock(), jump);
  h.frame(0.0);
  EXPECT_FALSE(unit->move_b.expired());
  EXPECT_FALSE(unit->is_settled());
  h.frame(0.2);
  EXPECT_EQ(unit->position.y, 0.0f);
  EXPECT_TRUE(unit->is_settled());
}

TEST(BattleMoveJob, JobOfAGoneUnitMakesNoPath) {
  battle_holder_t h;
  auto unit = h.make_unit();
  auto job = unit->push_job<job::straight_move_t>(1.0, D3DXVECTOR3{1, 0, 0});
  std::weak_ptr<job::job_t> weak = job;
  job.reset();
  unit.reset();
  h.frame(0.1);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(h.battle->owned.empty());  // no path joined the owner list
}

TEST(BattleMovePath, JumpWithASlideComposesAndLandsExactly) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->position = {0, 0, 0};
  unit->start_horizontal_move({0.4, {4, 9, 2}, {}});
  unit->start_parabola_move({0.4, 0.0, 2.0});
  std::weak_ptr<move::move_t> slide = unit->move_a, jump = unit->move_b;
  ASSERT_NE(slide.lock(), jump.lock());
  // Each pass: the position predicted before it is where the pass puts the unit; x and z
  // from the slide, the height from the jump (8 t (1 - t) for a jump of 2).
  struct step_t {
    double seconds;
    D3DXVECTOR3 at;
  };
  const step_t steps[] = {{0.1, {1, 1.5f, 0.5f}}, {0.1, {2, 2, 1}}, {0.1, {3, 1.5f, 1.5f}}, {0.15, {4, 0, 2}}};
  for (const step_t& s : steps) {
    SCOPED_TRACE(s.seconds);
    const D3DXVECTOR3 predicted = unit->predict_position(s.seconds);
    h.frame(s.seconds);
    EXPECT_NEAR(unit->position.x, s.at.x, 1e-5);
    EXPECT_NEAR(unit->position.y, s.at.y, 1e-5);
    EXPECT_NEAR(unit->position.z, s.at.z, 1e-5);
    EXPECT_NEAR(predicted.x, unit->position.x, 1e-5);
    EXPECT_NEAR(predicted.y, unit->position.y, 1e-5);
    EXPECT_NEAR(predicted.z, unit->position.z, 1e-5);
    EXPECT_EQ(unit->model_position, unit->position);  // the model follows each pass
  }
  EXPECT_EQ(unit->position, D3DXVECTOR3(4, 0, 2));  // the passed end lands exactly, uneased
  EXPECT_TRUE(slide.expired());
  EXPECT_TRUE(jump.expired());
  EXPECT_TRUE(unit->is_settled());
}

TEST(BattleMovePath, PeeksAndPredictionsChangeNothing) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->position = {0, 0, 0};
  // An eased straight move: kind 2, exponent 2, so half the time covers a quarter of the way.
  unit->start_straight_move({1.0, {8, 0, 0}, {2, 2.0, 1.0, false}});
  auto path = unit->move_a.lock();
  EXPECT_EQ(unit->predict_position(0.0), unit->position);  // time 0: the position as it is
  EXPECT_EQ(unit->predict_position(-1.0), unit->position);
  EXPECT_FLOAT_EQ(unit->predict_position(0.5).x, 2.0f);
  EXPECT_EQ(unit->predict_position(5.0), D3DXVECTOR3(8, 0, 0));  // past the end: not retired
  EXPECT_EQ(path->progress, 0.0);
  D3DXVECTOR3 p{0, 0, 0};
  path->predict(0.25, p);
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_EQ(unit->position.x, 0.0f);
  h.frame(0.5);
  EXPECT_FLOAT_EQ(unit->position.x, 2.0f);  // the peeks left the path where it was
  EXPECT_EQ(path->progress, 0.5);
  h.frame(0.0, false);
  EXPECT_EQ(path->progress, 0.5);  // a stopped clock moves nothing

  // The unit has gone: a prediction leaves the point alone.
  unit.reset();
  D3DXVECTOR3 q{1, 2, 3};
  path->predict(0.25, q);
  EXPECT_EQ(q, D3DXVECTOR3(1, 2, 3));
}

TEST(BattleMovePath, HopThroughTheUnitsQueue) {
  battle_holder_t h;
  auto unit = h.make_unit();
  unit->position = {0, 3, 0};
  // The command screens' hop: a slide and a jump of 2 in 0.2 s, then a wait for both.
  unit->push_job<job::horizontal_move_t>(0.2, D3DXVECTOR3{-2, 0, 4});
  unit->push_job<job::parabola_move_t>(0.2, 2.0f);
  auto wait = unit->push_job<job::move_wait_t>();
  h.frame(0.0);  // the slide starts; the jump's job starts inside the slide job's finish
  EXPECT_FALSE(unit->move_a.expired());
  EXPECT_TRUE(unit->move_b.expired());
  h.frame(0.0);  // the jump starts from the height the unit has then
  EXPECT_FALSE(unit->move_b.expired());
  EXPECT_EQ(unit->jobs.current.lock(), wait);
  h.frame(0.1);
  EXPECT_FLOAT_EQ(unit->position.x, -1.0f);
  EXPECT_NEAR(unit->position.y, 3.5f, 1e-5);  // mid-way between 3 and 0, plus 2
  h.frame(0.1);
  EXPECT_EQ(unit->position, D3DXVECTOR3(-2, 0, 4));
  EXPECT_FALSE(unit->jobs.busy());
  EXPECT_TRUE(unit->is_settled());
}

}  // namespace
