// The hyper blur: its strength steps every 1/30 s of battle clock and its point glides at
// 50 px a second times the view scale; the captures on a unit (followed) and at a point with
// the dear value's strength; the flash, a source at full strength that the blur reaches at
// once, ended after 0.3 s of battle clock; and the frame laid over itself, larger each time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/battle_port.h"
#include "battle/grid/grid_manager.h"
#include "battle/presentation/flash_blur.h"
#include "battle/presentation/hyper_blur.h"
#include "battle/unit/unit.h"
#include "core/view.h"
#include "../battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class HyperBlur : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    PutGroup(60, {A(1, "field01"), A(7, 3, 2, A(1, 0, 0)), A(8, A(1, 257))});
    Member(1);
    ASSERT_TRUE(battle::port_initialize(60, 1));
    b = Battle();
    view.viewport = {0, 0, 1024, 576, 0.0f, 1.0f};
    D3DXMatrixIdentity(&view.projection);
    D3DXMatrixIdentity(&view.view);
    D3DXMatrixIdentity(&view.world);
  }
  void Frame(double seconds, bool clock = true) {
    b->context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
    b->context.elapsed = seconds;
    b->advancables.advance(b->context);
  }
  std::shared_ptr<system_t::blur_manager_t> Manager() const {
    return std::static_pointer_cast<system_t::blur_manager_t>(b->blur.lock());
  }
  system_t* b = nullptr;
  pick_view_t view;
};

TEST_F(HyperBlur, ReachesFullStrengthAtOnceAndEndsAfterAThirdOfASecondOfClock) {
  auto made = std::make_shared<flash_blur_t>(*b, D3DXVECTOR3(0, 0, 0.5f), 20.0f, true);
  std::weak_ptr<flash_blur_t> flash = made;
  b->advancables.add(std::static_pointer_cast<advancer::advancable_t>(made));
  b->owned.add(made);
  made.reset();

  std::weak_ptr<system_t::blur_manager_t> weak_manager = Manager();
  {
    auto manager = Manager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->sources.size(), 1u);
    EXPECT_EQ(manager->sources[0].strength, 1.0f);  // min(sqrt(20), 1)
    EXPECT_EQ(manager->accumulator, 1.0);           // the immediate option
    EXPECT_EQ(manager->drawer::drawable_t::priority(), 2);
    manager->aim(view);
    EXPECT_EQ(manager->target_strength, 1.0f);
    EXPECT_EQ(manager->target_point, D3DXVECTOR2(512, 288));
    EXPECT_EQ(manager->point, D3DXVECTOR2(512, 288));

    Frame(0.15);
    EXPECT_GT(manager->strength, 0.999f);  // a second of steps at once: there already
    Frame(1.0, false);
    ASSERT_FALSE(flash.expired());  // the stopped clock keeps it
    EXPECT_EQ(flash.lock()->remaining, 0.15);
    Frame(0.15);
    EXPECT_TRUE(flash.expired());

    // The source went with the flash: the blur decays by a tenth per 1/30 s.
    manager->aim(view);
    EXPECT_TRUE(manager->sources.empty());
    EXPECT_EQ(manager->target_strength, 0.0f);
    const float before = manager->strength;
    manager->accumulator = 0;
    Frame(1.0 / 30.0 + 1e-9);
    EXPECT_NEAR(manager->strength, before * 0.9f, 1e-6);
  }
  Frame(1.5);  // down to 0.01: the blur ends itself
  EXPECT_TRUE(weak_manager.expired());
  EXPECT_TRUE(b->blur.expired());
}

