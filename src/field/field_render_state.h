// The shared field-render state: one per program, read by every field map and every render
// pass. It holds the list of live maps, the feature flags of what the loaded maps need, the
// off-screen targets and pictures, the shadow map and normal-map effect, the water plane, the
// identifier of the pass being drawn, the groups to skip and the owner's draw hook. The first
// map made while none is alive resets it; the last map to go tears its device objects down.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "field/field_map_info.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

class CFieldMap;
class CShadowMap;
class CNormalMapEffect;
class D3DTexture;

// Bits of FieldRenderState::features (and, below 0x1000000, of a subset's flags).
namespace field_feature {
constexpr DWORD kPocket = 0x2;        // stencil-marked pocket subsets (needs a stencil buffer)
constexpr DWORD kClip = 0x4;          // stencil clip subsets (needs a stencil buffer)
constexpr DWORD kSeeThrough = 0x8;    // see-through fading subsets
constexpr DWORD kWater = 0x10;        // water subsets
constexpr DWORD kReflect = 0x20;      // reflecting subsets: reflection pass wanted
constexpr DWORD kMulti = 0x40;        // second-texture subsets
constexpr DWORD kBump = 0x80;         // bump subsets
constexpr DWORD kNormalMap = 0x100;   // normal-mapped subsets
constexpr DWORD kBackground = 0x01000000;
constexpr DWORD kSky = 0x02000000;
constexpr DWORD kUnderWater = 0x04000000;
constexpr DWORD kGlare = 0x08000000;
constexpr DWORD kShadowDepth = 0x10000000;
constexpr DWORD kShadowReceive = 0x20000000;
// What every loaded map adds: background, sky, glare and both shadow sub-passes.
constexpr DWORD kEveryMap = 0x3B000000;
}  // namespace field_feature

// Values of FieldRenderState::passId.
namespace field_pass {
constexpr DWORD kMain = 0;
constexpr DWORD kReflection = 0x20;
constexpr DWORD kUnderWater = 0x4000000;
constexpr DWORD kShadowDepth = 0x10000000;    // added while the casters' depth is drawn
constexpr DWORD kShadowReceive = 0x20000000;  // added while the receivers are darkened
}  // namespace field_pass

// Called after each draw group (and with 32 before a pass, 15 after the whole frame);
// returning 0 stops the rest of the pass. The hook's owner finds its data in hookContext.
using FieldDrawHook = int (*)(int group, DWORD passId, CFieldMap* map);

constexpr int kFieldDrawGroups = 16;

struct FieldRenderState {
  std::vector<CFieldMap*> maps;  // live maps in creation order; the first is the default
  // How many live maps hold a model of each file (by the file-name part of the model's name and
  // path, letters in lower case), so that a load knows at once whether it is the file's first.
  std::unordered_map<std::string, int> mapFiles;
  DWORD features = 0;
  D3DTexture* bgTexture = nullptr;
  D3DTexture* reflectTarget = nullptr;  // "REFLECT"
  D3DTexture* underTarget = nullptr;    // "UNDER"
  D3DTexture* skyTexture = nullptr;
  D3DTexture* sceneTarget = nullptr;     // "SCENE"
  D3DTexture* glareTarget = nullptr;     // "GLARE"
  D3DTexture* glareSumTarget = nullptr;  // "GLARESUM": the glare's streak copies summed at its size
  CShadowMap* shadowMap = nullptr;
  CNormalMapEffect* normalMapEffect = nullptr;
  DWORD passId = field_pass::kMain;
  std::uint8_t skipGroup[kFieldDrawGroups] = {};
  FieldDrawHook hook = nullptr;
  void* hookContext = nullptr;
  D3DXVECTOR3 waterUpperPoint{0, 0, 0};
  D3DXVECTOR3 waterLowerPoint{0, 0, 0};
  D3DXVECTOR3 waterNormal{0, 0, 0};
  D3DXPLANE waterPlane;
  // kFieldFloatMax in x: the see-through ray starts at the camera's look-at point.
  D3DXVECTOR3 seeThroughTarget{kFieldFloatMax, kFieldFloatMax, kFieldFloatMax};
  int baseSize = 0;

  // Back to the start values (targets, shadow map and effect forgotten, not released).
  void Reset();
  // Releases the six textures, destroys the shadow map and drops the normal-map effect.
  void ReleaseDeviceObjects();
};

FieldRenderState& GetFieldRenderState();
