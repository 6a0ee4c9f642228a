// The battle scene over the demo's field "field01": the row's camera over the map's
// settings, the hidden map model without a background model, the ground strip's copies
// with their mirroring, and the strip following the camera by whole tiles. Fixture rows in
// place of the demo's row reach the background's pitch and Z offset, the tile z and the
// second strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "battle/battle_renderables.h"
#include "battle/battle_port.h"
#include "battle_fixture.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_scene_fixture.h"

namespace {

class BattleGround : public FieldSceneTest {
 protected:
  static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  // A btField row for the demo map "field01" that keeps the map's camera and the model's
  // width; the tests set the columns they look at.
  static velmora::field_row_t Row() {
    velmora::field_row_t row{};
    std::strcpy(row.name, "field01");
    row.copies = 1;
    row.angle1 = row.angle2 = row.distance = kNone;
    row.spacing = row.mirror_offset = kNone;
    row.rotation_x = row.translation_z = kNone;
    return row;
  }
  // The row stands in for the demo's btField table.
  static void UseRow(const velmora::field_row_t& row) {
    velmora::g_btField.rows = {row};
    velmora::g_btField.reload = false;
  }
};

TEST_F(BattleGround, TheRowsCameraTheHiddenMapModelAndTheMirroredStrip) {
  ResizeBackBuffer(256, 144);
  velmora::battle::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load("field01")) << LogText();
  // The row's angles and distance (0, 45, 40) win over the map file's camera (30, 20, 18).
  EXPECT_FLOAT_EQ(scene.stored_camera.yaw, 0.0f);
  EXPECT_FLOAT_EQ(scene.stored_camera.pitch, 45 * 0.017453292f);
  EXPECT_FLOAT_EQ(scene.stored_camera.distance, 40.0f);
  EXPECT_FLOAT_EQ(scene.reference_fog_start, 60.0f);
  EXPECT_FLOAT_EQ(scene.reference_fog_end, 220.0f);
  // field01 names no background model: the map's own model is scaled to nothing.
  ASSERT_TRUE(scene.map && scene.map->model);
  EXPECT_EQ(scene.map->model->modelMatrix._11, 0.0f);
  EXPECT_EQ(scene.map->model->modelMatrix._22, 0.0f);
  // Three copies of the 40-wide ground, at -1, 0 and 1; the odd ones mirrored.
  ASSERT_EQ(scene.ground.size(), 3u);
  EXPECT_FLOAT_EQ(scene.tile_width, 40.0f);
  EXPECT_TRUE(scene.mirror);
  EXPECT_FALSE(scene.second);
  const struct {
    bool mirrored;
    float x;
  } at_load[] = {{true, -40}, {false, 0}, {true, 40}};
  for (int i = 0; i < 3; ++i) {
    const CModel* model = scene.ground[i]->model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->IsMirrored(), at_load[i].mirrored) << i;
    EXPECT_FLOAT_EQ(model->modelMatrix._41, at_load[i].x) << i;
    EXPECT_FLOAT_EQ(model->modelMatrix._11, at_load[i].mirrored ? -1.0f : 1.0f) << i;
  }
  // The camera 1.5 tiles along: the centre is copy 2 (ties to even), the copies stand at
  // 1, 2 and 3, the odd ones mirrored; the map model travels with the target.
  scene.camera.target_x = 60.0f;
  scene.render_scene();
  EXPECT_EQ(scene.centre_index, 2);
  const struct {
    bool mirrored;
    float x;
  } moved[] = {{true, 40}, {false, 80}, {true, 120}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.ground[i]->model->IsMirrored(), moved[i].mirrored) << i;
    EXPECT_FLOAT_EQ(scene.ground[i]->model->modelMatrix._41, moved[i].x) << i;
  }
  EXPECT_FLOAT_EQ(scene.map->model->modelMatrix._41, 60.0f);
  scene.camera.target_x = 100.0f;  // 2.5 tiles: still 2
  scene.render_scene();
  EXPECT_EQ(scene.centre_index, 2);
}

TEST_F(BattleGround, TheEscapesRunOffShiftsTheStripByItsDistanceInTheNextFrame) {
  ResizeBackBuffer(256, 144);
  velmora::battle::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load("field01")) << LogText();
  scene.render_scene();
  ASSERT_EQ(scene.centre_index, 0);
  scene.shift_scenery(0.0f);  // no run-off: the strip stays placed
  EXPECT_EQ(scene.centre_index, 0);
  // A run of 100 with the camera standing still: the strip's origin moves on by 100, the
  // copy under the camera is now number round(100 / 40) = 2, and the copies 1, 2 and 3 stand
  // at i x 40 - 100, the odd ones mirrored.
  scene.shift_scenery(100.0f);
  EXPECT_FLOAT_EQ(scene.base, 100.0f);
  scene.render_scene();
  EXPECT_EQ(scene.centre_index, 2);
  const struct {
    bool mirrored;
    float x;
  } shifted[] = {{true, -60}, {false, -20}, {true, 20}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(scene.ground[i]->model->IsMirrored(), shifted[i].mirrored) << i;
    EXPECT_FLOAT_EQ(scene.ground[i]->model->modelMatrix._41, shifted[i].x) << i;
  }
  // Another 80: 180 / 40 = 4.5 rounds to the even 4, whose copy stands at 4 x 40 - 180.
  scene.shift_scenery(80.0f);
  scene.render_scene();
  EXPECT_EQ(scene.centre_index, 4);
  EXPECT_FLOAT_EQ(scene.ground[1]->model->modelMatrix._41, -20.0f);
}

