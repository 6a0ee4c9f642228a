// Effect launchers: steps rejected when a key is compiled, steps applied once when a
// launcher is made (random ranges, facing angles, the dear value, placement on the target
// record), and firing one effect for all targets or one per target, spread over time by
// distance and attached to the target unit when the key grants it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "battle/phase/phase_test_battle.h"
#include "battle/preeffect.h"
#include "core/value/binary_value_writer.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_environment.h"

namespace {

using namespace velmora::battle;
using binary_value::writer_t;

constexpr float kPi = 3.14159265358979f;

// A step of integers or of an opcode followed by floats.
void Ints(writer_t& steps, std::initializer_list<int> values) {
  writer_t s = steps.begin_array();
  for (int v : values) s.write_int(v);
}
void Floats(writer_t& steps, int opcode, std::initializer_list<float> values) {
  writer_t s = steps.begin_array();
  s.write_int(opcode);
  for (float v : values) s.write_float(v);
}

std::int32_t Key(int id) { return static_cast<std::int32_t>(0x0FF00000u | static_cast<std::uint32_t>(id)); }

class PreeffectLauncher : public ::testing::Test {
 protected:
  void SetUp() override { ResetEffects(); }
  void TearDown() override { ResetEffects(); }
  static std::vector<CStandInMarker*> Markers() {
    std::vector<CStandInMarker*> out;
    for (int i = 0; i < g_effectList.Count(); ++i)
      if (auto* m = dynamic_cast<CStandInMarker*>(g_effectList.At(i))) out.push_back(m);
    return out;
  }
  preeffect_table_t Table(void (*fill)(writer_t&)) {
    writer_t w;
    fill(w);
    bytes_ = w.finish();
    return preeffect_table_t(bytes_.data(), bytes_.size());
  }
  std::shared_ptr<preeffect_launcher_t> Launcher(preeffect_table_t& table, int id, const launch_target_t& record,
                                                 const std::shared_ptr<unit_t>& actor, float angle = 0,
                                                 std::uint32_t random = 0) {
    return table.make_default_launcher(*holder.battle, Key(id), record, actor, angle, random);
  }
  std::shared_ptr<unit_t> Unit(int side, D3DXVECTOR3 at) {
    auto u = holder.make_unit(side);
    u->points[0] = u->max_points[0] = 10;
    u->position = at;
    u->info.scale = 1;
    u->info.height = 2;
    u->info.extent = 0.5f;
    u->info.size = 1;
    return u;
  }
  velmora::battle::testing::battle_holder_t holder;
  std::vector<std::uint8_t> bytes_;
};

TEST_F(PreeffectLauncher, RandomRangesWithEqualBoundsAreRejectedWhenCompiled) {
  preeffect_table_t table = Table([](writer_t& w) {
    writer_t steps = w.begin_member_array("267388416");  // 0x0FF00600
    Ints(steps, {126, 3, 7});
    Ints(steps, {126, 4, 4});  // no range: dropped
    Ints(steps, {127, -2, -2});
    Ints(steps, {127, 0, 2});
    Floats(steps, 25, {0, 0, 0, 0, 0.5f, 0});  // still placed first
  });
  preeffect_t p(0x600);
  table.compile(p);
  ASSERT_EQ(p.params.size(), 3u);
  EXPECT_EQ(p.params[0].opcode, 25);
  EXPECT_EQ(p.params[1].opcode, 126);
  EXPECT_EQ(p.params[1].i(2), 7);
  EXPECT_EQ(p.params[2].opcode, 127);
  EXPECT_EQ(p.params[2].i(2), 2);
}

TEST_F(PreeffectLauncher, ValuesFromTheRandomNumberTheFacingAndTheDear) {
  preeffect_table_t table = Table([](writer_t& w) {
    {
      writer_t steps = w.begin_member_array("267388417");  // 0x601: value A in [3, 7), value B facing
      Ints(steps, {126, 3, 7});
      Floats(steps, 125, {10, 0});
    }
    {
      writer_t steps = w.begin_member_array("267388418");  // 0x602: the dear's square root, angle facing
      Floats(steps, 120, {2});
      Floats(steps, 102, {10, 5});
    }
  });
  const launch_target_t record;
  const struct {
    std::uint32_t random;
    float radians;
    float value_a, value_b;
  } cases[] = {
      {0, kPi / 2, 3, 350},          // 90 degrees: 80, then + 270
      {5, 3 * kPi / 2, 4, 190},      // 270: 280, + 270 reduced
      {10, 0, 5, 270},               // 0 is left as it is
      {0xFFFFFFFFu, -kPi / 2, 6, 190},  // -90 reduced to 270
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.random);
    auto l = Launcher(table, 0x601, record, nullptr, c.radians, c.random);
    EXPECT_EQ(l->request.param1, c.value_a);
    EXPECT_NEAR(l->request.param2, c.value_b, 1e-3);
  }
  holder.battle->dear_value = 64;
  auto dear = Launcher(table, 0x602, record, nullptr, kPi / 2);
  EXPECT_NEAR(dear->request.param1, 0.8f, 1e-6);
  EXPECT_NEAR(dear->request.direction, 345.0f, 1e-3);  // 90 - 10 = 80 < 181: 80 - 5 + 270
  holder.battle->dear_value = -5;
  EXPECT_EQ(Launcher(table, 0x602, record, nullptr)->request.param1, 0.0f);
}

