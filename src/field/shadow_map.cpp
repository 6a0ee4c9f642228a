/*
 * Draws casters into a float depth texture from a fitted light camera, then draws receivers over
 * the finished scene so that they darken it. Fit computes the light matrices and opens the effect.
 * BeginDepth and BeginReceive each load the camera matrices for their own sub-pass, and the
 * per-draw setters combine those with the device's current world transform. The flags fitted_,
 * depthOpen_ and passOpen_ record what is open, so the closing calls undo just that. The light and
 * the receiver bounds must be in place before Fit reads them.
 */
#include "field/shadow_map.h"

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "field/field_render_state.h"
#include "field/shadow_map_fit.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_surface.h"
#include "graphics/d3d_texture.h"

namespace {

constexpr int kShadowShaderPathKind = 18;
constexpr const char* kTechnique = "RenderShadowScene";

// Saved before the shadow passes and restored after them, in this order.
constexpr D3DRENDERSTATETYPE kSavedStates[11] = {
    D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_LIGHTING,         D3DRS_DITHERENABLE,
    D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE,   D3DRS_ALPHATESTENABLE,  D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,  D3DRS_DESTBLEND,      D3DRS_CULLMODE};

// D3DX works with row vectors, so `a` applies first and `b` second: Product(world, view) takes a
// point from object to camera space.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &a, &b);
  return m;
}

D3DXMATRIX ShadowTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE which) {
  D3DXMATRIX m;
  device->GetTransform(which, &m);
  return m;
}

// Depth writing and the blend factors are left out because the two sub-passes need different ones;
// each caller sets them right after this call.
void SetCommonStates(IDirect3DDevice9* d) {
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

}  // namespace

CShadowMap::CShadowMap() {
  D3DXMatrixIdentity(&lightProjection);
  D3DXMatrixIdentity(&lightView);
  D3DXMatrixIdentity(&cameraView);
  D3DXMatrixIdentity(&cameraProjection);
  D3DXMatrixIdentity(&cameraViewProjection);
}

CShadowMap::~CShadowMap() {
  // Open work is closed first, because both calls still use the effect released below.
  if (depthOpen_) EndDepth();
  if (fitted_) Finish();
  ReleaseHeldTexture(shadowTexture);
  if (depthSurface) depthSurface->Release();
  depthSurface = nullptr;
  if (effect) effect->Release();
  effect = nullptr;
}

HRESULT CShadowMap::Create(UINT size) {
  IDirect3DDevice9* device = AppDevice();
  if (!device || !g_d3dApp->direct3d || size == 0) return D3DERR_INVALIDCALL;
  const D3DFORMAT adapterFormat = g_d3dApp->presentParams.BackBufferFormat;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  HRESULT hr = D3DERR_NOTAVAILABLE;
  // R16F is tried first, R32F only when the device refuses that as a render-target texture; if
  // both are refused, hr holds the answer for R32F.
  for (D3DFORMAT candidate : {D3DFMT_R16F, D3DFMT_R32F}) {
    hr = g_d3dApp->direct3d->CheckDeviceFormat(g_d3dApp->adapter, g_d3dApp->deviceType, adapterFormat,
                                               D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, candidate);
    if (SUCCEEDED(hr)) {
      format = candidate;
      break;
    }
  }
  if (format == D3DFMT_UNKNOWN) return hr;
  // The old targets go only once a format is known, so a device that accepts neither leaves an
  // earlier map in place.
  ReleaseHeldTexture(shadowTexture);
  if (depthSurface) depthSurface->Release();
  depthSurface = nullptr;
  hr = D3D_CreateTexture(&shadowTexture, size, size, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT);
  if (FAILED(hr)) return hr;
  shadowTexture->SetName("SHADOWMAP");
  // Direct3D 9 needs a depth surface at least as large as the render target, hence the shared
  // size.
  hr = D3D_CreateDepthStencilSurface(size, size, &depthSurface);
  if (FAILED(hr)) return hr;
  depthSurface->SetName("SHADOWDEPTH");
  return S_OK;
}

