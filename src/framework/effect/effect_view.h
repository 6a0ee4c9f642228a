// What effects read of the camera once per frame (the effect view with its fog), the effect
// textures and models they share, the lights they put on free device light slots, and the
// effect camera that the keyed camera tween drives.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/effect/effect.h"
#include "framework/effect/effect_tween.h"
#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

class D3DTexture;
class D3DObject;

struct EffectFog {
  bool enabled = false;
  DWORD mode = 0;       // 0 none, 1 EXP, 2 EXP2, 3 LINEAR
  float first = 0;      // density (EXP, EXP2) or start (LINEAR)
  float end = 0;        // LINEAR
  D3DCOLOR colour = 0;
};

class CEffectView {
 public:
  // Reads fog, viewport and camera from the device and its wrapper; sets the per-frame flag.
  void Update();
  // The camera values alone (direction, distance, angles, side, scale, view-projection).
  void UpdateCamera();

  std::uint16_t frameFlag = 0;
  EffectFog fog;
  float yaw = 0, pitch = 0, roll = 0;
  D3DXVECTOR3 direction{0, 0, 1};
  D3DXVECTOR3 side{1, 0, 0};
  float distance = 0;
  D3DXMATRIX viewProjection;
  float projectionScale = 0;
  float halfWidth = 0, halfHeight = 0;
  float offsetX = 1, offsetY = 1;
  D3DTexture* texture = nullptr;
};

extern CEffectView g_effectView;

// The fog factor of pre-transformed vertices at depth w, in the alpha byte of `colour`.
D3DCOLOR GetFogFactor(const EffectFog& fog, float w, D3DCOLOR colour);

// Shared texture of an effect picture (kind 24 for a relative name), loaded at the effect
// size reduction; a loaded one gains a reference. True when `out` got a texture.
bool LoadEffectTexture(D3DTexture** out, const char* name);
// The format an effect picture is loaded in on the current display.
D3DFORMAT GetEffectTextureFormat(const char* path);
// The format table alone: image format f on display format display.
D3DFORMAT ChooseEffectTextureFormat(D3DFORMAT display, D3DFORMAT f);
// 2^n of a reduction exponent, at least 1.
UINT EffectSizeDivisor(int exponent);

class CModelRef {
 public:
  CModelRef() = default;
  ~CModelRef();
  CModelRef(const CModelRef&) = delete;
  CModelRef& operator=(const CModelRef&) = delete;
  // With a key name a loaded model of that name is shared; otherwise the file is looked for
  // under the object models, then the meshes.
  bool Load(const char* file, const char* key);
  D3DObject* object = nullptr;
};

// Textures and models kept for the effects, one reference each (GetEffectResources).
struct CEffectResources {
  CEffectResources() = default;
  ~CEffectResources() { Clear(); }
  CEffectResources(const CEffectResources&) = delete;
  CEffectResources& operator=(const CEffectResources&) = delete;
  // reduction 1: the effect size reduction; 2: the field size reduction; 0: none.
  bool AddTexture(const char* name, int reduction);
  void Clear();
  void Release() { Clear(); }
  std::vector<D3DTexture*> textures;
  std::vector<D3DObject*> models;
};

// A light effect: its light and the device slot it took (-1 while it has none).
class CEffectLight : public CEffect {
 public:
  explicit CEffectLight(int layer, double startTime = 0.0) : CEffect(layer, startTime) {}
  ~CEffectLight() override;
  D3DLIGHT9 light{};
  int index = -1;
};

void ApplyEffectLights();
HRESULT FindFreeLightIndex(int* index, const D3DLIGHT9* light);
void DisableEffectLight(CEffectLight* light);
bool SetLightRange(D3DLIGHT9* light, float radius, float factor);
// Places the device camera at the sampled key of the effect camera tween while it has users.
void ApplyEffectCamera();
// Key arithmetic on the first 13 floats.
EffectCameraKey ScaleEffectCameraKey(const EffectCameraKey& a, float s);
EffectCameraKey AddEffectCameraKeys(const EffectCameraKey& a, const EffectCameraKey& b);
EffectCameraKey SubtractEffectCameraKeys(const EffectCameraKey& a, const EffectCameraKey& b);

// Installs the view's refresh, end-of-pass and release steps into the effect passes.
void InstallEffectView();
