// A sprite's own ground shadow: the parts of its current pattern laid flat on the ground
// under it, black with the given strength, moved away from the camera as the sprite rises.
#include <algorithm>

#include "graphics/d3d_camera.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_part_frame.h"

namespace {

// The field order and the 28 bytes must match the vertex format set in DrawShadow: position,
// diffuse, specular, one texture coordinate.
struct ShadowVertex {
  float x, y, z;
  D3DCOLOR diffuse, specular;
  float u, v;
};
static_assert(sizeof(ShadowVertex) == 28);

}  // namespace

void ISprite::DrawShadow(float groundHeight, std::int32_t alpha) {
  if (!data || !g_d3dApp || !g_d3dApp->device) return;
  IDirect3DDevice9* device = g_d3dApp->device;
  const float x = position[0] + offset[0], z = position[2] + offset[2];
  // A sprite below the ground counts as standing on it, so its shadow is not shifted the other
  // way.
  const float height = std::max(0.0f, position[1] + offset[1] - groundHeight);
  // Scales the shadow's strength by the sprite's own alpha and leaves red, green and blue at zero:
  // 128 with a sprite alpha of 128 gives 64, or 0x40000000.
  const DWORD shade = static_cast<DWORD>((alpha * static_cast<std::int32_t>(colour >> 24)) / 255) << 24;
  for (const SpritePart& part : data->parts) {
    if (part.pattern != pattern || data->blendModes[part.texture] >= 5) continue;
    D3DTexture* texture = data->textures[part.texture];
    SpritePartFrame f;
    if (!FrameSpritePart(*this, part, texture, &f)) continue;
    // The anchor places the quad around the sprite: a part 64 wide with offsetX -32 has a0 = 0 and
    // reaches half its width to either side of x.
    const float xs[2] = {x + (-f.a0 - 0.5f) * f.width, x + (0.5f - f.a0) * f.width};
    const float zs[2] = {z + (-f.a2 - 0.5f) * f.height, z + (0.5f - f.a2) * f.height};
    D3DXVECTOR3 corners[4];
    // Bit 0 of i picks the x side and bit 1 the z side, the zigzag order a triangle strip needs;
    // the texture coordinates below follow the same bits.
    for (int i = 0; i < 4; ++i) corners[i] = D3DXVECTOR3(xs[i & 1], groundHeight, zs[i >> 1]);
    if (f.transformed) {
      const D3DXVECTOR3 centre((xs[0] + xs[1]) / 2, groundHeight, (zs[0] + zs[1]) / 2);
      D3DXMATRIX scaling, turn;
      D3DXMatrixScaling(&scaling, part.scale[0], 1.0f, part.scale[1]);
      // The quad lies in the x-z plane, so the part's roll is passed as yaw, a turn about the
      // vertical axis. Scaling likewise acts on x and z.
      D3DXMatrixRotationYawPitchRoll(&turn, f.roll, part.rotation[0], part.rotation[1]);
      const D3DXMATRIX m = scaling * turn;
      for (D3DXVECTOR3& c : corners) {
        D3DXVECTOR3 d = c - centre;
        D3DXVec3TransformNormal(&d, &d, &m);
        c = d + centre;
      }
    }
    if ((colour >> 24) == 0) continue;
    ShadowVertex v[4];
    // The shift along z is a fifth of the height: a sprite 10 units up has its shadow moved by 2.
    for (int i = 0; i < 4; ++i)
      v[i] = {corners[i].x, corners[i].y, corners[i].z - height / 5, shade, 0, i & 1 ? f.u1 : f.u0,
              i >> 1 ? f.v1 : f.v0};
    D3D_SetTexture(0, texture);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ShadowVertex));
  }
}
