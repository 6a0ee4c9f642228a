// Dungeon units on the device: the shared shadow texture and label font live while units do,
// and the flat shadow quad darkens the ground under the unit.
#include <gtest/gtest.h>

#include <filesystem>

#include "../graphics/graphics_fixture.h"
#include "core/files/resource_path.h"
#include "dun_unit_fixture.h"
#include "graphics/d3d_camera.h"
#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"

namespace {

// Runs units against a real device and checks both the shared resources and the pixels drawn.
// Setup builds a temporary game folder holding just the shadow picture, which must be in place
// before a test creates its first unit. The drawing tests then set the camera, clear the target to
// a known colour, draw one unit and read the frame back.
class DunUnitDrawTest : public GraphicsTest, public DunUnitWorld {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so its failure has to
    // be checked here.
    if (HasFailure()) return;
    const std::filesystem::path game = folder_.path() / "game";
    std::filesystem::create_directories(game / "bmp");
    std::filesystem::copy_file(std::filesystem::path(VOSTREL_SOURCE_DIR) / "content/bmp/shadow.png",
                               game / "bmp/shadow.png");
    ASSERT_TRUE(platform::SetProgramFolder(game.string()));
    SetResourceFolders("PellumorWorks\\Vostrel");
  }
  // Units go first because deleting the last one releases the texture and font; the DunUnitWorld
  // destructor would run only after GraphicsTest::TearDown.
  void TearDown() override {
    while (!DunUnitList.empty()) delete DunUnitList.back();
    platform::SetProgramFolder("");
    platform::ClearDiskCaseCache();
    GraphicsTest::TearDown();
  }
};

TEST_F(DunUnitDrawTest, TheLastUnitReleasesTheShadowTextureAndFontAndTheNextLoadsThem) {
  const auto* row = Record(0x20000001u);
  CDunUnit* first = Unit(row);
  CDunUnit* second = Unit(row);
  ASSERT_NE(UnitShadowTexture(), nullptr);
  ASSERT_NE(UnitLabelFont(), nullptr);
  EXPECT_EQ(UnitLabelFont()->record.lfHeight, 1024 * 16 / 1024);
  EXPECT_EQ(UnitLabelFont()->record.lfWeight, 700);
  delete first;
  EXPECT_NE(UnitShadowTexture(), nullptr);
  delete second;
  EXPECT_EQ(UnitShadowTexture(), nullptr);
  EXPECT_EQ(UnitLabelFont(), nullptr);
  Unit(row);
  EXPECT_NE(UnitShadowTexture(), nullptr);
  EXPECT_NE(UnitLabelFont(), nullptr);
}

TEST_F(DunUnitDrawTest, ShadowQuadDarkensTheGroundUnderTheUnitAndFadesWithHeight) {
  // The small z offset keeps the view direction from being parallel to up, which would leave the
  // view matrix without a sideways axis.
  D3DXVECTOR3 eye(0, 10, -0.01f), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 50.0f);
  D3D_UpdateTransforms();
  // The row lives in the fixture's non-const deque, so writing through the cast is legal, and the
  // unit sees later changes.
  auto* row = const_cast<gamedata::dun_unit_row_t*>(Record(0x20000001u));
  row->shadow_size = 3;
  CDunUnit* unit = Unit(row);
  Set2DStates();
  // The field's shadow pass multiplies the ground by one minus the shadow's colour.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  auto centre = [&](float modelHeight) {
    row->height_offset = modelHeight;
    // On white, the pixel read back is itself one minus the shadow's colour, and 0xFF means
    // untouched.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    unit->DrawShadow(false);
    return Pixel(kWidth / 2, kHeight / 2) & 0xFF;
  };
  const std::uint32_t ground = centre(0), high = centre(15), gone = centre(25);
  EXPECT_LT(ground, 0x80u);
  EXPECT_GT(high, ground);
  EXPECT_LT(high, 0xFFu);
  EXPECT_EQ(gone, 0xFFu);
  // No shadow size: nothing is drawn.
  row->shadow_size = 0;
  EXPECT_EQ(centre(0), 0xFFu);
}

TEST_F(DunUnitDrawTest, LabelIsDrawnWhiteOverItsShadowAboveTheUnit) {
  D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 50.0f);
  D3D_UpdateTransforms();
  CDunUnit* unit = Unit(Record(0x20000001u));
  ASSERT_NE(UnitLabelFont(), nullptr);
  auto count = [&](std::uint32_t rgb) {
    int n = 0;
    // Alpha is masked off and the match is exact, so blended edge pixels are not counted.
    for (const std::uint32_t p : Frame()) n += (p & 0xFFFFFF) == rgb;
    return n;
  };
  // Grey ground, so white and black pixels can only come from the label.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  unit->DrawLabel("AB");
  EXPECT_GT(count(0xFFFFFF), 0);
  EXPECT_GT(count(0x000000), 0);
  // Behind the camera: nothing.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  // The eye is at z -10 looking towards the origin, so -20 lies 10 units behind it.
  unit->position[2] = -20;
  unit->DrawLabel("AB");
  EXPECT_EQ(count(0xFFFFFF), 0);
}

}  // namespace
