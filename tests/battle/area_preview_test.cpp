// Area previews: the panel's layout (frame, cell size and offsets widened by the move,
// the red origin, arrows, caption and its safe format), the town drawer's moves, the skill
// row's caption, side and move, the battle's sliding sample drawer replacing an older one,
// and the elemental relation panel sliding in and out.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/preview/area_drawer.h"
#include "battle/preview/elemental_relation_drawer.h"
#include "battle/preview/sample_drawer.h"
#include "battle_preview_fixture.h"
#include "framework/core.h"

namespace {

using namespace velmora::battle;
using velmora::advancer::advance_context_t;

advance_context_t Clock(double elapsed) {
  advance_context_t c;
  c.flags = advance_context_t::kClockRuns;
  c.elapsed = elapsed;
  return c;
}

using AreaPanel = BattlePreviewTest;

TEST_F(AreaPanel, LayoutOfCellsFrameAndCaption) {
  area_panel_t panel(128, 2, {{0, 0}, {1, 0}, {2, 0}}, {0, 0}, 3);
  // w = round(64 - 15) = 49: a 98-pixel frame at (-50, -50); slide -1.05 x (128 + 16).
  EXPECT_FLOAT_EQ(panel.frame->Width(), 98.0f);
  EXPECT_EQ(panel.frame_position, D3DXVECTOR2(-50, -50));
  EXPECT_FLOAT_EQ(panel.slide_distance, -151.2f);
  // x negated: -2..0 over at least 6 cells: I = round(128 / 6) = 21, ox = round(21).
  EXPECT_EQ(panel.cell_pixels, 21);
  EXPECT_EQ(panel.offset_x, 21);
  EXPECT_EQ(panel.offset_y, 0);
  ASSERT_EQ(panel.images.size(), 3u);
  EXPECT_EQ(panel.images[0].position(), D3DXVECTOR2(21, 0));
  EXPECT_EQ(panel.images[0].colour(), 0xFFFF0000u);  // the origin
  EXPECT_EQ(panel.images[2].position(), D3DXVECTOR2(-21, 0));
  EXPECT_EQ(panel.images[2].colour(), 0xFFFFFFFFu);
  EXPECT_EQ(panel.caption, "Reach 3");
  SIZE extent{};
  panel.font->MeasureText(&extent, "Reach 3");
  EXPECT_EQ(panel.caption_position,
            D3DXVECTOR2(static_cast<float>(round_half_even(64.0 - extent.cx)),
                        static_cast<float>(round_half_even(64.0 - extent.cy))));
}

TEST_F(AreaPanel, MovesWidenTheBoundsAndAddTurnedArrows) {
  // (2, 0): long, fx = -sqrt(2) / 2 widens the minimum x by 0.907.
  area_panel_t panel(128, caption_none, {{0, 0}, {1, 0}, {2, 0}}, {2, 0}, 2);
  EXPECT_EQ(panel.cell_pixels, 21);
  EXPECT_EQ(panel.offset_x, round_half_even(-21.0f * (-2.0f - std::sqrt(2.0f) / 2.0f - 0.2f) / 2.0f));
  ASSERT_EQ(panel.images.size(), 6u);
  EXPECT_TRUE(panel.caption.empty());
  // Each cell gets an arrow of picture 901 turned by atan2(0, -2) + pi/2, stretched 2 x 16/16.
  const velmora::shape::image_t& arrow = panel.images[3];
  EXPECT_FLOAT_EQ(arrow.rotation(), static_cast<float>(std::atan2(0.0, -2.0) + M_PI / 2));
  EXPECT_FLOAT_EQ(arrow.scale().x, 21.0f / 16.0f);
  EXPECT_FLOAT_EQ(arrow.scale().y, 2.0f * 21.0f / 16.0f);
  EXPECT_EQ(arrow.position(), panel.images[0].position());
  EXPECT_FLOAT_EQ(arrow.left(), 16.0f);

  area_panel_t short_move(128, caption_none, {{0, 0}}, {1, 0}, 2);
  ASSERT_EQ(short_move.images.size(), 2u);
  EXPECT_FLOAT_EQ(short_move.images[1].scale().y, short_move.images[1].scale().x);
  EXPECT_FLOAT_EQ(short_move.images[1].left(), 0.0f);
}

TEST_F(AreaPanel, NoCellsAnEmptyListAndTheCaptions) {
  area_panel_t none(96, caption_self, {{INT_MIN, 3}}, {1, 0}, 3);
  EXPECT_TRUE(none.images.empty());
  EXPECT_EQ(none.caption, "Self");
  area_panel_t origin(96, caption_allies, {}, {0, 0}, 3);
  ASSERT_EQ(origin.images.size(), 1u);
  EXPECT_EQ(origin.images[0].colour(), 0xFFFF0000u);
  EXPECT_EQ(origin.caption, "Allies");
  area_panel_t no_caption(96, -5, {}, {0, 0}, 3);
  EXPECT_TRUE(no_caption.caption.empty());
  // A reach text that asks for anything but one integer is shown as it stands.
  WriteTexts("%s of %d");
  area_panel_t unsafe(96, 4, {}, {0, 0}, 3);
  EXPECT_EQ(unsafe.caption, "%s of %d");
}

TEST_F(AreaPanel, TheTownDrawerMovesItsWholePanel) {
  CAreaDrawer drawer(300, 200, 128, 0, {{0, 0}}, {0, 0});
  EXPECT_EQ(drawer.GetPosition()[0], 300.0f);
  EXPECT_EQ(drawer.panel().frame_position, D3DXVECTOR2(250, 150));
  const D3DXVECTOR2 caption = drawer.panel().caption_position;
  drawer.SetPosition(310, 180);
  EXPECT_EQ(drawer.panel().frame_position, D3DXVECTOR2(260, 130));
  EXPECT_EQ(drawer.panel().images[0].position(), D3DXVECTOR2(310, 180));
  EXPECT_EQ(drawer.panel().caption_position, caption + D3DXVECTOR2(10, -20));
  drawer.SetPosition(310, 180);
  EXPECT_EQ(drawer.panel().frame_position, D3DXVECTOR2(260, 130));
}

TEST(SkillPreview, CaptionSideLimitAndMoveOfARow) {
  velmora::skill_row_t row{};
  row.reach = 2;
  row.effect = 100;
  row.param = static_cast<std::uint32_t>(-1);
  row.param2 = 2;
  skill_preview_t p = describe_skill_preview(row, 1, 4);
  EXPECT_EQ(p.caption_value, 2);
  EXPECT_EQ(p.side_mode, side_enemy);
  EXPECT_EQ(p.limit, -1);
  EXPECT_EQ(p.direction, (grid_t{-1, 2}));
  row.flags_b = 0x4;
  row.effect = 0;
  p = describe_skill_preview(row, 1, 4);
  EXPECT_EQ(p.caption_value, caption_allies);
  EXPECT_EQ(p.side_mode, side_party);
  EXPECT_EQ(p.limit, 4);
  EXPECT_EQ(p.direction, (grid_t{0, 0}));
  row.flags_b = 0xC;
  EXPECT_EQ(describe_skill_preview(row, 1, 4).caption_value, caption_self);
}

// A battle process (not on top, never drawn) whose registries the previews join.
class BattleRegistries : public BattlePreviewTest {
 protected:
  void SetUp() override {
    BattlePreviewTest::SetUp();
    core = new velmora::core_t(nullptr);
  }
  void TearDown() override {
    core->drop_ref();
    BattlePreviewTest::TearDown();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) core->advancables.advance(Clock(1.0 / 60.0 + 1e-9));
  }
  velmora::core_t* core = nullptr;
};

