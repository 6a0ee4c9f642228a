// The status drawers: the numbers and gauges a unit's HP shows, the party panel's places
// (sliding in, raised, commanded, hidden), the face by state, the popped HP gauge sliding
// from the old HP to the new, and the enemy plate's gauge.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/action/action.h"
#include "battle/action/formulas.h"
#include "battle/bare_unit.h"
#include "battle/battle_helpers.h"
#include "battle/grid/grid_manager.h"
#include "battle/presentation/status_drawer.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/bt_text.h"
#include "battle/unit/test_figure.h"
#include "battle/unit/unit.h"
#include "core/settings.h"
#include "core/view.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;
using velmora::skill_row_t;

class StatusDrawers : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    ResizeBackBuffer(1024, 576);
    UpdateView(1024, 576);
    unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    unit->group = 1;
    unit->race_id = 1;
    unit->info.character = 1;
    unit->points[0] = unit->max_points[0] = 30;
    unit->points[1] = unit->max_points[1] = 10;
  }
  std::shared_ptr<unit_t> unit;
};

TEST_F(StatusDrawers, HpNumbersGaugeAndColourFollowTheUnitsHp) {
  const struct {
    float hp;
    std::uint32_t shown;
    float ratio;
    std::uint32_t colour;
  } cases[] = {
      {0.5f, 0, 0.0f, 0xFFFFC8A0u},   // below 1: fallen, an empty gauge
      {1.0f, 1, 0.01f, 0xFFFFC8A0u},
      {19.0f, 19, 0.19f, 0xFFFFC8A0u},  // under a fifth: the warning colour
      {20.0f, 20, 0.2f, 0xFFE0FFE0u},
      {99.9f, 99, 0.999f, 0xFFE0FFE0u},  // hurt: never the maximum
      {100.0f, 100, 1.0f, 0xFFE0FFE0u},
      {150.0f, 100, 1.0f, 0xFFE0FFE0u},
  };
  unit->max_points[0] = 100;
  pc_status_drawer_t panel(*unit, 1);
  for (const auto& c : cases) {
    unit->points[0] = c.hp;
    panel.notify(1);
    EXPECT_EQ(panel.hp_text.value.number(), c.shown) << c.hp;
    EXPECT_EQ(panel.hp_text.maximum.number(), 100u) << c.hp;
    EXPECT_NEAR(panel.hp_gauge.ratio(), c.ratio, 1e-6) << c.hp;
    EXPECT_EQ(panel.hp_text.value.colour(), c.colour) << c.hp;
  }
  unit->points[0] = 99.9f;
  panel.notify(1);
  EXPECT_LT(panel.hp_gauge.ratio(), 1.0f);
  EXPECT_EQ(gauge_ratio(1e-9f + 1.0f, 1e9f), 1.0f / 8388608.0f);  // a living unit never shows empty
  EXPECT_EQ(panel.mp_text.value.colour(), 0xFFE0E0FFu);
}

