// The settings record applied to the device (view, lights, ambient, fog), and the limits and
// easing of the shared record's camera.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/random.h"
#include "field/field_map_info.h"
#include "graphics/d3d_camera.h"
#include "graphics/gpu_test_fixture.h"

namespace {

// Keeps the shared record and the shared generator as they were.
class SharedRecord {
 public:
  SharedRecord() : saved_(g_FieldMapInfo), random_(g_Random) {}
  ~SharedRecord() {
    g_FieldMapInfo = saved_;
    g_Random = random_;
  }

 private:
  SFieldMapInfo saved_;
  Xorshift128 random_;
};

TEST(FieldCamera, EyePositionOrbitsTheTarget) {
  struct Case {
    SFieldCamera camera;
    float x, y, z;
  } cases[] = {
      // Default: 80 units back, 20 degrees up.
      {{0, 0, 0, 0, 0.34906584f, 80}, 0.0f, 27.36161f, -75.17541f},
      // A quarter turn of yaw swings the eye from -Z to -X; the target moves it.
      {{0, 0, 0, 1.5707964f, 0, 10}, -10.0f, 0.0f, 0.0f},
      {{5, 6, 7, 0, 0, 10}, 5.0f, 6.0f, -3.0f},
      {{0, 0, 0, 0, 1.5707964f, 10}, 0.0f, 10.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const D3DXVECTOR3 eye = c.camera.GetEyePosition();
    EXPECT_NEAR(eye.x, c.x, 1e-3f);
    EXPECT_NEAR(eye.y, c.y, 1e-3f);
    EXPECT_NEAR(eye.z, c.z, 1e-3f);
  }
}

TEST(FieldCamera, YawLimits) {
  SharedRecord keep;
  struct Case {
    float lo, hi, yaw, expected;
  } cases[] = {
      {0.0f, kFieldTwoPi, 7.0f, 7.0f},                  // a full turn: free rotation
      {-0.5f, 0.5f, 6.0f, 6.0f - kFieldTwoPi},          // brought back by one turn
      {-0.5f, 0.5f, -6.0f, -6.0f + kFieldTwoPi},
      {-0.5f, 0.5f, 2.0f, 0.5f},                        // no turn lands inside: clamped
      {-0.5f, 0.5f, 19.0f, 19.0f - 3 * kFieldTwoPi},    // several turns
      {-0.5f, 0.5f, 20.0f, 0.5f},                       // 20 - 3 turns is still above: clamped
      {1.0f, 2.0f, 3.5f, 2.0f},
      // A large yaw is reduced by its remainder in one step: 1e6 lies 159155 turns out.
      {-0.5f, 0.5f, 1e6f, -0.3853917f},
      {-0.5f, 0.5f, -1e6f, 0.3853917f},
      {-3.0f, 3.0f, 1e30f, -2.9687233f},
      {-0.5f, 0.5f, 1e30f, 0.5f},  // its remainder lies outside: clamped
      {-0.5f, 0.5f, std::numeric_limits<float>::infinity(), 0.5f},
  };
  for (const Case& c : cases) {
    g_FieldMapInfo.cameraMin.yaw = c.lo;
    g_FieldMapInfo.cameraMax.yaw = c.hi;
    SFieldCamera camera;
    camera.yaw = c.yaw;
    ClampCameraYaw(&camera);
    EXPECT_NEAR(camera.yaw, c.expected, 1e-4f) << c.lo << ".." << c.hi << " yaw " << c.yaw;
  }
}

TEST(FieldCamera, ClampKeepsTargetPitchAndDistanceInsideTheLimits) {
  SharedRecord keep;
  g_FieldMapInfo.cameraMin.targetX = -10;
  g_FieldMapInfo.cameraMax.targetX = 10;
  SFieldCamera camera{-50, 1e30f, 3, 0, 1.5f, 10};
  ClampFieldCamera(&camera);
  EXPECT_EQ(camera.targetX, -10.0f);
  EXPECT_EQ(camera.targetY, 1e30f);  // default limits let any target through
  EXPECT_EQ(camera.targetZ, 3.0f);
  EXPECT_FLOAT_EQ(camera.pitch, 0.69813168f);
  EXPECT_EQ(camera.distance, 80.0f);
}

TEST(FieldCamera, StepEasesBySpeedAndSnapsWithoutAnEasingTime) {
  SharedRecord keep;
  const SFieldCamera goal{30, 60, 90, 1, 0.5f, 200};
  g_FieldMapInfo.camera = SFieldCamera{0, 0, 0, 0, 0.34906584f, 80};
  EXPECT_FALSE(StepFieldCamera(1.0 / 60, 0.0, goal));
  EXPECT_EQ(g_FieldMapInfo.camera.targetZ, 90.0f);
  EXPECT_EQ(g_FieldMapInfo.camera.distance, 200.0f);

  // Speed 1.0 follows at once and never reports movement.
  g_FieldMapInfo.camera = SFieldCamera{};
  EXPECT_FALSE(StepFieldCamera(0.1, 1.0, goal));
  EXPECT_EQ(g_FieldMapInfo.camera.targetX, 30.0f);

  // Speed 2 with k = 1 covers a third of the way; x alone still moves.
  g_FieldMapInfo.camera = goal;
  g_FieldMapInfo.camera.targetX = 0;
  g_FieldMapInfo.cameraSpeed.targetX = 2.0f;
  EXPECT_TRUE(StepFieldCamera(0.5, 0.5, goal));
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.targetX, 10.0f);
  // A step of no time leaves the slow component where it is.
  EXPECT_TRUE(StepFieldCamera(0.0, 0.5, goal));
  EXPECT_FLOAT_EQ(g_FieldMapInfo.camera.targetX, 10.0f);
  // Within 0.01 counts as arrived.
  g_FieldMapInfo.camera.targetX = 29.995f;
  EXPECT_FALSE(StepFieldCamera(0.5, 0.5, goal));
}

class FieldApply : public GpuTest {
 protected:
  DWORD State(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    device->GetRenderState(state, &value);
    return value;
  }
  float FloatState(D3DRENDERSTATETYPE state) { return std::bit_cast<float>(State(state)); }
};

TEST_F(FieldApply, FogRangeShiftsWithTheCameraDistance) {
  struct Case {
    float reference, distance, start, end;
  } cases[] = {
      {0.0f, 120.0f, 100.0f, 300.0f},  // no reference: unchanged
      {80.0f, 120.0f, 140.0f, 340.0f},
      {80.0f, 0.0f, 20.0f, 220.0f},
      {80.0f, -50.0f, 0.0f, 170.0f},  // below zero is raised to 0
  };
  for (const Case& c : cases) {
    SFieldMapInfo info;
    info.fogEnable = 1;
    info.fogColor = 0xFF102030;
    info.fogStart = 100;
    info.fogEnd = 300;
    info.fogReference = c.reference;
    info.camera.distance = c.distance;
    info.ApplyFog();
    EXPECT_EQ(State(D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(State(D3DRS_FOGCOLOR), 0xFF102030u);
    EXPECT_EQ(State(D3DRS_RANGEFOGENABLE), 1u);
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), D3DFOG_LINEAR);
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), D3DFOG_NONE);
    EXPECT_FLOAT_EQ(FloatState(D3DRS_FOGSTART), c.start) << c.reference << " " << c.distance;
    EXPECT_FLOAT_EQ(FloatState(D3DRS_FOGEND), c.end) << c.reference << " " << c.distance;
  }
  SFieldMapInfo off;
  off.ApplyFog();
  EXPECT_EQ(State(D3DRS_FOGENABLE), 0u);
}

