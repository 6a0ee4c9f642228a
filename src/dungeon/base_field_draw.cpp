// Drawing a field: the settings to the device, the field maps through the render passes
// with the field's pass callback, then the 2D states and the zoom-blur overlay, which lays
// the last captured frame, enlarged about a centre point, over the new one.
#include <algorithm>

#include "core/display_helpers.h"
#include "core/settings.h"
#include "dungeon/base_field.h"
#include "field/field_render_state.h"
#include "field/render_passes.h"
#include "framework/effect/effect_view.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"

namespace {

int FieldPassHook(int group, DWORD passId, CFieldMap*) {
  auto* field = static_cast<CBaseField*>(GetFieldRenderState().hookContext);
  return field ? field->OnRenderPass(group, passId, 0) : 1;
}

void Rs(IDirect3DDevice9* d, D3DRENDERSTATETYPE state, DWORD value) { d->SetRenderState(state, value); }

}  // namespace

void BlurDestination(float w, float h, float scale, float centerX, float centerY, float out[4]) {
  const float grow = scale - 1.0f;
  out[0] = -grow * w * centerX;
  out[1] = -grow * h * centerY;
  out[2] = w + (1.0f - centerX) * grow * w;
  out[3] = h + (1.0f - centerY) * grow * h;
}

D3DCOLOR BlurColor(float alpha) {
  // Truncated to a byte; values outside 0..1 are held to it rather than wrapped.
  const float a = alpha * 255.0f;
  const DWORD byte = a >= 255.0f ? 255u : (a > 0.0f ? static_cast<DWORD>(a) : 0u);
  return byte << 24 | 0xFFFFFFu;
}

void CBaseField::InstallPassHook() {
  FieldRenderState& s = GetFieldRenderState();
  s.hook = FieldPassHook;
  s.hookContext = this;
}

void CBaseField::RemovePassHook() {
  FieldRenderState& s = GetFieldRenderState();
  if (s.hookContext != this) return;
  s.hook = nullptr;
  s.hookContext = nullptr;
}

int CBaseField::OnRenderPass(int, DWORD, int) { return 1; }

bool CBaseField::Draw(const RECT* rect) {
  IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!d) return true;
  SetSamplerFilters(0, g_Settings.TextureFilterMin, g_Settings.TextureFilterMag);

  const RECT view = rect ? *rect : D3D_BackBufferRect();
  const D3DVIEWPORT9 viewport = D3D_SetViewportToRect(view);

  SFieldMapInfo& info = CurrentFieldInfo();
  if (viewport.Height > 0) info.aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
  info.Apply();
  D3D_UpdateTransforms();
  ClearSpriteDrawnFlags();

  if (!GetFieldRenderState().maps.empty()) {
    g_effectView.Update();
    ApplyEffectLights();
    // The callback is this field's for the length of the render; whatever was installed
    // before comes back after it.
    FieldRenderState& state = GetFieldRenderState();
    const FieldDrawHook previousHook = state.hook;
    void* const previousContext = state.hookContext;
    InstallPassHook();
    RenderFieldMap(nullptr, &info, &view, nullptr);
    state.hook = previousHook;
    state.hookContext = previousContext;
    g_effectView.frameFlag = 0;
  } else {
    D3D_SetRenderTarget(nullptr);
    D3D_SetViewport(&viewport);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }

  Rs(d, D3DRS_ALPHATESTENABLE, FALSE);
  Rs(d, D3DRS_ALPHABLENDENABLE, TRUE);
  Rs(d, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  Rs(d, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Rs(d, D3DRS_FOGENABLE, FALSE);
  Rs(d, D3DRS_LIGHTING, FALSE);
  Rs(d, D3DRS_SPECULARENABLE, FALSE);
  Rs(d, D3DRS_ZENABLE, FALSE);
  Rs(d, D3DRS_ZWRITEENABLE, FALSE);
  D3D_SetViewport(&viewport);

  DrawBlur();
  return true;
}

void CBaseField::DrawBlur() {
  if (!(blur_.alpha > 0) || !captureTexture_ || captureState_ != 1) return;
  const auto w = static_cast<float>(captureTexture_->imageWidth);
  const auto h = static_cast<float>(captureTexture_->imageHeight);
  float destination[4];
  BlurDestination(w, h, blur_.scale, blur_.centerX, blur_.centerY, destination);
  const float source[4] = {0, 0, w, h};
  // The picture times the overlay colour, so that its alpha sets the opacity.
  CTextureStageStateGuard colour(D3DTSS_COLOROP, D3DTOP_MODULATE);
  CTextureStageStateGuard colour1(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  CTextureStageStateGuard colour2(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  CTextureStageStateGuard alpha(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  CTextureStageStateGuard alpha1(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  CTextureStageStateGuard alpha2(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  captureTexture_->DrawQuad(destination, source, BlurColor(blur_.alpha));
}
