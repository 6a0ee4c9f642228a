// 3D drawing of sprites placed in the scene (field and dungeon characters): each part of
// the current pattern becomes a quad built in screen space around the projected anchor,
// either facing the camera or standing upright, optionally lit by the scene's lights with
// one normal per sprite. Parts are drawn in passes by blend mode.
#include <cmath>

#include "core/settings.h"
#include "graphics/d3d_camera.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_blend.h"
#include "graphics/sprite/sprite_vertex.h"
#include "graphics/sprite/sprite_light.h"
#include "graphics/sprite/sprite_part_frame.h"

namespace {

// Field order is fixed by the vertex format that Emit sets: position, normal, then one pair of
// texture coordinates.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(LitVertex) == 32);

// One corner after projection. `w` is the clip-space w, kept because the perspective divide
// removes it from `screen` and both the vertex output and the pixel widths need it.
struct Corner {
  D3DXVECTOR3 screen;  // pixels and depth
  float w = 1;
  float u = 0, v = 0;
};

// What every part of one sprite is drawn with.
struct Scene {
  // The viewport and the three matrices are filled only for lit sprites, since Emit needs them
  // only to unproject.
  D3DApplication& app;
  IDirect3DDevice9* device;
  bool cull;
  bool lit;
  D3DXVECTOR3 normal;
  D3DVIEWPORT9 viewport;
  D3DXMATRIX projection, view, world;
  D3DCOLOR colour;

  // Fills the corner in both cases and returns false only when culling is on and w lies outside
  // the near to far range. Sprites with kSpriteNoDepthCull therefore always pass.
  bool Project(const D3DXVECTOR3& p, Corner* c) const {
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &p, &app.viewProjection);
    c->w = clip.w;
    D3DXVec3TransformCoord(&c->screen, &p, &app.screenMatrix);
    return !cull || (clip.w >= app.nearPlane && clip.w <= app.farPlane);
  }

  // Draws the corners as one strip of count - 2 triangles: 4 corners give 2 and 6 give 4. The
  // local arrays hold six vertices, so `count` must not exceed that.
  HRESULT Emit(const Corner* corners, int count) const {
    if (lit) {
      LitVertex v[6];
      for (int i = 0; i < count; ++i) {
        D3DXVECTOR3 p;
        // Fixed-function lighting needs untransformed positions, so the finished screen corners
        // are taken back through the device's own matrices. The device then projects them to the
        // same place.
        D3DXVec3Unproject(&p, &corners[i].screen, &viewport, &projection, &view, &world);
        v[i] = {p.x, p.y, p.z, normal.x, normal.y, normal.z, corners[i].u, corners[i].v};
      }
      device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
      return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, v, sizeof(LitVertex));
    }
    SpriteScreenVertex v[6];
    for (int i = 0; i < count; ++i) {
      const Corner& c = corners[i];
      // Pretransformed vertices carry 1 / w, which keeps the texture perspective-correct; a w of 0
      // falls back to 1.
      v[i] = {c.screen.x, c.screen.y, c.screen.z, c.w != 0 ? 1.0f / c.w : 1.0f, colour, c.u, c.v};
    }
    device->SetFVF(kSpriteScreenFvf);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, v, sizeof(SpriteScreenVertex));
  }
};

// Turns and scales screen corners about their centre by the part's rotation and scale.
void TurnCorners(Corner* corners, int count, const SpritePart& part, const SpritePartFrame& f, bool scale) {
  // The centre is the average of all the corners given, so six corners with a middle row turn
  // about that average. Depth and w stay as projected.
  float cx = 0, cy = 0;
  for (int i = 0; i < count; ++i) cx += corners[i].screen.x, cy += corners[i].screen.y;
  cx /= count;
  cy /= count;
  D3DXMATRIX scaling, turn;
  D3DXMatrixScaling(&scaling, scale ? part.scale[0] : 1.0f, scale ? part.scale[1] : 1.0f, 1.0f);
  D3DXMatrixRotationYawPitchRoll(&turn, part.rotation[1], part.rotation[0], f.roll);
  // D3DX multiplies row vectors from the left, so this order scales first and turns afterwards.
  const D3DXMATRIX m = scaling * turn;
  for (int i = 0; i < count; ++i) {
    D3DXVECTOR2 d(corners[i].screen.x - cx, corners[i].screen.y - cy);
    D3DXVec2TransformNormal(&d, &d, &m);
    corners[i].screen.x = d.x + cx;
    corners[i].screen.y = d.y + cy;
  }
}

}  // namespace

