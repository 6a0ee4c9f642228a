// Battle camera framing: golden settings of the default, side-framing and enemy-side views
// on a 3 x 4 enemy block, the focus token and its framed view (secant fit both with a
// linear projection and through the renderer's own projection), point framing with the
// close-up, and the four points of a unit.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/bare_unit.h"
#include "battle/camera/camera_framing.h"
#include "battle/camera/unit_framing.h"
#include "framework/renderer/picking.h"

namespace {

using namespace velmora::battle;

class CameraFraming : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_shared<grid_manager_t>(area_table_t{});
    grid->setup({3, 4}, 2, 0);  // enemy columns 10001..10003, rows 0..3
    framing = std::make_unique<camera_framing_t>(grid.get());
    framing->stored_camera = {0.0f, 1.0f, 2.0f, 0.3f, 0.5f, 40.0f};
  }
  std::shared_ptr<grid_manager_t> grid;
  std::unique_ptr<camera_framing_t> framing;
};

void ExpectCamera(const camera_setting_t& got, const camera_setting_t& want, const char* what) {
  EXPECT_NEAR(got.target_x, want.target_x, 1e-3f) << what;
  EXPECT_NEAR(got.target_y, want.target_y, 1e-3f) << what;
  EXPECT_NEAR(got.target_z, want.target_z, 1e-3f) << what;
  EXPECT_NEAR(got.yaw, want.yaw, 1e-5f) << what;
  EXPECT_NEAR(got.pitch, want.pitch, 1e-5f) << what;
  EXPECT_NEAR(got.distance, want.distance, 1e-3f) << what;
}

TEST_F(CameraFraming, GoldenViewsOfTheField) {
  // Near edge of the enemy block: 75000 - 10000 x 7.5.
  ExpectCamera(framing->default_camera(), {0.0f, 0.0f, 0.0f, 0.3f, 0.5f, 40.0f}, "default");
  ExpectCamera(framing->current_camera(), framing->default_camera(), "current without focus");
  // Party cell (-1, 0) lies at x 11; distance sqrt(40² x 0.75).
  ExpectCamera(framing->framing_camera(1), {11.0f, 1.0f, 2.0f, 0.3f, 0.5f, 34.641016f}, "party side");
  // Column 10002, row 1 (x -28); depth 3: s 0.6, z (-10 - 14) / 2 + 14 + 5 - 3, distance sqrt(40² x 0.865).
  ExpectCamera(framing->framing_camera(2), {-28.0f, 1.0f, 4.0f, 0.3f, 0.5f, 37.202150f}, "enemy side");
  ExpectCamera(framing->enemy_side_camera(), {-20.5f, 1.0f, 4.0f, 0.3f, 0.5f, 37.202150f}, "enemy-side camera");
  ExpectCamera(framing->framing_camera(7), framing->stored_camera, "other kinds");
}

TEST_F(CameraFraming, FocusTokenColumnsAndTheKeptView) {
  framing->party_reach = 4;
  std::shared_ptr<int> token = framing->hold_camera_focus(-1);
  EXPECT_EQ(framing->focus_column_offset, 4);
  EXPECT_EQ(framing->hold_camera_focus(2), token);  // the same focus while held
  EXPECT_EQ(framing->focus_column_offset, 3);

  // A linear screen: x = (aim - target) x 10 + 100, so the fit puts the target at aim + 10.
  framing->screen_x = [](const D3DXVECTOR3& p, const camera_setting_t& c) { return (p.x - c.target_x) * 10.0f + 100.0f; };
  const camera_setting_t framed = framing->framing_camera(2);
  const float aim_x = grid->cell_to_world({10004, 3}, false).x;  // first column + 3, last row
  EXPECT_FLOAT_EQ(aim_x, -43.0f);
  // s = 1/3: distance sqrt(40² x (1.7 s + 1.5)), z (-10 - 14) / 2 + 14 - 0.4 s.
  ExpectCamera(framed, {-33.0f, 1.0f, 1.8666667f, 0.3f, 1.553343f, 57.503623f}, "focused enemy side");
  ExpectCamera(framing->current_camera(), framed, "current keeps the framed view");

  token.reset();
  ExpectCamera(framing->current_camera(), framing->default_camera(), "a leftover view is ignored");
  ASSERT_TRUE(framing->camera_override().has_value());
  token = framing->hold_camera_focus(0);
  EXPECT_FALSE(framing->camera_override().has_value());  // a new token drops it
}

TEST_F(CameraFraming, SecantFitThroughTheRendererPutsTheFocusColumnOnTheLeftEdge) {
  auto& cache = velmora::renderer::picking_cache();
  const auto saved = cache;
  cache.viewport = {0, 0, 640, 360, 0.0f, 1.0f};
  D3DXMatrixPerspectiveFovLH(&cache.projection, D3DX_PI / 4, 640.0f / 360.0f, 1.0f, 1000.0f);
  D3DXMatrixIdentity(&cache.world);
  auto token = framing->hold_camera_focus(1);
  camera_framing_t::screen_x_t renderer = framing->screen_x;
  const camera_setting_t framed = framing->framing_camera(2);
  const D3DXVECTOR3 aim = grid->cell_to_world({10003, 3}, false);
  EXPECT_NEAR(renderer(aim, framed), 0.0f, 0.05f);
  cache = saved;
}

