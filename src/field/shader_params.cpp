/*
 * Hands the fixed-function state of the Direct3D 9 device to the normal-map effect, so that shader
 * drawing follows the same transforms, lights, material and fog. CreateNormalMapEffect makes a
 * holder that loads the effect or shares one already loaded. For a draw, SelectTechnique opens the
 * technique and its pass, SetParameters reads the device state and commits it to the effect, and
 * End closes both. SetParameters depends on the technique index that SelectTechnique stored, so
 * the order matters.
 */
#include "field/shader_params.h"

#include <cmath>
#include <cstring>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"

namespace {

constexpr int kShaderPathKind = 18;
// The position is the index given to SelectTechnique, so reordering the names changes which
// technique a caller gets.
constexpr const char* kTechniques[8] = {"DefaultMap", "DefaultMap2", "NormalMap", "ParallaxMap",
                                        "ReflectMap", "WaterMap",    "UnderMap",  "WaterUnderMap"};
// A light the shader skips.
constexpr DWORD kNoLight = 0x7fffffff;

D3DXMATRIX Transform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE which) {
  D3DXMATRIX m;
  device->GetTransform(which, &m);
  return m;
}

D3DXMATRIX StageTransform(IDirect3DDevice9* device, DWORD stage) {
  // Preset to disabled, so a failed query also ends in the identity matrix.
  DWORD flags = D3DTTFF_DISABLE;
  device->GetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  D3DXMATRIX m;
  // With the stage's transform disabled, the device may still hold an old matrix; identity keeps
  // it from moving the texture coordinates.
  if (flags != D3DTTFF_DISABLE)
    m = Transform(device, static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage));
  else
    D3DXMatrixIdentity(&m);
  return m;
}

DWORD State(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  device->GetRenderState(state, &value);
  return value;
}

// Direct3D keeps float states as raw bits in a DWORD, so they are copied, not converted: 1.0 is
// stored as 0x3F800000, which a cast would turn into 1065353216.
float StateFloat(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
  const DWORD bits = State(device, state);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A light with every field zero.
D3DLIGHT9 ClearedLight(D3DLIGHTTYPE type) {
  D3DLIGHT9 l{};
  l.Type = type;
  l.Diffuse = l.Specular = l.Ambient = {0, 0, 0, 0};
  l.Position = l.Direction = {0, 0, 0};
  return l;
}

}  // namespace

// Null for an index outside 0 to 7, which SelectTechnique uses as its range check.
const char* NormalMapTechniqueName(int index) { return index >= 0 && index < 8 ? kTechniques[index] : nullptr; }

// The lights of the device rewritten into the object space of the subset being drawn.
void BuildShaderLights(IDirect3DDevice9* device, const D3DXMATRIX& worldInverse, bool lighting, D3DLIGHT9 out[8]) {
  D3DCAPS9 caps;
  device->GetDeviceCaps(&caps);
  for (DWORD i = 0; i < 8; ++i) {
    D3DLIGHT9& l = out[i];
    BOOL enabled = FALSE;
    device->GetLightEnable(i, &enabled);
    // All eight slots are filled whatever the device supports, since the effect receives the whole
    // array; unused ones get the skip type.
    if (!enabled || i >= caps.MaxActiveLights) {
      l = ClearedLight(static_cast<D3DLIGHTTYPE>(kNoLight));
      continue;
    }
    device->GetLight(i, &l);
    D3DXVECTOR3 dir(l.Direction), pos(l.Position);
    // A direction ignores the matrix's translation, a position needs it. Normalising undoes scale:
    // a world scaled by 2 has an inverse that halves the direction's length.
    D3DXVec3TransformNormal(&dir, &dir, &worldInverse);
    D3DXVec3Normalize(&dir, &dir);
    D3DXVec3TransformCoord(&pos, &pos, &worldInverse);
    l.Direction = dir;
    l.Position = pos;
    // With lighting off, the enabled lights become plain white without specular or ambient,
    // whatever colours the device holds.
    if (!lighting) {
      l.Diffuse = {1, 1, 1, 1};
      l.Specular = l.Ambient = {0, 0, 0, 0};
    }
    switch (l.Type) {
      // Each type keeps the fields it needs and gets fixed values in the others, so leftovers in
      // the device's light do not reach the shader. Here the attenuation factors pass through.
      case D3DLIGHT_POINT:
        l.Direction = D3DXVECTOR3(0, 0, 0);
        l.Range = 1.0f;
        l.Falloff = l.Theta = l.Phi = 0;
        break;
      case D3DLIGHT_SPOT:
        // Constant 1 with no distance terms, so the usual 1 / (a0 + a1 * d + a2 * d * d) stays 1
        // at any distance.
        l.Attenuation0 = 1, l.Attenuation1 = 0, l.Attenuation2 = 0;
        break;
      case D3DLIGHT_DIRECTIONAL:
        l.Attenuation0 = 1, l.Attenuation1 = 0, l.Attenuation2 = 0;
        l.Range = l.Falloff = 0;
        l.Position = D3DXVECTOR3(0, 0, 0);
        // A directional light has no cone, so these two fields carry the lighting switch instead:
        // 1 and 0 when on, 0 and 1 when off.
        l.Theta = lighting ? 1.0f : 0.0f;
        l.Phi = lighting ? 0.0f : 1.0f;
        break;
      default: {
        const D3DCOLORVALUE d = l.Diffuse, s = l.Specular, a = l.Ambient;
        l = ClearedLight(l.Type);
        l.Diffuse = d, l.Specular = s, l.Ambient = a;
        l.Attenuation0 = 1;
        break;
      }
    }
  }
}

