// The battle's presentation helpers on its units: preeffect records, the camera glide, the
// screen fade and the fog lifter, the widest unit and the unit on a cell.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/bare_unit.h"
#include "battle/battle_port.h"
#include "battle/battle_presentation.h"
#include "battle/camera/camera_movers.h"
#include "battle/phase/root_phase.h"
#include "battle/preeffect.h"
#include "battle/presentation/comment_drawer.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/dear_drawer.h"
#include "battle/presentation/screen_fade.h"
#include "gamedata/user_data_store.h"
#include "battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class BattlePresentation : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    // Three enemies: two single-cell ones and a wide two-cell one.
    PutGroup(60, {A(1, "field01"), A(7, 3, 2, A(1, 0, 0), A(2, 0, 1), A(3, 1, 0)),
                  A(8, A(1, 257), A(2, 258), A(3, 259))});
    Member(1);
    ASSERT_TRUE(battle::port_initialize(60, 1));
    b = Battle();
  }
  system_t* b = nullptr;
};

TEST(Preeffects, RecordsAndLaunchersStartUnsetWithEmptyLists) {
  preeffect_t p(0x123);
  EXPECT_EQ(p.request.number, 0x0FF00123);
  EXPECT_TRUE(std::isnan(p.request.target.y));  // position B not set
  EXPECT_EQ(p.request.scale, 1.0f);
  EXPECT_EQ(p.request.direction, 0.0f);  // the angle
  EXPECT_EQ(p.request.time, 0.0);
  EXPECT_TRUE(p.params.empty());
  const preeffect_launcher_t launcher;
  EXPECT_EQ(launcher.record, nullptr);  // a target record is kept only for per-target launches
  EXPECT_EQ(launcher.grant_id, 0);
}

TEST_F(BattlePresentation, LookingToTheParty) {
  const camera_setting_t def = b->default_camera();
  EXPECT_TRUE(b->look_to_pc(100.0f));
  EXPECT_FALSE(b->intro_camera());
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, def.target_x - 5.0f);
  const float factor = b->grid()->zoom == 1.0f ? 2.5f : b->grid()->zoom * 2.0f;
  EXPECT_FLOAT_EQ(b->scene.camera.distance, std::sqrt(def.distance * def.distance * factor));
  // Once a phase after the opening runs, the camera stays.
  auto phase = std::make_shared<root_phase_t>(*b, 1, 3, "off_guard");
  b->running_phase = phase;
  EXPECT_FALSE(battle::port_look_to_pc(1.0));
}

// The turn phases frame units and the near column through the battle: a glide toward the
// framing, with the kept override dropped.
TEST_F(BattlePresentation, ThePhasesFrameUnitsAndTheNearColumn) {
  std::vector<std::shared_ptr<unit_t>> enemies;
  for (const auto& u : b->units()->units())
    if (u->group == 2) enemies.push_back(u);
  b->frame_units(enemies, 2);
  auto mover = std::static_pointer_cast<system_t::camera_mover_a>(b->camera_mover.lock());
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->rate, 0.2f);
  std::vector<framed_unit_t> framed;
  for (const auto& u : enemies)
    framed.push_back({2, u->position + D3DXVECTOR3(0, u->info.height * u->info.scale * 0.5f, 0), true,
                      &u->info});
  const camera_setting_t want = b->framing().camera_for_units(framed, 2, false);
  // The battle's own forms frame the same points; references to gone units are left out.
  std::vector<std::weak_ptr<unit_t>> refs(enemies.begin(), enemies.end());
  refs.push_back(std::make_shared<::velmora::battle::testing::bare_unit_t>());
  EXPECT_FLOAT_EQ(b->camera_for_unit_refs(refs, 2, false).target_x, want.target_x);
  EXPECT_FLOAT_EQ(b->camera_for_units(enemies, 2, false).distance, want.distance);
  EXPECT_FLOAT_EQ(mover->target.target_x, want.target_x);
  EXPECT_FLOAT_EQ(mover->target.distance, want.distance);
  b->frame_near_column();
  EXPECT_FLOAT_EQ(mover->target.target_x, b->framing_camera(1).target_x);
  EXPECT_FALSE(b->framing().camera_override().has_value());
}

TEST_F(BattlePresentation, UnitListHelpers) {
  const auto& list = b->units()->units();
  ASSERT_EQ(list.size(), 4u);
  // The wide unit (size 2, extent 1.0 × scale 1.5 on the enemy side).
  EXPECT_EQ(widest_unit(list)->info.kind, 0x103);
  EXPECT_EQ(widest_unit({}), nullptr);
  EXPECT_EQ(unit_at_cell(list, {10003, 1})->info.kind, 0x103);
  EXPECT_EQ(unit_at_cell(list, {10001, 1})->info.kind, 0x102);
  EXPECT_EQ(unit_at_cell(list, {10003, 2}), nullptr);
  EXPECT_EQ(b->units()->find_unit_at({-1, 0})->group, 1);
  EXPECT_EQ(list[3]->name, b->units()->find_unit_at({-1, 0})->name);
  EXPECT_FALSE(list[3]->name.empty());  // the party member's name from the battle texts
  EXPECT_EQ(list[2]->cell_box, (box_t{10002, 0, 10003, 1}));

  auto effect = std::shared_ptr<CEffect>();
  EXPECT_EQ(grant_unit_effect(*list[0], effect), nullptr);

}