TEST_F(FieldApply, BrightnessScalesEnabledLightsAndTheAmbientAlphaIncluded) {
  SFieldMapInfo info;
  info.lightEnable[0] = 1;
  info.lightEnable[2] = 1;
  info.lights[0].Ambient = {0.2f, 0.2f, 0.2f, 0.5f};
  info.lights[0].Specular = {1, 1, 1, 1};
  info.lights[2].Type = D3DLIGHT_POINT;
  info.lights[2].Diffuse = {1, 0.5f, 0.25f, 1};
  info.ambient = 0xFF804020;
  info.brightness = 0.5f;
  info.ApplyLights();
  info.ApplyAmbient();
  EXPECT_EQ(State(D3DRS_LIGHTING), 1u);
  D3DLIGHT9 light;
  ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.35f);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 0.5f);
  EXPECT_FLOAT_EQ(light.Ambient.a, 0.25f);
  EXPECT_FLOAT_EQ(light.Specular.r, 1.0f);  // specular is not scaled
  ASSERT_EQ(device->GetLight(2, &light), D3D_OK);
  EXPECT_FLOAT_EQ(light.Diffuse.g, 0.25f);
  BOOL on = FALSE;
  device->GetLightEnable(2, &on);
  EXPECT_TRUE(on);
  device->GetLightEnable(1, &on);
  EXPECT_FALSE(on);
  // 0xFF * 0.5 -> 128, 0x80 -> 64, 0x40 -> 32, 0x20 -> 16.
  EXPECT_EQ(State(D3DRS_AMBIENT), 0x80402010u);

  info.brightness = 3.0f;
  info.ApplyAmbient();
  EXPECT_EQ(State(D3DRS_AMBIENT), 0xFFFFC060u);
  info.brightness = -1.0f;
  info.ApplyAmbient();
  EXPECT_EQ(State(D3DRS_AMBIENT), 0u);
}