CNormalMapEffect::~CNormalMapEffect() {
  if (effect) effect->Release();
}

HRESULT CNormalMapEffect::Load(const char* path) {
  // Gives up the reference of an earlier Load, so a holder has one at most.
  if (effect) effect->Release();
  effect = D3D_FindEffect(path);
  if (effect) {
    // The shared effect is counted for this holder as well, because the destructor releases it.
    ++effect->refCount;
    return S_OK;
  }
  return D3D_LoadEffect(&effect, path);
}

HRESULT CNormalMapEffect::SelectTechnique(int index) {
  technique = index;
  if (!effect || !effect->effect || !NormalMapTechniqueName(index)) return E_FAIL;
  HRESULT hr = effect->effect->SetTechnique(NormalMapTechniqueName(index));
  if (SUCCEEDED(hr)) hr = effect->Begin();
  if (SUCCEEDED(hr)) hr = effect->effect->BeginPass(0);
  // Set only when all three calls succeeded, so End does not close a pass that never opened.
  passOpen_ = SUCCEEDED(hr);
  return hr;
}

HRESULT CNormalMapEffect::SetParameters(D3DTexture* texture, D3DTexture* normalMap, D3DTexture* reflectTarget,
                                        D3DTexture* underTarget, float waterWave, float underWave,
                                        float heightScale) {
  IDirect3DDevice9* device = AppDevice();
  if (!device || !effect || !effect->effect) return E_FAIL;
  ID3DXEffect* fx = effect->effect;
  const D3DXMATRIX world = Transform(device, D3DTS_WORLD);
  const D3DXMATRIX view = Transform(device, D3DTS_VIEW);
  D3DXMATRIX worldView;
  D3DXMatrixMultiply(&worldView, &world, &view);
  fx->SetMatrix("mWV", &worldView);
  D3DXMATRIX inverse;
  // The inverse is null for a matrix that cannot be inverted, such as a world scaled to zero on
  // one axis; identity then stands in.
  if (!D3DXMatrixInverse(&inverse, nullptr, &worldView)) D3DXMatrixIdentity(&inverse);
  const D3DXVECTOR4 origin(0, 0, 0, 1);
  D3DXVECTOR4 eye;
  // The camera sits at the origin of view space, so the inverse brings it into object space. With
  // an identity view and a world moved by x = 5, the eye is at x = -5.
  D3DXVec4Transform(&eye, &origin, &inverse);
  fx->SetVector("vEyePos", &eye);

  const bool lighting = State(device, D3DRS_LIGHTING) != 0;
  const DWORD ambient = State(device, D3DRS_AMBIENT);
  // Splits the packed ARGB colour into 0-1 floats: 0xFF804020 gives about 0.50, 0.25 and 0.13.
  const D3DXVECTOR4 ambientColour =
      lighting ? D3DXVECTOR4(((ambient >> 16) & 0xFF) / 255.0f, ((ambient >> 8) & 0xFF) / 255.0f,
                             (ambient & 0xFF) / 255.0f, 0.0f)
               : D3DXVECTOR4(0, 0, 0, 0);
  fx->SetVector("AmbientColor", &ambientColour);
  fx->SetBool("LightingEnable", lighting);

  D3DXMATRIX worldInverse;
  if (!D3DXMatrixInverse(&worldInverse, nullptr, &world)) D3DXMatrixIdentity(&worldInverse);
  D3DLIGHT9 lights[8];
  BuildShaderLights(device, worldInverse, lighting, lights);
  static_assert(sizeof lights == 832);
  // Copied as raw bytes, so the effect's light structure must match D3DLIGHT9 field for field: 8
  // lights of 104 bytes are 832.
  fx->SetValue("LightObj", lights, sizeof lights);

  D3DMATERIAL9 material;
  device->GetMaterial(&material);
  static_assert(sizeof material == 68);
  fx->SetValue("Material", &material, sizeof material);
  const D3DXVECTOR4 specular = lighting ? D3DXVECTOR4(material.Specular.r, material.Specular.g,
                                                      material.Specular.b, 0.0f)
                                        : D3DXVECTOR4(0, 0, 0, 0);
  fx->SetVector("LightSpecular", &specular);
  fx->SetFloat("Power", lighting ? material.Power : 0.0f);

  D3DXVECTOR4 fog(0, 0, 0, 0);
  if (State(device, D3DRS_FOGENABLE)) {
    const float start = StateFloat(device, D3DRS_FOGSTART), end = StateFloat(device, D3DRS_FOGEND);
    // Linear fog as x + distance * y. Start 100 and end 300 give 1.5 and -0.005, so the factor is
    // 1 at 100, 0.5 at 200 and 0 at 300. Equal start and end would divide by zero and leave the
    // same zeros as disabled fog.
    if (end != start) fog = D3DXVECTOR4(end / (end - start), -1.0f / (end - start), 0, 0);
  }
  fx->SetVector("vFog", &fog);
  // The device blends fog after the fixed-function stages only; the effect mixes it itself.
  const DWORD fogColour = State(device, D3DRS_FOGCOLOR);
  const D3DXVECTOR4 fogColourValue(((fogColour >> 16) & 0xFF) / 255.0f, ((fogColour >> 8) & 0xFF) / 255.0f,
                                   (fogColour & 0xFF) / 255.0f, 1.0f);
  fx->SetVector("FogColor", &fogColourValue);

  fx->SetTexture("DecaleTex", texture ? texture->texture : nullptr);
  const D3DXMATRIX tex0 = StageTransform(device, 0), tex1 = StageTransform(device, 1);
  fx->SetMatrix("mTex0", &tex0);
  fx->SetMatrix("mTex1", &tex1);

  if (technique > normal_map_technique::kDefault2) {
    if (normalMap) fx->SetTexture("NormalMap", normalMap->texture);
    if (reflectTarget) {
      fx->SetTexture("ReflectMap", reflectTarget->texture);
      // The cast keeps this from being an integer division: 1280 by 720 gives about 1.78, not 1. A
      // size of zero falls back to 1.
      const float aspect = aspectWidth && aspectHeight ? static_cast<float>(aspectWidth) / aspectHeight : 1.0f;
      fx->SetFloat("Aspect", aspect);
      fx->SetFloat("WaterWave", waterWave);
    }
    // Written in both cases, because an effect keeps its parameter values from one draw to the
    // next.
    fx->SetBool("ReflectEnable", reflectTarget != nullptr);
    if (underTarget) {
      fx->SetTexture("UnderMap", underTarget->texture);
      fx->SetFloat("UnderWave", underWave);
    }
    fx->SetFloat("HeightScale", heightScale);
  }
  // The pass is already open, and D3DX passes on changes made inside a pass only when they are
  // committed.
  return fx->CommitChanges();
}

HRESULT CNormalMapEffect::End() {
  if (!effect || !effect->effect) return E_FAIL;
  // D3DX needs the pass closed before the technique ends, the reverse of SelectTechnique.
  if (passOpen_) effect->effect->EndPass();
  passOpen_ = false;
  return effect->End();
}

// Does not commit: inside an open pass the value takes effect with the next CommitChanges, such as
// the one in SetParameters.
HRESULT CNormalMapEffect::SetMatrix(const char* name, const D3DXMATRIX& m) {
  return effect && effect->effect ? effect->effect->SetMatrix(name, &m) : E_FAIL;
}

HRESULT CreateNormalMapEffect(CNormalMapEffect** out) {
  *out = nullptr;
  // Reaches the caller only after a successful load; on failure it is deleted and *out stays null.
  auto* holder = new CNormalMapEffect;
  HRESULT hr = holder->Load(GetResourcePath(kShaderPathKind, "NormalMap"));
  if (FAILED(hr)) {
    LogPrint("%s: %s", "CNormalMapEffect::Load", ResultName(hr));
    delete holder;
    return hr;
  }
  *out = holder;
  return S_OK;
}

void ReleaseNormalMapEffect(CNormalMapEffect* holder) { delete holder; }