// One battle-clock frame of the battle's advancables.
void Frame(system_t* b, double seconds, bool clock = true) {
  b->context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
  b->context.elapsed = seconds;
  b->advancables.advance(b->context);
}

float Darkness(const unit_t& unit) {
  float darkest = 0;
  if (unit.skin)
    for (const auto& weak : unit.skin->color_factors)
      if (auto tint = weak.lock()) darkest = std::max(darkest, 1.0f - tint->r);
  return darkest;
}

TEST_F(BattlePresentation, TheScreenFadeDarkensWhileItsTokenLivesAndSparesTheExcludedUnits) {
  const auto list = b->units()->units();
  ASSERT_EQ(list.size(), 4u);
  std::shared_ptr<void> half = b->fade({list[0]}, 0.5f, 1.0);
  auto fade = std::static_pointer_cast<system_t::fade_t>(b->fade_object.lock());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->drawer::drawable_t::priority(), INT_MIN);
  Frame(b, 0.25);
  EXPECT_EQ(fade->overlay_alpha(), 64u);  // level 0.5 of strength 0.5: round(63.75)
  Frame(b, 0.25);
  EXPECT_EQ(fade->overlay_alpha(), 128u);  // full darkness 0.5 after 0.5 s
  Frame(b, 1.0, false);
  EXPECT_EQ(fade->overlay_alpha(), 128u);
  EXPECT_FLOAT_EQ(Darkness(*list[1]), 0.5f);
  EXPECT_FLOAT_EQ(Darkness(*list[0]), 0.0f);  // excluded

  // A second, darker step that names the first unit: each unit takes the larger value.
  std::shared_ptr<void> deep = b->fade({list[1]}, 0.6f, 1.0);
  Frame(b, 0.5);
  EXPECT_EQ(fade->overlay_alpha(), 153u);
  EXPECT_FLOAT_EQ(Darkness(*list[0]), 0.6f);
  EXPECT_FLOAT_EQ(Darkness(*list[1]), 0.5f);
  EXPECT_FLOAT_EQ(Darkness(*list[2]), 0.6f);

  // A unit made meanwhile is tinted at once with the running darkness.
  auto late = std::make_shared<::velmora::battle::testing::bare_unit_t>(b);
  late->skin = velmora::battle::skin::make_skin(b, "ch001", 3, 1.0f);  // a demo figure for its body
  ASSERT_NE(late->skin, nullptr);
  b->apply_fade(late);
  EXPECT_FLOAT_EQ(Darkness(*late), 0.6f);
  late.reset();
  Frame(b, 0.0);
  EXPECT_EQ(fade->units.size(), 4u);  // the gone unit's entry is erased

  // Dropping both tokens brings the darkness back to 0 in 1/3 s and ends the fade.
  half.reset();
  deep.reset();
  Frame(b, 0.2);
  EXPECT_EQ(fade->overlay_alpha(), 61u);  // level 0.4 of 0.6: round(61.2)
  EXPECT_FALSE(b->fade_object.expired());
  fade.reset();
  Frame(b, 0.14);
  EXPECT_TRUE(b->fade_object.expired());
  EXPECT_FLOAT_EQ(Darkness(*list[1]), 0.0f);  // the tints went with it
}

TEST_F(BattlePresentation, TheFogLiftsWhileATokenLivesAndComesBack) {
  b->scene.reference_fog_start = 20;
  b->scene.reference_fog_end = 50;
  std::shared_ptr<void> token = b->lift_fog();
  EXPECT_EQ(b->lift_fog(), token);  // the live token is shared
  auto lifter = std::static_pointer_cast<system_t::fog_lifter_t>(b->fog_lifter.lock());
  ASSERT_NE(lifter, nullptr);
  Frame(b, 0.1);
  EXPECT_NEAR(lifter->level, 0.7, 1e-12);
  EXPECT_NEAR(b->scene.fog_start, 50 - 30 * 0.7, 1e-4);
  EXPECT_NEAR(b->scene.fog_end, 53, 1e-4);
  Frame(b, 1.0, false);
  EXPECT_NEAR(lifter->level, 0.7, 1e-12);
  Frame(b, 0.3);
  EXPECT_EQ(lifter->level, 0.0);  // lifted within 1/3 s: the fog starts at the far end
  EXPECT_FLOAT_EQ(b->scene.fog_start, 50);
  EXPECT_FLOAT_EQ(b->scene.fog_end, 60);
  token.reset();
  Frame(b, 0.4);
  EXPECT_EQ(lifter->level, 1.0);
  EXPECT_FLOAT_EQ(b->scene.fog_start, 20);
  EXPECT_FLOAT_EQ(b->scene.fog_end, 50);
  EXPECT_NE(b->lift_fog(), nullptr);
  EXPECT_EQ(b->fog_lifter.lock(), lifter);  // it stays for the whole battle
}

}  // namespace

