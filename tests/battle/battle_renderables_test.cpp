// The battle scene over the demo's field "field01": the row's camera over the map's
// settings, the hidden map model without a background model, the ground strip's copies
// with their mirroring, and the strip following the camera by whole tiles.
#include <gtest/gtest.h>

#include "battle/battle_renderables.h"
#include "battle/battle_port.h"
#include "battle_fixture.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_scene_fixture.h"

namespace {

class BattleGround : public FieldSceneTest {};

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
