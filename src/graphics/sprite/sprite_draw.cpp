// 2D drawing of screen sprites: the parts of the current pattern as screen quads, mirrored
// and scaled with the sprite, unrotated parts through the texture layer's quad drawing.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/settings.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_blend.h"
#include "graphics/sprite/sprite_vertex.h"

namespace {

// Drops the fraction towards zero, so 10.9 becomes 10 and -0.5 becomes 0.
LONG Truncated(float v) { return static_cast<LONG>(v); }

// Draws one quad turned about its own centre. `quad` is left, top, right, bottom in pixels, and
// `source` has the same order in texels. A null texture or a zero size divides by 1, which avoids
// a division by zero.
void DrawRotated(IDirect3DDevice9* device, D3DTexture* texture, const float quad[4], const float source[4],
                 const float rotation[3], float roll, D3DCOLOR colour) {
  const float cx = (quad[0] + quad[2]) / 2, cy = (quad[1] + quad[3]) / 2;
  const float hw = (quad[2] - quad[0]) / 2, hh = (quad[3] - quad[1]) / 2;
  const float tw = texture && texture->textureWidth ? static_cast<float>(texture->textureWidth) : 1.0f;
  const float th = texture && texture->textureHeight ? static_cast<float>(texture->textureHeight) : 1.0f;
  // Corners are relative to the centre in strip order: top left, top right, bottom left, bottom
  // right. The vertex loop relies on this order, because bit 0 of the index picks left or right
  // and bit 1 picks top or bottom.
  D3DXVECTOR2 corners[4] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, rotation[1], rotation[0], roll);
  D3DXVec2TransformNormalArray(corners, sizeof(D3DXVECTOR2), corners, sizeof(D3DXVECTOR2), &turn, 4);
  // Texels become texture coordinates: a source from 32 to 64 in a texture 256 wide gives 0.125 to
  // 0.25.
  const float us[2] = {source[0] / tw, source[2] / tw}, vs[2] = {source[1] / th, source[3] / th};
  SpriteScreenVertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = {corners[i].x + cx, corners[i].y + cy, 0.0f, 1.0f, colour, us[i & 1], vs[i >> 1]};
  D3D_SetTexture(0, texture);
  device->SetFVF(kSpriteScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(SpriteScreenVertex));
}

}  // namespace

void ISprite::Draw(bool applyBlend) { Draw(applyBlend, true); }

// With `render` false no device is used and nothing reaches the screen, but the bounds are still
// computed.
void ISprite::Draw(bool applyBlend, bool render) {
  // The rectangle starts inside out, so the first part's edges replace it through min and max.
  // When no part belongs to the pattern it stays that way, with left greater than right.
  bounds = RECT{0x7FFFFFFF, 0x7FFFFFFF, static_cast<LONG>(0x80000001), static_cast<LONG>(0x80000001)};
  IDirect3DDevice9* device = render && g_d3dApp ? g_d3dApp->device : nullptr;
  // The parts' calls hold the device's lock once: their own holds are then nested ones,
  // which cost no atomic operation.
  std::unique_lock<platform::gpu::DeviceLock> held;
  if (device) held = std::unique_lock(device->Lock());
  if (data) {
    for (const SpritePart& part : data->parts) {
      if (part.pattern != pattern) continue;
      D3DTexture* texture = data->textures[part.texture];
      if (device && applyBlend) ApplySpriteBlend(EffectiveSpriteBlend(data->blendModes[part.texture], blendOverride));
      const float w = static_cast<float>(part.source.right - part.source.left);
      const float h = static_cast<float>(part.source.bottom - part.source.top);
      float dx = static_cast<float>(part.offsetX), dy = static_cast<float>(part.offsetY);
      float source[4] = {static_cast<float>(part.source.left), static_cast<float>(part.source.top),
                         static_cast<float>(part.source.right), static_cast<float>(part.source.bottom)};
      // Mirrors the part about the sprite's origin, not its own middle: offset -10 with width 30
      // covers -10 to 20 and becomes offset -20, covering -20 to 10. Swapping the source edges
      // flips the picture as well.
      if (flags & kSpriteMirrorX) {
        dx = -w - dx;
        std::swap(source[0], source[2]);
      }
      if (flags & kSpriteMirrorY) {
        dy = -h - dy;
        std::swap(source[1], source[3]);
      }
      // A negative scale puts x1 left of x0, which is why the bounds below take min and max of
      // both.
      const float x0 = offset[0] + scale[0] * dx, x1 = x0 + scale[0] * w;
      const float y0 = offset[1] + scale[1] * dy, y1 = y0 + scale[1] * h;
      if (device) {
        // A filter of 0 leaves the device's current min and mag filters in force.
        if (filter != 0) {
          SetSpriteSampler(D3DSAMP_MINFILTER, static_cast<DWORD>(filter));
          SetSpriteSampler(D3DSAMP_MAGFILTER, static_cast<DWORD>(filter));
        }
        DWORD mipFilter = D3DTEXF_NONE;
        // The mip filter is read before it is changed and put back after each part, so later
        // drawing keeps its own setting.
        device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mipFilter);
        SetSpriteSampler(D3DSAMP_MIPFILTER, g_Settings.MipMap && filter > 1 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
        const float quad[4] = {x0, y0, x1, y1};
        const float roll = angle - part.rotation[2];
        // Only a part without any turn can use the plain quad call, which takes no angles.
        if (roll == 0 && part.rotation[0] == 0 && part.rotation[1] == 0) {
          D3D_DrawTextureQuad(texture, quad, source, colour);
        } else {
          DrawRotated(device, texture, quad, source, part.rotation, roll, colour);
        }
        SetSpriteSampler(D3DSAMP_MIPFILTER, mipFilter);
      }
      // The bounds use the quad before rotation.
      bounds.left = std::min(bounds.left, Truncated(std::min(x0, x1)));
      bounds.top = std::min(bounds.top, Truncated(std::min(y0, y1)));
      bounds.right = std::max(bounds.right, Truncated(std::max(x0, x1)));
      bounds.bottom = std::max(bounds.bottom, Truncated(std::max(y0, y1)));
    }
  }
  // Set even when nothing was rendered, so DrawAllScreenSprites passes over a sprite that was
  // already handled by a direct call.
  drawn = 1;
}

void DrawAllScreenSprites() {
  for (ISprite* sprite : SpriteSnapshot()) {
    if (sprite->mode != kSpriteModeScreen || !sprite->data || !(sprite->flags & kSpriteVisible) || sprite->drawn)
      continue;
    sprite->Draw(true);
  }
}
