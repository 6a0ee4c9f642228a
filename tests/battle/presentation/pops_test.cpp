// Pops: the rise on its cube-root curve, the fade over the last half second, the 1.5 s life,
// a stopped clock, the projection of the two points, and the registration with the battle.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/grid/grid_manager.h"
#include "battle/presentation/pops.h"
#include "framework/core.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;

using Pops = PresentationTest;

TEST_F(Pops, RisesFadesAndRetiresOnTheBattleClockOnly) {
  velmora::suicidables_t owner;
  auto made = std::make_shared<pop_number_t>(110, 42, D3DXVECTOR3(1, 2, 3), 0.05f);
  std::weak_ptr<pop_any_t> alive = made;
  owner.add(made);
  made.reset();
  pop_any_t& pop = *alive.lock();
  EXPECT_EQ(pop.velmora::drawer::drawable_t::priority(), 10);
  EXPECT_EQ(pop.upper, D3DXVECTOR3(1, 3, 3));

  struct step_t {
    double seconds;
    bool clock;
    float rise, opacity;  // after the step
    double remaining;
  };
  const float half_rise = 2.0f * std::cbrt(0.5f);  // about 1.587 units after 0.15 s
  const step_t steps[] = {
      {0.15, true, half_rise, 1.0f, 1.35},
      {1.0, false, half_rise, 1.0f, 1.35},  // the clock stands: no rise, fade or ageing
      {0.15, true, 2.0f, 1.0f, 1.2},        // risen whole at 0.3 s, then it stays
      {0.2, true, 2.0f, 1.0f, 1.0},
      {0.75, true, 2.0f, 0.5f, 0.25},  // fading over the last half second
  };
  for (const step_t& s : steps) {
    Advance(pop, s.seconds, s.clock);
    SCOPED_TRACE(pop.elapsed);
    EXPECT_NEAR(pop.base.y - 2.0f, s.rise, 1e-5);
    EXPECT_NEAR(pop.upper.y - pop.base.y, 1.0f, 1e-5);
    EXPECT_NEAR(pop.opacity, s.opacity, 1e-6);
    EXPECT_NEAR(pop.remaining, s.remaining, 1e-9);
  }
  Advance(pop, 0.24);
  ASSERT_FALSE(alive.expired());
  Advance(pop, 0.0100001);  // 1.5 s of battle clock have passed
  EXPECT_TRUE(alive.expired());
  EXPECT_TRUE(owner.empty());
}

TEST_F(Pops, ProjectsBothPointsAndMovesItsDigitsThere) {
  auto pop = std::make_shared<pop_number_t>(110, 7, D3DXVECTOR3(0, 0, 0), 0.05f);
  pick_view_t view;
  view.viewport = {0, 0, 1024, 576, 0.0f, 1.0f};
  D3DXMatrixIdentity(&view.projection);
  D3DXMatrixIdentity(&view.view);
  D3DXMatrixIdentity(&view.world);
  pop->place(view);
  EXPECT_EQ(pop->screen_x, 512.0f);
  EXPECT_EQ(pop->screen_y, 288.0f);
  EXPECT_FLOAT_EQ(pop->unit_length, 288.0f);  // one world unit up reaches the top edge
  EXPECT_EQ(pop->digits.position(), D3DXVECTOR2(512, 288));
  EXPECT_EQ(pop->digits.number(), 7u);
}

TEST_F(Pops, JoinTheBattlesRegistriesAndOwnerList) {
  velmora::core_t battle(nullptr);
  struct drawables_t : velmora::drawer::drawables_t {
    void draw() override {}
  } drawables;
  std::weak_ptr<pop_icon_t> icon = pop_icon(400, battle, drawables, D3DXVECTOR3(0, 1, 0), 0.05f);
  std::weak_ptr<pop_number_t> number = pop_number(120, 15, 0.05f, battle, drawables, D3DXVECTOR3(0, 1, 0));
  ASSERT_FALSE(icon.expired());
  ASSERT_FALSE(number.expired());
  EXPECT_EQ(battle.owned.size(), 2u);
  EXPECT_EQ(number.lock()->digits.base(), 120);
  battle.owned.clear();
  EXPECT_TRUE(icon.expired());
  EXPECT_TRUE(number.expired());
}

}  // namespace
