// The job kinds that drive the battle's presentation parts: where a placed sound plays (its
// pan and volume from the unit's screen position), camera steps, screen fades held by key
// between a fade-out and its fade-in, the dear update with its flash, and the kill counter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "battle/battle_port.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/dear_drawer.h"
#include "battle/presentation/hyper_blur.h"
#include "battle/presentation/presentation_jobs.h"
#include "gamedata/user_data_store.h"
#include "../battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

// Pan is 0.75 times the distance from the middle, with x clamped to the screen: x = 250 of 1000
// gives (250 / 500 - 1) x 0.75 = -0.375, and x = 1500 counts as 1000. Volume falls linearly from
// full at the bottom edge to 0.75 at the top, so y = 250 of 500 gives 0.875.
TEST(BattleSoundJob, PanAndVolumeFollowTheUnitsPlaceOnTheScreen) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    bool placed;
    D3DXVECTOR3 screen;  // on a 1000 x 500 screen
    float pan;           // given
    float volume, expected_pan;
  };
  // A pan that is not NaN is taken as given and leaves the volume rule alone. Depth overrides
  // height: z = 1 gives the quietest 0.75 even at the bottom edge, z = 0 the full volume even at
  // the top.
  const Case cases[] = {
      {"not placed, NaN pan: centred at the plain volume", false, {0, 0, 0}, nan, 0.8f, 0.0f},
      {"not placed, pan given", false, {0, 0, 0}, -0.5f, 0.8f, -0.5f},
      {"centre of the bottom edge", true, {500, 500, 0.5f}, nan, 0.8f, 0.0f},
      {"left edge, middle height", true, {0, 250, 0.5f}, nan, 0.8f * 0.875f, -0.75f},
      {"beyond the right edge, top edge", true, {1500, 0, 0.5f}, nan, 0.8f * 0.75f, 0.75f},
      {"a quarter from the right, pan given", true, {750, 500, 0.5f}, 0.1f, 0.8f, 0.1f},
      {"beyond the far plane", true, {500, 500, 1.0f}, nan, 0.8f * 0.75f, 0.0f},
      {"before the near plane", true, {500, 0, 0.0f}, nan, 0.8f, 0.0f},
      {"below the bottom edge", true, {250, 900, 0.3f}, nan, 0.8f, -0.375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null position stands for a unit that has no place on the screen.
    const job::sound_placement_t p = job::place_sound(c.placed ? &c.screen : nullptr, 1000, 500, 0.8f, c.pan);
    EXPECT_FLOAT_EQ(p.volume, c.volume);
    EXPECT_FLOAT_EQ(p.pan, c.expected_pan);
  }
}

class PresentationJobs : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    PutGroup(60, {A(1, "field01"), A(7, 3, 2, A(1, 0, 0), A(2, 0, 1))});
    Member(1);
    ASSERT_TRUE(battle::port_initialize(60, 1));
    b = Battle();
    ASSERT_NE(b, nullptr);
    const auto& units = b->units()->units();
    ASSERT_FALSE(units.empty());
    unit = units[0];
  }
  // The held fades live outside the battle, so they are emptied here, before the battle goes, or a
  // key would still be held in the next test. The fixture's share of the unit is dropped first for
  // the same reason.
  void TearDown() override {
    job::held_fades().clear();
    unit.reset();
    BattleFixture::TearDown();
  }
  // Runs the job's begin as its queue's turn would, with the clock running.
  template <class K, class... A>
  std::shared_ptr<K> Run(A&&... args) {
    // Only the job itself is advanced, by one step of 1/60 s, and it must finish within it.
    // Whatever it started in the battle does not age until Frame runs.
    std::shared_ptr<K> job = job::make_job<K>(unit, std::forward<A>(args)...);
    advancer::advance_context_t context;
    context.flags = advancer::advance_context_t::kClockRuns;
    context.elapsed = 1.0 / 60.0;
    job->advance(context);
    EXPECT_TRUE(job->finished());
    return job;
  }
  void Frame(double seconds) {
    b->context.flags = advancer::advance_context_t::kClockRuns;
    b->context.elapsed = seconds;
    b->advancables.advance(b->context);
  }
  system_t* b = nullptr;
  std::shared_ptr<unit_t> unit;
};

