/*
 * Gathers the fog, viewport and camera values that effects need, loads their textures and models,
 * and applies effect lights and the effect camera to the device. The installed refresh hook reads
 * the device state and then derives the camera values from it; applying the effect camera derives
 * them again after setting the view. Textures and models are reference counted, and each holder
 * here releases what it took. Lights keep their device slot between frames and give it up on
 * failure or destruction.
 */
#include "framework/effect/effect_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "framework/effect/effect_tween.h"
#include "framework/graphic/device_access.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_object.h"
#include "platform/gpu/d3dx_texture.h"

CEffectView g_effectView;

namespace {

// Accepts a leading slash or backslash, or a colon as second character as in a drive path.
bool IsAbsolute(const char* name) {
  return name[0] == '/' || name[0] == '\\' || (name[0] != 0 && name[1] == ':');
}

// The path of an effect file: relative names live under `kind`.
std::string ResolveEffectPath(const char* name, resource_kind kind) {
  // A missing name gives an empty path, which the loaders below treat as failure.
  if (!name || !*name) return {};
  if (IsAbsolute(name)) return name;
  return GetResourcePath(kind, name);
}

// Prefers the current display mode, then the back buffer format of the application, then a fixed
// 32-bit format, so callers get a format even without a device.
D3DFORMAT DisplayFormat() {
  IDirect3DDevice9* device = velmora::graphic::device();
  D3DDISPLAYMODE mode{};
  if (device && SUCCEEDED(device->GetDisplayMode(0, &mode)) && mode.Format != 0) return mode.Format;
  return g_d3dApp ? g_d3dApp->presentParams.BackBufferFormat : D3DFMT_X8R8G8B8;
}

}  // namespace

// Each step halves the size: 3 gives 8. Values below 1 give 1, and the cap of 16 keeps the shift
// within the width of the type.
UINT EffectSizeDivisor(int exponent) {
  if (exponent < 1) return 1;
  return 1u << std::min(exponent, 16);
}

