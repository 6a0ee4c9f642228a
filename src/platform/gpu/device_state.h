// The device's state cache: every render, sampler and texture-stage state, transform,
// light, material, viewport and binding, with Direct3D 9's defaults and the dirty marks
// the GL side uses to send only what changed.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "platform/gpu/d3d9_device.h"

namespace platform::gpu {

enum DirtyBits : unsigned {
  kDirtyTransforms = 1u << 0,
  kDirtyLights = 1u << 1,
  kDirtyMaterial = 1u << 2,
  kDirtyStages = 1u << 3,
  kDirtyFog = 1u << 4,
  kDirtyBlend = 1u << 5,
  kDirtyDepthStencil = 1u << 6,
  kDirtyRaster = 1u << 7,
  kDirtyViewport = 1u << 8,
  kDirtySamplers = 1u << 9,
  kDirtyTargets = 1u << 10,
  kDirtyClipPlanes = 1u << 11,
  kDirtyAlphaTest = 1u << 12,
  kDirtyAll = 0xFFFFFFFFu,
};

struct LightSlot {
  D3DLIGHT9 light;
  bool enabled = false;
};

struct StreamBinding {
  IDirect3DVertexBuffer9* buffer = nullptr;
  UINT offset = 0;
  UINT stride = 0;
};

// Which dirty bits a render state touches.
unsigned DirtyBitsOfRenderState(D3DRENDERSTATETYPE state);
// Direct3D 9's initial render state values; `auto_depth` is the presentation's
// EnableAutoDepthStencil (the z test starts on only with a depth buffer).
std::array<DWORD, kRenderStateCount> DefaultRenderStates(bool auto_depth);
DWORD DefaultSamplerState(D3DSAMPLERSTATETYPE type);
DWORD DefaultStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
D3DMATRIX IdentityMatrix();

}  // namespace platform::gpu

struct GpuDeviceState {
  std::array<DWORD, kRenderStateCount> render{};
  std::array<std::array<DWORD, kSamplerStateCount>, kMaxSamplers> sampler{};
  std::array<std::array<DWORD, kTextureStageStateCount>, kMaxTextureStages> stage{};
  std::array<IDirect3DTexture9*, kMaxSamplers> textures{};
  D3DMATRIX world[4], view, projection, texture[kMaxTextureStages];
  D3DVIEWPORT9 viewport;
  D3DMATERIAL9 material;
  std::map<DWORD, platform::gpu::LightSlot> lights;
  float clip_planes[6][4] = {};
  RECT scissor{};
  DWORD fvf = 0;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  std::array<platform::gpu::StreamBinding, 4> streams{};
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DSurface9* render_target = nullptr;
  IDirect3DSurface9* depth_stencil = nullptr;
  unsigned program = 0;
  unsigned dirty = platform::gpu::kDirtyAll;

  void Reset(bool auto_depth);
};
