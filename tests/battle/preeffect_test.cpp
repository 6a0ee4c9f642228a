// The battle's effect table: keys compiled from their steps, requests made by table id and
// launched for an actor and a target through the effect dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "battle/bare_unit.h"
#include "battle/grid/grid_manager.h"
#include "battle/preeffect.h"
#include "battle/unit/unit.h"
#include "core/value/binary_value_writer.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace {

using namespace velmora::battle;
using binary_value::writer_t;

constexpr std::int32_t kKey123 = 0x0FF00123;

std::vector<std::uint8_t> Document() {
  writer_t w;
  {
    writer_t steps = w.begin_member_array("267387171");  // 0x0FF00123
    auto step = [&](std::initializer_list<float> values, int opcode) {
      writer_t s = steps.begin_array();
      s.write_int(opcode);
      for (float v : values) s.write_float(v);
    };
    {
      writer_t s = steps.begin_array();  // grant id and mode, integers
      s.write_int(1);
      s.write_int(26);
      s.write_int(2);
    }
    step({2.5f}, 10);
    step({45}, 100);
    {
      writer_t s = steps.begin_array();
      s.write_int(112);
      s.write_int(7);
    }
    step({0.5f}, 111);
    step({0, 1, 1}, 30);
    {
      writer_t s = steps.begin_array();  // a1 and a6 of opcode 25 are integers
      s.write_int(25);
      s.write_float(1.9f);
      s.write_float(0);
      s.write_float(0);
      s.write_float(0);
      s.write_float(0.5f);
      s.write_float(1);
    }
    {
      writer_t s = steps.begin_array();  // a null operand reads as NaN, a text as 0
      s.write_int(22);
      s.write_int(0);
      s.write_string("x");
      s.write_float(0);
      s.write_null();
    }
    steps.begin_array();      // an empty step is skipped
    steps.write_string("x");  // so is a step that is no array
    step({}, 118);
  }
  {
    writer_t steps = w.begin_member_array("267389180");  // 2300 between the units, scaled by height
    steps.begin_array().write_int(20);
    writer_t s = steps.begin_array();
    s.write_int(13);
    s.write_float(0.5f);
    s.write_float(9);
  }
  {
    writer_t steps = w.begin_member_array("267387392");  // 0x0FF00200: values and offsets drawn at launch
    auto ints = [&](std::initializer_list<int> values) {
      writer_t s = steps.begin_array();
      for (int v : values) s.write_int(v);
    };
    auto floats = [&](int opcode, std::initializer_list<float> values) {
      writer_t s = steps.begin_array();
      s.write_int(opcode);
      for (float v : values) s.write_float(v);
    };
    ints({116, 3, 3, 4});        // value A = 3 x 4, an integer
    ints({123, 5, 5});           // value B = 5.0
    floats(27, {0, 2, 2});       // position A up by 2
    floats(26, {1, 1, 1});       // position B moves, A stays
  }
  {
    writer_t steps = w.begin_member_array("0");  // no key
    steps.begin_array().write_int(10);
  }
  {
    writer_t steps = w.begin_member_array("267387185x");  // 0x131 followed by junk: no key
    steps.begin_array().write_int(10);
  }
  w.write_string("267387172");
  w.write_string("not an array");
  return w.finish();
}

preeffect_table_t Table() {
  const std::vector<std::uint8_t> bytes = Document();
  return preeffect_table_t(bytes.data(), bytes.size());
}

