// Field models drawn by the device: the pixels of a drawn subset, mirrored culling that
// leaves the device as it found it, and fog culling.
#include <cstring>

#include "../graphics/gpu_test_fixture.h"
#include "core/scratch_folder.h"
#include "field/field_model_fixture.h"
#include "graphics/d3d_camera.h"
#include "graphics/model/model_services.h"
#include "platform/debug_output.h"

namespace {

// Draws a single quad on the device and judges culling by the pixel left at the centre or by what
// IsVisible answers. Each test starts from a cleared black target, a known camera and white
// ambient light, and Quad loads the one model it works on. DrawGroup and DrawGroupSorted are
// static and take no model, so what they draw comes from the live models; TearDown therefore
// empties that list while the device and the model services are still there.
class FieldModelGpu : public GpuTest {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    GpuTest::SetUp();
    InstallModelServices();
    D3DXVECTOR3 eye(0, 0, -4), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    // The eye is 4 units away with a 90 degree view angle, so the view spans -4 to 4 at z = 0. The
    // quad reaches from -1 to 1 and so covers the centre pixel.
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 50.0f);
    D3D_UpdateTransforms();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  }
  // Models go first, because releasing the device under them would leave them with dead resources.
  // The loop ends only because deleting a model takes it off the list.
  void TearDown() override {
    while (!CModel::Models().empty()) delete CModel::Models().front();
    GpuTest::TearDown();
    SetModelServices(nullptr);
    platform::SetDebugOutputEnabled(true);
  }
  // A 2 x 2 quad facing the camera (clockwise from the front), material colour 0xFF33CC66.
  CModel* Quad() {
    std::string x = QuadsX({{0, 0, 0}});
    // Both strings are 17 characters long. The new colour gives the expected pixel: 0.2, 0.8 and
    // 0.4 times 255 are 51, 204 and 102, or 0x33, 0xCC and 0x66.
    x.replace(x.find("1.0;1.0;1.0;1.0;;"), 17, "0.2;0.8;0.4;1.0;;");
    const std::string path = folder_.File("quad.x");
    ScratchFolder::Write(path, x);
    auto* model = new CModel;
    EXPECT_EQ(model->Load(path.c_str(), nullptr, nullptr, false), S_OK);
    D3DXMATRIX big;
    D3DXMatrixScaling(&big, 2, 2, 2);
    model->SetMatrix(big);
    return model;
  }
  ScratchFolder folder_;
};


TEST_F(FieldModelGpu, MirroredModelIsCulledFromTheOtherSideAndTheCullModeStays) {
  CModel* quad = Quad();
  struct Case {
    const char* name;
    DWORD cull;
    bool mirrored;
    bool shows;
  };
  // SetMirrored leaves the vertices as they are and only swaps the culling side. The quad stays
  // clockwise, so with the flag set D3DCULL_CCW acts as D3DCULL_CW and hides it.
  const Case cases[] = {
      {"front face, back faces culled", D3DCULL_CCW, false, true},
      {"front face, front faces culled", D3DCULL_CW, false, false},
      {"mirrored: the same cull now hides it", D3DCULL_CCW, true, false},
      {"mirrored: the other cull shows it", D3DCULL_CW, true, true},
      {"no culling is left alone", D3DCULL_NONE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    quad->SetMirrored(c.mirrored);
    ASSERT_EQ(CModel::DrawGroup(1, kAllLayers, 1, nullptr), S_OK);
    const std::uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
    if (c.shows) {
      EXPECT_EQ(centre & 0xFFFFFF, 0x33CC66u) << std::hex << centre;
    } else {
      // A hidden quad must leave the clear colour untouched, so alpha is compared here too.
      EXPECT_EQ(centre, 0xFF000000u) << std::hex << centre;
    }
    DWORD after = 0;
    device->GetRenderState(D3DRS_CULLMODE, &after);
    EXPECT_EQ(after, c.cull);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(CModel::DrawGroupSorted(false, 1, kAllLayers, 1, nullptr), S_OK);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2) != 0xFF000000u, c.shows);
    device->GetRenderState(D3DRS_CULLMODE, &after);
    EXPECT_EQ(after, c.cull);
  }
}

TEST_F(FieldModelGpu, ModelBeyondTheFogEndIsCulled) {
  CModel* quad = Quad();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const float end = 10.0f;
  DWORD bits;
  // Render states are DWORDs, so the float is handed over as its bit pattern, not converted to the
  // integer 10.
  std::memcpy(&bits, &end, sizeof bits);
  device->SetRenderState(D3DRS_FOGEND, bits);
  D3DXMATRIX far;
  // From the eye at z = -4 this is 16 units away: past the fog end at 10 but short of the far
  // plane at 50, so only fog can hide it. The later z = 5 is 9 units away, inside the fog end.
  D3DXMatrixTranslation(&far, 0, 0, 12);
  quad->SetMatrix(far);
  EXPECT_TRUE(quad->IsVisible());
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  EXPECT_FALSE(quad->IsVisible());
  D3DXMatrixTranslation(&far, 0, 0, 5);
  quad->SetMatrix(far);
  EXPECT_TRUE(quad->IsVisible());
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

}  // namespace