TEST_F(BattleGround, ALaterLoadTakesTheNewFieldsCameraAndFogNotTheCameraInForce) {
  ResizeBackBuffer(256, 144);
  velmora::battle::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load("field01"));
  scene.camera.yaw = 2.0f;
  scene.camera.distance = 90.0f;
  scene.fog_end = 999.0f;
  scene.setup_view();  // the moved camera and lifted fog go into the settings
  ASSERT_FLOAT_EQ(scene.settings.camera.distance, 90.0f);
  ASSERT_TRUE(scene.load("field01"));
  EXPECT_FLOAT_EQ(scene.stored_camera.yaw, 0.0f);
  EXPECT_FLOAT_EQ(scene.stored_camera.distance, 40.0f);
  EXPECT_FLOAT_EQ(scene.camera.distance, 40.0f);
  EXPECT_FLOAT_EQ(scene.reference_fog_end, 220.0f);
  EXPECT_FLOAT_EQ(scene.loaded_settings.camera.distance, 40.0f);
}

// The background's matrix: identity with a background model, a zero scale without one,
// then the row's pitch about X and after it the Z offset (not turned by the pitch).
TEST_F(BattleGround, TheBackgroundTakesTheRowsPitchThenItsZOffset) {
  const float c30 = std::cos(30 * 0.017453292f), s30 = std::sin(30 * 0.017453292f);
  const struct {
    const char* mesh;
    float pitch, z_offset;
    float m[4][4];  // the background matrix expected
  } cases[] = {
      {"field01", kNone, kNone, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
      {"", kNone, kNone, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},
      {"field01", 30, kNone, {{1, 0, 0, 0}, {0, c30, s30, 0}, {0, -s30, c30, 0}, {0, 0, 0, 1}}},
      {"field01", kNone, -7, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -7, 1}}},
      {"field01", 30, 12, {{1, 0, 0, 0}, {0, c30, s30, 0}, {0, -s30, c30, 0}, {0, 0, 12, 1}}},
      {"field01", 90, 12, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 12, 1}}},
      // Without a background model the pitch turns nothing, the offset still moves it.
      {"", 30, 12, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 12, 1}}},
  };
  ResizeBackBuffer(256, 144);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string("mesh \"") + k.mesh + "\" pitch " + std::to_string(k.pitch) + " z offset " +
                 std::to_string(k.z_offset));
    velmora::field_row_t row = Row();
    std::strcpy(row.mesh, k.mesh);
    row.rotation_x = k.pitch;
    row.translation_z = k.z_offset;
    UseRow(row);
    velmora::battle::renderables_t scene(nullptr, false);
    ASSERT_TRUE(scene.load("field01")) << LogText();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(scene.background_matrix.m[r][c], k.m[r][c], 1e-6f) << r << c;
    ASSERT_TRUE(scene.map && scene.map->model);
    // Without a background model the map's model is hidden from the load on: the zero
    // scale alone, before any frame.
    if (!*k.mesh) {
      EXPECT_EQ(scene.map->model->modelMatrix._11, 0.0f);
      EXPECT_EQ(scene.map->model->modelMatrix._33, 0.0f);
      EXPECT_EQ(scene.map->model->modelMatrix._43, 0.0f);
    }
    // A frame carries the background with the camera target, after its own turn and move:
    // the background's up axis goes where the pitch turns it, its origin to the target
    // moved by the offset along Z.
    scene.camera.target_x = 3, scene.camera.target_y = 2, scene.camera.target_z = -4;
    scene.render_scene();
    const D3DXMATRIX& m = scene.map->model->modelMatrix;
    const D3DXVECTOR3 origin(0, 0, 0), up(0, 1, 0);
    D3DXVECTOR3 o, u;
    D3DXVec3TransformCoord(&o, &origin, &m);
    D3DXVec3TransformCoord(&u, &up, &m);
    const float z_offset = std::isnan(k.z_offset) ? 0.0f : k.z_offset;
    EXPECT_NEAR(o.x, 3, 1e-5f);
    EXPECT_NEAR(o.y, 2, 1e-5f);
    EXPECT_NEAR(o.z, -4 + z_offset, 1e-5f);
    EXPECT_NEAR(u.y - o.y, k.m[1][1], 1e-5f);
    EXPECT_NEAR(u.z - o.z, k.m[1][2], 1e-5f);
  }
}

