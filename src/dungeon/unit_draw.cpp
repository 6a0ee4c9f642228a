// Drawing a unit: its model for one of the field's passes, the ground shadow (the sprite's
// own or a flat textured quad) and a text label above it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "dungeon/dun_unit.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"

namespace {

// The field order must match the vertex format set in DrawShadow: transformed position with rhw,
// diffuse colour, one pair of texture coordinates. Direct3D reads the raw bytes by that format.
struct ShadowVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

// The point on the screen and whether its depth lies inside near..far.
bool Project(const D3DApplication& app, const D3DXVECTOR3& p, D3DXVECTOR3* screen, float* w) {
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &p, &app.viewProjection);
  D3DXVec3TransformCoord(screen, &p, &app.screenMatrix);
  *w = clip.w;
  // Under a perspective projection the clip w is the depth in front of the camera, so it can be
  // compared with the planes directly.
  return clip.w >= app.nearPlane && clip.w <= app.farPlane;
}

// How much of the shadow is left at the model's height above the ground.
float HeightFade(float y) {
  // Full up to 10, then falling evenly to nothing at 20: a height of 15 leaves 0.5.
  if (y < 10.0f) return 1.0f;
  if (y < 20.0f) return 1.0f - (y - 10.0f) / 10.0f;
  return 0.0f;
}

}  // namespace

void CBaseUnit::Render(int pass, int layer) {
  if (ISprite* sprite = Sprite()) {
    if (sprite->mode != layer) return;
    // An opaque sprite is drawn in whichever pass is asked for. A translucent one skips pass 0 and
    // draws both of its first passes, in order, when pass 1 comes.
    if ((color >> 24) == 0xFF) {
      sprite->Draw3D(pass);
    } else if (pass == 1) {
      sprite->Draw3D(0);
      sprite->Draw3D(1);
    } else if (pass != 0) {
      sprite->Draw3D(pass);
    }
    return;
  }
  const std::shared_ptr<articulated::CArticulated> body = GetArticulated();
  // A body has nothing to draw in pass 1, so the second entry of the table below is not reached.
  // Unlike a sprite, it ignores the layer.
  if (!body || pass == 1) return;
  static constexpr articulated::Blend kKinds[4] = {articulated::Blend_Mix, articulated::Blend_NoChange,
                                                   articulated::Blend_Add, articulated::Blend_Sub};
  articulated::CDrawContext context(false);
  body->Draw(context, pass >= 0 && pass < 4 ? kKinds[pass] : articulated::Blend_NoChange);
}

void CBaseUnit::DrawShadow(bool spriteOwnShadow) {
  D3DTexture* texture = UnitShadowTexture();
  if (!texture || !record || record->shadow_size == 0.0f || !g_d3dApp || !g_d3dApp->device) return;
  const float h = record->shadow_height + 0.2f;
  ISprite* sprite = Sprite();
  if (sprite && spriteOwnShadow) {
    // The strength falls from 128 at height 0 to 89 at 10 and above; a height of 5 gives 0.85 *
    // 128, cut to 108.
    const float l = std::clamp((position[1] + offset[1]) / 10.0f, 0.0f, 1.0f);
    sprite->DrawShadow(h, static_cast<std::int32_t>(((1.0f - l) * 0.3f + 0.7f) * 128.0f));
    return;
  }
  const D3DApplication& app = *g_d3dApp;
  const float base = record->scale * record->shadow_size;
  const float k = (sprite || GetArticulated()) ? 0.7f : 1.0f;
  const float halfX = base * scale[0] * scale[0];
  const float halfZ = base * scale[0] * scale[2] * k;
  const float cx = position[0] + offset[0], cz = position[2] + offset[2];
  // The corners run in triangle-strip order, left to right and then the next row, and the texture
  // coordinates below follow the same order.
  const D3DXVECTOR3 corners[4] = {{cx - halfX, h, cz + halfZ}, {cx + halfX, h, cz + halfZ},
                                  {cx - halfX, h, cz - halfZ}, {cx + halfX, h, cz - halfZ}};
  static constexpr float kUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float level = static_cast<float>(color >> 24) * FadeLevel() * HeightFade(record->height_offset + offset[1]);
  const auto grey = static_cast<std::uint32_t>(std::clamp(level, 0.0f, 255.0f));
  // All four channels carry the same level, so colour and alpha fade together. An opaque unit with
  // FadeLevel 1 at height 15 gives 127, or 0x7F7F7F7F.
  const D3DCOLOR colour = grey << 24 | grey << 16 | grey << 8 | grey;
  ShadowVertex v[4];
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 screen;
    float w = 1;
    // One corner outside the depth range drops the whole shadow, since the quad is not cut at the
    // planes here.
    if (!Project(app, corners[i], &screen, &w)) return;
    v[i] = {screen.x, screen.y, screen.z, w != 0 ? 1.0f / w : 1.0f, colour, kUV[i][0], kUV[i][1]};
  }
  const HRESULT hr = D3D_SetTexture(0, texture);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  IDirect3DDevice9* device = app.device;
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ShadowVertex));
}

void CBaseUnit::DrawLabel(const char* text) {
  D3DFont* font = UnitLabelFont();
  if (!font || !text || !g_d3dApp) return;
  // The record is optional here, unlike in DrawShadow; without one the label sits at the unit's
  // own height.
  const D3DXVECTOR3 point(position[0] + offset[0], position[1] + offset[1] + (record ? record->height_offset : 0.0f),
                          position[2] + offset[2]);
  D3DXVECTOR3 screen;
  float w = 1;
  if (!Project(*g_d3dApp, point, &screen, &w)) return;
  // A font's lfHeight may be negative, which in Windows asks for a character height instead of a
  // cell height.
  const int h = std::abs(static_cast<int>(font->record.lfHeight));
  // Each byte is taken as half the font height wide, and half of the total is moved left to centre
  // the text: 8 bytes at height 24 shift it by 48.
  const int x = static_cast<int>(screen.x - static_cast<float>(std::strlen(text) * static_cast<std::size_t>(h)) / 4.0f);
  const int top = static_cast<int>(screen.y - static_cast<float>(h) / 2.0f);
  const bool raised = this == DunLeader || ModelKind() == kModelEffect;
  // The two cases lie one text height apart: for a screen y of 200 and height 24, top is 188, so y
  // is 176 when raised and 200 otherwise.
  const int y = raised ? top - h / 2 : top + h / 2;
  const D3DXVECTOR2 none(0, 0);
  // The black copy, two pixels down and right, must come first so that the white text lies over
  // it.
  font->colour = 0xFF000000u;
  font->Draw(x + 2, y + 2, &none, 1, text);
  font->colour = 0xFFFFFFFFu;
  font->Draw(x, y, &none, 1, text);
}