TEST_F(CameraFraming, PointsSmallAndWideAndTheCloseUp) {
  EXPECT_EQ(framing->camera_for_points({}, 1, true).target_x, framing->framing_camera(1).target_x);
  // Radius below 3: 0.6 of the squared distance, no z shift.
  const camera_setting_t small = framing->camera_for_points({{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}}, 2, true);
  ExpectCamera(small, {0.0f, 2.0f / 3.0f, 0.0f, 0.3f, 0.5f, std::sqrt(1600.0f * 0.6f)}, "small");
  // Radius 25: t = 1, full distance, z 13 nearer.
  const camera_setting_t wide = framing->camera_for_points({{25, 0, 10}, {-25, 0, 10}}, 2, true);
  ExpectCamera(wide, {0.0f, 0.0f, -3.0f, 0.3f, 0.5f, 40.0f}, "wide");

  framing->close_up = true;
  struct {
    int dear;
    bool allowed;
    float factor;
  } cases[] = {{100, true, 0.5f}, {0, true, 1.0f}, {50, true, 0.75f}, {100, false, 1.0f}};
  for (const auto& c : cases) {
    framing->dear = c.dear;
    const camera_setting_t got = framing->camera_for_points({{25, 0, 10}, {-25, 0, 10}}, 2, c.allowed);
    EXPECT_NEAR(got.distance, std::sqrt(1600.0f * c.factor), 1e-3f) << c.dear << " " << c.allowed;
  }
}

TEST_F(CameraFraming, UnitPointsFaceTheirSideAndDeadTargetsAreLeftOut) {
  velmora::unit_row_t row{};
  row.height = 2.0f, row.scale = 1.5f, row.extent = 0.5f;
  std::vector<D3DXVECTOR3> points;
  camera_framing_t::add_unit_points(points, {10, 1, 5}, side_party, &row);
  camera_framing_t::add_unit_points(points, {10, 1, 5}, side_enemy, &row);
  const D3DXVECTOR3 want[] = {{10, 0, 5}, {10, 5.5f, 5}, {5.5f, 3.25f, 5},  {14.5f, 3.25f, 5},
                              {10, 0, 5}, {10, 5.5f, 5}, {15.625f, 3.25f, 5}, {4.375f, 3.25f, 5}};
  ASSERT_EQ(points.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(points[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(points[i].y, want[i].y, 1e-4f) << i;
  }
  const framed_unit_t alive{side_enemy, {0, 1, 0}, true, &row}, dead{side_enemy, {90, 1, 0}, false, &row};
  const camera_setting_t one = framing->camera_for_units({alive, dead}, 2, false);
  EXPECT_NEAR(one.target_x, 0.0f, 1e-4f);
  // No live unit: the given unit at the given point.
  const camera_setting_t fallback = framing->camera_for_units_or_point({dead}, 2, alive, {6, 1, 0});
  EXPECT_NEAR(fallback.target_x, 6.0f, 1e-4f);
  const camera_setting_t none = framing->camera_for_units({dead}, 1, false);
  EXPECT_NEAR(none.target_x, 11.0f, 1e-4f);  // no points: the side framing
}

// Battle units framed at their half-height points (height 2 x scale 1.5, halved, above the
// world position); a fallen or gone unit adds nothing; an acting unit stands at its point.
TEST_F(CameraFraming, GoldenViewsOfBattleUnits) {
  auto make = [](int side, D3DXVECTOR3 at, float hp = 10) {
    auto u = std::make_shared<::velmora::battle::testing::bare_unit_t>();
    u->group = side;
    u->position = at;
    u->points[0] = hp;
    u->info.height = 2.0f, u->info.scale = 1.5f, u->info.extent = 0.5f;
    return u;
  };
  auto party = make(side_party, {10, 0, 5}), enemy = make(side_enemy, {-20, 0, 5});
  auto fallen = make(side_enemy, {90, 0, 40}, 0);
  auto gone = make(side_enemy, {-90, 0, 40});
  std::weak_ptr<unit_t> gone_ref = gone;
  gone.reset();
  EXPECT_EQ(party->half_height_point(), D3DXVECTOR3(10, 1.5f, 5));

  ExpectCamera(framing->camera_for_units(framed_units(std::vector{party}), 1, false),
               {10.0f, 3.5f, 4.109536f, 0.3f, 0.5f, 31.683406f}, "one party unit");
  const std::vector<std::weak_ptr<unit_t>> refs{party, enemy, fallen, gone_ref};
  ExpectCamera(framing->camera_for_units(framed_units(refs), 2, false),
               {-5.0f, 3.5f, -5.415668f, 0.3f, 0.5f, 38.376703f}, "a party unit and an enemy");
  const std::vector<std::weak_ptr<unit_t>> targets{enemy, fallen};
  ExpectCamera(framing->camera_for_actor_and_targets(framed_unit(*party), {4, 2, -3}, framed_units(targets), 2),
               {-8.0f, 3.75f, -7.906892f, 0.3f, 0.5f, 37.396432f}, "actor at its point and a target");
}

}  // namespace
