// Drawing the scenario's pictures: the mode under the scenario first, then every item in
// list order inside the view (a layer with a rule picture as a wipe, through the
// "transition" effect or, without one, the rule's alpha against the layer's), the
// scenario's effects, then the curtains over the view's margins. Screen captures and the
// screen fade take this whole picture.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/process.h"
#include "core/view.h"
#include "framework/effect/scenario_effects.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_effect.h"
#include "scenario/game_state.h"
#include "scenario/scenario_items.h"

namespace {

struct Curtain {
  bool shown = false;
  double seconds = 0.5;
  double amount = 0;  // 0 open … 1 closed
} g_curtain;

void SetItemStates(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void SetAddressing(IDirect3DDevice9* d, DWORD stage, DWORD mode) {
  d->SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
  d->SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
}

// The rule picture covers the view: each vertex's second coordinates are its place in it.
void FitMask(CLayer& l) {
  if (l.fvf != D3DPLANE_FVF_TEX2 && FAILED(l.RemakeVB_TVertex2())) return;
  l.flags |= D3DPLANE_COLORCHANGED | D3DPLANE_GEOMETRYCHANGED;
  l.Transform(TRUE);
  const RECT v = CurrentView().rect;
  const float w = static_cast<float>(std::max<LONG>(1, v.right - v.left));
  const float h = static_cast<float>(std::max<LONG>(1, v.bottom - v.top));
  for (UINT i = 0; i < l.vertexCount; ++i) {
    float xy[2];
    std::memcpy(xy, l.transformed.data() + static_cast<std::size_t>(i) * l.vertexStride, sizeof xy);
    const float uv[2] = {(xy[0] + 0.5f - static_cast<float>(v.left)) / w, (xy[1] + 0.5f - static_cast<float>(v.top)) / h};
    std::memcpy(l.vertices.data() + static_cast<std::size_t>(i) * l.vertexStride + 28, uv, sizeof uv);
  }
  l.flags |= D3DPLANE_COLORCHANGED | D3DPLANE_GEOMETRYCHANGED;
  l.Transform(TRUE);
  l.maskFit = -1;
}

void DrawWipe(IDirect3DDevice9* d, ScenarioItem& item) {
  CLayer& l = *item.layer;
  FitMask(l);
  ID3DXEffect* fx = item.effect ? item.effect->effect : nullptr;
  SetAddressing(d, 1, D3DTADDRESS_CLAMP);
  if (fx) {
    fx->SetTechnique(item.technique.empty() ? "universal" : item.technique.c_str());
    fx->SetFloat("Smooth", static_cast<float>(item.transitionTime));
    fx->SetTexture("Rule", item.mask->texture);
    UINT passes = 0;
    if (SUCCEEDED(fx->Begin(&passes, 0))) {
      for (UINT pass = 0; pass < passes; ++pass) {
        if (FAILED(fx->BeginPass(pass))) break;
        l.Draw(TRUE);
        fx->EndPass();
      }
      fx->End();
    }
    return;
  }
  // Without the effect: the rule's alpha at stage 1 against the layer's alpha, drawn opaque.
  // The test keeps 1 − rule ≥ 1 − alpha, so the picture shows where the rule is below the
  // layer's alpha, as through the effect.
  const int alpha = static_cast<int>(l.colour >> 24);
  if (alpha == 0) return;
  if (FAILED(D3D_SetTexture(1, item.mask))) return;
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(std::clamp((255 - alpha) * 256 / 255, 0, 255)));
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  l.Draw(FALSE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  D3D_SetTexture(1, nullptr);
}

// A layer of no opacity blended over what is under it by its alpha (a picture's first frame
// of fading in, or one faded out) changes no pixel: its draw is left out, and with it the
// upload of its picture, until it shows.
bool ShowsNothing(IDirect3DDevice9* d, const CLayer& l) {
  if ((l.colour >> 24) != 0 || l.sourceBlend != D3DBLEND_SRCALPHA || l.destinationBlend != D3DBLEND_INVSRCALPHA)
    return false;
  // The vertices' alpha reaches the blend only through stage 0's product with the picture's.
  DWORD blending = FALSE, separate = TRUE, operation = 0, op = 0, arg1 = 0, arg2 = 0;
  d->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
  d->GetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, &separate);
  d->GetRenderState(D3DRS_BLENDOP, &operation);
  d->GetTextureStageState(0, D3DTSS_ALPHAOP, &op);
  d->GetTextureStageState(0, D3DTSS_ALPHAARG1, &arg1);
  d->GetTextureStageState(0, D3DTSS_ALPHAARG2, &arg2);
  return blending && !separate && operation == D3DBLENDOP_ADD && op == D3DTOP_MODULATE &&
         ((arg1 == D3DTA_TEXTURE && arg2 == D3DTA_DIFFUSE) || (arg1 == D3DTA_DIFFUSE && arg2 == D3DTA_TEXTURE));
}

// What the layer's draw leaves behind for what comes after it: its vertices brought up to
// date and its blend and filter states.
void KeepDrawStates(IDirect3DDevice9* d, CLayer& l) {
  if (l.flags & (D3DPLANE_GEOMETRYCHANGED | D3DPLANE_COLORCHANGED | D3DPLANE_ALPHACHANGED)) l.Transform(FALSE);
  if (l.filter) {
    d->SetSamplerState(0, D3DSAMP_MINFILTER, l.filter);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, l.filter);
  }
  d->SetRenderState(D3DRS_SRCBLEND, l.sourceBlend);
  d->SetRenderState(D3DRS_DESTBLEND, l.destinationBlend);
}