bool CShadowMap::Fit() {
  IDirect3DDevice9* device = AppDevice();
  // A second Fit before Finish is refused: it would overwrite savedStates_ with the shadow pass's
  // own values.
  if (!device || !effect || !effect->effect || !shadowTexture || !depthSurface || fitted_) return false;
  D3DXVECTOR3 viewDir = g_d3dApp->lookAt - g_d3dApp->eye;
  D3DXVec3Normalize(&viewDir, &viewDir);
  D3DXVECTOR3 lightDir(light.Direction.x, light.Direction.y, light.Direction.z);
  D3DXVec3Normalize(&lightDir, &lightDir);
  // The eye belongs to the receivers' space, so that casters right before it are kept.
  D3DXVECTOR3 lo = receiverMin, hi = receiverMax;
  D3DXVec3Minimize(&lo, &lo, &g_d3dApp->eye);
  D3DXVec3Maximize(&hi, &hi, &g_d3dApp->eye);
  // The device must still hold the scene camera's transforms here, since the frustum to be
  // shadowed is taken from them.
  const D3DXMATRIX viewProjection = Product(ShadowTransform(device, D3DTS_VIEW), ShadowTransform(device, D3DTS_PROJECTION));
  ShadowFit fit;
  if (!FitLightSpacePerspective(g_d3dApp->eye, viewDir, lightDir,
                                ShadowBodyPoints(viewProjection, lo, hi, lightDir), &fit))
    return false;
  lightView = fit.lightView;
  lightProjection = fit.lightProjection;
  // Slot i belongs to kSavedStates[i], and Finish relies on the same pairing; a longer list needs
  // savedStates_ and both loops to grow with it.
  for (int i = 0; i < 11; ++i) device->GetRenderState(kSavedStates[i], &savedStates_[i]);
  effect->effect->SetTechnique(kTechnique);
  // Begin works on the current technique, so that is selected first. fitted_ follows only on
  // success, which leaves Finish nothing to do after a failed Fit.
  if (FAILED(effect->Begin())) return false;
  fitted_ = true;
  return true;
}

