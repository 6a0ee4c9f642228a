// The camera placements and unit callbacks of an action's timelines in a running battle:
// framings of gone units, the close-up blur below a computed target, the priority camera
// given back only by its holder, the run and idle pair sharing one flag, held objects, and
// every callback of a unit that has left the battle doing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "../bare_unit.h"
#include "../battle_fixture.h"
#include "battle/action/action_callbacks.h"
#include "battle/action/quake.h"
#include "battle/battle_port.h"
#include "battle/camera/camera_movers.h"
#include "battle/presentation/hyper_blur.h"
#include "battle/presentation/presentation_jobs.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/unit.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class ActionCallbacks : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    Member(1);
    Member(2);
    PutGroup(61, {A(1, "field01"), A(7, 2, 1, A(1, 0, 0), A(2, 1, 0)), A(8, A(1, 257, 0, 3))});
    ASSERT_TRUE(battle::port_initialize(61, 1));
    b = Battle();
    ASSERT_NE(b, nullptr);
    const auto& units = b->units()->units();
    ASSERT_GE(units.size(), 2u);
    unit = units[0];
    other = units[1];
  }
  void TearDown() override {
    unit.reset();
    other.reset();
    BattleFixture::TearDown();
  }
  // A weak reference to a unit that has already gone.
  static std::weak_ptr<unit_t> Gone() {
    std::shared_ptr<unit_t> never;
    return never;
  }
  // The point of the battle's own blur source; NaN x when it has none.
  D3DXVECTOR3 BlurPoint() const {
    if (!b->hyper_blur) return D3DXVECTOR3(NAN, 0, 0);
    return b->hyper_blur->point;
  }
  system_t* b = nullptr;
  std::shared_ptr<unit_t> unit, other;
};

TEST_F(ActionCallbacks, ALiveUnitIsFramedWhereItWillStandAndAGoneOneLeavesTheCamera) {
  const camera_setting_t live = frame_live_unit{unit}(*b);
  EXPECT_FALSE(std::isnan(live.target_x));
  const camera_setting_t gone = frame_live_unit{Gone()}(*b);
  EXPECT_TRUE(std::isnan(gone.target_x));
  EXPECT_EQ(gone.distance, 0.0f);
  // Through a camera step the camera stays where it is.
  const camera_setting_t before = b->scene.camera;
  auto step = job::make_job<job::camera_t>(unit, job::camera_t::placement_t(frame_live_unit{Gone()}));
  EXPECT_FLOAT_EQ(step->speed, 1.0f);
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns;
  step->advance(context);
  EXPECT_TRUE(step->finished());
  EXPECT_EQ(b->scene.camera.target_x, before.target_x);
  EXPECT_EQ(b->scene.camera.yaw, before.yaw);
}

