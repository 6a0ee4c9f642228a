// The battle camera on a real battle: the approach's rate and fixed steps, retargeting, the
// timed glide (eased, the yaw the short way round, one mover at a time), the priority camera
// with its waiting request, and the escape's camera run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/battle_port.h"
#include "battle/battle_presentation.h"
#include "battle/camera/camera_movers.h"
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

class BattleCamera : public BattleFixture {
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

TEST(CameraRate, FromTheSpeed) {
  struct {
    float speed, want;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0.2f},  // as speed 1
      {1.0f, 0.2f},
      {-1.0f, 0.2f},
      {2.0f, 0.8f},
      {0.0f, 1.1920929e-07f},  // never below the float epsilon
      {2.3f, 1.058f},          // at once
      {std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(camera_rate(c.speed), c.want) << c.speed;
}

TEST_F(BattleCamera, ATimedGlideFollowsItsCurveAndEndsOnTheTarget) {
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

TEST_F(BattleCamera, OneGlideAtATimeAndNoneForAZeroDuration) {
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

TEST_F(BattleCamera, ATimedGlideWaitsWhileAUnitHoldsThePriorityCamera) {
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
TEST_F(BattleCamera, TheRunFollowsThePartyAndTheCameraIsSetBackAfterwards) {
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

namespace {

// The approach steps every 1/60 s of clocked time, each a fifth (rate 0.2) of what is left;
// time below a step waits in the accumulator; a second request retargets the same mover.
TEST_F(BattleCamera, TheApproachStepsEverySixtiethOfASecondAndIsRetargeted) {
  const camera_setting_t start = b->scene.camera;
  b->move_camera_a(nullptr, Moved(10.0f, start.yaw, start.distance + 5.0f), 1.0f);
  auto mover = std::dynamic_pointer_cast<system_t::camera_mover_a>(b->camera_mover.lock());
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->rate, 0.2f);
  Frame(1.0 / 120.0);  // half a step: nothing yet
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x);
  Frame(1.0 / 120.0);
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x + 2.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.distance, start.distance + 1.0f);
  Frame(1.0, false);  // the clock stands
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x + 2.0f);
  Frame(2.0 / 60.0);  // two steps: 8 left, then 6.4
  EXPECT_NEAR(b->scene.camera.target_x, start.target_x + 10.0f - 5.12f, 1e-4f);

  // The second request keeps the mover: a new target and rate, the accumulator as it was.
  mover->accumulator = 0.01;
  camera_setting_t back = start;
  back.target_x -= 10.0f;
  b->move_camera_a(nullptr, back, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(b->camera_mover.lock(), mover);
  EXPECT_FLOAT_EQ(mover->target.target_x, start.target_x - 10.0f);
  EXPECT_DOUBLE_EQ(mover->accumulator, 0.01);
  b->move_camera_a(nullptr, mover->target, 0.5f);
  EXPECT_FLOAT_EQ(mover->rate, 0.05f);

  // A speed whose rate reaches 1 sets the camera at once and stops the mover.
  camera_setting_t jump = start;
  jump.target_x += 3.0f;
  jump.yaw = 1.0f;
  b->move_camera_a(nullptr, jump, 2.3f);
  EXPECT_TRUE(b->camera_mover.expired());
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, start.target_x + 3.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 1.0f);
}

// The yaw turns the short way; a target a whole turn away is no turn, so the mover keeps
// stepping while the raw values differ. A step that finds nothing to move ends the mover.
TEST_F(BattleCamera, TheApproachTurnsTheShortWayAndEndsWhenNothingIsLeft) {
  b->scene.camera.yaw = 0.1f;
  const camera_setting_t start = b->scene.camera;
  b->move_camera_a(nullptr, Moved(0.0f, 6.1831855f, start.distance), 1.0f);  // 0.2 back
  Frame(1.0 / 60.0);
  EXPECT_NEAR(b->scene.camera.yaw, 0.06f, 1e-5f);  // not reduced into a range

  b->move_camera_a(nullptr, Moved(0.0f, 0.06f + 6.2831855f, start.distance), 1.0f);
  b->scene.camera.yaw = 0.06f;
  Frame(10.0 / 60.0);
  EXPECT_NEAR(b->scene.camera.yaw, 0.06f, 1e-5f);
  EXPECT_FALSE(b->camera_mover.expired());

  b->move_camera_a(nullptr, b->scene.camera, 1.0f);
  Frame(1.0 / 60.0);
  EXPECT_TRUE(b->camera_mover.expired());
}

// While unit A holds the priority camera only its own requests go through; the others wait,
// the newest alone. Giving it back replays that request; taking it for unit B replays it first;
// a phase drops it with what waits; a record without an owner holds nothing back.
TEST_F(BattleCamera, ThePriorityCameraKeepsTheNewestWaitingRequest) {
  const auto units = b->units()->units();
  ASSERT_GE(units.size(), 2u);
  const camera_key_t* a = units[0].get();
  const camera_key_t* other = units[1].get();
  const camera_setting_t start = b->scene.camera;
  auto yawed = [&](float yaw) { return Moved(0.0f, yaw, start.distance); };
  b->acquire_priority_camera(a);
  b->move_camera_a(other, yawed(2.0f), 3.0f);
  b->move_camera_a(nullptr, yawed(1.0f), 3.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, start.yaw);
  b->move_camera_a(a, yawed(0.5f), 3.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 0.5f);
  EXPECT_TRUE(b->release_priority_camera(false));
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 1.0f);  // the newest request that waited
  EXPECT_FALSE(b->release_priority_camera(false));

  b->acquire_priority_camera(a);
  b->move_camera_a(nullptr, yawed(1.5f), 3.0f);
  b->acquire_priority_camera(other);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 1.5f);  // A's waiting request first
  ASSERT_NE(b->priority_camera, nullptr);
  EXPECT_EQ(b->priority_camera->owner, other);
  b->move_camera_a(nullptr, yawed(0.25f), 3.0f);
  b->drop_priority_camera();
  EXPECT_EQ(b->priority_camera, nullptr);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 1.5f);  // dropped with it

  b->acquire_priority_camera(nullptr);
  b->move_camera_a(nullptr, yawed(0.75f), 3.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 0.75f);
  b->move_camera_b(yawed(0.5f), curve_t{}, 0.0);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, 0.5f);
}

}  // namespace