// The second strip: the row's second model in as many copies as the ground, at the same
// places and tile z, never mirrored, and following the camera with the ground.
TEST_F(BattleGround, TheSecondStripStandsWithTheGroundNeverMirrored) {
  ResizeBackBuffer(256, 144);
  velmora::field_row_t row = Row();
  row.flags = 1;            // mirror the ground's odd copies
  row.copies = 4;           // five copies: an even count gets its lowest bit on
  row.z = 5;                // both strips stand at z 5
  row.spacing = 50;         // not the model's 40
  row.mirror_offset = 7;    // a mirrored ground copy stands 7 further along
  std::strcpy(row.extra_mesh, "field01");
  UseRow(row);
  velmora::battle::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load("field01")) << LogText();
  EXPECT_FLOAT_EQ(scene.tile_z, 5.0f);
  ASSERT_EQ(scene.ground.size(), 5u);
  ASSERT_TRUE(scene.second);
  ASSERT_EQ(scene.second->size(), 5u);
  // centre: the index of the copy under the camera; index i of a strip stands at
  // centre - 2 + i.
  const auto check = [&](int centre) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE("centre " + std::to_string(centre) + " copy " + std::to_string(i));
      const int index = centre - 2 + i;
      const bool odd = index % 2 != 0;
      const CModel* ground = scene.ground[i]->model;
      const CModel* second = (*scene.second)[i]->model;
      ASSERT_TRUE(ground && second);
      EXPECT_EQ(ground->IsMirrored(), odd);
      EXPECT_FLOAT_EQ(ground->modelMatrix._11, odd ? -1.0f : 1.0f);
      EXPECT_FLOAT_EQ(ground->modelMatrix._41, index * 50.0f + (odd ? 7.0f : 0.0f));
      EXPECT_FLOAT_EQ(ground->modelMatrix._43, 5.0f);
      EXPECT_FALSE(second->IsMirrored());
      EXPECT_FLOAT_EQ(second->modelMatrix._11, 1.0f);
      EXPECT_FLOAT_EQ(second->modelMatrix._41, index * 50.0f);
      EXPECT_FLOAT_EQ(second->modelMatrix._42, 0.0f);
      EXPECT_FLOAT_EQ(second->modelMatrix._43, 5.0f);
    }
  };
  check(0);
  scene.camera.target_x = 130.0f;  // 2.6 tiles of 50: copy 3 is under the camera
  scene.render_scene();
  EXPECT_EQ(scene.centre_index, 3);
  check(3);
  // A second load of a row without a second model drops the strip.
  UseRow(Row());
  ASSERT_TRUE(scene.load("field01")) << LogText();
  EXPECT_FALSE(scene.second);
  EXPECT_EQ(scene.ground.size(), 1u);
}

// A second model that does not load leaves the second strip empty; the ground stands.
TEST_F(BattleGround, ASecondModelThatDoesNotLoadLeavesItsStripEmpty) {
  ResizeBackBuffer(256, 144);
  velmora::field_row_t row = Row();
  row.copies = 3;
  std::strcpy(row.extra_mesh, "nomodel");
  UseRow(row);
  velmora::battle::renderables_t scene(nullptr, false);
  ASSERT_TRUE(scene.load("field01")) << LogText();
  EXPECT_EQ(scene.ground.size(), 3u);
  EXPECT_TRUE(!scene.second || scene.second->empty());
  scene.camera.target_x = 100.0f;
  scene.render_scene();  // places the ground alone
  EXPECT_EQ(scene.centre_index, 2);
}

TEST_F(BattleGround, AnUnknownOrUnsafeFieldLoadsNothing) {
  velmora::battle::renderables_t scene(nullptr, false);
  EXPECT_FALSE(scene.load("nomap"));  // the default row, but no such model
  EXPECT_FALSE(scene.load("../field01"));
  EXPECT_FALSE(scene.loaded);
  EXPECT_TRUE(scene.ground.empty());
  EXPECT_EQ(scene.map, nullptr);
}

// The running battle: its scene stands on the group's field, the overlay shows the field
// camera while the battle lives, and the escape's run-off reaches the scene's strip.
class BattleOnItsField : public BattleFixture {};

TEST_F(BattleOnItsField, TheOverlayShowsTheCameraAndTheRunOffShiftsTheStrip) {
  using namespace velmora;
  PutGroup(60, {A(1, "field01"), A(7, 3, 2, A(1, 0, 0)), A(8, A(1, 257))});
  Member(1);
  ASSERT_TRUE(battle::port_initialize(60, 1));
  battle::system_t* b = Battle();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->scene.loaded);
  ASSERT_EQ(b->scene.ground.size(), 3u);
  ASSERT_TRUE(b->debug_.gather_lines());
  bool shown = false;
  for (const auto& line : b->debug_.lines()) shown |= std::string(line) == b->scene.camera_line();
  EXPECT_TRUE(shown) << b->scene.camera_line();
  EXPECT_EQ(b->scene.camera_line().rfind("eye(0,45,40) at(", 0), 0u) << b->scene.camera_line();
  b->shift_scenery(100.0f);
  EXPECT_FLOAT_EQ(b->scene.base, 100.0f);
  EXPECT_EQ(b->scene.centre_index, velmora::battle::renderables_t::kNoCentre);
}

}  // namespace