void DrawLayer(IDirect3DDevice9* d, ScenarioItem& item, double alpha) {
  CLayer& l = *item.layer;
  const D3DCOLOR own = l.colour;
  if (alpha < 1.0) {
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * (own >> 24));
    l.colour = (own & 0x00FFFFFFu) | a << 24;
    l.flags |= D3DPLANE_COLORCHANGED;
  }
  const bool scrolls = l.scroll[0] != 0 || l.scroll[1] != 0;
  if (scrolls) SetAddressing(d, 0, D3DTADDRESS_WRAP);
  if (item.mask && item.mask->texture)
    DrawWipe(d, item);
  else if (ShowsNothing(d, l))
    KeepDrawStates(d, l);
  else
    l.Draw(TRUE);
  if (scrolls) SetAddressing(d, 0, D3DTADDRESS_CLAMP);
  if (alpha < 1.0) {
    l.colour = own;
    l.flags |= D3DPLANE_COLORCHANGED;
  }
}

void DrawSprite(ScenarioItem& item, double alpha) {
  CSprite& s = *item.sprite;
  if (!s.data || !(s.flags & kSpriteVisible)) return;
  const std::uint32_t own = s.colour;
  if (alpha < 1.0)
    s.colour = (own & 0x00FFFFFFu) | static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * (own >> 24)) << 24;
  s.Draw(true);
  s.colour = own;
}

// The bands over the view's margins grow from the view's edges outward while closing.
void DrawCurtains() {
  if (g_curtain.amount <= 0) return;
  const RECT v = CurrentView().rect;
  D3DVIEWPORT9 port{};
  AppDevice()->GetViewport(&port);
  const float e = static_cast<float>(std::min(1.0, 2.0 * g_curtain.amount));
  const auto a = static_cast<std::uint32_t>(std::clamp(g_curtain.amount, 0.0, 1.0) * 255.0);
  const D3DCOLOR black = a << 24;
  const float l = static_cast<float>(v.left), t = static_cast<float>(v.top);
  const float r = static_cast<float>(v.right), b = static_cast<float>(v.bottom);
  const float W = static_cast<float>(port.Width), H = static_cast<float>(port.Height);
  IDirect3DDevice9* d = AppDevice();
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  if (l > 0) {
    const float left[4] = {l - l * e, 0, l, H}, right[4] = {r, 0, r + (W - r) * e, H};
    D3D_ColorFill(left, black);
    D3D_ColorFill(right, black);
  }
  if (t > 0) {
    const float top[4] = {0, t - t * e, W, t}, bottom[4] = {0, b, W, b + (H - b) * e};
    D3D_ColorFill(top, black);
    D3D_ColorFill(bottom, black);
  }
}

}  // namespace

void SetCurtain(bool shown, double seconds) {
  g_curtain.shown = shown;
  g_curtain.seconds = std::isfinite(seconds) && seconds >= 0 ? seconds : 0.5;
}

void StepCurtain(double step) {
  const double target = g_curtain.shown ? 1.0 : 0.0;
  if (g_curtain.amount == target || !(step > 0)) return;
  const double move = g_curtain.seconds > 0 ? step / g_curtain.seconds : 1.0;
  g_curtain.amount = target > g_curtain.amount ? std::min(target, g_curtain.amount + move)
                                               : std::max(target, g_curtain.amount - move);
}

void DrawScenarioItems(double alpha) {
  IDirect3DDevice9* d = AppDevice();
  if (!d) return;
  SortScenarioItems();
  D3DVIEWPORT9 whole{0, 0, 0, 0, 0.0f, 1.0f};
  IDirect3DSurface9* back = nullptr;
  if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    back->Release();
    whole.Width = desc.Width;
    whole.Height = desc.Height;
  }
  D3D_SetViewport(&whole);
  CProcess* below = nullptr;
  for (std::size_t i = 0; CProcess* p = ProcessFromTop(i); ++i) {
    if (p->Name() == "Script" || p->Name() == "SystemMenu" || !p->visible) continue;
    below = p;
    break;
  }
  // A process below that clears the whole back buffer itself leaves nothing of this clear.
  if (!below || !below->DrawClearsScreen())
    d->Clear(0, nullptr, D3DCLEAR_TARGET, ScenarioBackgroundColour() | 0xFF000000u, 1.0f, 0);
  if (below) below->Draw();
  const RECT v = CurrentView().rect;
  D3DVIEWPORT9 view{static_cast<DWORD>(std::max<LONG>(0, v.left)), static_cast<DWORD>(std::max<LONG>(0, v.top)),
                    static_cast<DWORD>(std::max<LONG>(1, v.right - v.left)),
                    static_cast<DWORD>(std::max<LONG>(1, v.bottom - v.top)), 0.0f, 1.0f};
  D3D_SetViewport(&view);
  SetItemStates(d);
  SetAddressing(d, 0, D3DTADDRESS_CLAMP);
  const std::vector<ScenarioItem*> items = ScenarioItems();
  for (ScenarioItem* item : items) {
    if (item->layer)
      DrawLayer(d, *item, alpha);
    else if (item->sprite)
      DrawSprite(*item, alpha);
  }
  D3D_SetViewport(&whole);
  DrawScenarioEffects();
  DrawCurtains();
}