TEST_F(ActionCallbacks, InCloseUpModeComputedFramingsBlur25BelowTheirTarget) {
  struct Case {
    const char* name;
    job::camera_t::placement_t placement;
  };
  const std::shared_ptr<std::vector<D3DXVECTOR3>> shared =
      std::make_shared<std::vector<D3DXVECTOR3>>(std::vector<D3DXVECTOR3>{{3, 4, 5}});
  const Case cases[] = {
      {"unit", frame_unit{unit, 1}},
      {"unit asked of a captured battle", frame_unit{unit, 2, b}},
      {"units or point", frame_units_or_point{{unit, other}, 2, unit, D3DXVECTOR3(0, 0, 0)}},
      {"points", frame_points{{{3, 4, 5}, {6, 4, 5}}, 2}},
      {"unit and points", frame_unit_and_points{0, unit, shared, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool close_up : {false, true}) {
      b->dear_active = close_up;
      b->hyper_blur.reset();
      const camera_setting_t setting = c.placement(*b);
      if (!close_up) {
        EXPECT_TRUE(std::isnan(BlurPoint().x));
        continue;
      }
      const D3DXVECTOR3 at = BlurPoint();
      EXPECT_FLOAT_EQ(at.x, setting.target_x);
      EXPECT_FLOAT_EQ(at.y, setting.target_y - 2.5f);
      EXPECT_FLOAT_EQ(at.z, setting.target_z);
    }
  }
  b->dear_active = false;
}

TEST_F(ActionCallbacks, FramingsOfUnitsAtPointsBlurOnTheUnitOnlyWhileItLives) {
  b->dear_active = true;
  const std::vector<std::weak_ptr<unit_t>> targets{other};
  // The actor gone: no blur, the live targets still framed.
  const camera_setting_t framed = frame_actor_and_targets{Gone(), D3DXVECTOR3(0, 0, 0), targets, 2}(*b);
  EXPECT_FALSE(b->hyper_blur);
  const camera_setting_t expected = b->camera_for_unit_refs(targets, 2, true);
  EXPECT_FLOAT_EQ(framed.target_x, expected.target_x);
  EXPECT_FLOAT_EQ(framed.distance, expected.distance);
  frame_unit_at_point{Gone(), D3DXVECTOR3(0, 0, 0), 2}(*b);
  EXPECT_FALSE(b->hyper_blur);
  frame_actor_and_targets{unit, unit->position, targets, 2}(*b);
  EXPECT_TRUE(b->hyper_blur);
  // Plain framings of units never blur.
  b->hyper_blur.reset();
  frame_units{{unit, other}}(*b);
  frame_live_unit{unit}(*b);
  EXPECT_FALSE(b->hyper_blur);
  b->dear_active = false;
}

TEST_F(ActionCallbacks, TheUnitAndPointsFramingAddsTheUnitToTheSharedListOnlyWhenAsked) {
  auto points = std::make_shared<std::vector<D3DXVECTOR3>>(std::vector<D3DXVECTOR3>{{1, 0, 1}});
  frame_unit_and_points{0, unit, points, 2}(*b);
  EXPECT_EQ(points->size(), 1u);
  frame_unit_and_points{1, Gone(), points, 2}(*b);
  EXPECT_EQ(points->size(), 1u);
  frame_unit_and_points copy{1, unit, points, 2};
  copy(*b);
  ASSERT_EQ(points->size(), 3u);  // the list itself, not a copy
  EXPECT_EQ((*points)[1], unit->position);
  EXPECT_FLOAT_EQ((*points)[2].y, unit->position.y + unit->info.height * unit->info.scale);
}

TEST_F(ActionCallbacks, OnlyTheHolderGivesThePriorityCameraBack) {
  take_priority_camera{}(unit);
  ASSERT_TRUE(b->priority_camera);
  EXPECT_EQ(b->priority_camera->owner, unit.get());
  // A request of another key waits while the unit holds the camera.
  camera_setting_t moved = b->scene.camera;
  moved.yaw += 1.0f;
  b->move_camera_a(other.get(), moved, 100.0f);
  EXPECT_NE(b->scene.camera.yaw, moved.yaw);
  return_priority_camera{}(other);
  return_priority_camera{b, other}(nullptr);
  return_priority_camera{b, Gone()}(unit);
  EXPECT_EQ(b->priority_camera->owner, unit.get());
  // The holder gives it back (here through the captured form): the waiting request moves
  // the camera (at once, at this speed).
  return_priority_camera{b, unit}(nullptr);
  EXPECT_TRUE(!b->priority_camera || b->priority_camera->owner == nullptr);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, moved.yaw);
}

TEST_F(ActionCallbacks, RunIfMovedAndTheIdleMotionShareOneFlag) {
  unit->position = D3DXVECTOR3(0, 0, 0);
  auto flag = std::make_shared<std::uint8_t>(2);  // neither answer: shows whether it was written
  run_if_moved{flag, D3DXVECTOR3(0.01f, 0, 0)}(unit);
  EXPECT_EQ(*flag, 2);  // exactly 0.01 away: nothing
  run_if_moved{flag, D3DXVECTOR3(0.0101f, 0, 0), true}(nullptr);
  EXPECT_EQ(*flag, 2);
  unit->points[0] = 0;
  run_if_moved{flag, D3DXVECTOR3(0.0101f, 0, 0), true}(unit);
  EXPECT_EQ(*flag, 2);  // the living form skips a fallen unit
  unit->points[0] = 10;
  run_if_moved{flag, D3DXVECTOR3(0.0101f, 0, 0), true}(unit);
  EXPECT_EQ(*flag, unit->skin ? 1 : 0);
  *flag = 0;
  play_star_motion{flag}(unit);  // the flag is clear: nothing
  play_star_motion{flag}(nullptr);
}