TEST_F(FieldApply, NoLightEnabledSwitchesLightingOffAndLeavesTheLightsAlone) {
  D3DLIGHT9 marker;
  marker.Diffuse = {0.9f, 0.8f, 0.7f, 1};
  device->SetLight(0, &marker);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  SFieldMapInfo().ApplyLights();
  EXPECT_EQ(State(D3DRS_LIGHTING), 0u);
  D3DLIGHT9 light;
  device->GetLight(0, &light);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.9f);
  BOOL on = FALSE;
  device->GetLightEnable(0, &on);
  EXPECT_TRUE(on);
}

TEST_F(FieldApply, ApplySetsViewProjectionAndShakeJittersOnlyTheLookAtPoint) {
  SharedRecord keep;
  SFieldMapInfo info;
  info.cameraOffset[1] = 2.0f;
  info.specularEnable = 1;
  info.Apply();
  EXPECT_NEAR(g_d3dApp->eye.y, 27.36161f, 1e-3f);
  EXPECT_NEAR(g_d3dApp->eye.z, -75.17541f, 1e-3f);
  EXPECT_EQ(g_d3dApp->lookAt.y, 2.0f);
  EXPECT_EQ(g_d3dApp->up.y, 1.0f);
  EXPECT_FLOAT_EQ(g_d3dApp->fieldOfView, 0.19634955f);
  EXPECT_EQ(g_d3dApp->farPlane, 2000.0f);
  EXPECT_EQ(State(D3DRS_SPECULARENABLE), 1u);

  // Three draws of the shared generator, x then y then z, each in [-a, a).
  info.cameraShake = 0.5f;
  g_Random = Xorshift128(1, 2, 3, 4);
  Xorshift128 expected(1, 2, 3, 4);
  info.ApplyCamera();
  EXPECT_FLOAT_EQ(g_d3dApp->lookAt.x, expected.NextFloat() * 1.0f - 0.5f);
  EXPECT_FLOAT_EQ(g_d3dApp->lookAt.y, 2.0f + expected.NextFloat() * 1.0f - 0.5f);
  EXPECT_FLOAT_EQ(g_d3dApp->lookAt.z, expected.NextFloat() * 1.0f - 0.5f);
  EXPECT_EQ(g_Random.w, expected.w);
  EXPECT_NEAR(g_d3dApp->eye.y, 27.36161f, 1e-3f);
}

}  // namespace