TEST_F(HyperBlur, ASourceIsAsStrongAsTheRootOfItsValueAndTheStrongestSourceLeads) {
  std::shared_ptr<blur_point_t> quarter = b->add_blur_source(D3DXVECTOR3(-0.5f, 0, 0.5f), true, 0.25f, false);
  std::shared_ptr<blur_point_t> faint = b->add_blur_source(D3DXVECTOR3(0.5f, 0, 0.5f), true, 0.04f, true);
  auto manager = Manager();
  ASSERT_EQ(manager->sources.size(), 2u);
  EXPECT_FLOAT_EQ(manager->sources[0].strength, 0.5f);
  EXPECT_FLOAT_EQ(manager->sources[1].strength, 0.2f);
  EXPECT_EQ(manager->accumulator, 0.0);  // immediate only when the blur had no source
  manager->aim(view);
  EXPECT_FLOAT_EQ(manager->target_strength, 0.5f);
  EXPECT_EQ(manager->target_point, D3DXVECTOR2(512, 288));  // between the two points
  Frame(1.0 / 30.0 + 1e-9);
  EXPECT_FLOAT_EQ(manager->strength, 0.25f);  // half-way up per step
  quarter.reset();
  manager->aim(view);
  EXPECT_EQ(manager->sources.size(), 1u);
  EXPECT_FLOAT_EQ(manager->target_strength, 0.2f);
  EXPECT_EQ(manager->target_point, D3DXVECTOR2(768, 288));
}

// Several sources centre on their bounding sphere, whose centre is the points' mean (as every
// other centre of several positions in the battle): two close together on the left and one on
// the right put it left of the middle, where the smallest enclosing sphere would not.
// A screen source with no ground under it leaves the centre where it was.
TEST_F(HyperBlur, SeveralSourcesCentreOnTheirBoundingSphere) {
  auto left = b->add_blur_source(D3DXVECTOR3(-0.6f, 0, 0.5f), true, 1.0f, false);
  auto inner = b->add_blur_source(D3DXVECTOR3(-0.5f, 0.1f, 0.5f), true, 1.0f, false);
  auto right = b->add_blur_source(D3DXVECTOR3(0.6f, 0, 0.5f), true, 1.0f, false);
  auto manager = Manager();
  ASSERT_EQ(manager->sources.size(), 3u);
  manager->aim(view);
  EXPECT_NEAR(manager->centre.x, -0.5f / 3, 1e-6);
  EXPECT_NEAR(manager->centre.y, 0.1f / 3, 1e-6);
  EXPECT_NEAR(manager->centre.z, 0.5f, 1e-6);
  D3DXVECTOR3 mean(-0.5f / 3, 0.1f / 3, 0.5f), screen;
  D3DXVec3Project(&screen, &mean, &view.viewport, &view.projection, &view.view, &view.world);
  EXPECT_NEAR(manager->target_point.x, screen.x, 1e-3);
  EXPECT_NEAR(manager->target_point.y, screen.y, 1e-3);
  EXPECT_LT(manager->target_point.x, 500.0f);

  // A point with no place (as a screen point with no ground beneath it gives): the centre stays.
  auto nowhere = b->add_blur_source(D3DXVECTOR3(5000, 5000, 0), true, 1.0f, false);
  nowhere->point.x = std::numeric_limits<float>::quiet_NaN();
  manager->aim(view);
  EXPECT_EQ(manager->sources.size(), 4u);
  EXPECT_NEAR(manager->centre.x, -0.5f / 3, 1e-6);
  EXPECT_FALSE(std::isnan(manager->target_point.x));
}

// With a target of 0.8 the strength goes half-way up per 1/30 s (0.4, then 0.6); without a
// source it falls by a tenth per step; time below a step waits for the next frame.
TEST_F(HyperBlur, TheStrengthStepsEveryThirtiethOfASecond) {
  std::shared_ptr<blur_point_t> source = b->add_blur_source(D3DXVECTOR3(0, 0, 0.5f), true, 0.64f, false);
  auto manager = Manager();
  manager->aim(view);
  ASSERT_FLOAT_EQ(manager->target_strength, 0.8f);
  struct {
    double seconds;
    float want;
  } steps[] = {{1.0 / 60.0, 0.0f}, {1.0 / 60.0 + 1e-9, 0.4f}, {1.0 / 30.0, 0.6f}, {0.5, 0.6f}};
  Frame(steps[0].seconds);
  EXPECT_FLOAT_EQ(manager->strength, steps[0].want);
  Frame(steps[1].seconds);
  EXPECT_FLOAT_EQ(manager->strength, steps[1].want);
  Frame(steps[2].seconds);
  EXPECT_FLOAT_EQ(manager->strength, steps[2].want);
  Frame(steps[3].seconds, false);  // the clock stands
  EXPECT_FLOAT_EQ(manager->strength, steps[3].want);
  source.reset();
  manager->aim(view);
  Frame(1.0 / 30.0);
  EXPECT_FLOAT_EQ(manager->strength, 0.54f);
}

