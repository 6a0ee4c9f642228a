// The drawing of a field map inside one render pass: its subsets by draw group in a fixed
// order with the render states that give each "@blend" kind its look, the shadow map's depth
// and receive sub-passes threaded into that order, and the owner's draw hook called after
// each group. Also the subset handlers the map's subset set-up installs: the subset draw
// (textures, animation, scroll, facing, depth bias, fog and light switches, shader technique
// or fixed-function stages), the see-through draw and fade, and the plain draw.
#pragma once

#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

class CFieldMap;
class CModel;
struct D3DFrame;
struct D3DMesh;
struct SModelSubsetInfo;

// Draw groups, the numbers of the "@blend" words.
namespace field_group {
constexpr int kNone = 0, kCopy = 1, kCopyA = 2, kCopyM = 3, kMask = 4, kStep = 5, kMulti = 6, kAnti = 7,
              kAlpha0 = 8, kAlpha = 9, kAlpha2 = 10, kAlpha3 = 11, kAdd0 = 12, kAdd = 13, kSub = 14;
// Hook numbers that are not groups: before the pass, and after the whole frame.
constexpr int kBeforePass = 32, kAfterFrame = 15;
}  // namespace field_group

// Pass masks of the draws (a subset matches when its flags share a bit with the mask).
namespace field_mask {
constexpr DWORD kOrdinaryOrSeeThrough = 9, kOrdinary = 1, kSeeThrough = 8, kPocket = 2, kClip = 4;
}  // namespace field_mask

// Draws the map's subsets for the shared state's passId: 1 when the pass ran to its end, 0
// when the hook stopped it.
int RenderFieldPass(CFieldMap* map);

// Draw handlers: nonzero when the handler drew the subset or chose to leave it out. The
// context is the field map being drawn.
int DrawFieldSubset(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, void* context);
int DrawSeeThroughSubset(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, void* context);
int DrawSubsetPlain(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, void* context);
// The update handler of see-through subsets: fades them while they hide the camera's focus.
void UpdateSeeThroughFade(CModel* model, D3DMesh* container, SModelSubsetInfo* subset, double step);

// Scroll settings of a subset's material: speeds along u and v, and the period (0: linear).
struct FieldScroll {
  float speedU = 0, speedV = 0, period = 0;
};
// The texture transform of one stage from the scroll settings at clock t (animated: the
// material has animation frames).
D3DXMATRIX TextureScrollMatrix(DWORD stage, const FieldScroll& scroll, double t, bool animated);
void SetTextureScroll(DWORD stage, const FieldScroll& scroll, double t, bool animated);
void SetSamplerFilters(DWORD first, DWORD last, DWORD minFilter, DWORD magFilter, DWORD anisotropy);
// Draws the subset with the material's z test, z write and cull settings (two-sided draws
// for the blended groups), restoring every state it changed.
HRESULT DrawSubsetWithStates(D3DMesh* container, SModelSubsetInfo* subset, bool mirror, bool modelMirrored);
// Writes alpha x 255 into the alpha byte of the subset's vertex colours, keeping RGB.
void SetSubsetAlpha(D3DMesh* container, SModelSubsetInfo* subset, float alpha);
// Turns every vertex normal of the subset against light 0's direction (when it is on).
void PointSubsetNormalsAtLight(D3DMesh* container, SModelSubsetInfo* subset);
