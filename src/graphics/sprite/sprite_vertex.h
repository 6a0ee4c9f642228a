// The pre-transformed vertex of sprite quads (position, reciprocal w, colour, one texture
// coordinate: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28 bytes).
#pragma once

#include "platform/gpu/d3d9_types.h"

struct SpriteScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(SpriteScreenVertex) == 28);

constexpr DWORD kSpriteScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
