// The field scene's view rules: the environment file's name, the view angle on narrow
// screens, the mip filter, the debug camera's keys and the camera line of the overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "field/field_view_rules.h"

namespace {

using namespace velmora::field;
using velmora::renderer::orbit_camera_t;

TEST(FieldViewRules, EnvironmentFileNameReplacesTheLastExtensionOfTheFileName) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"mesh\\map\\stage01.x", "mesh\\map\\stage01_env.txt"},
      {"mesh/map/stage01", "mesh/map/stage01_env.txt"},
      {"stage.old.x", "stage.old_env.txt"},
      {"maps.v2/stage", "maps.v2/stage_env.txt"},  // a dot in a folder is no extension
      {"maps.v2\\stage", "maps.v2\\stage_env.txt"},
      {"", "_env.txt"},
      {nullptr, "_env.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(environment_file_name(c.path), c.name) << (c.path ? c.path : "null");
}

TEST(FieldViewRules, ViewAngleWidensOnlyBelowSixteenByNine) {
  EXPECT_FLOAT_EQ(widened_view_angle(0.5f, 4.0f / 3.0f), 0.5f * 1.7777778f / (4.0f / 3.0f));
  EXPECT_NEAR(widened_view_angle(0.5f, 4.0f / 3.0f) / 0.5f, 1.3333333f, 1e-6);
  EXPECT_FLOAT_EQ(widened_view_angle(0.5f, 1.6f), 0.5f * 1.7777778f / 1.6f);
  EXPECT_FLOAT_EQ(widened_view_angle(0.5f, 1.7777778f), 0.5f);
  EXPECT_FLOAT_EQ(widened_view_angle(0.5f, 1024.0f / 576.0f), 0.5f);
  EXPECT_FLOAT_EQ(widened_view_angle(0.5f, 21.0f / 9.0f), 0.5f);
}

TEST(FieldViewRules, MipFilterFollowsTheMinificationFilter) {
  const struct {
    DWORD min;
    bool mipmapping;
    DWORD mip;
  } cases[] = {
      {D3DTEXF_NONE, true, D3DTEXF_NONE},          {D3DTEXF_POINT, true, D3DTEXF_NONE},
      {D3DTEXF_LINEAR, true, D3DTEXF_POINT},       {D3DTEXF_ANISOTROPIC, true, D3DTEXF_LINEAR},
      {D3DTEXF_ANISOTROPIC, false, D3DTEXF_NONE},  {D3DTEXF_LINEAR, false, D3DTEXF_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(mip_filter_for(c.min, c.mipmapping), c.mip) << c.min << " " << c.mipmapping;
}

class DebugCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora::renderer::picking_cache_t& c = velmora::renderer::picking_cache();
    c.viewport = {0, 0, 1024, 576, 0.0f, 1.0f};
    D3DXMatrixPerspectiveFovLH(&c.projection, 0.8f, 1024.0f / 576.0f, 1.0f, 1000.0f);
    D3DXMatrixIdentity(&c.world);
    const D3DXVECTOR3 eye = velmora::renderer::eye_position(camera_), at(camera_.x, camera_.y, camera_.z), up(0, 1, 0);
    D3DXMatrixLookAtLH(&c.view, &eye, &at, &up);
  }
  void Step(const debug_keys_t& keys, float dt = 0.5f) { step_debug_camera(offset_, keys, dt, camera_, zero_); }

  orbit_camera_t camera_{0, 0, 0, 0, 0.5f, 40};
  D3DXVECTOR3 zero_{0, 0, 0};
  std::unique_ptr<debug_offset_t> offset_;
};

TEST_F(DebugCamera, NothingWithoutAOrEOrWithOppositeKeysOnly) {
  debug_keys_t keys;
  keys.left = keys.page_up = true;
  Step(keys);  // neither A nor E
  EXPECT_FALSE(offset_);
  keys = {};
  keys.target = keys.left = keys.right = true;
  Step(keys);
  keys.up = keys.down = keys.page_up = keys.page_down = true;
  Step(keys);
  EXPECT_FALSE(offset_) << "a pressed pair of opposites counts as neither";
}

