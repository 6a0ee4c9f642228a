// What the party's command screens show of the demo's first battle (group 12 on field01):
// the camera looks along the grid, so the party's cells stand right of the centre, the
// enemy block left of it, and every one of them in front of the camera and inside the
// frame: on the unit screen (the camera stands back and a little toward the enemies) the
// whole block, on the verb screen (the default placement) its near column.
#include <gtest/gtest.h>

#include <string>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/input/pc_command_phase.h"
#include "framework/renderer/picking.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class DemoBattleView : public RunningBattleFixture {
 protected:
  // Frames until the camera in force stops moving (the screens' glides are over).
  camera_setting_t Settled(system_t* b) {
    camera_setting_t last = b->scene.camera;
    for (int i = 0; i < 600; ++i) {
      Frame(b);
      const camera_setting_t& c = b->scene.camera;
      if (c.target_x == last.target_x && c.target_z == last.target_z && c.distance == last.distance &&
          c.yaw == last.yaw && c.pitch == last.pitch)
        return c;
      last = c;
    }
    ADD_FAILURE() << "the camera never settled";
    return last;
  }

  // Where a cell's world position lands in the 1024 x 576 frame.
  static D3DXVECTOR3 Project(system_t* b, grid_t cell, const camera_setting_t& c) {
    const renderer::orbit_camera_t orbit{c.target_x, c.target_y, c.target_z, c.yaw, c.pitch, c.distance};
    D3DXVECTOR3 p;
    renderer::project_to_screen(&p, b->grid()->cell_to_world(cell, true), orbit, D3DXVECTOR3(0, 0, 0));
    return p;
  }

  // The party's cells in the right half, the enemy cells of the first `columns` columns in
  // the left half, all inside the frame and in front of the camera.
  void ExpectBothSides(system_t* b, const camera_setting_t& c, int columns, const std::string& screen) {
    const auto inside = [](const D3DXVECTOR3& p) {
      return p.z > 0.0f && p.z < 1.0f && p.x >= 0.0f && p.x < 1024.0f && p.y >= 0.0f && p.y < 576.0f;
    };
    const auto party = b->units()->living_party();
    ASSERT_FALSE(party.empty());
    for (const auto& unit : party) {
      const grid_t cell{unit->cell_box.x0, unit->cell_box.y0};
      const D3DXVECTOR3 p = Project(b, cell, c);
      EXPECT_TRUE(inside(p) && p.x > 512.0f)
          << screen << ": party cell " << cell.x << "," << cell.y << " at " << p.x << "," << p.y << " depth " << p.z;
    }
    const box_t& e = b->grid()->extent[side_enemy];
    for (int x = e.x0; x < e.x0 + columns && x <= e.x1; ++x)
      for (int y = e.y0; y <= e.y1; ++y) {
        const D3DXVECTOR3 p = Project(b, {x, y}, c);
        EXPECT_TRUE(inside(p) && p.x < 512.0f)
            << screen << ": enemy cell " << x << "," << y << " at " << p.x << "," << p.y << " depth " << p.z;
      }
  }
};

TEST_F(DemoBattleView, TheCommandScreensSeeThePartyOnTheRightAndTheEnemiesOnTheLeft) {
  Member(1);
  Member(2);
  system_t* b = StartDemoBattle();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject"));
  camera_setting_t unit_view{};
  {
    // Not held past the battle: the phase leaves its screens through the battle.
    auto phase = std::dynamic_pointer_cast<pc_command_phase_t>(b->current_phase());
    ASSERT_TRUE(phase && phase->current_screen);
    unit_view = phase->current_screen->camera_view();
  }
  const camera_setting_t unit_camera = Settled(b);
  EXPECT_NEAR(unit_camera.target_x, unit_view.target_x, 0.05f);
  EXPECT_NEAR(unit_camera.distance, unit_view.distance, 0.05f);
  ExpectBothSides(b, unit_camera, 1 << 20, "unit screen");

  Press(b, DIK_RETURN);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject>choice_verb"));
  const camera_setting_t verb_camera = Settled(b);
  EXPECT_NEAR(verb_camera.target_x, b->default_camera().target_x, 0.05f);
  ExpectBothSides(b, verb_camera, 1, "verb screen");
  port_release(0);
  b->Release();
}

}  // namespace
