// Drawing of one title item: tweens, drop shadow, picture, glow and the hover balloon.
#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "core/view.h"
#include "framework/effect/easing.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_texture.h"

// The one hover balloon, owned through this pointer. While it is set, DrawTitleItem opens no
// other, so CloseTitleBalloon must run before another item can show its text.
CTextBalloon* g_TitleBalloon = nullptr;

void CloseTitleBalloon() {
  if (!g_TitleBalloon) return;
  g_TitleBalloon->Close();
  delete g_TitleBalloon;
  g_TitleBalloon = nullptr;
}

namespace {

// The member order and sizes must match kFvf: a transformed position with rhw, then the diffuse
// colour, then one pair of texture coordinates.
struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The first shadowed item drawn after ResetTitleShadowColour sets the shadow colour; later items
// reuse it, whatever their own tweens say.
bool g_shadowTaken = false;
float g_shadow[4] = {};

// Rounds to the nearest step and clamps, so colours above 1 from a tween stay at 255: 0.5 gives
// 127.5 + 0.5 = 128.
std::uint8_t Byte(float f) {
  if (f >= 1.0f) return 255;
  if (f <= 0.0f) return 0;
  return static_cast<std::uint8_t>(f * 255.0f + 0.5f);
}

D3DCOLOR Argb(float r, float g, float b, float a) {
  return D3DCOLOR(Byte(a)) << 24 | D3DCOLOR(Byte(r)) << 16 | D3DCOLOR(Byte(g)) << 8 | Byte(b);
}

// d holds left, top, right and bottom in pixels. Scaling and rotation (in radians) are about the
// rectangle's centre. Without a source rectangle the whole texture is used.
void Quad(D3DTexture* texture, const float* d, const RECT* source, D3DCOLOR colour, const float* scale,
          float angle) {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (texture && source && texture->textureWidth && texture->textureHeight) {
    const float tw = static_cast<float>(texture->textureWidth), th = static_cast<float>(texture->textureHeight);
    u0 = source->left / tw, v0 = source->top / th, u1 = source->right / tw, v1 = source->bottom / th;
  }
  // Corners run top left, top right, bottom left, bottom right; the offsets and texture
  // coordinates below must keep this order.
  float x[4] = {d[0], d[2], d[0], d[2]}, y[4] = {d[1], d[1], d[3], d[3]};
  if (scale[0] != 1 || scale[1] != 1 || angle != 0) {
    const float cx = (d[0] + d[2]) * 0.5f, cy = (d[1] + d[3]) * 0.5f;
    const float hx = (d[2] - d[0]) * 0.5f * scale[0], hy = (d[3] - d[1]) * 0.5f * scale[1];
    const float c = std::cos(angle), s = std::sin(angle);
    const float ox[4] = {-hx, hx, -hx, hx}, oy[4] = {-hy, -hy, hy, hy};
    for (int i = 0; i < 4; ++i) {
      x[i] = cx + ox[i] * c - oy[i] * s;
      y[i] = cy + ox[i] * s + oy[i] * c;
    }
  }
  const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  Vertex v[4];
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels.
  for (int i = 0; i < 4; ++i) v[i] = {x[i] - 0.5f, y[i] - 0.5f, 0.0f, 1.0f, colour, us[i], vs[i]};
  D3D_DrawTexturePrimitive(texture, kFvf, v, sizeof(Vertex));
}

void SetBlend(DWORD source, DWORD destination) {
  if (IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr) {
    d->SetRenderState(D3DRS_SRCBLEND, source);
    d->SetRenderState(D3DRS_DESTBLEND, destination);
  }
}

}  // namespace

void ResetTitleShadowColour() { g_shadowTaken = false; }

// Combines the running tweens into one look. State 2 takes tweens with flag bit 2, other states
// those with bit 1. Once a tween applies, the ones of the same kind directly after it are skipped;
// when it finishes, its duration becomes 0 and the next one takes over. Two scale tweens in a row
// thus play one after the other.
TitleTweenLook EvaluateTitleTweens(const TitleItem& item, int state) {
  TitleTweenLook look;
  const std::vector<TitleTween>& tweens = item.tweens;
  for (std::size_t i = 0; i < tweens.size(); ++i) {
    const TitleTween& t = tweens[i];
    if (t.duration == 0 || !(t.flags & (state == 2 ? 2 : 1))) continue;
    if (t.curve < 0 || t.curve >= velmora::easing::kNumberedCount) continue;
    const velmora::easing::easing_t curve = velmora::easing::kTitleCurves[t.curve];
    const float local = std::clamp(t.clock - t.delay, 0.0f, 1.0f);
    const float progress = t.reverse ? 1.0f - local / t.duration : local / t.duration;
    const float v = curve(progress);
    switch (t.kind) {
      case 1:
        look.offset[0] = t.values[0] * v, look.offset[1] = t.values[1] * v;
        break;
      case 2:
        // The value is the end point and 1 the neutral start: a value of 1.5 with v at 0.5 gives
        // 0.25 + 1 = 1.25. Colours work the same way.
        look.scale[0] = (t.values[0] - 1) * v + 1, look.scale[1] = (t.values[1] - 1) * v + 1;
        break;
      case 3:
        look.rotation = t.values[0] * curve((t.reverse ? -local : local) / t.duration) + 1;
        break;
      case 4:
        for (int k = 0; k < 4; ++k) look.colour[k] = (t.values[k] - 1) * v + 1;
        break;
      default:
        break;
    }
    while (i + 1 < tweens.size() && tweens[i + 1].kind == t.kind) ++i;
  }
  // Rotation is counted in turns up to here and becomes radians. The 1 added above is a whole turn
  // and does not show: 1.25 turns look like 0.25.
  if (look.rotation != 0) look.rotation *= 6.2831855f;
  return look;
}