TEST_F(DebugCamera, TargetMovesAlongTheGroundTowardTheScreenDirection) {
  debug_keys_t keys;
  keys.target = keys.right = true;
  Step(keys);
  ASSERT_TRUE(offset_);
  // Yaw 0 looks along +Z: screen right is +X, the target stays on its plane.
  EXPECT_GT(offset_->x, 0.0f);
  EXPECT_NEAR(offset_->z, 0.0f, 1e-3);
  EXPECT_EQ(offset_->y, 0.0f);
  offset_.reset();
  keys = {};
  keys.target = keys.down = true;  // screen down comes toward the eye: -Z
  Step(keys);
  ASSERT_TRUE(offset_);
  EXPECT_NEAR(offset_->x, 0.0f, 1e-3);
  EXPECT_LT(offset_->z, 0.0f);
  keys = {};
  keys.target = keys.page_up = true;
  Step(keys, 0.25f);
  EXPECT_FLOAT_EQ(offset_->y, 15 * 0.25f);
  EXPECT_TRUE(offset_->eye_zero());
}

TEST_F(DebugCamera, EyeTurnsWrapsClampsAndZooms) {
  debug_keys_t keys;
  keys.eye = keys.right = true;
  Step(keys, 2.0f);  // yaw 4 wraps to 4 - 2 pi
  ASSERT_TRUE(offset_);
  EXPECT_NEAR(offset_->yaw, 4.0f - 2 * 3.14159265f, 1e-5);
  keys = {};
  keys.eye = keys.up = true;
  Step(keys, 1.0f);  // 0.5 + 2 is clamped to a quarter turn
  EXPECT_NEAR(camera_.pitch + offset_->pitch, 1.5707946f, 1e-6);
  keys = {};
  keys.eye = keys.page_up = true;
  Step(keys, 0.1f);  // d 40: step sqrt(40) x 10 x 0.1
  EXPECT_NEAR(camera_.distance + offset_->distance, 40.0f - std::sqrt(40.0f), 1e-4);
  Step(keys, 10.0f);
  EXPECT_NEAR(camera_.distance + offset_->distance, 0.1f, 1e-5) << "never below 0.1";
  keys = {};
  keys.eye = keys.page_down = true;
  Step(keys, 1000.0f);
  EXPECT_NEAR(camera_.distance + offset_->distance, 1000.0f, 1e-3) << "never above 1000";
  EXPECT_TRUE(offset_->target_zero());
}

TEST_F(DebugCamera, HomeResetsThePartOfItsKeyOrDropsTheRecord) {
  debug_keys_t move;
  move.target = move.page_up = true;
  debug_keys_t home_a;
  home_a.target = home_a.home = true;
  Step(move);
  ASSERT_TRUE(offset_);
  Step(home_a);
  EXPECT_FALSE(offset_) << "only the target was moved: the record goes";

  debug_keys_t turn;
  turn.eye = turn.left = true;
  Step(move);
  Step(turn);
  Step(home_a);
  ASSERT_TRUE(offset_);
  EXPECT_TRUE(offset_->target_zero());
  EXPECT_FALSE(offset_->eye_zero());
  debug_keys_t home_e;
  home_e.eye = home_e.home = true;
  Step(move);
  Step(home_e);  // both parts moved: E zeroes the eye part
  ASSERT_TRUE(offset_);
  EXPECT_TRUE(offset_->eye_zero());
  EXPECT_FALSE(offset_->target_zero());
  Step(home_e);  // the target part still moved: the record stays
  ASSERT_TRUE(offset_);
  Step(home_a);  // the eye part is zero: the record goes
  EXPECT_FALSE(offset_);
  Step(turn);
  Step(home_e);  // only the eye was turned: the record goes
  EXPECT_FALSE(offset_);

  Step(move);
  Step(turn);
  debug_keys_t both = home_a;
  both.eye = true;
  both.left = true;  // Home takes the whole frame: the arrow does nothing
  Step(both);
  EXPECT_FALSE(offset_);
  Step(home_a);  // Home without a record does nothing
  EXPECT_FALSE(offset_);
}

TEST(FieldCameraLine, PlainOffsetAndDebugForms) {
  const orbit_camera_t camera{1, 2, 3, 0.5f, 0.25f, 40};
  const D3DXVECTOR3 zero(0, 0, 0), look(0, 1.5f, 0);
  EXPECT_EQ(camera_line(camera, zero), "eye(28.6479,14.3239,40) at(1,2,3)");
  EXPECT_EQ(camera_line(camera, look), "eye(28.6479,14.3239,40) at((1,3.5,3)=(1,2,3)+(0,1.5,0))");
  EXPECT_EQ(debug_camera_line(camera, look, nullptr), camera_line(camera, look));
  debug_offset_t offset;
  offset.x = 2;
  offset.distance = -10;
  EXPECT_EQ(debug_camera_line(camera, look, &offset),
            "eye(28.6479,14.3239,30) at(3,3.5,3) = org(eye(28.6479,14.3239,40) at((1,3.5,3)=(1,2,3)+(0,1.5,0)))"
            " + dbg(eye(0,0,-10) at(2,0,0))");
}

}  // namespace
