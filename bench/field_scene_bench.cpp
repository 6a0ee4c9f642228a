// One frame of the demo ground "field01" at the program's 1024 x 576: the field scene
// through the field render passes (without and with the glare composition), and the battle
// scene with its strip of three ground copies, as the battle draws it every frame. Frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "battle/battle_renderables.h"
#include "core/files/resource_path.h"
#include "core/settings.h"
#include "field/field_renderables.h"
#include "graphics/model/model_services.h"
#include "offscreen_device.h"
#include "platform/files/base_folders.h"
#include "platform/gpu/gl_reference_quads.h"

namespace {

// The staged demo content as the program folder; false when it is not built.
bool UseStagedContent() {
  static const bool staged = [] {
    if (!OffscreenDevice::Get().ready) return false;
    const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
    if (!std::filesystem::exists(stage / "mesh/map/field01.x")) return false;
    if (!platform::SetProgramFolder(stage.string())) return false;
    SetResourceFolders("PellumorWorks\\Vostrel");
    InstallModelServices();
    return true;
  }();
  return staged;
}

void BM_DemoGroundFrame(benchmark::State& state) {
  if (!UseStagedContent()) {
    state.SkipWithError("no GL device or no staged content");
    return;
  }
  const bool glare = state.range(0) != 0;
  g_Settings.GlareEnable = glare ? 1 : 0;
  velmora::field::renderables_t scene(nullptr, false);
  const bool loaded = scene.load_map("field01", [glare](SFieldMapInfo& s) {
    if (!glare) return;
    s.glareDirections = 4;
    s.glareSteps = 2;
    s.glareSpread = 0.05f;
    s.glareStrength = 0.5f;
  });
  if (!loaded) {
    state.SkipWithError("field01 does not load");
    return;
  }
  for (auto _ : state) {
    scene.draw();
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoGroundFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BattleGroundFrame(benchmark::State& state) {
  if (!UseStagedContent()) {
    state.SkipWithError("no GL device or no staged content");
    return;
  }
  g_Settings.GlareEnable = 0;
  velmora::battle::renderables_t scene(nullptr, false);
  if (!scene.load("field01")) {
    state.SkipWithError("the battle field field01 does not load");
    return;
  }
  float x = 0;
  for (auto _ : state) {
    scene.camera.target_x = x;  // the camera drifts along the strip
    x += 0.5f;
    scene.draw();
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BattleGroundFrame)->Unit(benchmark::kMillisecond);

}  // namespace
