// The field scene over the demo's ground: loading a map with its environment file (and
// without one), the settings a callback changes, the modifiers that change a copy only,
// the mip-filter rule and the world transform around the passes, the model clock, the debug
// camera's permission and its overlay line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/settings.h"
#include "field/field_map.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/field_renderables.h"
#include "field/field_scene_fixture.h"
#include "framework/debug.h"

namespace {

using velmora::advancer::advance_context_t;
using velmora::field::debug_keys_t;

// Runs the field scene on the demo's ground and reads the results back from the device, the
// scene's settings and the shared globals. load_map fills settings and loaded_settings, modifiers
// and the debug camera act only when setup_view applies the settings, and advance moves the model
// clock and the debug offset. This subclass replaces the keyboard with plain fields so that the
// tests can press keys. The clock, g_Settings and the render state hook are global, so tests that
// change them put them back.
class TestScene : public velmora::field::renderables_t {
 public:
  using renderables_t::renderables_t;
  debug_keys_t keys;
  bool apps = false;

 protected:
  debug_keys_t read_debug_keys() const override { return keys; }
  bool applications_key_held() const override { return apps; }
};

class FogPusher : public velmora::field::environment_modifier_t {
 public:
  void modify(SFieldMapInfo& settings) override { settings.fogEnd = 500.0f; }
};

// The device keeps float render states as DWORD bit patterns. The bits are copied rather than
// cast, since a cast would convert the number.
float DeviceFloat(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
  DWORD bits = 0;
  device->GetRenderState(state, &bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

class FieldScene : public FieldSceneTest {
 protected:
  void SetUp() override {
    FieldSceneTest::SetUp();
    // When the base set-up has skipped or failed, there may be no device to resize.
    if (IsSkipped() || HasFailure()) return;
    // 256 x 144 is 16:9, the shape at which the view angle from the environment file is expected
    // to stay as it is.
    ResizeBackBuffer(256, 144);
  }
  // The demo ground's model and picture under another name, without an environment file.
  void PutBareMap(const std::string& name) {
    // Only the model file is written under the new name, so the scene finds no environment file
    // for it.
    PutGameFile("mesh/map/" + name + ".x", ScratchFolder::Read(folder_.File("game/mesh/map/field01.x")));
  }
};

TEST_F(FieldScene, TheDemoGroundLoadsWithItsEnvironmentFile) {
  TestScene scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr)) << LogText();
  ASSERT_NE(scene.map, nullptr);
  ASSERT_NE(scene.map->model, nullptr);
  const SFieldMapInfo& s = scene.settings;
  EXPECT_EQ(s.bgColor, 0xFF607080u);
  EXPECT_EQ(s.fogEnable, 1);
  EXPECT_FLOAT_EQ(s.fogStart, 60.0f);
  EXPECT_FLOAT_EQ(s.fogEnd, 220.0f);
  // The file gives degrees and the settings hold radians, hence the factor pi / 180.
  EXPECT_FLOAT_EQ(s.camera.yaw, 30 * 0.017453292f);
  EXPECT_FLOAT_EQ(s.camera.distance, 18.0f);
  EXPECT_FLOAT_EQ(s.fov, 45 * 0.017453292f);  // a 16:9 screen keeps the view angle
  EXPECT_EQ(s.bgColor, scene.loaded_settings.bgColor);
}

TEST_F(FieldScene, WithoutAnEnvironmentFileTheDefaultsHoldAndNothingOfTheLastMapStays) {
  PutBareMap("bare");
  TestScene scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  // A fresh settings object supplies the expected defaults. The demo map is loaded first, so any
  // of its values that stayed would differ from them.
  const SFieldMapInfo defaults;
  bool called = false;
  ASSERT_TRUE(scene.load_map("bare", [&](SFieldMapInfo& s) {
    called = true;
    s.camera.distance = 33.0f;
  })) << LogText();
  EXPECT_TRUE(called);
  EXPECT_EQ(scene.settings.bgColor, defaults.bgColor);
  EXPECT_EQ(scene.settings.fogEnable, defaults.fogEnable);
  EXPECT_FLOAT_EQ(scene.settings.fov, velmora::field::widened_view_angle(defaults.fov, ScreenAspect()));
  EXPECT_FLOAT_EQ(scene.settings.camera.distance, 33.0f);
  // The callback's change has to reach both copies, so it runs before the loaded settings are
  // stored.
  EXPECT_FLOAT_EQ(scene.loaded_settings.camera.distance, 33.0f);
  // A map without a model: no map; an empty name: no map and the defaults again.
  EXPECT_FALSE(scene.load_map("nothing_here", nullptr));
  EXPECT_EQ(scene.map, nullptr);
  // The demo map is loaded again so that the empty name has a map and settings to clear away.
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  EXPECT_FALSE(scene.load_map("", nullptr));
  EXPECT_EQ(scene.map, nullptr);
  EXPECT_EQ(scene.settings.bgColor, defaults.bgColor);
  EXPECT_EQ(scene.loaded_settings.bgColor, defaults.bgColor);
  EXPECT_FALSE(scene.load_map("../field01", nullptr)) << "a name outside the map folder";
}

TEST_F(FieldScene, ModifiersChangeTheAppliedCopyOnlyWhileTheyLive) {
  TestScene scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  scene.setup_view();
  EXPECT_FLOAT_EQ(DeviceFloat(device, D3DRS_FOGEND), 220.0f);
  auto pusher = std::make_shared<FogPusher>();
  scene.modifiers.add(pusher);
  scene.setup_view();  // a modifier that just joined is already heard
  EXPECT_FLOAT_EQ(DeviceFloat(device, D3DRS_FOGEND), 500.0f);
  EXPECT_FLOAT_EQ(scene.settings.fogEnd, 220.0f);
  // The scene does not keep the modifier alive, so giving up this pointer is enough to end its
  // effect, with no call to remove it.
  pusher.reset();
  scene.setup_view();
  scene.setup_view();
  EXPECT_FLOAT_EQ(DeviceFloat(device, D3DRS_FOGEND), 220.0f);
}

// 0xFFFF is no filter value, so it would show that the hook never ran for group 15.
DWORD g_mipDuringPasses = 0xFFFF;
// The hook is a plain function and has no fixture to ask, so it reaches the device through
// g_d3dApp. It looks while the passes are running, because the filter is put back before
// render_scene returns.
int RecordMipFilter(int group, DWORD, CFieldMap*) {
  if (group == 15) g_d3dApp->device->GetSamplerState(0, D3DSAMP_MIPFILTER, &g_mipDuringPasses);
  return 1;
}

TEST_F(FieldScene, MapPassesRunUnderTheMipFilterRuleAndTheWorldComesBack) {
  TestScene scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  const std::int32_t saved_mipmap = g_Settings.MipMap;
  // The mip filter is one step below the minifying filter: anisotropic gives linear, linear gives
  // point, point gives none. With the MipMap setting at 0 it is none whatever the other filter is.
  const struct {
    DWORD min;
    std::int32_t mipmap;
    DWORD during;
  } cases[] = {{D3DTEXF_LINEAR, 1, D3DTEXF_POINT},
               {D3DTEXF_ANISOTROPIC, 1, D3DTEXF_LINEAR},
               {D3DTEXF_POINT, 1, D3DTEXF_NONE},
               {D3DTEXF_LINEAR, 0, D3DTEXF_NONE}};
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  for (const auto& c : cases) {
    g_Settings.MipMap = c.mipmap;
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.min);
    // The starting value differs from all the values expected during the passes, so both the
    // change and the return to it can be seen. The world matrix is not the identity for the same
    // reason.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC);
    device->SetTransform(D3DTS_WORLD, &world);
    GetFieldRenderState().hook = RecordMipFilter;
    g_mipDuringPasses = 0xFFFF;
    scene.render_scene();
    // The hook sits in the shared state and would otherwise be called by later drawing.
    GetFieldRenderState().hook = nullptr;
    EXPECT_EQ(g_mipDuringPasses, c.during) << c.min << " " << c.mipmap;
    DWORD after = 0;
    device->GetSamplerState(0, D3DSAMP_MIPFILTER, &after);
    EXPECT_EQ(after, D3DTEXF_ANISOTROPIC);
    D3DXMATRIX now;
    device->GetTransform(D3DTS_WORLD, &now);
    EXPECT_EQ(now, world);
  }
  g_Settings.MipMap = saved_mipmap;
}