TEST(PreeffectTable, AKeyCompilesToItsNumberFieldsAndLaunchSteps) {
  preeffect_table_t table = Table();
  EXPECT_TRUE(table.loaded);
  for (int pass = 0; pass < 2; ++pass) {  // the second time from the compiled entry
    preeffect_t p(0x123);
    EXPECT_EQ(p.request.number, kKey123);
    table.compile(p);
    const EffectRequest& r = p.request;
    EXPECT_EQ(r.number, 0x123);
    EXPECT_EQ(p.grant_id, 26);
    EXPECT_EQ(p.grant_mode, 2);
    EXPECT_EQ(r.scale, 2.5f);
    EXPECT_EQ(r.direction, 45.0f);  // the angle
    std::int32_t value_a;
    std::memcpy(&value_a, &r.param1, sizeof value_a);
    EXPECT_EQ(value_a, 7);  // an integer value, bit for bit
    EXPECT_EQ(r.param2, 0.5f);
    EXPECT_TRUE(std::isnan(r.target.y));  // position B not set
    ASSERT_EQ(p.params.size(), 4u);
    EXPECT_EQ(p.params[0].opcode, 25);  // opcode 25 first, the others in file order
    EXPECT_EQ(p.params[0].i(1), 1);
    EXPECT_EQ(p.params[0].i(6), 1);
    EXPECT_EQ(p.params[0].f(5), 0.5f);
    EXPECT_EQ(p.params[1].opcode, 30);
    EXPECT_EQ(p.params[2].opcode, 22);
    EXPECT_EQ(p.params[2].f(2), 0.0f);
    EXPECT_TRUE(std::isnan(p.params[2].f(4)));
    EXPECT_EQ(p.params[3].opcode, 118);
  }
}

TEST(PreeffectTable, UnknownKeysAndBadDocumentsLaunchNothing) {
  preeffect_table_t table = Table();
  for (std::int32_t id : {0x124, 0x0FFFFF, 0, 0x131}) {
    auto p = table.make_preeffect(id);
    EXPECT_EQ(p->request.number, 0) << id;
    EXPECT_TRUE(p->params.empty());
  }
  const std::uint8_t junk[] = {0xFF, 0x00, 0x13};
  preeffect_table_t bad(junk, sizeof junk);
  EXPECT_FALSE(bad.loaded);
  EXPECT_EQ(bad.make_preeffect(0x123)->request.number, 0);
  EXPECT_EQ(preeffect_table_t(nullptr, 0).make_preeffect(0x123)->request.number, 0);
}

TEST(PreeffectTable, TheGivenValueGoesToValueAUnlessNegative) {
  preeffect_table_t table = Table();
  EXPECT_EQ(table.make_preeffect(0x123, 2.5)->request.param1, 2.5f);
  EXPECT_EQ(table.make_preeffect(0x123, -3)->request.param1, 0.0f);
}

class PreeffectLaunch : public ::testing::Test {
 protected:
  void SetUp() override { ResetEffects(); }
  void TearDown() override { ResetEffects(); }
  static std::shared_ptr<unit_t> Unit(int side, D3DXVECTOR3 at, float height) {
    auto u = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    u->group = side;
    u->points[0] = u->max_points[0] = 10;
    u->position = at;
    u->info.scale = 1;
    u->info.height = height;
    u->info.extent = 0.5f;
    return u;
  }
  // The markers standing in the effect table.
  static std::vector<CStandInMarker*> Markers() {
    std::vector<CStandInMarker*> out;
    for (int i = 0; i < g_effectList.Count(); ++i)
      if (auto* m = dynamic_cast<CStandInMarker*>(g_effectList.At(i))) out.push_back(m);
    return out;
  }
};