// Draws the parts of the current pattern that belong to `pass`, so a full picture takes one call
// per pass. Device states changed here are saved first and restored at the end; the early E_FAIL
// leaves before any of them is touched.
HRESULT ISprite::Draw3D(std::int32_t pass) {
  if (!data || !g_d3dApp || !g_d3dApp->device) return E_FAIL;
  Scene scene{*g_d3dApp, g_d3dApp->device, !(flags & kSpriteNoDepthCull), (flags & kSpriteLit) != 0, {}, {}, {}, {}, {},
              colour};
  IDirect3DDevice9* device = scene.device;
  const D3DXVECTOR3 point(position[0] + offset[0], position[1] + offset[1], position[2] + offset[2]);
  D3DMATERIAL9 savedMaterial;
  if (scene.lit) {
    device->GetMaterial(&savedMaterial);
    device->GetViewport(&scene.viewport);
    device->GetTransform(D3DTS_PROJECTION, &scene.projection);
    device->GetTransform(D3DTS_VIEW, &scene.view);
    device->GetTransform(D3DTS_WORLD, &scene.world);
    D3DMATERIAL9 material;
    // Brightness scales red, green and blue but not alpha: a channel of 255 at brightness 1 gives
    // 1.0.
    const float k = brightness / 255.0f;
    material.Diffuse = {((colour >> 16) & 0xFF) * k, ((colour >> 8) & 0xFF) * k, (colour & 0xFF) * k,
                        (colour >> 24) / 255.0f};
    material.Ambient = material.Diffuse;
    device->SetMaterial(&material);
    scene.normal = SpriteLightNormal(EnabledDeviceLights(device), point, g_d3dApp->eye);
  }
  DWORD mipFilter = D3DTEXF_NONE, minFilter = D3DTEXF_NONE, cullMode = D3DCULL_NONE;
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &mipFilter);
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &minFilter);
  SetSpriteSampler(D3DSAMP_MIPFILTER, g_Settings.MipMap && minFilter >= 2 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
  device->GetRenderState(D3DRS_CULLMODE, &cullMode);
  // Mirroring or turning can reverse a quad's winding, and with culling on such a part would
  // vanish.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  const D3DXVECTOR3& direction = g_d3dApp->viewDirection;
  // Moves the anchor against the view direction by scale[2]; the depth test in the loop still uses
  // the unmoved point.
  const D3DXVECTOR3 anchor = point - direction * scale[2];
  int k = -1;
  for (const SpritePart& part : data->parts) {
    if (part.pattern != pattern) continue;
    // Counted before the pass test, so a part keeps the same stacking depth whichever pass draws
    // it.
    ++k;
    const std::int32_t own = data->blendModes[part.texture];
    // Pass 5 looks at the part's own mode and takes those below 5, ignoring the override. Other
    // passes need an exact match with the mode after the override.
    if (pass == 5 ? own >= 5 : EffectiveSpriteBlend(own, blendOverride) != pass) continue;
    Corner projected;
    if (!scene.Project(point, &projected)) continue;
    D3DTexture* texture = data->textures[part.texture];
    SpritePartFrame f;
    if (!FrameSpritePart(*this, part, texture, &f)) continue;
    // Parts stack towards the camera, and every point leans back by its height.
    const float stackZ = -0.5f * static_cast<float>(k) * depthStep;
    // With depthStep 1, the third part (k = 2) moves by -1 in z, and a point at y = 4 moves by a
    // further 0.6.
    auto world = [&](float x, float y, float z) {
      return D3DXVECTOR3(x, y, z + y * 0.15f * depthStep + stackZ);
    };
    // a0 and a2 place the anchor within the part as fractions of its size. At 0 it sits in the
    // middle; with a2 = 0.5 and height 20, top is anchor.y + 20 and bottom is anchor.y.
    const float top = anchor.y - (-f.a2 - 0.5f) * f.height;
    const float bottom = anchor.y - (0.5f - f.a2) * f.height;
    const float left = (-f.a0 - 0.5f) * f.width, right = (0.5f - f.a0) * f.width;
    Corner corners[6];
    int count = 4;
    bool visible = true;
    if (flags & kSpriteUpright) {
      // Pushes the top row in z in proportion to the part's extent below the anchor. It is zero
      // when the view direction is straight along y.
      const float lean = (1.0f - std::fabs(direction.y)) * D3DX_PI * (0.5f - f.a2) * f.height;
      const float above = f.a2 + 0.5f;  // the part's fraction above the anchor
      // A part that crosses the anchor height gets a third row there, so only its upper piece
      // leans. With a2 = 0.25, `above` is 0.75 and the middle row takes the texture three quarters
      // of the way from v0 to v1.
      const bool split = above > 0 && above < 1 && !f.transformed;
      struct Row {
        float y, z, v;
      } rows[3] = {{top, anchor.z + lean, f.v0}, {anchor.y, anchor.z, f.v0 + above * (f.v1 - f.v0)},
                   {bottom, anchor.z, f.v1}};
      const int rowCount = split ? 3 : 2;
      // Without a split the bottom row moves up to second place, as the loops read only the first
      // rowCount rows.
      if (!split) rows[1] = rows[2];
      float xs[2] = {anchor.x + left, anchor.x + right};
      if (part.scale[0] != 1 || part.scale[1] != 1) {
        const float cx = (xs[0] + xs[1]) / 2, cy = (top + bottom) / 2;
        for (float& x : xs) x = cx + (x - cx) * part.scale[0];
        for (int r = 0; r < rowCount; ++r) rows[r].y = cy + (rows[r].y - cy) * part.scale[1];
      }
      count = rowCount * 2;
      for (int r = 0; r < rowCount; ++r)
        for (int side = 0; side < 2; ++side) {
          Corner& c = corners[r * 2 + side];
          visible &= scene.Project(world(xs[side], rows[r].y, rows[r].z), &c);
          c.u = side ? f.u1 : f.u0;
          c.v = rows[r].v;
        }
      // Scaling was already applied to the world coordinates above, so only the turn is left;
      // passing true would scale twice.
      if (f.roll != 0 || part.rotation[0] != 0 || part.rotation[1] != 0) TurnCorners(corners, count, part, f, false);
    } else {
      // Facing the camera: only the top and bottom points on the anchor's vertical are projected,
      // then widened in pixels. With pixelScale 800 and w = 4 a unit is 200 pixels, so a right
      // edge of 0.5 lands 100 pixels from the anchor line. Both corners of an edge share depth and
      // w.
      Corner edges[2];
      visible &= scene.Project(world(anchor.x, top, anchor.z), &edges[0]);
      visible &= scene.Project(world(anchor.x, bottom, anchor.z), &edges[1]);
      for (int r = 0; r < 2; ++r) {
        const float perUnit = g_d3dApp->pixelScale / (edges[r].w != 0 ? edges[r].w : 1.0f);
        for (int side = 0; side < 2; ++side) {
          Corner& c = corners[r * 2 + side];
          c = edges[r];
          c.screen.x += (side ? right : left) * perUnit;
          c.u = side ? f.u1 : f.u0;
          c.v = r ? f.v1 : f.v0;
        }
      }
      if (f.transformed) TurnCorners(corners, 4, part, f, true);
    }
    // One corner outside the depth range drops the whole part.
    if (!visible) continue;
    if ((colour >> 24) == 0) continue;
    D3D_SetTexture(0, texture);
    scene.Emit(corners, count);
  }

  device->SetRenderState(D3DRS_CULLMODE, cullMode);
  // The returned result is that of the last restoring call and does not report the draws.
  HRESULT hr = device->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
  if (scene.lit) hr = device->SetMaterial(&savedMaterial);
  drawn = 1;
  return hr;
}

// Unlike the screen sprites, `drawn` is not tested here: Draw3D sets it in the first pass, and the
// test would keep the sprite out of the later ones.
void DrawAllDungeonSprites(std::int32_t pass) {
  for (ISprite* sprite : SpriteSnapshot())
    if (sprite->mode == kSpriteModeDungeon && sprite->data && (sprite->flags & kSpriteVisible)) sprite->Draw3D(pass);
}