HRESULT CShadowMap::BeginDepth() {
  IDirect3DDevice9* device = AppDevice();
  if (depthOpen_) EndDepth();
  if (!device || !shadowTexture || !shadowTexture->texture || !depthSurface || !fitted_) return E_FAIL;
  // Saved before the target changes, because SetRenderTarget resets the viewport to the whole new
  // target.
  device->GetViewport(&savedViewport_);
  // Both getters add a reference to the surface they return, which EndDepth gives back; a failure
  // gives them back at once, with the device still unchanged.
  HRESULT hr = device->GetRenderTarget(0, &savedTarget_);
  if (SUCCEEDED(hr)) hr = device->GetDepthStencilSurface(&savedDepth_);
  IDirect3DSurface9* surface = nullptr;
  if (SUCCEEDED(hr)) hr = shadowTexture->texture->GetSurfaceLevel(0, &surface);
  if (FAILED(hr)) {
    if (savedTarget_) savedTarget_->Release();
    if (savedDepth_) savedDepth_->Release();
    savedTarget_ = savedDepth_ = nullptr;
    return hr;
  }
  device->SetRenderTarget(0, surface);
  // The device holds its own reference to the bound target, so this one can go straight away.
  surface->Release();
  device->SetDepthStencilSurface(depthSurface->surface);
  D3DVIEWPORT9 viewport{0, 0, shadowTexture->textureWidth, shadowTexture->textureHeight, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  // Red clears to 255 / 255 = 1.0, the far end of the depth range, for the texels that no caster
  // covers.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
  SetCommonStates(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The light takes the camera's place for this sub-pass, so SetMatrices builds the casters'
  // "mWVP" from the light's matrices.
  cameraProjection = lightProjection;
  effect->effect->SetMatrix("mP", &lightProjection);
  cameraView = lightView;
  cameraViewProjection = Product(cameraView, cameraProjection);
  depthOpen_ = true;
  passOpen_ = SUCCEEDED(effect->effect->BeginPass(0));
  return S_OK;
}

HRESULT CShadowMap::EndDepth() {
  IDirect3DDevice9* device = AppDevice();
  if (!depthOpen_ || !device) return E_FAIL;
  // The target goes back before the viewport, as SetRenderTarget would reset a viewport restored
  // earlier.
  device->SetRenderTarget(0, savedTarget_);
  device->SetDepthStencilSurface(savedDepth_);
  device->SetViewport(&savedViewport_);
  if (savedTarget_) savedTarget_->Release();
  if (savedDepth_) savedDepth_->Release();
  savedTarget_ = savedDepth_ = nullptr;
  depthOpen_ = false;
  if (passOpen_) effect->effect->EndPass();
  passOpen_ = false;
  return S_OK;
}

HRESULT CShadowMap::BeginReceive() {
  IDirect3DDevice9* device = AppDevice();
  if (!device || !shadowTexture || !shadowTexture->texture || !fitted_) return E_FAIL;
  SetCommonStates(device);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // These factors multiply the scene by the receiver's colour: 0.8 under 0.5 becomes 0.4, and a
  // receiver value of 1 changes nothing.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
  ID3DXEffect* fx = effect->effect;
  fx->SetTexture("ShadowTex", shadowTexture->texture);
  fx->SetFloat("TexSize", static_cast<float>(shadowTexture->textureWidth));
  // BeginDepth left the light's matrices in these members; the device transforms still hold the
  // scene camera's.
  cameraView = ShadowTransform(device, D3DTS_VIEW);
  const D3DXMATRIX lightMatrix = Product(lightView, lightProjection);
  fx->SetMatrix("mLVP", &lightMatrix);
  cameraProjection = ShadowTransform(device, D3DTS_PROJECTION);
  fx->SetMatrix("mP", &cameraProjection);
  cameraViewProjection = Product(cameraView, cameraProjection);
  fx->SetFloat("Bias", bias);
  passOpen_ = SUCCEEDED(fx->BeginPass(1));
  return passOpen_ ? S_OK : E_FAIL;
}

HRESULT CShadowMap::EndReceive() {
  if (!passOpen_) return E_FAIL;
  passOpen_ = false;
  return effect->effect->EndPass();
}

// Reads the device's world transform, so that must be set for the subset first. Receivers get
// "mWV" alone, with "mP" already set by BeginReceive.
void CShadowMap::SetMatrices(bool withViewProjection, bool withLight) {
  IDirect3DDevice9* device = AppDevice();
  if (!device || !effect || !effect->effect) return;
  ID3DXEffect* fx = effect->effect;
  const D3DXMATRIX world = ShadowTransform(device, D3DTS_WORLD);
  if (withLight) {
    const D3DXMATRIX m = Product(Product(world, lightView), lightProjection);
    fx->SetMatrix("mLVP", &m);
  }
  if (withViewProjection) {
    const D3DXMATRIX m = Product(world, cameraViewProjection);
    fx->SetMatrix("mWVP", &m);
  } else {
    const D3DXMATRIX m = Product(world, cameraView);
    fx->SetMatrix("mWV", &m);
  }
  // The stage 0 texture matrix counts only while its transform flags are on; otherwise identity
  // stands in for a leftover D3DTS_TEXTURE0.
  DWORD flags = D3DTTFF_DISABLE;
  device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  D3DXMATRIX tex;
  if (flags != D3DTTFF_DISABLE)
    tex = ShadowTransform(device, D3DTS_TEXTURE0);
  else
    D3DXMatrixIdentity(&tex);
  fx->SetMatrix("mTex0", &tex);
}

void CShadowMap::SetCasterParameters(D3DTexture* texture) {
  if (!effect || !effect->effect) return;
  effect->effect->SetTexture("SceneTex", texture ? texture->texture : nullptr);
  SetMatrices(true, false);
  // Inside an open pass D3DX holds parameter changes back until this call; without it the next
  // draw would use the previous subset's values.
  effect->effect->CommitChanges();
}

void CShadowMap::SetReceiverParameters(float opacity, D3DTexture* texture) {
  if (!effect || !effect->effect) return;
  effect->effect->SetTexture("SceneTex", texture ? texture->texture : nullptr);
  SetMatrices(false, true);
  // With density 0.7, opacity 1 gives 0.3, opacity 0.5 gives 0.65 and opacity 0 gives 1.
  effect->effect->SetFloat("LightAmbient", 1.0f - density * opacity);
  effect->effect->CommitChanges();
}

void CShadowMap::Finish() {
  IDirect3DDevice9* device = AppDevice();
  if (!fitted_ || !device) return;
  // EndDepth clears passOpen_, so EndReceive runs only for an open receive pass and no pass is
  // ended twice.
  if (depthOpen_) EndDepth();
  if (passOpen_) EndReceive();
  for (int i = 0; i < 11; ++i) device->SetRenderState(kSavedStates[i], savedStates_[i]);
  effect->End();
  fitted_ = false;
}

HRESULT CreateShadowMap(UINT size, CModel* model, CShadowMap** out) {
  *out = nullptr;
  auto* map = new CShadowMap;
  const char* path = GetResourcePath(kShadowShaderPathKind, "ShadowMap");
  HRESULT hr = D3D_LoadEffect(&map->effect, path);
  if (SUCCEEDED(hr)) hr = map->Create(size);
  if (FAILED(hr)) {
    LogPrint("%s: %s", "CShadowMap::Create", ResultName(hr));
    // The destructor releases whatever the earlier steps had already created.
    delete map;
    return hr;
  }
  map->GrowReceiverBounds(model);
  *out = map;
  return S_OK;
}

void SetShadowLight(const D3DLIGHT9* light) {
  CShadowMap* map = GetFieldRenderState().shadowMap;
  // The structure is copied, and Fit reads its Direction, so a new light shows from the next Fit
  // on.
  if (map && light) map->light = *light;
}
