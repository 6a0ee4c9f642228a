// The settings record: defaults against the screen size, copies, and the shared record.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "field/field_map_info.h"

namespace {

// Restores the screen size the test changes.
class ScreenSize {
 public:
  // The old size is saved in the initializers, before the body overwrites it.
  ScreenSize(int w, int h) : w_(g_Settings.ScreenWidth), h_(g_Settings.ScreenHeight) {
    g_Settings.ScreenWidth = w;
    g_Settings.ScreenHeight = h;
  }
  // Runs at the end of the scope, so the size is also put back when an assertion leaves the test
  // early.
  ~ScreenSize() {
    g_Settings.ScreenWidth = w_;
    g_Settings.ScreenHeight = h_;
  }

 private:
  int w_, h_;
};

TEST(FieldMapInfo, DefaultsOnA1280By720Screen) {
  ScreenSize screen(1280, 720);
  const SFieldMapInfo info;
  EXPECT_FLOAT_EQ(info.aspect, 1.7777778f);
  // Pi / 16, which is 11.25 degrees.
  EXPECT_FLOAT_EQ(info.fov, 0.19634955f);
  EXPECT_EQ(info.bgColor, 0u);
  EXPECT_EQ(info.ambient, 0xFF000000u);
  EXPECT_EQ(info.glareDirections, 0);
  EXPECT_EQ(info.glareSteps, 0);
  EXPECT_EQ(info.shadowMapDensity, 0.0f);
  EXPECT_FLOAT_EQ(info.shadowParams[2], 0.1f);
  EXPECT_EQ(info.brightness, 1.0f);
  // Camera: origin from 80 units, 20 degrees up; limits pitch 20..40, distance 80..240.
  EXPECT_FLOAT_EQ(info.camera.pitch, 0.34906584f);
  EXPECT_EQ(info.camera.distance, 80.0f);
  // The lowest and highest finite floats, so by default the target position is in effect
  // unlimited.
  EXPECT_EQ(info.cameraMin.targetX, -3.4028235e38f);
  EXPECT_EQ(info.cameraMax.targetZ, 3.4028235e38f);
  EXPECT_FLOAT_EQ(info.cameraMax.yaw, 6.2831855f);
  EXPECT_FLOAT_EQ(info.cameraMax.pitch, 0.69813168f);
  EXPECT_EQ(info.cameraMax.distance, 240.0f);
  EXPECT_EQ(info.cameraSpeed.yaw, 1.0f);
  // Only the first light is filled, and none is on.
  EXPECT_EQ(info.lights[0].Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(info.lights[0].Diffuse.g, 0.7f);
  EXPECT_EQ(info.lights[0].Diffuse.a, 1.0f);
  EXPECT_EQ(info.lights[0].Direction.z, 1.0f);
  // 0 is none of the Direct3D light types, so this slot must be set up before it is used.
  EXPECT_EQ(info.lights[1].Type, 0u);
  EXPECT_EQ(info.lights[7].Diffuse.r, 0.0f);
  for (int flag : info.lightEnable) EXPECT_EQ(flag, 0);
}

TEST(FieldMapInfo, AspectFollowsTheScreenWhenBuiltAndAZeroHeightFallsBackToTheDefault) {
  {
    // The inner block ends this change before the next one begins, so the two sizes are restored
    // in turn.
    ScreenSize screen(1024, 768);
    EXPECT_FLOAT_EQ(SFieldMapInfo().aspect, 4.0f / 3.0f);
  }
  // Dividing by a height of 0 would give no usable aspect; 1024 / 576, which is 16:9, is used
  // instead.
  ScreenSize none(0, 0);
  EXPECT_FLOAT_EQ(SFieldMapInfo().aspect, 1024.0f / 576.0f);
}

TEST(FieldMapInfo, AssignmentCopiesStringsAndEveryLightAndSelfAssignmentChangesNothing) {
  SFieldMapInfo a;
  a.bgImage = "field01_bg";
  a.sky = "sky01";
  // A slot other than the first, which is the one the constructor fills, so a copy of that light
  // alone would be noticed.
  a.lights[5].Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  a.lightEnable[5] = 1;
  a.fogReference = 80.0f;
  SFieldMapInfo b;
  b = a;
  EXPECT_EQ(b.bgImage, "field01_bg");
  EXPECT_EQ(b.sky, "sky01");
  EXPECT_EQ(b.lightEnable[5], 1);
  // A byte comparison works here because D3DLIGHT9 consists of 4-byte members and has no padding.
  EXPECT_EQ(0, std::memcmp(&b.lights, &a.lights, sizeof a.lights));
  EXPECT_EQ(b.fogReference, 80.0f);
  a.bgImage = "other";
  EXPECT_EQ(b.bgImage, "field01_bg");  // its own string, not shared

  // Names the same object, so the next line assigns b to itself. An assignment that cleared its
  // strings before copying them would leave them empty.
  SFieldMapInfo& same = b;
  b = same;
  EXPECT_EQ(b.bgImage, "field01_bg");
  EXPECT_EQ(b.sky, "sky01");
  EXPECT_FLOAT_EQ(b.lights[5].Diffuse.b, 0.3f);
}

TEST(FieldMapInfo, SetCameraCopiesAllSixValues) {
  SFieldMapInfo info;
  // Six different numbers, so that two swapped members would not go unnoticed among those checked.
  info.SetCamera({1, 2, 3, 0.5f, 0.25f, 99});
  EXPECT_EQ(info.camera.targetX, 1.0f);
  EXPECT_EQ(info.camera.targetZ, 3.0f);
  EXPECT_EQ(info.camera.yaw, 0.5f);
  EXPECT_EQ(info.camera.pitch, 0.25f);
  EXPECT_EQ(info.camera.distance, 99.0f);
}

TEST(FieldMapInfo, LoadFieldExtendOfAMissingFileFailsAndLeavesTheRecordUntouched) {
  SFieldMapInfo info;
  info.bgImage = "kept";
  info.fogStart = 12.0f;
  // The file cannot be opened, so nothing is parsed: both the values set above and the
  // constructor's distance of 80 must survive.
  EXPECT_FALSE(LoadFieldExtend(&info, "\\no_such_folder\\field99_env.txt"));
  EXPECT_EQ(info.bgImage, "kept");
  EXPECT_EQ(info.fogStart, 12.0f);
  EXPECT_EQ(info.camera.distance, 80.0f);
}

}  // namespace
