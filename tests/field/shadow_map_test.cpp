// The shadow map's targets and parameters, and the field's two effect files, on the device.
#include "field/shader_params.h"
#include "field/shadow_map.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_surface.h"
#include "graphics/d3d_texture.h"
#include "graphics/graphics_fixture.h"

namespace {

// Runs the shadow map, the normal map effect and the shader light conversion against the device
// that GraphicsTest provides. Effects are loaded from the source tree through ShaderFile, so the
// tests compile the real shader files and look up techniques and parameters by name. Texture
// creation is steered by a list of refused formats, which is shared state outside the map and has
// to be reset after each test.
std::string ShaderFile(const char* name) { return std::string(VOSTREL_SOURCE_DIR) + "/content/shader/" + name; }

class ShadowMapTest : public GraphicsTest {
 protected:
  void TearDown() override {
    // The refused list would outlive the test, and later texture creation would fail or fall back
    // for no visible reason.
    platform::gpu::SetRefusedTextureFormats({});
    GraphicsTest::TearDown();
  }
};

TEST_F(ShadowMapTest, TheTextureTakesTheFirstFormatTheDeviceAccepts) {
  struct Case {
    // Each case refuses one more format, which walks the fallback from R16F to R32F and then to
    // failure.
    std::vector<D3DFORMAT> refused;
    D3DFORMAT expected;  // 0: creation fails
  } cases[] = {{{}, D3DFMT_R16F}, {{D3DFMT_R16F}, D3DFMT_R32F}, {{D3DFMT_R16F, D3DFMT_R32F}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    platform::gpu::SetRefusedTextureFormats(c.refused);
    // The map lives for one pass of the loop, so its texture is released before the next case; the
    // empty texture list after the loop confirms that.
    CShadowMap map;
    const HRESULT hr = map.Create(64);
    if (!c.expected) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(map.shadowTexture, nullptr);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(map.shadowTexture, nullptr);
    EXPECT_EQ(map.shadowTexture->format, c.expected);
    EXPECT_STREQ(map.shadowTexture->name, "SHADOWMAP");
    EXPECT_EQ(map.shadowTexture->textureWidth, 64u);
    ASSERT_NE(map.depthSurface, nullptr);
    EXPECT_EQ(map.depthSurface->description.Width, 64u);
  }
  EXPECT_TRUE(D3D_TextureList().empty());
}

TEST_F(ShadowMapTest, PassesNeedAFitAndATexture) {
  CShadowMap map;
  // A map on which Create and Fit have not succeeded must report failure from both passes instead
  // of drawing.
  EXPECT_TRUE(FAILED(map.BeginDepth()));
  EXPECT_TRUE(FAILED(map.BeginReceive()));
  EXPECT_FALSE(map.Fit());  // no effect
  map.Finish();             // nothing to restore
}

TEST_F(ShadowMapTest, ReceiversAreDarkenedByDensityTimesOpacity) {
  CShadowMap map;
  ASSERT_EQ(D3D_LoadEffect(&map.effect, ShaderFile("ShadowMap.fx").c_str()), S_OK) << LogText();
  ASSERT_NE(map.effect->effect->GetTechniqueByName("RenderShadowScene"), nullptr);
  struct Case {
    // The expected value is 1 - density * opacity: 0.7 at half opacity gives 1 - 0.35 = 0.65, and
    // zero density leaves receivers at full brightness.
    float density, opacity, expected;
  } cases[] = {{0.7f, 1.0f, 0.3f}, {0.7f, 0.5f, 0.65f}, {0.0f, 1.0f, 1.0f}};
  for (const auto& c : cases) {
    map.density = c.density;
    map.SetReceiverParameters(c.opacity, nullptr);
    // Starts at a value no case expects, so a parameter that was not read cannot pass.
    float ambient = -1;
    ASSERT_EQ(map.effect->effect->GetFloat("LightAmbient", &ambient), D3D_OK);
    EXPECT_FLOAT_EQ(ambient, c.expected);
  }
}

TEST_F(ShadowMapTest, TheNormalMapEffectHasItsEightTechniques) {
  CNormalMapEffect holder;
  ASSERT_EQ(holder.Load(ShaderFile("NormalMap.fx").c_str()), S_OK) << LogText();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // An assertion, because the name is passed on to the effect in the next statement.
    ASSERT_NE(NormalMapTechniqueName(i), nullptr);
    EXPECT_NE(holder.effect->effect->GetTechniqueByName(NormalMapTechniqueName(i)), nullptr);
  }
  // Index 8 is one past the last name and yields null, not a stale or repeated name.
  EXPECT_EQ(NormalMapTechniqueName(8), nullptr);
  // A second holder shares the loaded effect.
  CNormalMapEffect other;
  ASSERT_EQ(other.Load(ShaderFile("NormalMap.fx").c_str()), S_OK);
  EXPECT_EQ(other.effect, holder.effect);
  // One reference for each holder.
  EXPECT_EQ(holder.effect->refCount, 2);
}

TEST_F(ShadowMapTest, ShaderLightsAreInObjectSpaceAndUnlitOnesGiveTheirColourUnshaded) {
  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
  sun.Ambient = {0.1f, 0.1f, 0.1f, 0.1f};
  sun.Direction = {1, 0, 0};
  // A nonzero range, so that the reset to 0 checked below is visible.
  sun.Range = 7;
  device->SetLight(0, &sun);
  device->LightEnable(0, TRUE);
  D3DLIGHT9 lamp{};
  lamp.Type = D3DLIGHT_POINT;
  lamp.Position = {1, 2, 3};
  device->SetLight(1, &lamp);
  // The lamp has a position but is switched off, so slot 1 must come out as unused with its
  // position zeroed, just like the slots that were never set.
  device->LightEnable(1, FALSE);
  D3DXMATRIX turn, inverse;
  D3DXMatrixRotationY(&turn, D3DX_PI / 2);
  // The turn takes +x to -z, so its inverse, which leads from world to object space, takes the
  // sun's +x direction to +z.
  D3DXMatrixInverse(&inverse, nullptr, &turn);
  D3DLIGHT9 lit[8], unlit[8];
  BuildShaderLights(device, inverse, true, lit);
  BuildShaderLights(device, inverse, false, unlit);
  // Turned a quarter about Y: the object sees the light come along +z.
  EXPECT_NEAR(lit[0].Direction.x, 0.0f, 1e-6f);
  EXPECT_NEAR(lit[0].Direction.z, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(lit[0].Diffuse.g, 0.25f);
  // Direct3D gives Theta and Phi a meaning only for spotlights; for this directional light they
  // hold 1 and 0 when lit, and 0 and 1 when unlit.
  EXPECT_EQ(lit[0].Theta, 1.0f);
  EXPECT_EQ(lit[0].Phi, 0.0f);
  EXPECT_EQ(lit[0].Range, 0.0f);
  EXPECT_EQ(lit[0].Attenuation0, 1.0f);
  // The sun's own diffuse of 0.5, 0.25, 0.125 is replaced by white and its ambient by black when
  // the object is unlit.
  EXPECT_EQ(unlit[0].Diffuse.r, 1.0f);
  EXPECT_EQ(unlit[0].Diffuse.b, 1.0f);
  EXPECT_EQ(unlit[0].Ambient.r, 0.0f);
  EXPECT_EQ(unlit[0].Theta, 0.0f);
  EXPECT_EQ(unlit[0].Phi, 1.0f);
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(static_cast<DWORD>(lit[i].Type), 0x7fffffffu) << i;
    EXPECT_EQ(lit[i].Position.x, 0.0f) << i;
  }
}

}  // namespace
