// Stepping and drawing 500 sprites, as a busy field or menu screen has them: the frame's
// step over the registry, the 2D pass with two parts per sprite, and the 3D pass of
// dungeon sprites. Items are sprites.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "offscreen_device.h"
#include "side_by_side.h"

namespace {

constexpr int kSprites = 500;

// A record made in memory: eight patterns of two parts, a walking loop with an event.
SpriteData* MakeData(D3DTexture* texture) {
  SpriteFileContents file;
  file.version = sprite_format::FindVersion("SPA4");
  file.animations = {{"WALK", "s50 p0-3 a m8,0 p4-7 m-8,0"}};
  auto* data = new SpriteData();
  std::string error;
  CompileSpriteDataAnimations(file, data, &error);
  data->textureCount = 1;
  data->textures[0] = texture;
  for (std::uint16_t p = 0; p < 8; ++p)
    for (int k = 0; k < 2; ++k) {
      SpritePart part;
      part.pattern = p;
      part.offsetX = k * 8 - 8;
      part.offsetY = -16;
      part.source = RECT{0, 0, 8, 16};
      data->parts.push_back(part);
    }
  data->partCount = static_cast<std::int32_t>(data->parts.size());
  return data;
}

std::int32_t CountEvent(ISprite*, std::int32_t, void* count) {
  ++*static_cast<int*>(count);
  return 1;
}

struct Sprites {
  explicit Sprites(D3DTexture* texture = nullptr, std::int32_t mode = kSpriteModeScreen) {
    SpriteData* data = MakeData(texture);
    for (int i = 0; i < kSprites; ++i) {
      auto* s = new ISprite();
      data->AddRef();
      s->data = data;
      s->mode = mode;
      s->scale[0] = s->scale[1] = s->scale[2] = 1;
      s->colour = 0xFFFFFFFFu;
      s->filter = 1;
      s->eventCallback = CountEvent;
      s->eventArgument = &events;
      s->offset[0] = static_cast<float>(i % 25 * 10);
      s->offset[1] = static_cast<float>(i / 25 * 12 + 16);
      s->position[0] = static_cast<float>(i % 25) - 12;
      s->position[2] = static_cast<float>(i / 25);
      s->SetAnimation("walk", kSpriteVisible | kSpritePlaying | kSpriteLoop, i * 0.003);
      sprites.push_back(s);
    }
    data->Release();
  }
  ~Sprites() {
    for (ISprite* s : sprites) delete s;
  }
  std::vector<ISprite*> sprites;
  int events = 0;
};

void BM_StepSprites(benchmark::State& state) {
  Sprites sprites;
  for (auto _ : state) StepAllSprites(1.0 / 60);
  benchmark::DoNotOptimize(sprites.events);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_StepSprites);

struct Device {
  Device() {
    window = MakeOffscreenDevice(kSubmissionTarget, kSubmissionTarget);
    if (!window) return;
    ready = true;
  }
  HWND window = nullptr;
  bool ready = false;
};

Device& TheDevice() {
  static Device device;
  return device;
}

D3DTexture* NewTexture() {
  D3DTexture* texture = nullptr;
  D3D_CreateTexture(&texture, 16, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  return texture;
}

// The 2D pass of the sprites against their 1,000 part quads (8 x 16 pixels, where the
// sprites put them) drawn by a bare batched GL loop, side by side.
void BM_DrawScreenSpritesSideBySide(benchmark::State& state) {
  if (!TheDevice().ready) return state.SkipWithError("no GL device");
  IDirect3DDevice9* device = g_d3dApp->device;
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < kSprites; ++i)
    for (int k = 0; k < 2; ++k) {
      const float x = static_cast<float>(i % 25 * 10 + k * 8 - 8), y = static_cast<float>(i / 25 * 12);
      quads.push_back({x, y, x + 8, y + 16, 0xFFFFFFFFu});
    }
  Sprites sprites(NewTexture());
  // The reference draws into what the sprites left bound (the back buffer, blending on).
  ClearSpriteDrawnFlags();
  DrawAllScreenSprites();
  auto batch = BareGlForBoundTarget(state);
  if (!batch) return;
  TimeSideBySide(
      state,
      [&] {
        ClearSpriteDrawnFlags();
        DrawAllScreenSprites();
        platform::gpu::FinishGl();
        return true;
      },
      BareGlPass{*batch, quads});
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_DrawScreenSpritesSideBySide)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawDungeonSprites(benchmark::State& state) {
  if (!TheDevice().ready) {
    state.SkipWithError("no GL device");
    return;
  }
  const D3DXVECTOR3 eye(0, 4, -20), at(0, 0, 10), up(0, 1, 0);
  D3D_SetView(&eye, &at, &up);
  D3D_SetProjection(D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
  const D3DVIEWPORT9 viewport{0, 0, kSubmissionTarget, kSubmissionTarget, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  D3D_UpdateTransforms();
  Sprites sprites(NewTexture(), kSpriteModeDungeon);
  for (auto _ : state) {
    DrawAllDungeonSprites(5);
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_DrawDungeonSprites)->Unit(benchmark::kMillisecond);

}  // namespace