TEST_F(PresentationJobs, ACameraStepMovesTheCameraUnlessItsPlacementAsksForNone) {
  camera_setting_t target = b->scene.camera;
  target.yaw += 1.0f;
  Run<job::camera_t>([&](system_t&) { return target; }, 3.0f);  // fast enough to be there at once
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, target.yaw);
  EXPECT_FLOAT_EQ(job::camera_t(unit, nullptr).speed, 1.0f);
  camera_setting_t none = target;
  // NaN in target_x marks a placement that asks for no movement. The yaw is changed as well, so
  // that a job applying just the valid fields would be noticed.
  none.target_x = std::numeric_limits<float>::quiet_NaN();
  none.yaw += 1.0f;
  Run<job::camera_t>([&](system_t&) { return none; }, 3.0f);
  EXPECT_FLOAT_EQ(b->scene.camera.yaw, target.yaw);
  EXPECT_FALSE(std::isnan(b->scene.camera.target_x));
}

TEST_F(PresentationJobs, AFadeIsHeldUnderItsKeyUntilTheFadeInOfTheKey) {
  const std::vector<std::weak_ptr<unit_t>> spared{unit};
  Run<job::fade_out_t>(7, 0.5f, spared);
  ASSERT_EQ(job::held_fades().count(7), 1u);
  // A weak pointer watches the fade without owning it, so its expiry shows that the map's entry
  // was the last owner. The job that made it is already gone.
  std::weak_ptr<void> first = job::held_fades()[7];
  EXPECT_FALSE(first.expired());
  EXPECT_FALSE(b->fade_object.expired());
  // A second fade-out of the key drops the first step.
  Run<job::fade_out_t>(7, 0.3f, std::vector<std::weak_ptr<unit_t>>{});
  EXPECT_TRUE(first.expired());
  std::weak_ptr<void> second = job::held_fades()[7];
  Run<job::fade_in_t>(8);  // not held: nothing
  EXPECT_FALSE(second.expired());
  Run<job::fade_in_t>(7);
  EXPECT_TRUE(second.expired());
  // The fade-in erases the entry instead of leaving an empty one, and the earlier fade-in of key 8
  // added none.
  EXPECT_TRUE(job::held_fades().empty());
}

TEST_F(PresentationJobs, TheDearUpdateFlashesOnlyForAValueAbove0) {
  Run<job::update_dear_t>(0);
  ASSERT_NE(b->dear_drawer, nullptr);
  EXPECT_TRUE(b->blur.expired());  // no flash
  Run<job::update_dear_t>(30);
  auto blur = std::static_pointer_cast<system_t::blur_manager_t>(b->blur.lock());
  ASSERT_NE(blur, nullptr);
  ASSERT_EQ(blur->sources.size(), 1u);
  auto point = blur->sources[0].position.lock();
  ASSERT_NE(point, nullptr);
  EXPECT_FALSE(point->world);
  // The point is in screen pixels, not world units: 0.6 x 1024 = 614.4 across and 0.5 x 576 = 288
  // down.
  EXPECT_FLOAT_EQ(point->point.x, 0.6f * 1024);  // the gauge's side of the screen
  EXPECT_FLOAT_EQ(point->point.y, 0.5f * 576);
  // Full strength whatever the value: a capture at a dear value of 30 would give only the root of
  // 0.30, about 0.55.
  EXPECT_FLOAT_EQ(blur->sources[0].strength, 1.0f);
  // The flash ends after 0.3 s of battle clock.
  std::weak_ptr<blur_point_t> source = point;
  // The test's own share must go first, or it would keep the source alive past the end of the
  // flash.
  point.reset();
  Frame(0.31);
  EXPECT_TRUE(source.expired());
}

// The job stores the count it is given and does not add to it: 0, 1, then 3 leaves 3, not 4. The
// best chain starts at 2, so 1 leaves it alone and 3 raises it.
TEST_F(PresentationJobs, TheKillCountIsStoredShownAndRaisesTheBestKillChain) {
  auto& records = Store().records();
  records.max_kill = 2;
  Run<job::show_kill_t>(0);
  EXPECT_EQ(b->kill_count, 0);
  EXPECT_EQ(records.max_kill, 2);
  ASSERT_NE(b->kill_drawer, nullptr);
  // A count of 0 still creates the counter and shows it.
  EXPECT_TRUE(b->kill_drawer->shown);
  Run<job::show_kill_t>(1);
  EXPECT_EQ(records.max_kill, 2);
  Run<job::show_kill_t>(3);
  EXPECT_EQ(b->kill_count, 3);
  EXPECT_EQ(records.max_kill, 3);
  EXPECT_EQ(b->kill_drawer->digits.number(), 3u);
}

}  // namespace