TEST_F(PreeffectLaunch, BetweenTheUnitsAtChestHeightAndScaledByTheTarget) {
  preeffect_table_t table = Table();
  auto actor = Unit(1, D3DXVECTOR3(-20, 0, 0), 4);
  auto target = Unit(2, D3DXVECTOR3(0, 0, 0), 6);
  auto p = table.make_preeffect(2300);
  ASSERT_EQ(p->request.number, 2300);
  const D3DXVECTOR3 before = p->request.position;
  p->launch_between(actor, target);
  std::vector<CStandInMarker*> made = Markers();
  ASSERT_EQ(made.size(), 1u);
  // Toward the actor by 0.75 of the target's half width (0.5 x 7.5 cells), at the lower of
  // half the actor's height and three quarters of the target's.
  EXPECT_NEAR(made[0]->position.x, -0.75f * 3.75f, 1e-4);
  EXPECT_NEAR(made[0]->position.y, 2.0f, 1e-5);
  EXPECT_NEAR(made[0]->position.z, 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(made[0]->scale, 3.0f);  // half the target's body height
  EXPECT_EQ(p->request.position, before);  // the request is left as it was
  EXPECT_EQ(p->request.scale, 1.0f);

  // Without an actor: over the target at half its height; without a target: the scale of
  // the step's second operand and the request's own position.
  ResetEffects();
  p->launch_between(nullptr, target);
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(0, 3, 0));
  ResetEffects();
  p->launch_between(actor, nullptr);
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(0, 0, 0));
  EXPECT_FLOAT_EQ(Markers()[0]->scale, 9.0f);
  // Values drawn at launch stay in the request; positions and scale are restored.
  ResetEffects();
  auto drawn = table.make_preeffect(0x200);
  drawn->launch_between(nullptr, nullptr);
  ASSERT_EQ(Markers().size(), 1u);  // 0x200 has no effect of its own: the marker
  EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(0, 2, 0));
  std::int32_t value_a;
  std::memcpy(&value_a, &drawn->request.param1, sizeof value_a);
  EXPECT_EQ(value_a, 12);
  EXPECT_EQ(drawn->request.param2, 5.0f);
  EXPECT_EQ(drawn->request.position, D3DXVECTOR3(0, 0, 0));
  // A key that compiles to number 0 launches nothing.
  ResetEffects();
  table.make_preeffect(0x124)->launch_between(actor, target);
  EXPECT_TRUE(Markers().empty());
}