// Replaces the alpha of the colour with the fog factor at depth w, where 255 means no fog. For
// modes 1 and 2 first is the density, for mode 3 the start distance. With mode 3, start 10 and end
// 110, w = 60 gives f = 0.5 and alpha 127.
D3DCOLOR GetFogFactor(const EffectFog& fog, float w, D3DCOLOR colour) {
  double f;
  switch (fog.mode) {
    case 1: f = 1.0 / std::exp(static_cast<double>(fog.first) * w); break;
    case 2: {
      const double x = static_cast<double>(fog.first) * w;
      f = 1.0 / std::exp(x * x);
      break;
    }
    case 3:
      // Equal start and end would divide by 0, so the fog becomes a hard step: clear up to the
      // end, full beyond it.
      if (fog.end == fog.first) return (colour & 0x00FFFFFFu) | (w <= fog.end ? 0xFF000000u : 0u);
      f = (static_cast<double>(fog.end) - w) / (static_cast<double>(fog.end) - fog.first);
      break;
    default: return colour;
  }
  // A negative factor, past the end of linear fog, keeps this 0; converting a negative double to
  // DWORD would be undefined.
  DWORD alpha = 0;
  if (f >= 1) alpha = 255;
  else if (f >= 0) alpha = static_cast<DWORD>(f * 255);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void CEffectView::Update() {
  // Reset first, so fog that is off or a query that fails leaves the default record instead of
  // last frame's values.
  fog = EffectFog{};
  if (IDirect3DDevice9* device = velmora::graphic::device()) {
    DWORD on = 0, range = 0, mode = 0, a = 0, b = 0, colour = 0;
    if (SUCCEEDED(device->GetRenderState(D3DRS_FOGENABLE, &on)) && on &&
        SUCCEEDED(device->GetRenderState(D3DRS_RANGEFOGENABLE, &range)) &&
        SUCCEEDED(device->GetRenderState(range == 1 ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, &mode))) {
      bool ok = true;
      if (mode == D3DFOG_EXP || mode == D3DFOG_EXP2) {
        ok = SUCCEEDED(device->GetRenderState(D3DRS_FOGDENSITY, &a));
      } else if (mode == D3DFOG_LINEAR) {
        ok = SUCCEEDED(device->GetRenderState(D3DRS_FOGSTART, &a)) &&
             SUCCEEDED(device->GetRenderState(D3DRS_FOGEND, &b));
      }
      if (ok && SUCCEEDED(device->GetRenderState(D3DRS_FOGCOLOR, &colour))) {
        fog.mode = mode;
        // Render states carry floats as raw DWORD bits, so the bytes are copied, not converted.
        // Outside linear mode b is still 0 and end becomes 0.
        std::memcpy(&fog.first, &a, sizeof a);
        std::memcpy(&fog.end, &b, sizeof b);
        fog.colour = colour;
        fog.enabled = true;
      }
    }
  }
  if (g_d3dApp) {
    const D3DVIEWPORT9& vp = g_d3dApp->viewport;
    halfWidth = static_cast<float>(vp.Width) * 0.5f;
    halfHeight = static_cast<float>(vp.Height) * 0.5f;
    // Makes (x + offsetX) * halfWidth a pixel column for x from -1 to 1. A viewport 1280 wide at X
    // = 320 gives 320 / 640 + 1 = 1.5, so x = -1 lands on 320.
    offsetX = halfWidth != 0 ? static_cast<float>(vp.X) / halfWidth + 1 : 1;
    offsetY = halfHeight != 0 ? static_cast<float>(vp.Y) / halfHeight + 1 : 1;
  }
  // Has to follow the viewport values, because the projection scale uses halfWidth.
  UpdateCamera();
  frameFlag = 1;
}

void CEffectView::UpdateCamera() {
  if (!g_d3dApp) return;
  const D3DXVECTOR3 d = g_d3dApp->lookAt - g_d3dApp->eye;
  distance = D3DXVec3Length(&d);
  // When eye and target coincide there is no direction, so the previous direction, yaw and pitch
  // stay.
  if (distance > 0) {
    direction = d / distance;
    yaw = std::atan2(d.x, d.z);
    // Looking down gives a positive pitch. The clamp keeps rounding just past 1 from turning the
    // arcsine into NaN.
    pitch = std::asin(std::clamp(-d.y / distance, -1.0f, 1.0f));
  }
  roll = 0;
  D3DXVec3Cross(&side, &direction, &g_d3dApp->up);
  const D3DXMATRIX& p = g_d3dApp->projection;
  // Chooses the depth at which a perspective projection gives w = 1. The scale is then pixels per
  // unit at that depth: for a centred projection with _11 = 1.5 and halfWidth 640 it is 960.
  const D3DXVECTOR3 unit(1, 1, p._34 != 0 ? 1 / p._34 : 1);
  D3DXVECTOR4 q;
  D3DXVec3Transform(&q, &unit, &p);
  projectionScale = q.w != 0 ? q.x / q.w * halfWidth : 0;
  D3DXMatrixMultiply(&viewProjection, &g_d3dApp->view, &g_d3dApp->projection);
}

// Chooses a texture format that suits the display format d and the file's format f. File format 22
// stays 22 on display format 22 but becomes 23 on display format 23. Pairs that no rule names keep
// the file's format.
D3DFORMAT ChooseEffectTextureFormat(D3DFORMAT d, D3DFORMAT f) {
  auto in = [](D3DFORMAT v, std::initializer_list<D3DFORMAT> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
  };
  if (in(d, {20, 21, 22, 32, 33})) {
    if (in(f, {31, 35, 36, 40, 41})) return 21;
    return f;
  }
  if (in(d, {23, 24, 25, 26, 30})) {
    if (in(f, {20, 22, 33})) return 23;
    if (in(f, {21, 31, 32, 35, 36, 40})) return 26;
    if (f == 41) return 25;
    return f;
  }
  if (in(f, {40, 41})) return 21;
  return f;
}

D3DFORMAT GetEffectTextureFormat(const char* path) {
  D3DXIMAGE_INFO info;
  DWORD size = 0;
  // The first 2048 bytes usually hold the image header, which spares reading the whole file.
  void* head = LoadWholeFile(path, &size, 2048);
  if (!head) return D3DFMT_UNKNOWN;
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(head, size, &info);
  LocalFree(head);
  // If the head was not enough, the whole file is tried once. Each buffer is freed right after the
  // query, before any return.
  if (FAILED(hr) || info.Format == 0) {
    void* whole = LoadWholeFile(path, &size);
    if (!whole) return D3DFMT_UNKNOWN;
    hr = D3DXGetImageInfoFromFileInMemory(whole, size, &info);
    LocalFree(whole);
    if (FAILED(hr)) return D3DFMT_UNKNOWN;
  }
  return ChooseEffectTextureFormat(DisplayFormat(), info.Format);
}

// On success the caller holds one reference, whether the texture was found or loaded. On failure
// out is null, except that a null out is refused at once.
bool LoadEffectTexture(D3DTexture** out, const char* name) {
  if (!out) return false;
  *out = nullptr;
  const std::string path = ResolveEffectPath(name, 24);
  if (path.empty()) return false;
  if (D3DTexture* found = D3D_FindTexture(path.c_str(), 0, 0, 1)) {
    // The found texture gets its new reference here, since the caller will release it like a
    // loaded one.
    ++found->refCount;
    *out = found;
    return true;
  }
  // The divisor has to stay in force during the load below; it ends when the function returns.
  TextureSizeDivisorScope divisor(EffectSizeDivisor(g_Settings.CharReduce));
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) || !texture)
    return false;
  *out = texture;
  return true;
}

