// Effects the demo's first battle launches on its units through the effect dispatcher: a
// party member poisoned before the battle carries the poison into it, and the turn's
// condition phase takes its damage and launches the poison's preeffect (effect 2300 at the
// member); a slime's charge launches effect 1001 and attaches it to the slime. The party
// fights on its own (auto battle chosen with the keys on its first command screens).
#include <gtest/gtest.h>

#include <functional>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/unit/unit.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "gamedata/unit_data.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class BattleUnitEffects : public RunningBattleFixture {
 protected:
  void SetUp() override {
    RunningBattleFixture::SetUp();
    saved_starter_ = core_environment().call_script;
    core_environment().call_script = [](const char*, const char*) { return true; };
  }
  void TearDown() override {
    core_environment().call_script = saved_starter_;
    RunningBattleFixture::TearDown();
  }
  std::function<bool(const char*, const char*)> saved_starter_;
};

TEST_F(BattleUnitEffects, ThePoisonedMemberShowsThePoisonEffectWhenItsDamageIsTaken) {
  if (IsSkipped()) return;
  Member(1)->administer_poison();
  Member(2);
  system_t* b = StartDemoBattle();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->effect_table.grid, b->grid());  // its effects can be placed on the grid's cells
  std::shared_ptr<unit_t> poisoned;
  for (const auto& u : b->units()->units())
    if (u->group == 1 && u->conditions.has(10)) poisoned = u;
  ASSERT_NE(poisoned, nullptr);
  EXPECT_EQ(poisoned->conditions.fold(10, {0.0f, 0.0f}).second, 0.05f);
  const float hp = poisoned->points[0];
  ASSERT_TRUE(ChooseAutoBattle(b));  // the party's turns then need no input

  const CStandInMarker* shown = nullptr;
  for (int frame = 0; frame < 60 * 120 && !shown && !b->closed(); ++frame) {
    b->Update(1.0 / 60.0);
    // The hits' effects stand between the units; the poison's stands on the unit itself.
    for (int i = 0; i < g_effectList.Count() && !shown; ++i) {
      const auto* marker = dynamic_cast<const CStandInMarker*>(g_effectList.At(i));
      if (marker && marker->position.x == poisoned->position.x && marker->position.z == poisoned->position.z)
        shown = marker;
    }
  }
  ASSERT_NE(shown, nullptr) << "no effect was launched";
  EXPECT_LT(poisoned->points[0], hp);
  // Between the unit and itself: at the unit, half its body height up.
  EXPECT_FLOAT_EQ(shown->position.x, poisoned->position.x);
  EXPECT_FLOAT_EQ(shown->position.z, poisoned->position.z);
  EXPECT_GT(shown->position.y, poisoned->position.y);
  b->Release();
}

TEST_F(BattleUnitEffects, AChargingSlimeHoldsItsChargeEffect) {
  if (IsSkipped()) return;
  Member(1);
  Member(2);
  system_t* b = StartDemoBattle();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(ChooseAutoBattle(b));  // the party's turns then need no input
  std::shared_ptr<unit_t> charged;
  for (int frame = 0; frame < 60 * 120 && !charged && !b->closed(); ++frame) {
    b->Update(1.0 / 60.0);
    for (const auto& u : b->units()->units())
      for (const auto& [id, granted] : u->granted_effects)
        if (id == 26 && granted.effect) charged = u;
  }
  ASSERT_NE(charged, nullptr) << "no unit holds a charge effect";
  EXPECT_NE(charged->group, 1);
  EXPECT_TRUE(charged->conditions.has(26));
  for (const auto& [id, granted] : charged->granted_effects) {
    if (id != 26) continue;
    const std::shared_ptr<CEffect>& effect = granted.effect;
    EXPECT_FALSE(effect->flags & CEffect::kEntered);  // kept by the unit, not the effect table
    EXPECT_FLOAT_EQ(effect->position.x, charged->position.x);
    EXPECT_GT(effect->position.y, charged->position.y);  // at its mid-height
  }
  b->Release();
}

}  // namespace
