// The target screen's enemy-side camera in the demo's first battle (field01's battle
// camera: looking along the grid, 40 away): the framing starts from the battle's stored
// camera, whatever the camera in force has been moved to, and puts the focus column's last
// row on the left edge; a near reach and a far one both keep the whole enemy block in view.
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

TEST_F(TargetCamera, TheFramingStartsFromTheStoredCameraAndKeepsTheEnemyBlockInViewForAFarReach) {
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
  } cases[] = {{1, 0.472f}, {3, -14.528f}};
  for (const auto& c : cases) {
    // The camera in force as a screen left it: looking down from farther away.
    battle_->scene.camera.pitch = 1.553343f;
    battle_->scene.camera.distance = 40.0f;
    auto token = battle_->hold_camera_focus(c.focus);
    const camera_setting_t framed = battle_->framing_camera(2);
    EXPECT_NEAR(framed.target_x, c.target_x, 1e-2f) << c.focus;
    EXPECT_NEAR(framed.target_z, 2.0f, 1e-3f) << c.focus;
    EXPECT_NEAR(framed.yaw, 0.0f, 1e-6f) << c.focus;
    EXPECT_NEAR(framed.pitch, 1.553343f, 1e-6f) << c.focus;
    EXPECT_NEAR(framed.distance, std::sqrt(40.0f * 40.0f * 1.5f), 1e-3f) << c.focus;
    // The focus column's last row on the left edge.
    const D3DXVECTOR3 aim = Project({enemies.x0 + c.focus + 1, enemies.y1}, framed);
    EXPECT_NEAR(aim.x, 0.0f, 0.5f) << c.focus;
    // Every enemy cell on screen, the first column right of the later ones and the first
    // row above the later ones (the view looks along the grid, not across it).
    for (int y = enemies.y0; y <= enemies.y1; ++y)
      for (int x = enemies.x0; x <= enemies.x1; ++x) {
        const D3DXVECTOR3 p = Project({x, y}, framed);
        EXPECT_TRUE(p.x >= 0.0f && p.x < 1024.0f && p.y >= 0.0f && p.y < 576.0f)
            << c.focus << " cell " << x << "," << y << " at " << p.x << "," << p.y;
        if (x > enemies.x0) {
          EXPECT_LT(p.x, Project({x - 1, y}, framed).x) << c.focus << " cell " << x << "," << y;
        }
        if (y > enemies.y0) {
          EXPECT_GT(p.y, Project({x, y - 1}, framed).y) << c.focus << " cell " << x << "," << y;
        }
      }
    token.reset();
  }
  // The default view keeps the stored camera's angle and distance.
  const camera_setting_t plain = battle_->default_camera();
  EXPECT_NEAR(plain.pitch, 45.0f * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_FLOAT_EQ(plain.distance, 40.0f);
  port_release(0);
}

}  // namespace