TEST_F(PreeffectLauncher, PlacedOnTheTargetRecordsCentreOrTheCentreOfItsPositions) {
  preeffect_table_t table = Table([](writer_t& w) {
    {
      writer_t steps = w.begin_member_array("267388432");  // 0x610: at the centre, 1 up, 2 along
      Floats(steps, 23, {0, 2, 0, 1.0f / 6});
    }
    {
      writer_t steps = w.begin_member_array("267388433");  // 0x611: position B at the positions' centre
      Floats(steps, 24, {1, 0, 3, 0});
    }
  });
  launch_target_t record;
  record.centre = D3DXVECTOR3(10, 0, 10);
  record.positions = {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(4, 2, 8)};
  auto at_centre = Launcher(table, 0x610, record, nullptr);
  EXPECT_EQ(at_centre->request.position, D3DXVECTOR3(12, 1, 10));
  auto at_positions = Launcher(table, 0x611, record, nullptr);
  EXPECT_EQ(at_positions->request.target, D3DXVECTOR3(2, 1, 7));
  EXPECT_EQ(at_positions->request.position, D3DXVECTOR3(10, 0, 10));
  record.positions.clear();  // no positions: the centre point
  EXPECT_EQ(Launcher(table, 0x611, record, nullptr)->request.target, D3DXVECTOR3(10, 0, 13));
}

TEST_F(PreeffectLauncher, OneEffectForAllOrAttachedToASingleTarget) {
  preeffect_table_t table = Table([](writer_t& w) {
    {
      writer_t steps = w.begin_member_array("267387171");  // 0x123: granted under 26, mode 2
      Ints(steps, {1, 26, 2});
      Floats(steps, 23, {0, 0, 0, 0});
    }
    {
      writer_t steps = w.begin_member_array("267388448");  // 0x620: scaled by the tallest target
      Floats(steps, 23, {0, 0, 0, 0});
      Floats(steps, 13, {0.5f, 9});
    }
  });
  auto actor = Unit(1, D3DXVECTOR3(-10, 0, 0));
  auto small = Unit(2, D3DXVECTOR3(10, 0, 0));
  auto tall = Unit(2, D3DXVECTOR3(15, 0, 0));
  tall->info.height = 6;
  launch_target_t record;
  record.centre = D3DXVECTOR3(12, 0, 0);
  record.units = {small, tall};

  auto scaled = Launcher(table, 0x620, record, actor);
  scaled->fire(*holder.battle, actor, record.units);
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(12, 0, 0));
  EXPECT_FLOAT_EQ(Markers()[0]->scale, 3.0f);
  EXPECT_EQ(scaled->request.scale, 1.0f);  // restored for the next fire

  ResetEffects();
  auto granted = Launcher(table, 0x123, record, actor);
  granted->fire(*holder.battle, actor, {small});
  EXPECT_TRUE(Markers().empty());  // held by the unit, not by the effect table
  ASSERT_EQ(small->granted_effects.count(26), 1u);
  EXPECT_NE(small->granted_effects[26].effect, nullptr);
  EXPECT_EQ(small->granted_effects[26].offset, D3DXVECTOR3(2, 0, 0));
  granted->fire(*holder.battle, actor, record.units);  // two targets: a plain launch
  EXPECT_EQ(Markers().size(), 1u);
  EXPECT_EQ(tall->granted_effects.count(26), 0u);

  // A second grant under the same id: the effect it replaces is told to end and held until it
  // has, not deleted at once.
  const std::weak_ptr<CEffect> first = small->granted_effects[26].effect;
  granted->fire(*holder.battle, actor, {small});
  EXPECT_NE(small->granted_effects[26].effect, first.lock());
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(velmora::effect::ending_effects.size(), 1u);
  EXPECT_EQ(velmora::effect::ending_effects[0], first.lock());
  velmora::effect::release_held_effects();
  velmora::effect::watched_effects.clear();
  EXPECT_TRUE(first.expired());
}