// The point glides towards the target at 50 px a second times the view scale and lands on it.
TEST_F(HyperBlur, ThePointGlidesAtFiftyPixelsASecond) {
  std::shared_ptr<blur_point_t> source = b->add_blur_source(D3DXVECTOR3(0, 0, 0.5f), true, 1.0f, false);
  auto manager = Manager();
  manager->aim(view);
  ASSERT_EQ(manager->point, D3DXVECTOR2(512, 288));
  source->point = D3DXVECTOR3(0.3f, -0.4f, 0.5f);  // 153.6 px right, 115.2 px down: 192 px away
  manager->aim(view);
  ASSERT_NEAR(manager->target_point.x, 665.6f, 1e-3f);
  ASSERT_NEAR(manager->target_point.y, 403.2f, 1e-3f);
  const double scale = CurrentView().scale;
  Frame(0.2);
  const float moved = static_cast<float>(0.2 * 50.0 * scale);
  EXPECT_NEAR(manager->point.x, 512 + moved * 0.8f, 1e-3f);
  EXPECT_NEAR(manager->point.y, 288 + moved * 0.6f, 1e-3f);
  Frame(10.0);
  EXPECT_NEAR(manager->point.x, 665.6f, 1e-3f);
  EXPECT_NEAR(manager->point.y, 403.2f, 1e-3f);
}

// No target until the centre shows on the screen; a centre behind the camera keeps the target.
TEST_F(HyperBlur, TheTargetPointFollowsOnlyWhatShowsOnTheScreen) {
  std::shared_ptr<blur_point_t> source = b->add_blur_source(D3DXVECTOR3(0, 0, 1.5f), true, 1.0f, false);
  auto manager = Manager();
  manager->aim(view);
  EXPECT_TRUE(std::isnan(manager->target_point.x));
  EXPECT_TRUE(std::isnan(manager->point.x));
  Frame(1.0);
  EXPECT_FLOAT_EQ(manager->strength, 0.0f);  // nothing happens without a target
  source->point = D3DXVECTOR3(0.5f, 0, 0.5f);
  manager->aim(view);
  EXPECT_EQ(manager->target_point, D3DXVECTOR2(768, 288));
  source->point = D3DXVECTOR3(-0.5f, 0, -0.5f);
  manager->aim(view);
  EXPECT_EQ(manager->target_point, D3DXVECTOR2(768, 288));
}

// The captures: the dear value's strength (100 full, 25 half), the battle's one handle (a new
// capture drops the old source), a unit's centre followed while both live, and the dear
// state switched off ends the source.
TEST_F(HyperBlur, CapturesTakeTheDearValueAndFollowTheUnit) {
  const std::shared_ptr<unit_t> unit = b->units()->units().front();
  b->dear_value = 25;
  b->capture_hyper_blur_at(D3DXVECTOR3(0, 0, 0.5f));
  auto manager = Manager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->sources.size(), 1u);
  EXPECT_FLOAT_EQ(manager->sources[0].strength, 0.5f);
  EXPECT_EQ(manager->accumulator, 0.0);
  std::weak_ptr<blur_point_t> first = b->hyper_blur;

  b->dear_value = 100;
  b->capture_hyper_blur(unit);
  EXPECT_TRUE(first.expired());
  ASSERT_EQ(manager->sources.size(), 2u);
  EXPECT_FLOAT_EQ(manager->sources[1].strength, 1.0f);
  EXPECT_EQ(b->hyper_blur->point, unit->half_height_point());
  unit->position.x += 2.0f;
  Frame(0.0);
  EXPECT_EQ(b->hyper_blur->point, unit->half_height_point());
  manager->aim(view);
  EXPECT_EQ(manager->sources.size(), 1u);
  EXPECT_FLOAT_EQ(manager->target_strength, 1.0f);

  b->dear_active = true;
  b->set_dear_active(false);
  EXPECT_EQ(b->hyper_blur, nullptr);
  manager->aim(view);
  EXPECT_TRUE(manager->sources.empty());
  EXPECT_EQ(manager->target_strength, 0.0f);
}

}  // namespace