TEST_F(StatusDrawers, APanelSlidesInFromBelowIsRaisedAndHidesWhenTheMarkerGoes) {
  pc_status_drawer_t panel(*unit, 1);
  panel.set_place(1, 2);
  auto marker = status_drawer_t::notify_all(1);
  panel.notify(1);  // placed for the first time: one panel height below its place
  EXPECT_EQ(panel.mode, 6);
  EXPECT_EQ(panel.target, D3DXVECTOR2((176 + 2) * 2, 576 - 40));
  EXPECT_EQ(panel.current, D3DXVECTOR2(356, 616));
  EXPECT_EQ(panel.face_picture.position(), D3DXVECTOR2(356, 616));
  Advance(panel, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(panel.current.y, 600.0f);  // a fifth of the way per 1/60 s
  Advance(panel, 1.0 / 120.0);
  EXPECT_FLOAT_EQ(panel.current.y, 600.0f);  // half a step waits
  Advance(panel, 1.0, false);
  EXPECT_FLOAT_EQ(panel.current.y, 600.0f);  // the clock stands
  Advance(panel, 2.0);
  EXPECT_EQ(panel.current, panel.target);
  // The pictures around the face.
  EXPECT_EQ(panel.plate.position(), D3DXVECTOR2(356 - 22, 536 - 24));
  EXPECT_EQ(panel.number.position(), D3DXVECTOR2(356 - 37, 536 - 18));
  EXPECT_EQ(panel.hp_gauge.position(), D3DXVECTOR2(356 - 159, 536 + 32));
  EXPECT_EQ(panel.mp_gauge.position(), D3DXVECTOR2(356 - 73, 536 + 32));
  EXPECT_EQ(panel.hp_text.maximum.position(), D3DXVECTOR2(356 - 79, 536 + 25));

  {
    auto raised = pc_status_drawer_t::raise_marker();
    Advance(panel, 2.0);
    EXPECT_EQ(panel.mode, 7);
    EXPECT_EQ(panel.current, D3DXVECTOR2(356, 536 + 32));
  }
  Advance(panel, 2.0);
  EXPECT_EQ(panel.current, D3DXVECTOR2(356, 536));
  marker.reset();  // below the screen, and the motion rests once there
  Advance(panel, 2.0);
  EXPECT_EQ(panel.mode, 1);
  EXPECT_EQ(panel.current, D3DXVECTOR2(356, 616));
  EXPECT_FALSE(panel.motion_active);
}

TEST_F(StatusDrawers, ASidePanelSlidesInFromTheRightAndStepsOutWhileCommanded) {
  pc_status_drawer_t panel(*unit, 1);
  panel.bottom_layout = false;
  auto marker = status_drawer_t::notify_all(1);
  panel.notify(1);
  EXPECT_EQ(panel.mode, 4);
  EXPECT_EQ(panel.target, D3DXVECTOR2(1024, 240));
  EXPECT_EQ(panel.current, D3DXVECTOR2(1024 + 176, 240));
  auto commanded = panel.face_marker();
  Advance(panel, 2.0);
  EXPECT_EQ(panel.mode, 5);
  EXPECT_EQ(panel.current, D3DXVECTOR2(1024 - 12, 240));
  EXPECT_EQ(panel.face_base, 600);
  EXPECT_EQ(panel.face_picture.top(), 80.0f);  // the commanded face row
}

// The panel modes: 0 and 1 hide a side or bottom panel off screen, 2 is not placed yet (3 is
// not used), 4 and 5 stand along the right edge (5 stepped out for the commanded unit), 6 and
// 7 along the bottom (7 raised). The panel here is the second of three on a side of three rows.
TEST_F(StatusDrawers, PanelModesChooseAndLayOutTheirPlaces) {
  grid_manager_t grid{area_table_t{}};
  grid.extent[side_party] = box_t{-1, 0, -1, 2};
  pc_status_drawer_t panel(*unit, 1);
  panel.grid = &grid;
  panel.set_place(1, 3);
  // Face 176 x 80 at scale 1 on 1024 x 576; side rows from 120 to 576 - 72 in two steps.
  const struct {
    int mode;
    D3DXVECTOR2 target, slide_from;
  } places[] = {
      {0, {1024 + 176, 312}, {1024 + 176, 312}}, {1, {356, 536 + 80}, {356, 536 + 80}},
      {4, {1024, 312}, {1024 + 176, 312}},       {5, {1024 - 12, 312}, {1024 + 176, 312}},
      {6, {356, 536}, {356, 536 + 80}},          {7, {356, 536 + 32}, {356, 536 + 80}},
  };
  for (const auto& p : places) {
    EXPECT_EQ(panel.target_of(p.mode), p.target) << p.mode;
    const bool bottom = p.mode == 1 || p.mode == 6 || p.mode == 7;
    const D3DXVECTOR2 from = panel.base_target(p.mode) + (bottom ? D3DXVECTOR2(0, 80) : D3DXVECTOR2(176, 0));
    EXPECT_EQ(from, p.slide_from) << p.mode;
  }

  // The mode by the markers, the layout and the mode before.
  const struct {
    bool marker, bottom, raised, commanded;
    int before, mode;
  } modes[] = {
      {false, true, false, false, 2, 2},  {false, true, false, false, 0, 0},  {false, true, false, false, 1, 1},
      {false, true, true, false, 6, 1},   {false, true, false, false, 7, 1},  {false, false, false, true, 5, 0},
      {false, false, false, false, 4, 0}, {true, true, true, false, 2, 7},    {true, true, false, true, 7, 6},
      {true, false, true, true, 4, 5},    {true, false, false, false, 5, 4},
  };
  for (const auto& m : modes) {
    std::shared_ptr<void> marker = m.marker ? status_drawer_t::notify_all(1) : nullptr;
    std::shared_ptr<void> raised = m.raised ? pc_status_drawer_t::raise_marker() : nullptr;
    std::shared_ptr<void> face = m.commanded ? panel.face_marker() : nullptr;
    panel.bottom_layout = m.bottom;
    panel.mode = m.before;
    EXPECT_EQ(panel.compute_mode(), m.mode) << m.marker << m.bottom << m.raised << m.commanded << m.before;
  }
}

// A side of one row has no row span: one panel stands at the first place, several spread
// over the whole height as on a side with a row for each; nothing is divided by zero.
TEST_F(StatusDrawers, APartySideOfOneRowSpreadsItsPanels) {
  grid_manager_t grid{area_table_t{}};
  grid.extent[side_party] = box_t{-1, 3, -1, 3};
  const struct {
    grid_manager_t* grid;
    int index, count;
    float y;
  } cases[] = {{&grid, 0, 1, 240}, {&grid, 0, 3, 120}, {&grid, 1, 3, 312}, {&grid, 2, 3, 504},
               {nullptr, 0, 1, 240}, {nullptr, 1, 2, 504}};
  for (const auto& c : cases) {
    pc_status_drawer_t panel(*unit, 1);
    panel.grid = c.grid;
    panel.bottom_layout = false;
    panel.set_place(c.index, c.count);
    auto marker = status_drawer_t::notify_all(1);
    panel.notify(1);
    EXPECT_EQ(panel.mode, 4);
    EXPECT_EQ(panel.target, D3DXVECTOR2(1024, c.y)) << c.index << "/" << c.count;
    EXPECT_EQ(panel.current, D3DXVECTOR2(1024 + 176, c.y)) << c.index << "/" << c.count;
  }
}

TEST_F(StatusDrawers, TheFaceShowsTheUnitsState) {
  pc_status_drawer_t panel(*unit, 1);
  auto marker = status_drawer_t::notify_all(1);
  panel.notify(1);
  EXPECT_EQ(panel.face_base, 500);
  unit->points[0] = 0;
  panel.notify(1);
  EXPECT_EQ(panel.face_base, 700);
  EXPECT_EQ(panel.face_picture.top(), 160.0f);
  auto commanded = panel.face_marker();
  panel.notify(1);
  EXPECT_EQ(panel.face_base, 700);  // fallen stays fallen
}

TEST_F(StatusDrawers, APoppedGaugeSlidesFromTheOldHpToTheNewAndLeaves) {
  velmora::suicidables_t owners;
  auto popped = std::make_shared<hp_gauge_drawer_t>(unit, 1.0, 0.4);
  owners.add(popped);
  std::weak_ptr<hp_gauge_drawer_t> watch = popped;
  EXPECT_EQ(popped->drawable_t::priority(), 9);
  const struct {
    double seconds;
    double shown;
  } steps[] = {{0.3, 0.7}, {0.3, 0.4}, {0.3, 0.4}};
  for (const auto& step : steps) {
    Advance(*popped, step.seconds);
    EXPECT_NEAR(popped->shown, step.shown, 1e-9);
    EXPECT_NEAR(popped->gauge.ratio(), step.shown, 1e-6);
  }
  Advance(*popped, 0.3, false);  // the clock stands: it stays
  popped.reset();
  ASSERT_FALSE(watch.expired());
  Advance(*watch.lock(), 0.3);  // 1.2 s: gone
  EXPECT_TRUE(watch.expired());

  hp_gauge_drawer_t still(unit, 0.4, 0.4);
  Advance(still, 0.5);
  EXPECT_EQ(still.shown, 0.4);

  // The blow that fells the unit still shows its gauge emptying where the unit stood.
  unit->position = D3DXVECTOR3(1, 2, 3);
  hp_gauge_drawer_t felled(unit, 0.4, 0.0);
  unit->points[0] = 0;
  unit->position = D3DXVECTOR3(9, 9, 9);
  felled.prepare();
  const D3DXVECTOR3 at = project_world(D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(felled.last_x, round_half_even(static_cast<double>(at.x)));
  EXPECT_EQ(felled.last_y, round_half_even(static_cast<double>(at.y)));
  EXPECT_NE(felled.last_x, INT_MIN);
}

// The popped HP gauge and the enemy plates filter between mip levels only while mip-mapped
// textures are on and the minification filter is better than point; drawing leaves the
// device's mip filter as it found it.
TEST_F(StatusDrawers, TheGaugesMipFilterFollowsTheSettingAndTheMinificationFilter) {
  const std::int32_t saved = g_Settings.MipMap;
  const struct {
    std::int32_t mipmap;
    DWORD min_filter, expected;
  } cases[] = {
      {1, D3DTEXF_LINEAR, D3DTEXF_LINEAR}, {1, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
      {1, D3DTEXF_POINT, D3DTEXF_NONE},    {1, D3DTEXF_NONE, D3DTEXF_NONE},
      {0, D3DTEXF_LINEAR, D3DTEXF_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mipmap << " " << c.min_filter);
    g_Settings.MipMap = c.mipmap;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.min_filter);
    EXPECT_EQ(gauge_mip_filter(), c.expected);
  }
  g_Settings.MipMap = saved;

  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  hp_gauge_drawer_t popped(unit, 1.0, 0.5);
  popped.prepare();
  ASSERT_NE(popped.last_x, INT_MIN);
  popped.draw();
  unit->group = 2;
  en_status_drawer_t plate(*unit);
  plate.notify(2);
  auto marker = status_drawer_t::notify_all(2);
  plate.prepare();
  ASSERT_TRUE(plate.showing());
  plate.draw();
  DWORD mip = 0;
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mip);
  EXPECT_EQ(mip, static_cast<DWORD>(D3DTEXF_POINT));
}

// An enemy's plate picks its idle motion by where the enemy stands: "stand" before the
// grid's first boundary column, "stand_2" from there on (the engaged band and beyond, or
// with condition 26); any other motion first switches the enemy back to "stand".
TEST_F(StatusDrawers, AnEnemyPlateChoosesTheIdleMotionByTheUnitsColumn) {
  grid_manager_t grid{area_table_t{}};
  grid.near_depth = 1;  // the enemy block starts at column 1: boundary 2, engagement 4
  grid.far_depth = 3;
  const struct {
    const char* name;
    int column;
    bool charged;
    const char* idle;
  } cases[] = {
      {"before the boundary", 1, false, "stand"},
      {"engaged band", 2, false, "stand_2"},
      {"beyond the band", 5, false, "stand_2"},
      {"charged before the boundary", 1, true, "stand"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto enemy = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    enemy->group = 2;
    enemy->max_points[0] = enemy->points[0] = 10;
    enemy->cell_box = {c.column, 0, c.column, 0};
    if (c.charged) enemy->conditions.add(26);
    en_status_drawer_t plate(*enemy);
    plate.grid = &grid;
    plate.notify(2);
    EXPECT_STREQ(enemy->idle_motion.anime.c_str(), c.idle);
    enemy->cell_box = {1, 0, 1, 0};  // stepping back before the boundary
    plate.notify(2);
    EXPECT_STREQ(enemy->idle_motion.anime.c_str(), "stand");
  }

  auto enemy = std::make_shared<::velmora::battle::testing::bare_unit_t>();
  enemy->group = 2;
  enemy->max_points[0] = enemy->points[0] = 10;
  enemy->cell_box = {3, 0, 3, 0};
  velmora::battle::testing::put_test_figure((folder_.path() / "game").string());
  ASSERT_TRUE(velmora::battle::testing::give_test_skin(*enemy));
  en_status_drawer_t plate(*enemy);
  plate.grid = &grid;
  plate.notify(2);
  ASSERT_STREQ(enemy->idle_motion.anime.c_str(), "stand_2");
  EXPECT_STREQ(enemy->skin->current_motion.anime.c_str(), "stand_2");  // an idle enemy shows it at once
  EXPECT_TRUE(enemy->play_motion("attack"));
  EXPECT_STREQ(enemy->idle_motion.anime.c_str(), "stand");
  EXPECT_STREQ(enemy->skin->current_motion.anime.c_str(), "attack");
  unit->cell_box = {3, 0, 3, 0};  // the party's units keep theirs
  unit->set_idle_variant(false);
  EXPECT_STREQ(unit->idle_motion.anime.c_str(), "stand");
}

TEST_F(StatusDrawers, AnEnemyPlateShowsOnlyWhileItsMarkerLivesAndFollowsTheUnit) {
  unit->group = 2;
  unit->race_id = 0x101;
  unit->info.character = 101;
  unit->points[0] = 15;
  unit->max_points[0] = 20;
  unit->activity = 2;
  en_status_drawer_t plate(*unit);
  EXPECT_EQ(plate.label_offset(), 16.0);
  plate.notify(2);
  EXPECT_FLOAT_EQ(plate.hp_gauge.ratio(), 0.75f);
  EXPECT_EQ(plate.number.number(), 2u);
  EXPECT_FALSE(plate.showing());
  auto marker = status_drawer_t::notify_all(2);
  EXPECT_TRUE(plate.showing());
  plate.prepare();
  const float x = static_cast<float>(plate.anchor.x), y = static_cast<float>(plate.anchor.y), s = plate.anchor.scale;
  EXPECT_FLOAT_EQ(s, 8.0f * 0.12f);
  EXPECT_EQ(plate.hp_gauge.position(), D3DXVECTOR2(x - 66 * s, y));
  EXPECT_EQ(plate.name_plate.position(), D3DXVECTOR2(x + s, y - 6 * s));
  EXPECT_EQ(plate.number.position(), D3DXVECTOR2(x + 17 * s, y + 4 * s));
  unit->points[0] = 0;
  plate.notify(2);
  EXPECT_FALSE(plate.showing());  // a fallen enemy's plate goes
}

}  // namespace

namespace {

using namespace velmora::battle;
using velmora::skill_row_t;

skill_row_t HealRow(int effect, double value, std::uint32_t flags_b = 0) {
  skill_row_t row{};
  row.effect = effect;
  row.value = value;
  row.flags_b = flags_b;
  return row;
}

TEST_F(StatusDrawers, APanelPreviewsTheHpOrMpAHealWouldGiveWhileTheHandleLives) {
  unit->points[0] = 40;
  unit->max_points[0] = 100;
  unit->points[1] = 5;
  unit->max_points[1] = 20;
  ::velmora::battle::testing::bare_unit_t actor;
  pc_status_drawer_t panel(*unit, 1);
  const skill_row_t heal = HealRow(300, 30);
  int role = 0;
  float out = 0;
  auto handle = panel.preview(actor, 0, &heal, role, out, 0, false);
  ASSERT_FALSE(panel.expectancy.expired());
  EXPECT_EQ(out, 30.0f);
  EXPECT_EQ(panel.expected_value, 30.0f);
  auto box = panel.expectancy.lock();
  EXPECT_FLOAT_EQ(box->current.ratio(), 0.4f);
  EXPECT_FLOAT_EQ(box->expected.ratio(), 0.7f);
  EXPECT_EQ(box->frame.position(), D3DXVECTOR2(panel.anchor.x - 11 * panel.anchor.scale,
                                               panel.anchor.y + 8 * panel.anchor.scale));
  box.reset();
  EXPECT_EQ(panel.preview(actor, 0, &heal, role, out, 0, false), handle);  // kept: not recomputed
  handle.reset();
  EXPECT_TRUE(panel.expectancy.expired());

  const skill_row_t mana = HealRow(350, 100);  // beyond the maximum: a full expected gauge
  handle = panel.preview(actor, 0, &mana, role, out, 0, false);
  EXPECT_FLOAT_EQ(panel.expectancy.lock()->current.ratio(), 0.25f);
  EXPECT_EQ(panel.expectancy.lock()->expected.ratio(), 1.0f);

  // A magic heal counts the actor's magic and the dear bonus as the action will:
  // (20 + 10) x 1.5, without the variation.
  actor.stats[2] = 20;
  const skill_row_t cure = HealRow(307, 10);
  handle = panel.preview(actor, 50, &cure, role, out, 0, true);
  EXPECT_EQ(panel.expected_value, 45.0f);
  EXPECT_FLOAT_EQ(panel.expectancy.lock()->expected.ratio(), 0.85f);

  // A drain row counts only on the actor's own panel; elsewhere it marks the role.
  const skill_row_t drain = HealRow(300, 10, 0x20000u);
  role = 0;
  out = 0;
  auto none = panel.preview(actor, 0, &drain, role, out, 0, true);
  EXPECT_EQ(role, -1);
  EXPECT_TRUE(panel.expectancy.expired());
  EXPECT_EQ(panel.expected_value, 0.0f);
  role = 1;
  auto own = panel.preview(actor, 0, &drain, role, out, 0, true);
  EXPECT_EQ(out, 10.0f);
  EXPECT_FALSE(panel.expectancy.expired());
}

TEST_F(StatusDrawers, AnEnemyPreviewShowsTheHpLeftAndEndsWhenTheHandleGoes) {
  unit->group = 2;
  unit->points[0] = 80;
  unit->max_points[0] = 100;
  en_status_drawer_t plate(*unit);
  plate.notify(2);
  ::velmora::battle::testing::bare_unit_t actor;
  actor.stats[0] = 40;  // attack 40 against guard 20, a dear bonus of 50 %
  unit->stats[1] = 20;
  const skill_row_t hit = HealRow(203, 10);
  int role = 0;
  float out = 0;
  auto handle = plate.preview(actor, 50, &hit, role, out, 0, false);
  EXPECT_TRUE(plate.preview_active);
  // What the action will deal, without its variation: (40 + 10 - 20 / 2) x 1.5.
  EXPECT_EQ(plate.expected_damage, 60);
  EXPECT_EQ(plate.expected_damage, action_t::compute_damage(hit, actor, *unit, actor_pairs_t::of_unit(actor),
                                                            target_pairs_t::of_unit(*unit), 50, 0.0f));
  EXPECT_EQ(out, 60.0f);
  EXPECT_FLOAT_EQ(plate.hp_gauge.ratio(), 0.2f);
  EXPECT_FLOAT_EQ(plate.damage_gauge.ratio(), 0.8f);
  EXPECT_EQ(plate.damage_gauge.opacity(), 1.0f);
  unit->points[0] = 70;
  plate.notify(2);  // a refresh leaves the previewed gauge alone
  EXPECT_FLOAT_EQ(plate.hp_gauge.ratio(), 0.2f);
  handle.reset();
  plate.prepare();
  EXPECT_FALSE(plate.preview_active);
  EXPECT_FLOAT_EQ(plate.hp_gauge.ratio(), 0.7f);
  EXPECT_EQ(plate.damage_gauge.opacity(), 0.0f);
  const skill_row_t other = HealRow(300, 30);  // no damage row: nothing to preview
  auto dummy = plate.preview(actor, 0, &other, role, out, 0, false);
  EXPECT_FALSE(plate.preview_active);
}

}  // namespace

namespace {

using namespace velmora::battle;

struct Registry : velmora::drawer::drawables_t {
  void draw() override { draw_members(); }
};

TEST_F(StatusDrawers, TheNameLabelShowsTheRaceNameCentredOverTheAnchorWhileHeld) {
  binary_value::writer_t w(true);
  {
    binary_value::writer_t names = w.begin_member_object("1");
    names.write_string("1");
    names.write_string("Ari");
  }
  const std::vector<std::uint8_t> bytes = w.finish();
  velmora::clear_bt_text();
  velmora::read_bt_text(bytes.data(), bytes.size());

  Registry registry;
  pc_status_drawer_t panel(*unit, 1);
  panel.drawables = &registry;
  auto pair = panel.show_label();
  EXPECT_EQ(panel.show_label(), pair);
  auto* held = static_cast<status_drawer_t::label_pair_t*>(pair.get());
  ASSERT_TRUE(held->label);
  auto& label = *held->label;
  EXPECT_EQ(label.text, "Ari");
  EXPECT_EQ(label.vertical_offset, 0.0f);
  EXPECT_EQ(label.drawable_t::priority(), 7);
  panel.anchor.x = 300;
  panel.anchor.y = 200;
  panel.anchor.scale = 0.25f;
  panel.anchor.changes = 5;
  label.prepare();
  EXPECT_FLOAT_EQ(label.text_scale, 0.5f);  // sqrt(0.25 / 1)
  EXPECT_EQ(label.font_size, 9);
  ASSERT_TRUE(label.font);
  EXPECT_LT(label.offset_x, 0.0f);
  EXPECT_EQ(label.x, round_half_even(300.0 + label.offset_x));
  std::weak_ptr<void> watch = pair;
  pair.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(panel.label.expired());

  unit->race_id = 2;  // no name: a pair without a label
  auto none = panel.show_label();
  EXPECT_FALSE(static_cast<status_drawer_t::label_pair_t*>(none.get())->label);

  // A label held longer than its unit's drawer goes blank instead of reading a gone anchor.
  unit->race_id = 1;
  std::shared_ptr<void> kept;
  {
    pc_status_drawer_t gone(*unit, 1);
    gone.drawables = &registry;
    kept = gone.show_label();
  }
  auto& orphan = *static_cast<status_drawer_t::label_pair_t*>(kept.get())->label;
  EXPECT_EQ(orphan.anchor, nullptr);
  orphan.prepare();
  orphan.draw();
}

}  // namespace

#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora::battle;
using velmora::skill_row_t;

// A preview counts the rows the action will carry out: the chain's later rows are the
// ranks for the larger of the first row's level and the acting unit's level, as when the
// action is resolved.
class PreviewChain : public GameTablesFixture {};

TEST_F(PreviewChain, LaterRowsAreTheRanksForTheLargerOfTheFirstRowsLevelAndTheActors) {
  auto row = [](std::int32_t id, std::int32_t level, std::int32_t chain, double value) {
    skill_row_t r{};
    r.id = id;
    r.level = level;
    r.chain = chain;
    r.effect = 300;
    r.value = value;
    return r;
  };
  PutTable<skill_row_t>("btSkill", {row(0x6000101, 1, 0x6000102, 1), row(0x6000101, 15, 0x6000102, 2),
                                    row(0x6000102, 1, 0, 10), row(0x6000102, 10, 0, 50),
                                    row(0x6000102, 30, 0, 90)});
  const skill_row_t low = row(0x6000101, 1, 0x6000102, 1), high = row(0x6000101, 15, 0x6000102, 2);
  const struct {
    const char* name;
    const skill_row_t* head;
    int actor_level;
    double second;
  } cases[] = {
      {"a first-level actor", &low, 1, 10},
      {"an actor above a rank", &low, 20, 50},
      {"an actor above every rank", &low, 40, 90},
      {"a first row above the actor", &high, 5, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int role = 0;
    const std::vector<const skill_row_t*> rows = preview_rows(c.head, c.actor_level, role);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], c.head);
    EXPECT_EQ(rows[1]->value, c.second);
  }
}

}  // namespace