TEST_F(PreeffectLauncher, PerTargetLaunchesSpreadByDistanceOverClockedTime) {
  preeffect_table_t table = Table([](writer_t& w) {
    writer_t steps = w.begin_member_array("267388464");  // 0x630: one per target, spread 0.5 s
    Floats(steps, 25, {0, 0, 0, 0, 0.5f, 0});
  });
  auto actor = Unit(1, D3DXVECTOR3(-10, 0, 0));
  launch_target_t record;
  record.centre = D3DXVECTOR3(0, 0, 0);
  for (float d : {0.0f, 1.0f, 2.0f}) {
    record.units.push_back(Unit(2, D3DXVECTOR3(d, 0, 0)));
    record.positions.push_back(D3DXVECTOR3(d, 0, 0));
  }
  std::vector<std::shared_ptr<unit_t>> keep;
  for (const auto& w : record.units) keep.push_back(w.lock());
  auto launcher = Launcher(table, 0x630, record, actor);
  ASSERT_NE(launcher->record, nullptr);
  for (int round = 0; round < 2; ++round) {  // the same launcher twice: the same places
    SCOPED_TRACE(round);
    ResetEffects();
    launcher->fire(*holder.battle, actor, record.units);
    ASSERT_EQ(Markers().size(), 1u);  // the nearest at once
    EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(0, 0, 0));
    holder.frame(0.2, false);  // a stopped clock holds them back
    holder.frame(0.2);
    EXPECT_EQ(Markers().size(), 1u);
    holder.frame(0.06);  // 0.26 s: the second
    ASSERT_EQ(Markers().size(), 2u);
    EXPECT_EQ(Markers()[1]->position, D3DXVECTOR3(1, 0, 0));
    holder.frame(0.25);  // 0.51 s: the third
    ASSERT_EQ(Markers().size(), 3u);
    EXPECT_EQ(Markers()[2]->position, D3DXVECTOR3(2, 0, 0));
    holder.frame(1.0);
    EXPECT_EQ(Markers().size(), 3u);  // each launches once
  }

  // Every target at the centre: no delay, all at once.
  ResetEffects();
  launch_target_t together = record;
  together.positions.assign(3, D3DXVECTOR3(0, 3, 0));  // above the centre: distance 0
  Launcher(table, 0x630, together, actor)->fire(*holder.battle, actor, together.units);
  EXPECT_EQ(Markers().size(), 3u);
}

TEST_F(PreeffectLauncher, ADelayedGrantForATargetThatLeftShowsNothing) {
  preeffect_table_t table = Table([](writer_t& w) {
    {
      writer_t steps = w.begin_member_array("267388480");  // 0x640: per target, spread 1 s, granted
      Floats(steps, 25, {0, 0, 0, 0, 1.0f, 0});
      Ints(steps, {1, 30, 1});
    }
    {
      writer_t steps = w.begin_member_array("267388481");  // 0x641: the same without a grant
      Floats(steps, 25, {0, 0, 0, 0, 1.0f, 0});
    }
  });
  for (const bool grants : {true, false}) {
    SCOPED_TRACE(grants);
    ResetEffects();
    auto near = Unit(2, D3DXVECTOR3(0, 0, 0));
    auto far = Unit(2, D3DXVECTOR3(4, 0, 0));
    launch_target_t record;
    record.units = {near, far};
    record.positions = {near->position, far->position};
    auto launcher = Launcher(table, grants ? 0x640 : 0x641, record, nullptr);
    launcher->fire(*holder.battle, nullptr, record.units);
    EXPECT_EQ(near->granted_effects.count(30), grants ? 1u : 0u);
    far.reset();  // leaves the battle before its delay runs out
    holder.frame(1.5);
    EXPECT_EQ(Markers().size(), grants ? 0u : 2u);
  }
}

}  // namespace
