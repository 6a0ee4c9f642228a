/*
 * Picks the blend mode that applies to a part, turns it into a pair of Direct3D factors and writes
 * these and the sampler states to the device only where they differ from what it holds.
 */
#include "graphics/sprite/sprite_blend.h"

#include "graphics/d3d_application.h"

std::int32_t EffectiveSpriteBlend(std::int32_t textureMode, std::int32_t blendOverride) {
  // An override of 4 turns a texture of mode 0 into 4 but leaves one of mode 2 at 2.
  if (blendOverride == 5 || textureMode == 2 || textureMode == 3) return textureMode;
  return blendOverride;
}

SpriteBlendFactors SpriteBlendFactorsOf(std::int32_t mode) {
  switch (mode) {
    case 2:
      return {D3DBLEND_SRCALPHA, D3DBLEND_ONE};
    case 3:
      return {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR};
    case 4:
      // The result is d * (1 - d): a target of 0.5 becomes 0.25, whatever the source colour.
      return {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR};
    default:
      return {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
  }
}

void ApplySpriteBlend(std::int32_t mode) {
  if (!g_d3dApp || !g_d3dApp->device) return;
  IDirect3DDevice9* device = g_d3dApp->device;
  const SpriteBlendFactors f = SpriteBlendFactorsOf(mode);
  // Every part asks for its blend: only a change reaches the device.
  DWORD source = 0, destination = 0;
  device->GetRenderState(D3DRS_SRCBLEND, &source);
  device->GetRenderState(D3DRS_DESTBLEND, &destination);
  if (source != f.source) device->SetRenderState(D3DRS_SRCBLEND, f.source);
  if (destination != f.destination) device->SetRenderState(D3DRS_DESTBLEND, f.destination);
}

void SetSpriteSampler(D3DSAMPLERSTATETYPE type, DWORD value) {
  if (!g_d3dApp || !g_d3dApp->device) return;
  DWORD current = 0;
  // A failed read counts as a difference, so the value is still set.
  if (FAILED(g_d3dApp->device->GetSamplerState(0, type, &current)) || current != value)
    g_d3dApp->device->SetSamplerState(0, type, value);
}
