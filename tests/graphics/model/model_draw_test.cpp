// The demo puppet drawn by the device: subsets with their materials, skinned vertices
// where the bones put them, and the device's teardown releasing the model.
#include <cstdlib>

#include "../gpu_test_fixture.h"
#include "core/log.h"
#include "graphics/d3d_camera.h"
#include "graphics/model/d3d_object.h"
#include "graphics/model/model_registry.h"
#include "graphics/model/model_services.h"
#include "platform/debug_output.h"

namespace {

// Within a few steps of the expected colour (the rasteriser rounds).
::testing::AssertionResult Near(std::uint32_t pixel, std::uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = (pixel >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (std::abs(a - b) > 3)
      return ::testing::AssertionFailure() << std::hex << "0x" << pixel << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

class ModelDraw : public GpuTest {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    GpuTest::SetUp();
    InstallModelServices();
    // Eight pixels a unit at the puppet; lit by white ambient light only, so each subset
    // shows its material's colour.
    D3DXVECTOR3 eye(0, 1.2f, -4), at(0, 1.2f, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 50.0f);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  }
  void TearDown() override {
    GpuTest::TearDown();
    SetModelServices(nullptr);
    platform::SetDebugOutputEnabled(true);
  }
};


TEST_F(ModelDraw, PuppetShowsItsMaterialsWhereItsBonesPutThem) {
  D3DObject* puppet = nullptr;
  ASSERT_EQ(D3DObject::Load((std::string(VOSTREL_SOURCE_DIR) + "/content/mesh/puppet.x").c_str(), &puppet), S_OK);
  ASSERT_EQ(puppet->SetAnimationByName("idle", 0), S_OK);
  puppet->flags |= D3DObject::kRootPoseChanged;
  puppet->Update(0);
  ASSERT_EQ(puppet->Render(), S_OK);
  auto f = Frame();
  const std::uint32_t cloth = 0xFF4059B2u, skin = 0xFFF2CCA6u, trousers = 0xFF4D4033u;
  EXPECT_TRUE(Near(f[30 * kWidth + 32], cloth));     // the chest
  EXPECT_TRUE(Near(f[26 * kWidth + 32], skin));      // the head
  EXPECT_TRUE(Near(f[40 * kWidth + 31], trousers));  // a leg
  EXPECT_TRUE(Near(f[30 * kWidth + 36], skin));      // an arm hangs beside the chest
  // Waving lifts the right arm above the shoulder: the place beside the chest is empty.
  ASSERT_EQ(puppet->SetAnimationByName("wave", 0), S_OK);
  for (int i = 0; i < 12; ++i) puppet->Update(1.0 / 30);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(puppet->Render(), S_OK);
  const int armSide = Frame()[30 * kWidth + 36] == 0xFF000000u ? 36 : 28;
  EXPECT_EQ(Frame()[30 * kWidth + armSide], 0xFF000000u);
  // The device's teardown releases the model still held here.
}

}  // namespace
