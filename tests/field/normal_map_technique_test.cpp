// Which technique of the normal-map effect a subset is drawn with, from its material and the
// targets that exist; and the fixed-function draw when the effect is absent.
#include "field/draw_groups.h"
#include "field/field_map_fixture.h"
#include "field/field_map_setup.h"
#include "field/shader_params.h"
#include "graphics/d3d_effect.h"

namespace {

// These tests render one field pass over a small generated map and read back which technique the
// normal-map effect was given and which draws the fixture recorded. A test loads a map, installs
// the effect into the shared render state, sets the pass id and calls RenderFieldPass. The device
// abilities are overridden for the whole test, so only the material text, the existing targets and
// the pass decide the outcome.
class NormalMapTechniqueTest : public FieldMapTest {
 protected:
  void SetUp() override {
    FieldMapTest::SetUp();
    SetFieldDeviceAbilitiesForTest(&abilities_);
  }
  void TearDown() override {
    // The override points at a member of this fixture, so it is taken back before the fixture goes
    // away.
    SetFieldDeviceAbilitiesForTest(nullptr);
    FieldMapTest::TearDown();
  }
  // The render state receives the holder and the caller gets the same pointer to read the
  // technique from; no test deletes it. The load is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  CNormalMapEffect* InstallEffect() {
    auto* holder = new CNormalMapEffect;
    EXPECT_EQ(holder->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/shader/NormalMap.fx").c_str()), S_OK);
    GetFieldRenderState().normalMapEffect = holder;
    return holder;
  }
  // Only the existence of a target matters to the choice, so 4 x 4 is enough. Direct3D 9 demands
  // the default pool for render targets.
  static D3DTexture* Target() {
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3D_CreateTexture(&t, 4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
    return t;
  }
  FieldDeviceAbilities abilities_{true, true, true};
};

// Features fall away when their target is missing: "@reflect" with a reflection target gives
// kReflect, the same material without it gives kNormal.
TEST_F(NormalMapTechniqueTest, MaterialAndTargetsChooseTheTechnique) {
  struct Case {
    const char* material;
    bool reflect, under;  // targets that exist
    int technique;
  } cases[] = {
      {"", false, false, normal_map_technique::kDefault},
      {"@scroll 2 0.1 0.2", false, false, normal_map_technique::kDefault2},
      {"@normalmap n.png", false, false, normal_map_technique::kNormal},
      {"@normalmap n.png 0.05", false, false, normal_map_technique::kParallax},
      {"@normalmap n.png @reflect", true, false, normal_map_technique::kReflect},
      {"@normalmap n.png @reflect", false, false, normal_map_technique::kNormal},
      {"@water @normalmap n.png", false, false, normal_map_technique::kWater},
      {"@water @normalmap n.png", false, true, normal_map_technique::kUnder},
      {"@water @reflect @normalmap n.png", true, true, normal_map_technique::kWaterUnder},
      {"@water 0.06 0 @normalmap n.png", false, true, normal_map_technique::kWater},  // no under wave
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    CFieldMap* map = LoadMap({{0, 0, 0}}, std::string("@material m0 ") + c.material + "\n",
                             ("tech" + std::to_string(n++) + ".x").c_str());
    CNormalMapEffect* effect = InstallEffect();
    FieldRenderState& state = GetFieldRenderState();
    if (c.reflect) state.reflectTarget = Target();
    if (c.under) state.underTarget = Target();
    // A value that stands for no technique, so a draw that bypasses the effect cannot pass on a
    // leftover.
    effect->technique = -1;
    state.passId = field_pass::kMain;
    RenderFieldPass(map);
    EXPECT_EQ(effect->technique, c.technique);
    EXPECT_EQ(D3D_CurrentEffect(), nullptr);  // ended after the subset
    // Drawn once in the main pass; reflectors and water stay out of the reflection.
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"M0"}));
    // The list is emptied along with the release so it keeps no released map, and the events are
    // dropped so the next case again sees one "M0" instead of two.
    map->Release();
    maps_.clear();
    events_.clear();
  }
}

TEST_F(NormalMapTechniqueTest, WithoutTheEffectOrInTheReflectionTheDeviceStagesDraw) {
  CFieldMap* map = LoadMap({{0, 0, 0}}, "@material m0 @normalmap n.png\n");
  GetFieldRenderState().passId = field_pass::kMain;
  RenderFieldPass(map);  // no effect: the normal map is not even loaded
  EXPECT_EQ(Sequence(), (std::vector<std::string>{"M0"}));
  for (const std::string& path : services_.loaded) EXPECT_EQ(path.find("n.png"), std::string::npos);
  // The second half has the effect in place, so an untouched -1 shows that the reflection pass
  // itself avoids it.
  CNormalMapEffect* effect = InstallEffect();
  effect->technique = -1;
  GetFieldRenderState().passId = field_pass::kReflection;
  events_.clear();
  RenderFieldPass(map);
  EXPECT_EQ(Sequence(), (std::vector<std::string>{"M0"}));
  EXPECT_EQ(effect->technique, -1);
}

// The failed load costs the subset its normal-map flag but not its draw.
TEST_F(NormalMapTechniqueTest, ANormalMapThatCannotBeLoadedDropsTheBit) {
  services_.noTextures = true;
  CFieldMap* map = LoadMap({{0, 0, 0}}, "@material m0 @normalmap missing.png\n");
  InstallEffect();
  GetFieldRenderState().passId = field_pass::kMain;
  RenderFieldPass(map);
  D3DMesh* container = static_cast<D3DMesh*>(map->model->object->rootFrame->pMeshContainer);
  // The mesh may hang on the root frame or on its first child, so both places are tried.
  if (!container) container = static_cast<D3DMesh*>(map->model->object->rootFrame->pFrameFirstChild->pMeshContainer);
  EXPECT_EQ((*container->subsetInfo)[0].flags & field_feature::kNormalMap, 0u);
  EXPECT_EQ(Sequence(), (std::vector<std::string>{"M0"}));
}

}  // namespace