bool CEffectResources::AddTexture(const char* name, int reduction) {
  // Held by pointer because the scope is optional and must outlive the branch that creates it. A
  // reduction other than 1 or 2 loads without one.
  std::unique_ptr<TextureSizeDivisorScope> divisor;
  if (reduction == 1)
    divisor = std::make_unique<TextureSizeDivisorScope>(EffectSizeDivisor(g_Settings.CharReduce));
  else if (reduction == 2)
    divisor = std::make_unique<TextureSizeDivisorScope>(EffectSizeDivisor(g_Settings.FieldReduce));
  const std::string path = ResolveEffectPath(name, 24);
  if (path.empty()) return false;
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, GetEffectTextureFormat(path.c_str()), D3DPOOL_MANAGED,
                             1, 0)) ||
      !texture)
    return false;
  // The list takes over the reference from the load, and Clear gives it back.
  textures.push_back(texture);
  return true;
}

// Emptying the lists after the releases makes a second call harmless.
void CEffectResources::Clear() {
  for (D3DTexture* t : textures)
    if (t) t->Release();
  for (D3DObject* m : models)
    if (m) m->Release();
  textures.clear();
  models.clear();
}

CEffectResources* GetEffectResources() {
  // Created on first use and shared by all callers, who must not delete it.
  static CEffectResources resources;
  return &resources;
}

CModelRef::~CModelRef() {
  if (object) object->Release();
  object = nullptr;
}

// Tries the object already known under the key, then the file. The reference held so far is
// released only once a replacement is in hand, so a failed load keeps the old object.
bool CModelRef::Load(const char* file, const char* key) {
  if (key && *key) {
    if (D3DObject* found = D3D_FindObject(key)) {
      // Taken before the old reference is dropped: if both are the same object, releasing first
      // could destroy it.
      found->AddRef();
      if (object) object->Release();
      object = found;
      return true;
    }
  }
  if (!file || !*file) return false;
  std::string path = ResolveEffectPath(file, 29);
  FileInfo info;
  bool inArchive = false;
  // A relative name not found under kind 29 falls back to kind 25. An absolute name is used as it
  // is.
  if (!IsAbsolute(file) && (path.empty() || !LocateFile(path.c_str(), &info, &inArchive)))
    path = ResolveEffectPath(file, 25);
  if (path.empty()) return false;
  TextureSizeDivisorScope divisor(EffectSizeDivisor(g_Settings.CharReduce));
  D3DObject* loaded = nullptr;
  if (FAILED(D3DObject::Load(path.c_str(), &loaded)) || !loaded) return false;
  if (key && *key) loaded->name = key;
  if (object) object->Release();
  object = loaded;
  return true;
}

// The light list holds plain pointers, so the light must leave it here, or the next pass over the
// list would follow a dead pointer.
CEffectLight::~CEffectLight() {
  DisableEffectLight(this);
  RemoveEffectLight(this);
}

// Searches from slot 1, so slot 0 is never handed out. With 8 active lights allowed, slots 1 to 7
// are candidates; if all are taken, index becomes 8 and the call fails.
HRESULT FindFreeLightIndex(int* index, const D3DLIGHT9* light) {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!index || !device) return D3DERR_INVALIDCALL;
  const int count = g_d3dApp ? static_cast<int>(g_d3dApp->caps.MaxActiveLights) : 0;
  for (*index = 1; *index < count; ++*index) {
    BOOL enabled = FALSE;
    const HRESULT hr = device->GetLightEnable(static_cast<DWORD>(*index), &enabled);
    // The device reports an invalid call for a slot that was never set, which therefore counts as
    // free.
    if (hr == D3DERR_INVALIDCALL || (SUCCEEDED(hr) && !enabled)) break;
  }
  if (*index >= count) {
    *index = count;
    return D3DERR_INVALIDCALL;
  }
  // Without a light the slot is only switched off, but its number is still returned.
  if (!light) return device->LightEnable(static_cast<DWORD>(*index), FALSE);
  const HRESULT hr = device->SetLight(static_cast<DWORD>(*index), light);
  if (FAILED(hr)) return hr;
  return device->LightEnable(static_cast<DWORD>(*index), TRUE);
}

