// The camera object: the eye set and read back through distance, pitch and yaw, the follow
// speeds as frames of lag, backup and restore of the field camera, and the lock parameter.
#include <gtest/gtest.h>

#include <cmath>

#include "field/camera_object.h"
#include "field/field_map_info.h"

namespace brosselt {
namespace {

constexpr float kHalfPi = 1.5707964f;

class CameraObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = g_FieldMapInfo; }
  void TearDown() override { g_FieldMapInfo = saved_; }

  SFieldMapInfo saved_;
};

TEST_F(CameraObjectTest, TheEyeRoundTrips) {
  struct Case {
    D3DXVECTOR3 at, eye;
  } cases[] = {
      {{0, 0, 0}, {0, 0, -10}},   {{0, 0, 0}, {10, 0, 0}},    {{1, 2, 3}, {4, 8, -9}},
      {{-5, 1, 7}, {-5, 30, 7.5f}}, {{0, 0, 0}, {-3, -4, 12}}, {{100, 0, -50}, {60, 25, -90}},
  };
  for (const Case& c : cases) {
    CCameraObj camera;
    camera.SetAt(c.at);
    camera.SetPos(c.eye);
    const D3DXVECTOR3 d = c.eye - c.at;
    EXPECT_NEAR(camera.GetZoom(), std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-4f);
    const D3DXVECTOR3 eye = camera.GetPos();
    EXPECT_NEAR(eye.x, c.eye.x, 1e-3f);
    EXPECT_NEAR(eye.y, c.eye.y, 1e-3f);
    EXPECT_NEAR(eye.z, c.eye.z, 1e-3f);
    EXPECT_EQ(camera.GetAngle().z, 0.0f);
  }
}

TEST_F(CameraObjectTest, AnEyeAboveLooksDownAndAnEyeOnTheTargetKeepsTheAngles) {
  CCameraObj camera;
  camera.SetEye(0, 10, 0);
  EXPECT_NEAR(camera.GetAngle().x, kHalfPi, 1e-6f);
  EXPECT_EQ(camera.GetAngle().y, 0.0f);
  EXPECT_FLOAT_EQ(camera.GetZoom(), 10.0f);

  camera.SetAngle(0.5f, 0.25f, 0.0f);  // yaw, pitch, roll
  camera.SetEye(0, 0, 0);
  EXPECT_EQ(camera.GetZoom(), 0.0f);
  EXPECT_EQ(camera.GetAngle(), D3DXVECTOR3(0.25f, 0.5f, 0.0f));
  const D3DXVECTOR3 eye = camera.GetEye();
  EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
}

TEST_F(CameraObjectTest, TheCameraKindLockAndZoom) {
  CCameraObj camera;
  EXPECT_EQ(camera.definition.kind, CCameraObj::kKind);
  EXPECT_EQ(camera.GetLock(), 0);
  camera.SetLock(12);
  EXPECT_EQ(camera.GetLock(), 12);
  EXPECT_EQ(camera.params.size(), 1u);
  camera.SetScale(3, 4, 5);
  camera.SetZoom(40);
  EXPECT_EQ(camera.GetScale(), D3DXVECTOR3(3, 4, 40));
}

TEST_F(CameraObjectTest, SpeedsActAsFramesOfLag) {
  CCameraObj camera;
  camera.SetAt(31, 62, 93);
  camera.SetAngle(0.31f, 0.62f, 0.0f);
  camera.SetZoom(31);
  camera.SetViewOffset(0, 1, 0);

  // At 1 or below every component jumps to the target in the same frame.
  g_FieldMapInfo.camera = SFieldCamera{};
  camera.SetSpeed(1, 0.5f, 0, -3);
  camera.Update(1.0 / 60);
  const SFieldCamera& live = g_FieldMapInfo.camera;
  EXPECT_FLOAT_EQ(live.targetX, 31);
  EXPECT_FLOAT_EQ(live.targetY, 63);
  EXPECT_FLOAT_EQ(live.targetZ, 93);
  EXPECT_FLOAT_EQ(live.yaw, 0.31f);
  EXPECT_FLOAT_EQ(live.pitch, 0.62f);
  EXPECT_FLOAT_EQ(live.distance, 31);

  // A speed of 30 with frames of 1/60 second covers 1/31 of the remaining way per frame.
  g_FieldMapInfo.camera = SFieldCamera{};
  camera.SetViewOffset(0, 0, 0);
  camera.SetSpeed(30, 30, 30, 30);
  camera.Update(1.0 / 60);
  EXPECT_NEAR(live.targetX, 1.0f, 1e-5f);
  EXPECT_NEAR(live.targetY, 2.0f, 1e-5f);
  EXPECT_NEAR(live.distance, 1.0f, 1e-5f);
  EXPECT_NEAR(live.yaw, 0.01f, 1e-6f);
  EXPECT_FLOAT_EQ(g_FieldMapInfo.cameraSpeed.targetY, 30);
  // Two frames' time at once covers 2/32.
  g_FieldMapInfo.camera = SFieldCamera{};
  camera.Update(2.0 / 60);
  EXPECT_NEAR(live.targetX, 31.0f * 2 / 32, 1e-4f);
  // No time: nothing moves.
  camera.Update(0.0);
  EXPECT_NEAR(live.targetX, 31.0f * 2 / 32, 1e-4f);
}

TEST_F(CameraObjectTest, BackupAndRestoreBringTheFieldCameraBack) {
  CCameraObj camera;
  g_FieldMapInfo.camera = SFieldCamera{1, 2, 3, 0.4f, 0.5f, 60};
  g_FieldMapInfo.cameraSpeed = SFieldCamera{7, 8, 9, 10, 11, 12};
  camera.Backup();
  camera.SetAt(50, 50, 50);
  camera.SetAngle(1.0f, 1.0f, 1.0f);
  camera.SetZoom(5);
  camera.SetSpeed(1, 1, 1, 1);
  camera.Restore();
  EXPECT_EQ(camera.GetAt(), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(camera.GetAngle(), D3DXVECTOR3(0.5f, 0.4f, 0.0f));
  EXPECT_EQ(camera.GetZoom(), 60.0f);
  const D3DXCOLOR speed = camera.GetSpeed();
  EXPECT_EQ(speed.r, 7.0f);
  EXPECT_EQ(speed.g, 10.0f);
  EXPECT_EQ(speed.b, 11.0f);
  EXPECT_EQ(speed.a, 12.0f);

  // TakeFieldCamera reads the live record the same way.
  g_FieldMapInfo.camera = SFieldCamera{4, 5, 6, 0.1f, 0.2f, 30};
  camera.TakeFieldCamera();
  EXPECT_EQ(camera.GetAt(), D3DXVECTOR3(4, 5, 6));
  EXPECT_EQ(camera.GetAngle(), D3DXVECTOR3(0.2f, 0.1f, 0.0f));
  EXPECT_EQ(camera.GetZoom(), 30.0f);
}

}  // namespace
}  // namespace brosselt