TEST_F(BattleRegistries, SampleDrawerSlidesInAndOutAndANewerOneTakesOver) {
  raw_grid_manager_t grid(area_table_t{}, 3);
  grid.extent[side_enemy] = {10001, 0, 10003, 3};
  std::shared_ptr<int> token = make_sample_drawer(grid, *core, 100.4f, 50.6f, 128, 0, 0x11000001, side_enemy, -1, {0, 0});
  std::shared_ptr<sample_drawer_t> first = current_sample_drawer();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fraction, 1.0);
  EXPECT_EQ(first->applied_shift, -151.0);  // round(-151.2): hidden to the left
  EXPECT_EQ(first->panel.images[0].position(), D3DXVECTOR2(100 - 151, 51));
  Steps(1);
  EXPECT_DOUBLE_EQ(first->fraction, 0.75);
  EXPECT_EQ(first->applied_shift, round_half_even(-151.2 * 0.75));
  Steps(40);
  EXPECT_EQ(first->applied_shift, 0.0);
  EXPECT_EQ(first->panel.images[0].position(), D3DXVECTOR2(100, 51));

  // A newer drawer replaces it at once and goes on from its slide position.
  const double shown = first->fraction;
  std::shared_ptr<int> second_token = make_sample_drawer(grid, *core, 100, 50, 128, 0, 0x11000001, side_enemy, -1, {0, 0});
  std::weak_ptr<sample_drawer_t> gone = first;
  first.reset();
  EXPECT_TRUE(gone.expired());
  std::shared_ptr<sample_drawer_t> second = current_sample_drawer();
  EXPECT_EQ(second->fraction, shown);
  EXPECT_EQ(core->owned.size(), 1u);

  // Released: 2/15 per step up to 1, then it ends itself.
  second_token.reset();
  std::weak_ptr<sample_drawer_t> watch = second;
  second.reset();
  Steps(8);
  ASSERT_FALSE(watch.expired());
  EXPECT_DOUBLE_EQ(watch.lock()->fraction, 1.0);
  Steps(1);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(core->owned.size(), 0u);
}

TEST_F(BattleRegistries, ElementalPanelSlidesInWhileHeldAndOutWhenReleased) {
  std::shared_ptr<int> a = show_elemental_relation(*core);
  std::shared_ptr<elemental_relation_drawer_t> panel = current_elemental_relation();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->x, -280.0f);  // home at the view's left less 280 x scale
  EXPECT_EQ(panel->target_x, 0.0f);
  std::shared_ptr<int> b = show_elemental_relation(*core);
  EXPECT_EQ(a, b);  // one token for every holder
  Steps(1);
  EXPECT_EQ(panel->x, -210.0f);
  EXPECT_EQ(panel->image.position(), D3DXVECTOR2(-210, 0));
  Steps(60);
  EXPECT_EQ(panel->x, 0.0f);  // it arrives (the rounding does not leave it a pixel short)
  a.reset();
  Steps(5);
  EXPECT_EQ(panel->x, 0.0f);  // still held by the second holder
  b.reset();
  Steps(1);  // 28 pixels a step: one tenth of the way home
  EXPECT_EQ(panel->x, -28.0f);
  Steps(3);
  EXPECT_EQ(panel->x, -112.0f);

  // Asked again while going: the same panel turns round.
  std::shared_ptr<int> c = show_elemental_relation(*core);
  EXPECT_EQ(current_elemental_relation(), panel);
  Steps(1);
  EXPECT_EQ(panel->x, -84.0f);
  c.reset();
  Steps(15);
  std::weak_ptr<elemental_relation_drawer_t> watch = panel;
  panel.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(current_elemental_relation());
  c = show_elemental_relation(*core);  // a new one starts at home
  EXPECT_EQ(current_elemental_relation()->x, -280.0f);
}

}  // namespace
