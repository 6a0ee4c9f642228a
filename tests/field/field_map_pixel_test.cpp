// A field map drawn through the device: one opaque subset's pixels, and the shadow a caster
// throws on a receiver through the shadow map's effect.
#include "field/draw_groups.h"
#include "field/field_map_fixture.h"
#include "field/field_map_setup.h"
#include "field/render_passes.h"
#include "field/shader_params.h"
#include "field/shadow_map.h"
#include "core/settings.h"
#include "field/field_map_info.h"
#include "platform/image/png_file.h"
#include "graphics/d3d_effect.h"

namespace {

class FieldMapPixelTest : public FieldMapTest {
 protected:
  void SetUp() override {
    FieldMapTest::SetUp();
    InstallModelServices();  // real drawing
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    SetFieldDeviceAbilitiesForTest(&abilities_);
  }
  void TearDown() override {
    SetFieldDeviceAbilitiesForTest(nullptr);
    FieldMapTest::TearDown();
  }
  FieldDeviceAbilities abilities_{true, true, false};
};

TEST_F(FieldMapPixelTest, AnOpaqueSubsetCoversItsQuad) {
  // A white opaque quad at z 1 (distance 5), two units wide.
  CFieldMap* map = LoadMap({{0, 0, 1}}, "@material m0 @blend copy\n", "map.x", {1.0f});
  GetFieldRenderState().passId = field_pass::kMain;
  ASSERT_EQ(RenderFieldPass(map), 1);
  // The quad spans x, y in [-1, 1] at distance 5 with a 90 degree view: pixels 32 +- 6.4.
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(27, 27), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(20, 32), 0xFF000000u);
  EXPECT_EQ(Pixel(32, 45), 0xFF000000u);
}