TEST_F(ActionCallbacks, HeldObjectsLiveUntilTheirStepAndOnlyTheCopyIsDropped) {
  auto object = std::make_shared<int>(5);
  release_held first{object};
  release_held second = first;
  std::weak_ptr<int> watch = object;
  object.reset();
  first(nullptr);
  EXPECT_FALSE(watch.expired());  // the copy still holds it
  second(unit);
  EXPECT_TRUE(watch.expired());
  auto holder = std::make_shared<std::shared_ptr<void>>(std::make_shared<int>(1));
  release_held_ref{holder}(nullptr);
  EXPECT_FALSE(*holder);
  // Taking a place: the held object goes, A stands where B stands.
  other->position = D3DXVECTOR3(7, 0, 2);
  auto kept = std::make_shared<int>(3);
  std::weak_ptr<int> kept_watch = kept;
  take_position_of step{std::move(kept), unit, other};
  step(nullptr);
  EXPECT_TRUE(kept_watch.expired());
  EXPECT_EQ(unit->position, other->position);
  take_position_of{nullptr, unit, Gone()}(nullptr);  // B gone: nothing
}

TEST_F(ActionCallbacks, CallbacksOfAUnitThatHasLeftDoNothing) {
  const std::size_t lines = b->log()->line_list.size();
  const camera_setting_t camera = b->scene.camera;
  auto flag = std::make_shared<std::uint8_t>(1);
  take_priority_camera{}(nullptr);
  return_priority_camera{}(nullptr);
  clear_cell_offset{}(nullptr);
  pop_mark{b}(nullptr);
  play_star_motion{flag}(nullptr);
  run_if_moved{flag, D3DXVECTOR3(100, 0, 0)}(nullptr);
  launch_preeffect{nullptr, {}, b}(nullptr);
  EXPECT_FALSE(b->priority_camera && b->priority_camera->owner);
  EXPECT_EQ(b->log()->line_list.size(), lines);
  EXPECT_EQ(*flag, 1);
  EXPECT_EQ(b->scene.camera.target_x, camera.target_x);
  // On a free queue whose unit has gone the steps run with no owner and change nothing.
  auto lone = std::make_shared<velmora::battle::testing::bare_unit_t>(b, 1);
  auto queue = job::make_queue(lone);
  ASSERT_TRUE(queue);
  lone.reset();
  auto flag2 = std::make_shared<std::uint8_t>(1);
  queue->push<job::callback_t>(job::callback_t::function_t(pop_mark{b}));
  queue->push<job::callback_t>(job::callback_t::function_t(take_priority_camera{}));
  queue->push<job::callback_t>(job::callback_t::function_t(run_if_moved{flag2, D3DXVECTOR3(100, 0, 0)}));
  queue->push<job::callback_t>(job::callback_t::function_t(clear_cell_offset{}));
  for (int i = 0; i < 8; ++i) {
    b->context.flags = advancer::advance_context_t::kClockRuns;
    b->context.elapsed = 1.0 / 60.0;
    b->advancables.advance(b->context);
  }
  EXPECT_FALSE(queue->busy());
  EXPECT_EQ(b->log()->line_list.size(), lines);
  EXPECT_FALSE(b->priority_camera && b->priority_camera->owner);
  EXPECT_EQ(*flag2, 1);
}

TEST_F(ActionCallbacks, TheMissMarkPopsOverTheHeadWithItsLogLine) {
  const std::size_t lines = b->log()->line_list.size();
  pop_mark{b}(unit);
  EXPECT_EQ(b->log()->line_list.size(), lines + (get_bt_text(78).empty() ? 0u : 1u));
}

// A quake registered with the battle shakes the drawn camera by its length while the camera in
// force stays, and leaves when its time is up.
TEST_F(ActionCallbacks, AStartedQuakeShakesTheDrawnCameraUntilItEnds) {
  std::shared_ptr<quake_t> quake = make_quake(0.5, 2.0f);
  std::weak_ptr<quake_t> watch = quake;
  start_quake(*b, quake);
  quake.reset();
  const camera_setting_t in_force = b->scene.camera;
  const auto frame = [&](double seconds) {
    b->context.flags = advancer::advance_context_t::kClockRuns;
    b->context.elapsed = seconds;
    b->advancables.advance(b->context);
  };
  frame(0.125);
  ASSERT_FALSE(watch.expired());
  const D3DXVECTOR3 at(1, 2, 3);
  const D3DXVECTOR3 moved = b->scene.camera_modifiers.displaced(at) - at;
  EXPECT_NEAR(D3DXVec3Length(&moved), 1.5f, 1e-4f);
  EXPECT_EQ(b->scene.camera.target_x, in_force.target_x);
  frame(0.5);
  EXPECT_TRUE(watch.expired());
  const D3DXVECTOR3 still = b->scene.camera_modifiers.displaced(at) - at;
  EXPECT_EQ(D3DXVec3Length(&still), 0.0f);
}

}  // namespace
