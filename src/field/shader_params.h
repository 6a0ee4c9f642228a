// The normal-map effect holder of the field renderer: the "NormalMap" effect that shades
// subsets with normal, parallax, reflection, water and under-water maps in place of the
// fixed-function lighting, the technique selected for the subset being drawn, and the
// parameters it is given from the device's current transforms, lights, material and fog.
#pragma once

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

class D3DEffect;
class D3DTexture;

// Technique indices of the "NormalMap" effect.
namespace normal_map_technique {
constexpr int kDefault = 0;      // "DefaultMap"
constexpr int kDefault2 = 1;     // "DefaultMap2"
constexpr int kNormal = 2;       // "NormalMap"
constexpr int kParallax = 3;     // "ParallaxMap"
constexpr int kReflect = 4;      // "ReflectMap"
constexpr int kWater = 5;        // "WaterMap"
constexpr int kUnder = 6;        // "UnderMap"
constexpr int kWaterUnder = 7;   // "WaterUnderMap"
}  // namespace normal_map_technique

const char* NormalMapTechniqueName(int index);

// The eight device lights as the effect's "LightObj" gets them: in the object space given by
// `worldInverse`; disabled ones (and those past the device's limit) cleared with the type
// 0x7fffffff; with lighting off, white diffuse and no specular or ambient.
void BuildShaderLights(IDirect3DDevice9* device, const D3DXMATRIX& worldInverse, bool lighting, D3DLIGHT9 out[8]);

class CNormalMapEffect {
 public:
  CNormalMapEffect() = default;
  ~CNormalMapEffect();
  CNormalMapEffect(const CNormalMapEffect&) = delete;
  CNormalMapEffect& operator=(const CNormalMapEffect&) = delete;

  // Drops the held effect; takes the effect already loaded from `path` (one more
  // reference) or loads the file.
  HRESULT Load(const char* path);
  // Stores the index, selects its technique, begins the effect and its pass 0.
  HRESULT SelectTechnique(int index);
  // Every parameter of the subset about to be drawn (see shader_params.cpp), committed.
  HRESULT SetParameters(D3DTexture* texture, D3DTexture* normalMap, D3DTexture* reflectTarget,
                        D3DTexture* underTarget, float waterWave, float underWave, float heightScale);
  // Ends the pass and the effect.
  HRESULT End();
  // Sets one matrix parameter ("mP" each frame).
  HRESULT SetMatrix(const char* name, const D3DXMATRIX& m);

  D3DEffect* effect = nullptr;
  int technique = normal_map_technique::kNormal;
  // "Aspect" of the reflection lookup = aspectWidth / aspectHeight (1 while either is 0);
  // RenderFieldMap sets them to the scene rectangle's size each frame.
  UINT aspectWidth = 0;
  UINT aspectHeight = 0;

 private:
  bool passOpen_ = false;
};

// A holder with the "NormalMap" effect (shader path kind 18), or null with the failure.
HRESULT CreateNormalMapEffect(CNormalMapEffect** out);
// Drops the effect reference and frees the holder (null allowed).
void ReleaseNormalMapEffect(CNormalMapEffect* holder);