TEST_F(FieldMapPixelTest, ACasterDarkensTheReceiverBehindItByTheDensity) {
  // Receiver: a large quad at z 2; caster: a unit quad at z 0 that only casts.
  std::vector<QuadSpec> quads = {{0, 0, 2}, {0, 0, 0}};
  CFieldMap* map = LoadMap(quads, "@material m0 @blend copy @caster 0\n@material m1 @blend copy @receiver 0\n",
                           "map.x", {3.0f, 0.5f});
  FieldRenderState& state = GetFieldRenderState();
  auto* shadow = new CShadowMap;
  ASSERT_EQ(D3D_LoadEffect(&shadow->effect, (std::string(VOSTREL_SOURCE_DIR) + "/content/shader/ShadowMap.fx").c_str()),
            S_OK);
  ASSERT_EQ(shadow->Create(256), S_OK);
  shadow->GrowReceiverBounds(map->model);
  shadow->density = 0.7f;
  shadow->bias = 0.002f;
  state.shadowMap = shadow;
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {1, 1, 1};
  light.Diffuse = {1, 1, 1, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  state.passId = field_pass::kMain;
  ASSERT_EQ(RenderFieldPass(map), 1);
  EXPECT_EQ(state.passId, field_pass::kMain);
  // The caster's shadow falls 2 units up and right of it on the ground at z 2 (distance 6):
  // around screen (42.7, 21.3). Elsewhere the ground keeps its white.
  const std::uint32_t shaded = Pixel(43, 21), lit = Pixel(20, 44), caster = Pixel(32, 32);
  EXPECT_EQ(lit, 0xFFFFFFFFu);
  EXPECT_EQ(caster, 0xFFFFFFFFu);
  EXPECT_NEAR(static_cast<int>(shaded & 0xFF), 77, 2) << std::hex << shaded;
  // The states the shadow passes changed are back.
  DWORD blend = 0;
  device->GetRenderState(D3DRS_SRCBLEND, &blend);
  EXPECT_EQ(blend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
}

}  // namespace

namespace {

TEST_F(FieldMapPixelTest, TheDefaultTechniqueDrawsWhatTheDeviceStagesDraw) {
  const std::vector<std::uint32_t> picture(4, 0xFF336699u);
  ASSERT_TRUE(platform::WritePngFile(folder_.File("t.png"), 2, 2, picture.data()));
  CFieldMap* map = LoadMap({{0, 0, 1}}, "@material m0 @blend copy\n", "map.x", {1.0f});
  GetFieldRenderState().passId = field_pass::kMain;
  ASSERT_EQ(RenderFieldPass(map), 1);
  const std::uint32_t stages = Pixel(32, 32);
  EXPECT_EQ(stages, 0xFF336699u);
  auto* holder = new CNormalMapEffect;
  ASSERT_EQ(holder->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/shader/NormalMap.fx").c_str()), S_OK);
  GetFieldRenderState().normalMapEffect = holder;
  holder->SetMatrix("mP", g_d3dApp->projection);  // what the frame's preparation sets
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(RenderFieldPass(map), 1);
  EXPECT_EQ(holder->technique, normal_map_technique::kDefault);
  EXPECT_EQ(Pixel(32, 32), stages);
  EXPECT_EQ(Pixel(27, 27), stages);
  EXPECT_EQ(Pixel(20, 32), 0xFF000000u);
}

}  // namespace

namespace {

// The shadow map of the caster test, installed in the shared state.
CShadowMap* InstallShadow(CFieldMap* map) {
  auto* shadow = new CShadowMap;
  EXPECT_EQ(D3D_LoadEffect(&shadow->effect, (std::string(VOSTREL_SOURCE_DIR) + "/content/shader/ShadowMap.fx").c_str()),
            S_OK);
  EXPECT_EQ(shadow->Create(256), S_OK);
  shadow->GrowReceiverBounds(map->model);
  GetFieldRenderState().shadowMap = shadow;
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {1, 1, 1};
  light.Diffuse = {1, 1, 1, 1};
  g_d3dApp->device->SetLight(0, &light);
  g_d3dApp->device->LightEnable(0, TRUE);
  return shadow;
}

DWORD g_stopPass = 0;
int StopInsideTheShadow(int group, DWORD passId, CFieldMap*) { return group == 1 && (passId & g_stopPass) ? 0 : 1; }

TEST_F(FieldMapPixelTest, AHookStoppingAShadowSubPassClosesIt) {
  std::vector<QuadSpec> quads = {{0, 0, 2}, {0, 0, 0}};
  CFieldMap* map = LoadMap(quads, "@material m0 @blend copy @caster 0\n@material m1 @blend copy @receiver 0\n",
                           "map.x", {3.0f, 0.5f});
  CShadowMap* shadow = InstallShadow(map);
  IDirect3DSurface9* backBuffer = nullptr;
  device->GetRenderTarget(0, &backBuffer);
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  FieldRenderState& state = GetFieldRenderState();
  for (DWORD pass : {field_pass::kShadowDepth, field_pass::kShadowReceive}) {
    SCOPED_TRACE(pass);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    g_stopPass = pass;
    state.hook = StopInsideTheShadow;
    state.passId = field_pass::kMain;
    EXPECT_EQ(RenderFieldPass(map), 0);
    // The pass word, the target, the viewport and the saved states are back, and the shadow
    // map is free for the next frame's fit.
    EXPECT_EQ(state.passId, field_pass::kMain);
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    EXPECT_EQ(target, backBuffer);
    if (target) target->Release();
    D3DVIEWPORT9 after{};
    device->GetViewport(&after);
    EXPECT_EQ(after.Width, viewport.Width);
    EXPECT_EQ(after.Height, viewport.Height);
    DWORD lighting = 0, fog = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    EXPECT_EQ(fog, static_cast<DWORD>(TRUE));
    ASSERT_TRUE(shadow->Fit());
    shadow->Finish();
  }
  state.hook = nullptr;
  if (backBuffer) backBuffer->Release();
}

TEST_F(FieldMapPixelTest, TheReflectionWavesFollowTheSceneRectangle) {
  CFieldMap* map = LoadMap({{0, 0, 1}}, "@material m0 @blend copy\n", "map.x", {1.0f});
  auto* holder = new CNormalMapEffect;
  ASSERT_EQ(holder->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/shader/NormalMap.fx").c_str()), S_OK);
  GetFieldRenderState().normalMapEffect = holder;
  const RECT wide{0, 0, 48, 27};
  RenderFieldMap(nullptr, nullptr, &wide, map);
  EXPECT_EQ(holder->aspectWidth, 48u);
  EXPECT_EQ(holder->aspectHeight, 27u);
  RenderFieldMap(nullptr, nullptr, nullptr, map);  // the whole back buffer
  EXPECT_EQ(holder->aspectWidth, g_d3dApp->Parameters().BackBufferWidth);
  EXPECT_EQ(holder->aspectHeight, g_d3dApp->Parameters().BackBufferHeight);
}

}  // namespace

namespace {

// A picture of one colour, as the frame's preparation would have loaded it.
D3DTexture* PlainPicture(D3DCOLOR colour) {
  D3DTexture* t = nullptr;
  EXPECT_EQ(D3D_CreateTexture(&t, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  if (!t) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(t->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
  t->texture->UnlockRect(0);
  return t;
}

// The water's mirrored pass ends with its own cull (clockwise) when see-through subsets are
// drawn last; the background picture drawn after it into the scene is a screen quad that
// must still show, and the sky is in the reflection's target.
TEST_F(FieldMapPixelTest, TheBackgroundPictureShowsAfterTheMirroredPassThatDrewTheSky) {
  const auto saved = g_Settings;
  g_Settings.ShaderEnable = 1;
  g_Settings.BumpEnable = 1;
  g_Settings.ReflectLevel = 1;
  g_Settings.GlareEnable = 0;
  g_Settings.ShadowEnable = 0;
  D3D_SetProjection(D3DX_PI / 2, 1.0f, 0.5f, 500.0f);  // the sky plane lies 100 beyond the water
  D3D_UpdateTransforms();
  // A reflecting quad (the water) and a see-through one in front of it.
  CFieldMap* map = LoadMap({{0, 0, 1}, {0, 0, 0}}, "@material m0 @reflect\n@material m1 @trans\n", "map.x", {1.0f, 0.3f});
  FieldRenderState& s = GetFieldRenderState();
  ASSERT_NE(s.features & field_feature::kReflect, 0u);
  ASSERT_NE(s.features & field_feature::kSeeThrough, 0u);
  s.bgTexture = PlainPicture(0xFF2060A0u);
  s.skyTexture = PlainPicture(0xFFC08040u);
  SFieldMapInfo info;
  info.bgImage = "bg.png";
  info.bgColor = 0xFFFFFFFFu;
  info.sky = "sky.png";
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  RenderFieldMap(nullptr, &info, nullptr, map);
  ASSERT_NE(s.reflectTarget, nullptr);
  // Around the quads: the background picture, not what was in the back buffer.
  EXPECT_EQ(Pixel(2, 2), 0xFF2060A0u);
  EXPECT_EQ(Pixel(60, 60), 0xFF2060A0u);
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFFFu);  // the water quad itself
  // The reflection holds the sky at the average of the ambient (black) and the light
  // (white, lighting off): half its colour.
  IDirect3DSurface9* backBuffer = nullptr;
  device->GetRenderTarget(0, &backBuffer);
  D3D_SetRenderTarget(s.reflectTarget);
  const std::uint32_t sky = Pixel(2, 2) & 0xFFFFFFu;
  device->SetRenderTarget(0, backBuffer);
  if (backBuffer) backBuffer->Release();
  EXPECT_NEAR(static_cast<int>(sky >> 16), 0x60, 2) << std::hex << sky;
  EXPECT_NEAR(static_cast<int>((sky >> 8) & 0xFF), 0x40, 2) << std::hex << sky;
  EXPECT_NEAR(static_cast<int>(sky & 0xFF), 0x20, 2) << std::hex << sky;
  g_Settings = saved;
}

}  // namespace

namespace {

// The normal-map effect's light loop: every light that is on adds its colour, an off light
// between two that are on is passed over, and the last slot counts. The lights shine straight
// onto the white quad, so its pixels show the sum of their greys.
TEST_F(FieldMapPixelTest, TheEffectAddsEveryLightThatIsOnUpToTheLast) {
  const std::vector<std::uint32_t> picture(4, 0xFFFFFFFFu);
  ASSERT_TRUE(platform::WritePngFile(folder_.File("t.png"), 2, 2, picture.data()));
  // The quad of LoadMap with its normal toward the eye.
  std::string x = NamedQuadsX({{0, 0, 1}}, {1.0f});
  x.insert(x.find("  MeshMaterialList"),
           "  MeshNormals {\n   1;\n   0;0;-1;;\n   2;\n   3;0,0,0;, 3;0,0,0;;\n  }\n");
  const std::string path = folder_.File("lit.x");
  ScratchFolder::Write(path, x);
  ScratchFolder::Write(folder_.File("lit.txt"), "@material m0 @blend copy\n");
  CXFileExtend* extend = LoadXFileExtend(path.c_str());
  auto* map = new CFieldMap;
  maps_.push_back(map);
  ASSERT_NE(map->LoadFromFile(path.c_str(), extend, nullptr, nullptr, false), nullptr);
  delete extend;
  auto* holder = new CNormalMapEffect;
  ASSERT_EQ(holder->Load((std::string(VOSTREL_SOURCE_DIR) + "/content/shader/NormalMap.fx").c_str()), S_OK);
  GetFieldRenderState().normalMapEffect = holder;
  holder->SetMatrix("mP", g_d3dApp->projection);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  struct Case {
    const char* name;
    std::vector<std::pair<DWORD, float>> lights;  // slot, grey
    int expected;                                 // each colour channel
  };
  const Case cases[] = {
      {"the first alone", {{0, 0.25f}}, 64},
      {"an off light between two", {{0, 0.25f}, {2, 0.5f}}, 191},
      {"the last slot alone", {{7, 0.5f}}, 128},
      {"the first and the last", {{0, 0.25f}, {7, 0.25f}}, 128},
      {"none", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (DWORD i = 0; i < 8; ++i) device->LightEnable(i, FALSE);
    for (const auto& [slot, grey] : c.lights) {
      D3DLIGHT9 light{};
      light.Type = D3DLIGHT_DIRECTIONAL;
      light.Direction = {0, 0, 1};
      light.Diffuse = {grey, grey, grey, 1};
      device->SetLight(slot, &light);
      device->LightEnable(slot, TRUE);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    ASSERT_EQ(RenderFieldPass(map), 1);
    const std::uint32_t pixel = Pixel(32, 32);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), c.expected, 1) << std::hex << pixel;
    EXPECT_EQ(Pixel(20, 32), 0xFF0000FFu);  // off the quad
  }
  EXPECT_EQ(holder->technique, normal_map_technique::kDefault);
}

}  // namespace

namespace {

// The glare over a white quad in a scene rectangle inside the screen: the scene is copied
// darkened (0xD9) and the streak copies of its reduced picture are added, stretched toward
// the four diagonals, so that the light spills beyond the quad's corners alike on every side;
// the screen outside the rectangle and the scene's far corners stay as they were.
TEST_F(FieldMapPixelTest, TheGlareSpillsAlikeTowardEveryDiagonalInsideTheSceneRectangle) {
  const auto saved = g_Settings;
  g_Settings.GlareEnable = 1;
  g_Settings.ShaderEnable = 0;
  g_Settings.ShadowEnable = 0;
  CFieldMap* map = LoadMap({{0, 0, 1}}, "@material m0 @blend copy\n", "map.x", {1.0f});
  FieldRenderState& s = GetFieldRenderState();
  s.features |= field_feature::kGlare;
  SFieldMapInfo info;
  info.glareDirections = 4;
  info.glareSteps = 2;
  info.glareStrength = 0.16f;
  info.glareSpread = 0.25f;
  info.bgColor = 0xFF000000u;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
  const RECT scene{8, 8, 56, 56};
  RenderFieldMap(nullptr, &info, &scene, map);
  ASSERT_NE(s.glareSumTarget, nullptr);
  EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);  // outside the scene rectangle
  EXPECT_EQ(Pixel(60, 32), 0xFF0000FFu);
  EXPECT_EQ(Pixel(9, 9) & 0xFFFFFFu, 0u);  // far from the quad
  EXPECT_EQ(Pixel(54, 54) & 0xFFFFFFu, 0u);
  // The quad (32 +- 4.8) is white darkened, brightened by its own glare (unsaturated).
  const int inside = static_cast<int>(Pixel(32, 32) & 0xFF);
  EXPECT_GT(inside, 0xD9) << std::hex << Pixel(32, 32);
  EXPECT_LT(inside, 0xFF) << std::hex << Pixel(32, 32);
  // Past each corner of the quad the same grey.
  const int corners[4] = {static_cast<int>(Pixel(40, 40) & 0xFF), static_cast<int>(Pixel(23, 23) & 0xFF),
                          static_cast<int>(Pixel(40, 23) & 0xFF), static_cast<int>(Pixel(23, 40) & 0xFF)};
  for (int corner : corners) {
    EXPECT_GT(corner, 4);
    EXPECT_NEAR(corner, corners[0], 3);
  }
  g_Settings = saved;
}

}  // namespace
