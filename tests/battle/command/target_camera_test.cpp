// The target screen's enemy-side camera in the demo's first battle (field01: yaw 30°, 18
// away): the framing starts from the battle's stored camera, whatever the camera in force
// has been moved to, and puts the focus column's last row on the left edge. A weapon
// reaching three columns moves the view so far along the turned field that the first row's
// nearest cell rises above the top of the screen (the pointer then needs a key or the
// mouse to reach an enemy there).
#include <gtest/gtest.h>

#include <cmath>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "framework/renderer/picking.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class TargetCamera : public RunningBattleFixture {
 protected:
  D3DXVECTOR3 Project(grid_t cell, const camera_setting_t& c) {
    const renderer::orbit_camera_t orbit{c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
    D3DXVECTOR3 p;
    renderer::project_to_screen(&p, battle_->grid()->cell_to_world(cell, true), orbit, D3DXVECTOR3(0, 0, 0));
    return p;
  }
  system_t* battle_ = nullptr;
};

TEST_F(TargetCamera, TheFramingStartsFromTheStoredCameraAndLiftsTheFirstRowForAFarReach) {
  Member(1);
  Member(2);
  ASSERT_TRUE(port_initialize(12, 5));
  battle_ = Battle();
  ASSERT_NE(battle_, nullptr);
  const box_t enemies = battle_->grid()->extent[side_enemy];
  ASSERT_EQ(enemies, (box_t{10001, 0, 10003, 2}));

  const struct {
    int focus;  // the larger of the reach and the near depth - 1
    float target_x;
    bool first_row_on_screen;
  } cases[] = {{1, -12.410f, true}, {3, -27.410f, false}};
  for (const auto& c : cases) {
    // The camera in force as a screen left it: looking down from farther away.
    battle_->scene.camera.pitch = 1.553343f;
    battle_->scene.camera.distance = 40.0f;
    auto token = battle_->hold_camera_focus(c.focus);
    const camera_setting_t framed = battle_->framing_camera(2);
    EXPECT_NEAR(framed.target_x, c.target_x, 1e-2f) << c.focus;
    EXPECT_NEAR(framed.target_z, 2.0f, 1e-3f) << c.focus;
    EXPECT_NEAR(framed.yaw, 30.0f * 3.14159265f / 180.0f, 1e-5f) << c.focus;
    EXPECT_NEAR(framed.pitch, 1.553343f, 1e-6f) << c.focus;
    EXPECT_NEAR(framed.distance, std::sqrt(18.0f * 18.0f * 1.5f), 1e-3f) << c.focus;
    // The focus column's last row on the left edge.
    const D3DXVECTOR3 aim = Project({enemies.x0 + c.focus + 1, enemies.y1}, framed);
    EXPECT_NEAR(aim.x, 0.0f, 0.5f) << c.focus;
    // The first row's nearest cell: on screen for a reach of one, above the top for three.
    const D3DXVECTOR3 first = Project({enemies.x0, enemies.y0}, framed);
    EXPECT_EQ(first.y >= 0.0f && first.y < 576.0f, c.first_row_on_screen) << c.focus << " y " << first.y;
    // Then the first row's next cell, also within reach, is still on screen.
    if (!c.first_row_on_screen) {
      const D3DXVECTOR3 next = Project({enemies.x0 + 1, enemies.y0}, framed);
      EXPECT_TRUE(next.y >= 0.0f && next.y < 576.0f && next.x >= 0.0f && next.x < 1024.0f);
    }
    token.reset();
  }
  // The default view keeps the stored camera's angle and distance.
  const camera_setting_t plain = battle_->default_camera();
  EXPECT_NEAR(plain.pitch, 20.0f * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_FLOAT_EQ(plain.distance, 18.0f);
  port_release(0);
}

}  // namespace