// Opcodes 21 and 22 place the effect where the target (21, only while it lives) or the
// actor (22) will stand in 0.5 s: raised by the unit's body height times a4 (0.05 above the
// ground when a4 is null), a2 along the unit's facing and a3 in depth.
TEST_F(PreeffectLaunch, AheadOfTheActorOrTheTargetWhereTheyWillStandInHalfASecond) {
  writer_t w;
  auto key = [&](const char* name, int opcode, bool null_height) {
    writer_t steps = w.begin_member_array(name);
    writer_t s = steps.begin_array();
    s.write_int(opcode);
    s.write_int(0);  // position A
    s.write_float(1);
    s.write_float(0.5f);
    if (null_height)
      s.write_null();
    else
      s.write_float(0.5f);
  };
  key("267387648", 22, false);  // 0x0FF00300
  key("267387649", 22, true);
  key("267387650", 21, false);
  const std::vector<std::uint8_t> bytes = w.finish();
  preeffect_table_t table(bytes.data(), bytes.size());

  auto actor = Unit(1, D3DXVECTOR3(-20, 0, 0), 4);
  actor->cell_box = {-1, 0, -1, 0};  // the party's side faces towards negative x
  move::straight_t::param_t walk;
  walk.duration = 1.0;
  walk.end = D3DXVECTOR3(-10, 0, 0);
  auto path = std::make_shared<move::straight_t>(actor, walk);  // the test holds the path
  actor->start_move(path);
  auto target = Unit(2, D3DXVECTOR3(5, 1, 0), 6);
  target->cell_box = {2, 0, 2, 0};
  auto fallen = Unit(2, D3DXVECTOR3(5, 1, 0), 6);
  fallen->points[0] = 0;

  const struct {
    const char* name;
    std::int32_t id;
    std::shared_ptr<unit_t> actor, target;
    D3DXVECTOR3 at;
  } cases[] = {
      {"22: halfway along the actor's walk", 0x300, actor, target, {-16.0f, 2.0f, 0.5f}},
      {"22, height null: on the ground", 0x301, actor, target, {-16.0f, 0.05f, 0.5f}},
      {"22 without an actor: the depth only", 0x300, nullptr, target, {0.0f, 0.0f, 0.5f}},
      {"21: at the target", 0x302, actor, target, {6.0f, 4.0f, 0.5f}},
      // A target that fell to the hit still stands there while the hit is shown.
      {"21 with a fallen target: at it", 0x302, actor, fallen, {6.0f, 4.0f, 0.5f}},
      {"21 without a target: nothing", 0x302, actor, nullptr, {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEffects();
    table.make_preeffect(c.id)->launch_between(c.actor, c.target);
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_NEAR(Markers()[0]->position.x, c.at.x, 1e-4);
    EXPECT_NEAR(Markers()[0]->position.y, c.at.y, 1e-5);
    EXPECT_NEAR(Markers()[0]->position.z, c.at.z, 1e-5);
  }
  EXPECT_EQ(actor->predict_position(0.0), D3DXVECTOR3(-20, 0, 0));  // no time ahead: where it stands
  EXPECT_EQ(actor->position, D3DXVECTOR3(-20, 0, 0));               // a prediction moves nothing
}

// Opcode 31 places the effect in the middle of the actor's cell box on the battle's grid
// (the first and the last cell's world positions), raised by the body height times a4
// (0.05 above the ground when a4 is null), a2 along the actor's facing and a3 in depth;
// without an actor or a grid only the depth offset applies.
TEST_F(PreeffectLaunch, OnTheMiddleOfTheActorsCellBox) {
  writer_t w;
  auto key = [&](const char* name, int selected, bool null_height) {
    writer_t steps = w.begin_member_array(name);
    writer_t s = steps.begin_array();
    s.write_int(31);
    s.write_int(selected);
    s.write_float(1);
    s.write_float(0.5f);
    if (null_height)
      s.write_null();
    else
      s.write_float(0.5f);
  };
  key("267387904", 0, false);  // 0x0FF00400: position A
  key("267387905", 0, true);   // height null
  key("267387906", 1, false);  // position B
  const std::vector<std::uint8_t> bytes = w.finish();
  preeffect_table_t table(bytes.data(), bytes.size());
  grid_manager_t grid{area_table_t{}};
  grid.setup({3, 4}, 2, 0);
  table.grid = &grid;

  auto big = Unit(2, D3DXVECTOR3(90, 0, 90), 4);  // a 2 x 2 enemy, standing elsewhere
  big->cell_box = {10001, 1, 10002, 2};
  auto party = Unit(1, D3DXVECTOR3(0, 0, 0), 6);
  party->cell_box = {-1, 2, -1, 2};
  const D3DXVECTOR3 big_middle =
      (grid.cell_to_world({10001, 1}, false) + grid.cell_to_world({10002, 2}, false)) * 0.5f;
  const D3DXVECTOR3 party_cell = grid.cell_to_world({-1, 2}, false);
  ASSERT_NE(grid.cell_to_world({10001, 1}, false), grid.cell_to_world({10002, 2}, false));

  const struct {
    const char* name;
    std::int32_t id;
    std::shared_ptr<unit_t> actor;
    bool with_grid;
    D3DXVECTOR3 at;
  } cases[] = {
      {"the box's middle, up by half its height, forward on the enemy side", 0x400, big, true,
       {big_middle.x + 1, big_middle.y + 2, big_middle.z + 0.5f}},
      {"one cell, the party facing the other way", 0x400, party, true,
       {party_cell.x - 1, party_cell.y + 3, party_cell.z + 0.5f}},
      {"height null: on the ground", 0x401, big, true, {big_middle.x + 1, 0.05f, big_middle.z + 0.5f}},
      {"without an actor: the depth only", 0x400, nullptr, true, {0, 0, 0.5f}},
      {"without a grid: the depth only", 0x400, big, false, {0, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEffects();
    table.grid = c.with_grid ? &grid : nullptr;
    table.make_preeffect(c.id)->launch_between(c.actor, nullptr);
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_NEAR(Markers()[0]->position.x, c.at.x, 1e-4);
    EXPECT_NEAR(Markers()[0]->position.y, c.at.y, 1e-5);
    EXPECT_NEAR(Markers()[0]->position.z, c.at.z, 1e-4);
  }
  // Position B: the request's target takes the place, position A stays.
  ResetEffects();
  table.grid = &grid;
  auto to_b = table.make_preeffect(0x402);
  to_b->launch_between(big, nullptr);
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ(Markers()[0]->position, D3DXVECTOR3(0, 0, 0));
  EXPECT_TRUE(std::isnan(to_b->request.target.y));  // restored after the launch
}

}  // namespace