namespace {

using namespace velmora;
using namespace velmora::battle;

bool Registered(advancer::advancables_t& list, const void* object) {
  for (const auto& entry : list.members())
    if (entry.raw == object) return true;
  return false;
}

// Comments come from drawers made on demand: one drawer for every text pushed while it
// lives, registered and owned by the battle; once it has slid out the next push makes a new one.
TEST_F(BattlePresentation, CommentDrawersAreMadeOnDemandAndMadeAnewAfterTheyLeft) {
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns;
  context.elapsed = 1.0 / 60.0;
  std::shared_ptr<void> a = b->push_comment("A");
  std::shared_ptr<void> c = b->push_comment("B");
  std::shared_ptr<system_t::comment_drawer_t> first = b->comment_drawer.lock();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->queue.size(), 2u);
  bool owned = false;
  for (const auto& item : b->owned.items()) owned |= item.get() == first.get();
  EXPECT_TRUE(owned);
  b->advancables.advance(context);
  EXPECT_TRUE(Registered(b->advancables, static_cast<advancer::advancable_t*>(first.get())));
  b->advancables.advance(context);
  EXPECT_NE(first->position_rounded, first->hidden_position);
  first.reset();

  a.reset();
  c.reset();
  context.elapsed = 0.1;
  for (int i = 0; i < 10 && !b->comment_drawer.expired(); ++i) b->advancables.advance(context);
  EXPECT_TRUE(b->comment_drawer.expired());
  std::shared_ptr<void> again = b->push_comment("C");
  std::shared_ptr<system_t::comment_drawer_t> second = b->comment_drawer.lock();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->position_rounded, second->hidden_position);  // starts out again

  std::shared_ptr<void> two = b->push_comment2("A/B");
  std::shared_ptr<system_t::comment2_drawer_t> bottom = b->comment2_drawer.lock();
  ASSERT_NE(bottom, nullptr);
  ASSERT_EQ(bottom->queue.size(), 1u);
  EXPECT_STREQ(bottom->queue.back().lock()->text.c_str(), "A\nB");
}

// The dear value, the dear state with its activation count, the hit chain's records and the
// counters the battle makes on first use and hides.
TEST_F(BattlePresentation, DearValueStateHitChainAndCounters) {
  auto& records = Store().records();
  records.max_shinai_power = 30;
  b->set_dear(-5);
  EXPECT_EQ(b->dear_value, 0);
  EXPECT_EQ(records.max_shinai_power, 30);
  b->set_dear(45);
  EXPECT_EQ(b->dear(), 45);
  EXPECT_EQ(records.max_shinai_power, 45);

  const std::int32_t activations = records.shinai;
  b->set_dear_active(true);
  b->set_dear_active(true);
  EXPECT_EQ(records.shinai, activations + 1);
  b->dear_effect = std::make_shared<int>(1);
  b->set_dear_active(false);
  EXPECT_FALSE(b->dear_active);
  EXPECT_EQ(b->dear_value, 0);
  EXPECT_EQ(b->dear_effect, nullptr);
  ASSERT_NE(b->dear_drawer, nullptr);  // told the value 0
  b->set_dear_active(false);
  EXPECT_EQ(records.shinai, activations + 1);

  const int damage[] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    ++b->hit_chain[0];
    b->record_hit(damage[i], i + 1);
  }
  EXPECT_EQ(b->hit_chain[1], 60);
  EXPECT_EQ(b->hit_chain[2], 3);
  EXPECT_EQ(records.max_damage, 30);
  EXPECT_EQ(records.max_total_damage, 60);
  EXPECT_EQ(records.max_hit, 3);
  b->hit_chain[0] = 1;  // a new chain starts its total afresh
  b->record_hit(5, 1);
  EXPECT_EQ(b->hit_chain[1], 5);
  // Dear mode is close-up mode.
  b->set_dear_active(true);
  EXPECT_TRUE(b->close_up_active());
  b->set_dear_active(false);
  EXPECT_FALSE(b->close_up_active());

  b->kill_count = 2;
  b->show_hits();
  b->show_kills();
  b->show_dear();
  ASSERT_TRUE(b->hit_drawer && b->kill_drawer);
  EXPECT_EQ(b->hit_drawer->digits.number(), 1u);
  EXPECT_EQ(b->kill_drawer->digits.number(), 2u);
  EXPECT_TRUE(b->hit_drawer->shown && b->kill_drawer->shown && b->dear_drawer->shown);
  b->hide_hit_and_kill();
  b->hide_dear();
  EXPECT_FALSE(b->hit_drawer->shown || b->kill_drawer->shown || b->dear_drawer->shown);

  // Heavy hits stop the total at the largest value instead of wrapping round.
  for (int i = 0; i < 3; ++i) {
    ++b->hit_chain[0];
    b->record_hit(INT32_MAX / 2, 2);
  }
  EXPECT_EQ(b->hit_chain[1], INT32_MAX);
  EXPECT_EQ(records.max_total_damage, INT32_MAX);
}

}  // namespace
