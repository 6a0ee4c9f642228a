// The battle camera's timed glide (eased, the yaw the short way round, one glide at a time,
// waiting behind the priority camera) and the escape's camera run on a real battle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/battle_port.h"
#include "battle/battle_presentation.h"
#include "battle/camera/camera_mover_b.h"
#include "battle/battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

TEST(YawDifference, TheShorterWayRound) {
  struct {
    float from, to, want;
  } cases[] = {
      {0.0f, 1.0f, 1.0f},
      {1.0f, 0.0f, -1.0f},
      {0.1f, 6.1831855f, -0.2f},           // across zero, backwards
      {6.1831855f, 0.1f, 0.2f},            // across zero, forwards
      {0.5f, 0.5f + 6.2831855f, 0.0f},     // a whole turn more is no turn
      {-12.0f, -12.0f + 0.25f, 0.25f},     // far outside one turn
      {0.0f, 3.1415927f, -3.1415927f},     // half a turn: the range is [-pi, pi)
  };
  for (const auto& c : cases) EXPECT_NEAR(yaw_difference(c.from, c.to), c.want, 2e-5f) << c.from << " " << c.to;
}

class EscapeCamera : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    PutGroup(61, {A(1, "field01"), A(7, 3, 2, A(1, 0, 0), A(2, 1, 1)), A(8, A(1, 257), A(2, 258))});
    Member(1);
    ASSERT_TRUE(battle::port_initialize(61, 1));
    b = Battle();
    ASSERT_NE(b, nullptr);
  }
  // One frame of the battle's advancables with the clock running (or standing).
  void Frame(double seconds, bool clock = true) {
    std::shared_ptr<advancer::advancable_t> mover = b->camera_mover.lock();
    if (!mover) return;
    advancer::advance_context_t context;
    context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
    context.elapsed = seconds;
    mover->advance(context);
  }
  camera_setting_t Moved(float dx, float yaw, float distance) const {
    camera_setting_t s = b->scene.camera;
    s.target_x += dx;
    s.yaw = yaw;
    s.distance = distance;
    return s;
  }
  system_t* b = nullptr;
};

TEST_F(EscapeCamera, ATimedGlideFollowsItsCurveAndEndsOnTheTarget) {
  b->scene.camera.yaw = 0.2f;
  const camera_setting_t start = b->scene.camera;
  const camera_setting_t target = Moved(10.0f, 6.0831855f, start.distance + 8.0f);  // yaw: 0.4 back
  b->move_camera_b(target, curve_t{0, 1, 1, false}, 1.0);
  ASSERT_FALSE(b->camera_mover.expired());
  Frame(0.5, false);  // the clock stands: nothing moves
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x);
  Frame(0.5);
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x + 5.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.distance, start.distance + 4.0f);
  EXPECT_NEAR(b->scene.camera.yaw, 0.0f, 1e-5f);  // half of the short way, not of the long one
  EXPECT_FLOAT_EQ(b->scene.camera.pitch, start.pitch);
  Frame(0.5);
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, target.target_x);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, target.yaw);  // the target's own value
  EXPECT_TRUE(b->camera_mover.expired());            // arrived: it ended itself

  // An eased glide (slow at both ends) is behind the linear one early and level at half time.
  const camera_setting_t from = b->scene.camera;
  b->move_camera_b(Moved(20.0f, from.yaw, from.distance), curve_t{4, 3.0, 3.0, false}, 1.0);
  Frame(0.25);
  EXPECT_NEAR(b->scene.camera.target_x - from.target_x, 20.0f * 0.0625f, 1e-4f);
  Frame(0.25);
  EXPECT_NEAR(b->scene.camera.target_x - from.target_x, 10.0f, 1e-4f);
}

TEST_F(EscapeCamera, OneGlideAtATimeAndNoneForAZeroDuration) {
  const camera_setting_t start = b->scene.camera;
  b->move_camera_b(Moved(10.0f, start.yaw, start.distance), curve_t{}, 1.0);
  Frame(0.5);
  const float halfway = b->scene.camera.target_x;
  // An approach request stops the timed glide where it is and glides on from there.
  b->move_camera_a(nullptr, Moved(-30.0f, start.yaw, start.distance), 1.0f);
  auto approach = std::dynamic_pointer_cast<system_t::camera_mover_a>(b->camera_mover.lock());
  ASSERT_NE(approach, nullptr);
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, halfway);
  // A timed glide replaces the approach; one of no duration sets the camera at once.
  b->move_camera_b(Moved(3.0f, start.yaw, start.distance), curve_t{}, 2.0);
  EXPECT_EQ(std::dynamic_pointer_cast<system_t::camera_mover_a>(b->camera_mover.lock()), nullptr);
  approach.reset();
  b->move_camera_b(Moved(7.0f, start.yaw, start.distance), curve_t{}, 0.0);
  EXPECT_TRUE(b->camera_mover.expired());
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, halfway + 7.0f);
}

TEST_F(EscapeCamera, ATimedGlideWaitsWhileAUnitHoldsThePriorityCamera) {
  const auto units = b->units()->units();
  ASSERT_FALSE(units.empty());
  const camera_setting_t start = b->scene.camera;
  b->acquire_priority_camera(units[0].get());
  b->move_camera_b(Moved(4.0f, start.yaw, start.distance), curve_t{}, 0.0);
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x);
  EXPECT_TRUE(b->release_priority_camera(false));
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x + 4.0f);  // made on release
}

// The run: the near column (success) or the default view (fail) moved on by the run-off
// distance, reached over the run's time; then set back at once on the view without it.
TEST_F(EscapeCamera, TheRunFollowsThePartyAndTheCameraIsSetBackAfterwards) {
  for (const bool success : {true, false}) {
    SCOPED_TRACE(success);
    // A kept framing of the enemy side (the focus held) is dropped by the run.
    const std::shared_ptr<int> focus = b->framing().hold_camera_focus(0);
    b->framing_camera(2);
    ASSERT_TRUE(b->framing().camera_override().has_value());
    const camera_setting_t view = success ? b->framing_camera(1) : b->default_camera();
    b->escape_camera(success, 42.0f, 0.999);
    EXPECT_FALSE(b->framing().camera_override().has_value());
    auto glide = std::dynamic_pointer_cast<system_t::camera_mover_b>(b->camera_mover.lock());
    ASSERT_NE(glide, nullptr);
    EXPECT_FLOAT_EQ(glide->target.target_x, view.target_x + 42.0f);
    EXPECT_FLOAT_EQ(glide->target.distance, view.distance);
    EXPECT_DOUBLE_EQ(glide->duration, 0.999);
    EXPECT_EQ(glide->curve.kind, 4);
    glide.reset();
    for (int i = 0; i < 61; ++i) Frame(1.0 / 60.0);
    EXPECT_TRUE(b->camera_mover.expired());
    EXPECT_FLOAT_EQ(b->scene.camera.target_x, view.target_x + 42.0f);
    b->escape_camera_back(success);
    EXPECT_TRUE(b->camera_mover.expired());
    EXPECT_FLOAT_EQ(b->scene.camera.target_x, view.target_x);
    EXPECT_FLOAT_EQ(b->scene.camera.yaw, view.yaw);
  }
}

}  // namespace
