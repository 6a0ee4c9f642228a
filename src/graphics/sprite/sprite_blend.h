// Blend modes of sprite parts (each texture of a sprite file names one, and a sprite's blend
// override can force another: mode 2 adds, 3 darkens by the source colour, 4 multiplies the
// target by its own inverse, any other mode is normal alpha blending), and the device states
// that parts set one after another.
#pragma once

#include <cstdint>

#include "platform/gpu/d3d9_types.h"

// The texture's own mode when the override is 5 or the texture adds (2) or darkens (3);
// otherwise the override.
std::int32_t EffectiveSpriteBlend(std::int32_t textureMode, std::int32_t blendOverride);

struct SpriteBlendFactors {
  DWORD source;
  DWORD destination;
};
SpriteBlendFactors SpriteBlendFactorsOf(std::int32_t mode);

// Sets D3DRS_SRCBLEND then D3DRS_DESTBLEND for the mode.
void ApplySpriteBlend(std::int32_t mode);
// A sampler state of stage 0. The device re-applies all sampler states after any change, so
// only a different value reaches it.
void SetSpriteSampler(D3DSAMPLERSTATETYPE type, DWORD value);