// Draws back to front: shadow, picture, glow. A missing picture falls back to the next lower
// state, so state 2 may show picture 1 or 0, while dimming and glow still follow the real state.
// Without any fallback picture nothing is drawn and no balloon opens.
void DrawTitleItem(TitleItem& item, int state, int pulse, double hoverTime) {
  int shown = std::clamp(state, 0, 2);
  while (shown > 0 && !item.textures[shown]) --shown;
  D3DTexture* texture = item.textures[shown];
  if (!texture) return;
  const TitleTweenLook look = EvaluateTitleTweens(item, state);
  const double scale = CurrentView().scale;
  const float dx = static_cast<float>(look.offset[0] * scale), dy = static_cast<float>(look.offset[1] * scale);
  // The item's rectangle is already in screen pixels; the tween offset is in unscaled units and
  // was scaled above.
  float dest[4] = {item.rect.left + dx, item.rect.top + dy, item.rect.right + dx, item.rect.bottom + dy};

  if (item.flags & kTitleItemShadow) {
    if (!g_shadowTaken) {
      for (int k = 0; k < 3; ++k) g_shadow[k] = look.colour[k] * 0.625f;
      g_shadow[3] = look.colour[3];
      g_shadowTaken = true;
    }
    // Cut to whole pixels: 6 at scale 1, 7 at scale 1.25.
    const float d = static_cast<float>(static_cast<int>(scale * 6));
    if (d != 0) {
      const D3DCOLOR shadow = Argb(g_shadow[0], g_shadow[1], g_shadow[2], g_shadow[3]);
      // Multiplies what is already on the screen by the shadow colour, so with an untinted look
      // the background keeps about 62 percent of its brightness.
      SetBlend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
      // The right strip ends at the picture's bottom edge, where the bottom strip starts.
      // Overlapping strips would darken the corner twice.
      const float rightStrip[4] = {dest[2], dest[1] + d, dest[2] + d, dest[3]};
      const float bottomStrip[4] = {dest[0] + d, dest[3], dest[2] + d, dest[3] + d};
      Quad(nullptr, rightStrip, nullptr, shadow, look.scale, look.rotation);
      Quad(nullptr, bottomStrip, nullptr, shadow, look.scale, look.rotation);
      SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
  }

  const float half = state == 0 && (item.flags & kTitleItemDim) ? 0.5f : 1.0f;
  const D3DCOLOR colour =
      Argb(look.colour[0] * half, look.colour[1] * half, look.colour[2] * half, look.colour[3]);
  if (scale != 1.0) dest[2] += 0.5f, dest[3] += 0.5f;
  Quad(texture, dest, &item.source[shown], colour, look.scale, look.rotation);

  if ((item.flags & kTitleItemGlow) && (state == 1 || state == 2)) {
    // The glow adds blue light to the picture. A chosen item glows at full strength, a hovered one
    // follows the pulse: 51 gives 51 / 255 = 0.2.
    const float p = (state == 2 ? 255 : std::clamp(pulse, 0, 255)) / 255.0f;
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    Quad(nullptr, dest, nullptr, Argb(0, 0, look.colour[2] * 0.625f, p * look.colour[3]), look.scale,
         look.rotation);
    SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }

  // Hover time is in seconds and the setting in milliseconds: 0.5 passes a setting of 500.
  if (state == 1 && item.nameIndex != -1 && HasTitleBalloons() && !g_TitleBalloon &&
      hoverTime * 1000.0 >= g_Settings.BalloonTime) {
    const char* text = TitleBalloonText(item.nameIndex);
    // A text starting with "*" opens no balloon.
    if (*text != '*') {
      const int x = static_cast<int>((dest[0] + dest[2]) * 0.5f), y = static_cast<int>(dest[1]);
      g_TitleBalloon = CTextBalloon::CreateWithText(x, y, text, nullptr);
    }
  }
}
