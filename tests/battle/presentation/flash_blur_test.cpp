// The flash of the hyper blur: a source at full strength that the blur reaches at once, ended
// after 0.3 s of battle clock (never while the clock stands), after which the blur decays
// and ends itself; the blur's strength from a source's value.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/battle_port.h"
#include "battle/grid/grid_manager.h"
#include "battle/presentation/flash_blur.h"
#include "battle/presentation/hyper_blur.h"
#include "../battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class FlashBlur : public BattleFixture {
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

TEST_F(FlashBlur, ReachesFullStrengthAtOnceAndEndsAfterAThirdOfASecondOfClock) {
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

TEST_F(FlashBlur, ASourceIsAsStrongAsTheRootOfItsValueAndTheStrongestSourceLeads) {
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

}  // namespace