// A light gets its slot the first time and afterwards refreshes the same one. Other effects in the
// list are skipped.
void ApplyEffectLights() {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device) return;
  for (CEffect* e : g_effectLights) {
    auto* l = dynamic_cast<CEffectLight*>(e);
    if (!l) continue;
    HRESULT hr;
    if (l->index == -1) {
      hr = FindFreeLightIndex(&l->index, &l->light);
    } else {
      hr = device->SetLight(static_cast<DWORD>(l->index), &l->light);
      if (SUCCEEDED(hr)) hr = device->LightEnable(static_cast<DWORD>(l->index), TRUE);
    }
    // Dropping the slot makes the next pass search again; it also clears the out-of-range index
    // left by a failed search.
    if (FAILED(hr)) l->index = -1;
  }
}

void DisableEffectLight(CEffectLight* light) {
  if (!light || light->index == -1) return;
  if (IDirect3DDevice9* device = velmora::graphic::device()) device->LightEnable(static_cast<DWORD>(light->index), FALSE);
  // Forgotten even without a device, so a later pass looks for a new slot.
  light->index = -1;
}

// With r = 2 and k = 0.5 the range is about 19.7, the linear term about 1.57 and the quadratic
// term about 0.79. Directional lights are refused, as they have no range.
bool SetLightRange(D3DLIGHT9* light, float r, float k) {
  if (!light || light->Type == D3DLIGHT_DIRECTIONAL) return false;
  // Handled apart because r * r divides below; the huge attenuation leaves practically no light.
  if (r == 0) {
    light->Range = 0;
    light->Attenuation0 = light->Attenuation1 = light->Attenuation2 = FLT_MAX;
    return true;
  }
  const float pi = D3DX_PI;
  light->Range = pi * pi * r;
  light->Attenuation0 = 1.0f;
  light->Attenuation1 = 2 * pi / (r * r);
  light->Attenuation2 = 2 * pi / (r * r) * k;
  return true;
}

// Builds the eye by backing off k[12] along z, turning by k[10] about x and k[9] about y, then
// moving to the target. With both angles 0, the target at the origin and a distance of 10, the eye
// is at (0,0,-10).
void ApplyEffectCamera() {
  const auto& c = g_effectCameraTween;
  if (c.users == 0 || c.keys.empty()) return;
  const EffectCameraKey& k = c.sampled;
  const D3DXVECTOR3 target(k[0], k[1], k[2]);
  const D3DXVECTOR3 up(k[6], k[7], k[8]);
  D3DXMATRIX m, r;
  D3DXMatrixTranslation(&m, 0, 0, -k[12]);
  D3DXMatrixRotationX(&r, k[10]);
  D3DXMatrixMultiply(&m, &m, &r);
  D3DXMatrixRotationY(&r, k[9]);
  // The turns must come before the move to the target, or the eye would swing around the world
  // origin.
  D3DXMatrixMultiply(&m, &m, &r);
  D3DXMatrixTranslation(&r, target.x, target.y, target.z);
  D3DXMatrixMultiply(&m, &m, &r);
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &m);
  D3D_SetView(&eye, &target, &up);
  // Derives direction, scale and matrices again, since those from the refresh belong to the
  // earlier view.
  g_effectView.UpdateCamera();
}

// Scales the first 13 values and copies the last one; the sum and difference below likewise take
// the last value from a.
EffectCameraKey ScaleEffectCameraKey(const EffectCameraKey& a, float s) {
  EffectCameraKey r = a;
  for (std::size_t i = 0; i < 13; ++i) r[i] = a[i] * s;
  return r;
}

EffectCameraKey AddEffectCameraKeys(const EffectCameraKey& a, const EffectCameraKey& b) {
  EffectCameraKey r = a;
  for (std::size_t i = 0; i < 13; ++i) r[i] = a[i] + b[i];
  return r;
}

EffectCameraKey SubtractEffectCameraKeys(const EffectCameraKey& a, const EffectCameraKey& b) {
  EffectCameraKey r = a;
  for (std::size_t i = 0; i < 13; ++i) r[i] = a[i] - b[i];
  return r;
}

// Connects this view to the hooks of the effect system. Refresh raises the frame flag and the end
// of the draw pass lowers it. Calling this again only assigns the same functions.
void InstallEffectView() {
  g_effectViewHooks.refresh = [] { g_effectView.Update(); };
  g_effectViewHooks.endDrawPass = [] { g_effectView.frameFlag = 0; };
  g_effectViewHooks.releaseResources = [] {
    GetEffectResources()->Clear();
    ReleaseHeldTexture(g_effectView.texture);
  };
}