TEST_F(FieldScene, TheModelClockRunsOnlyWithTheClockAndAMap) {
  TestScene scene(nullptr, false);
  // The clock is global and may already have run, so the checks compare with this start and not
  // with zero.
  const double start = g_modelClock;
  advance_context_t context;
  context.elapsed = 0.5;
  context.flags = advance_context_t::kClockRuns;
  scene.advance(context);
  EXPECT_EQ(g_modelClock, start) << "no map";
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  context.flags = 0;
  scene.advance(context);
  EXPECT_EQ(g_modelClock, start);
  context.flags = advance_context_t::kClockRuns;
  scene.advance(context);
  // The step is the elapsed time times the speed, and it counts only now that the flag is set and
  // a map is loaded.
  EXPECT_DOUBLE_EQ(g_modelClock, start + 0.5 * g_modelClockSpeed);
  // The game's time speed at 0 freezes the clock.
  const double speed = g_modelClockSpeed, frozen = g_modelClock;
  g_modelClockSpeed = 0;
  scene.advance(context);
  EXPECT_EQ(g_modelClock, frozen);
  g_modelClockSpeed = speed;
}

TEST_F(FieldScene, TheDebugCameraNeedsTheInputAndPermissionAndMovesTheAppliedCamera) {
  TestScene scene(nullptr, false);
  ASSERT_TRUE(scene.load_map("field01", nullptr));
  // The keys are held from the start, so the missing offset in the first two steps comes from the
  // missing input or permission and not from missing keys.
  scene.keys.eye = scene.keys.page_down = true;
  advance_context_t context;
  context.elapsed = 0.1;
  context.flags = advance_context_t::kClockRuns;
  scene.advance(context);  // the input is not this process's
  EXPECT_FALSE(scene.debug_offset);
  context.flags |= advance_context_t::kOwnsInput;
  scene.advance(context);  // neither allowed nor the Applications key
  EXPECT_FALSE(scene.debug_offset);
  scene.apps = true;
  scene.advance(context);
  ASSERT_TRUE(scene.debug_offset);
  // One step with these keys moves the camera out by the root of its distance: 18 plus 4.243 is
  // 22.243.
  const float distance = 18.0f + std::sqrt(18.0f);
  EXPECT_NEAR(scene.settings.camera.distance + scene.debug_offset->distance, distance, 1e-4);
  EXPECT_FLOAT_EQ(scene.settings.camera.distance, 18.0f) << "the settings keep their camera";
  scene.setup_view();
  // The offset must reach the device's camera as well, so the distance is measured between the eye
  // and the point it looks at.
  const D3DXVECTOR3 sight = g_d3dApp->eye - g_d3dApp->lookAt;
  EXPECT_NEAR(D3DXVec3Length(&sight), distance, 1e-3);
  EXPECT_NE(scene.camera_line().find(" = org(eye("), std::string::npos) << scene.camera_line();

  // The second argument grants the permission, and the context still has both flags from above.
  // The scene has no map and the Applications key is up, yet the offset appears.
  TestScene allowed(nullptr, true);
  allowed.keys.eye = allowed.keys.left = true;
  allowed.advance(context);
  EXPECT_TRUE(allowed.debug_offset) << "an allowed debug camera needs no Applications key";
}

TEST_F(FieldScene, TheCameraLineIsAWatchOfTheOverlayWhileTheSceneLives) {
  // The overlay is declared outside the block so that it outlives the scene. Its last call would
  // reach into a destroyed scene if the watch were not withdrawn with it.
  velmora::debug_t overlay;
  {
    TestScene scene(&overlay, false);
    ASSERT_TRUE(scene.load_map("field01", nullptr));
    ASSERT_TRUE(overlay.gather_lines());
    ASSERT_EQ(overlay.lines().size(), 1u);
    EXPECT_EQ(std::string(overlay.lines()[0]), scene.camera_line());
    // The line shows the yaw of 30 in degrees and the distance of 18, the same camera that the
    // environment file gives.
    EXPECT_EQ(scene.camera_line(), "eye(30,20,18) at(0,0,0)");
  }
  EXPECT_FALSE(overlay.gather_lines());
}

}  // namespace
