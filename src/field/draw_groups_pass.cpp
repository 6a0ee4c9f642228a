// The order in which one render pass draws a field map's groups, with their states.
#include "field/draw_groups.h"

#include <algorithm>

#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/shadow_map.h"
#include "graphics/d3d_application.h"

namespace {

constexpr int kEveryLayer = 0x7FFFFFFF;

// Runs one pass over the map. Steps sets the order, OpaqueLoop draws the solid groups once or once
// per shadow sub-pass, and Tail draws the see-through subsets last. The object lives for a single
// pass and keeps the device values that have to be put back.
class PassRunner {
 public:
  explicit PassRunner(CFieldMap* map)
      : map_(map), state_(GetFieldRenderState()), d_(g_d3dApp->device) {}

  // The pass; when the hook stops it, the sampler filters it capped are put back too.
  int Run() {
    const int result = Steps();
    if (!result && filtersSaved_) SavedFilters();
    return result;
  }

 private:
  int Steps();
  // Calls the hook after group g; false when it asks to stop.
  bool Hook(int g) { return !state_.hook || state_.hook(g, state_.passId, map_) != 0; }
  // The index is mostly the group's own number, but several groups share entry 1, so setting that
  // entry drops them together.
  bool Skipped(int entry) const { return state_.skipGroup[entry] != 0; }
  void Rs(D3DRENDERSTATETYPE s, DWORD v) { d_->SetRenderState(s, v); }
  DWORD Get(D3DRENDERSTATETYPE s) const {
    DWORD v = 0;
    d_->GetRenderState(s, &v);
    return v;
  }
  void Blend(DWORD src, DWORD dest) {
    Rs(D3DRS_SRCBLEND, src);
    Rs(D3DRS_DESTBLEND, dest);
  }
  // Groups 1 to 4 and 7 and the see-through draws are skipped by entry 1.
  void Draw(int group, DWORD mask, int skipEntry) {
    if (!Skipped(skipEntry)) CModel::DrawGroup(group, kEveryLayer, mask, map_);
  }
  void DrawSorted(int group, DWORD mask, int skipEntry) {
    if (!Skipped(skipEntry)) CModel::DrawGroupSorted(false, group, kEveryLayer, mask, map_);
  }
  // Sampler stages 0 and 1 are set together, though the saved values were read from stage 0 alone.
  void CappedFilters() { SetSamplerFilters(0, 1, cappedMin_, cappedMag_, 0); }
  void SavedFilters() { SetSamplerFilters(0, 1, savedMin_, savedMag_, savedAnisotropy_); }
  // A highest layer of -1 is taken to mean that the group has nothing to draw, which saves the
  // state changes around it.
  bool Uses(int group) const { return CModel::GetMaxLayer(group) != -1; }
  bool OpaqueLoop(int iteration);
  bool Tail();

  CFieldMap* map_;
  FieldRenderState& state_;
  IDirect3DDevice9* d_;
  DWORD cull_ = D3DCULL_CCW;
  DWORD savedMin_ = 0, savedMag_ = 0, savedAnisotropy_ = 0, cappedMin_ = 0, cappedMag_ = 0;
  // Decided once in Steps and read again by Tail, so both agree on whether shadow sub-passes run.
  bool shadowed_ = false;
  bool filtersSaved_ = false;
};

// Each block sets the states its group needs, draws, and calls the hook; a zero from the hook ends
// the pass with 0. Later blocks rely on states left by earlier ones, such as z writes staying off
// after kStep, so blocks can't be moved freely.
int PassRunner::Steps() {
  const bool mirror = (state_.passId & field_pass::kReflection) != 0;
  // A reflected view reverses the winding of the triangles, so the opposite side has to be culled.
  cull_ = mirror ? D3DCULL_CW : D3DCULL_CCW;
  Rs(D3DRS_CULLMODE, cull_);
  if (!Hook(field_group::kBeforePass)) return 0;
  d_->GetSamplerState(0, D3DSAMP_MINFILTER, &savedMin_);
  d_->GetSamplerState(0, D3DSAMP_MAGFILTER, &savedMag_);
  d_->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &savedAnisotropy_);
  // Anisotropic filtering ranks above linear, so the minimum turns it into linear and leaves point
  // and linear as they are.
  cappedMin_ = std::min<DWORD>(savedMin_, D3DTEXF_LINEAR);
  cappedMag_ = std::min<DWORD>(savedMag_, D3DTEXF_LINEAR);
  filtersSaved_ = true;
  Rs(D3DRS_ZWRITEENABLE, TRUE);
  Rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  Rs(D3DRS_ALPHABLENDENABLE, FALSE);
  Rs(D3DRS_ALPHATESTENABLE, FALSE);

  if (state_.features & field_feature::kClip) {
    const DWORD shade = Get(D3DRS_SHADEMODE);
    Rs(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Rs(D3DRS_ZENABLE, FALSE);
    Rs(D3DRS_ZWRITEENABLE, FALSE);
    // Marks the pixels of the clip subsets in the stencil buffer. Only a pixel still at 0 passes,
    // and passing raises it to 1; overlapping triangles then fail the test and keep the 1. The
    // pocket draws in OpaqueLoop look for exactly that value.
    Rs(D3DRS_STENCILENABLE, TRUE);
    Rs(D3DRS_STENCILREF, 0);
    Rs(D3DRS_STENCILMASK, 0xFFFFFFFF);
    Rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    Rs(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    Rs(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    Rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    Rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    CappedFilters();
    Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
    Draw(field_group::kCopy, field_mask::kClip, 1);
    SavedFilters();
    Rs(D3DRS_SHADEMODE, shade);
    Rs(D3DRS_ZENABLE, TRUE);
    Rs(D3DRS_ZWRITEENABLE, TRUE);
    Rs(D3DRS_STENCILENABLE, FALSE);
  }

  // Reflection and underwater passes get no shadows, even when the map has a shadow map and the
  // features are on.
  shadowed_ = state_.shadowMap &&
              (state_.features & (field_feature::kShadowDepth | field_feature::kShadowReceive)) &&
              !(state_.passId & (field_pass::kReflection | field_pass::kUnderWater));
  if (shadowed_) {
    D3DLIGHT9 light;
    d_->GetLight(0, &light);
    SetShadowLight(&light);
  }
  // Iteration 0 draws the colours, 1 the shadow map's depth, and 2 the received shadows. Without
  // shadows only the first one runs.
  for (int iteration = 0; iteration < (shadowed_ ? 3 : 1); ++iteration) {
    if (iteration == 1 && !state_.shadowMap->Fit()) break;  // nothing to shadow this time
    if (!OpaqueLoop(iteration)) return 0;
  }
  // The shadow sub-passes may leave other states behind, so the ones that the blended groups below
  // expect are set again.
  if (shadowed_) {
    state_.shadowMap->Finish();
    Rs(D3DRS_CULLMODE, D3DCULL_NONE);
    Rs(D3DRS_ALPHABLENDENABLE, TRUE);
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }

  // This is the last group drawn with z writes on; from the next block on, the pass itself turns
  // them off.
  Draw(field_group::kStep, field_mask::kOrdinaryOrSeeThrough, field_group::kStep);
  if (!Hook(field_group::kStep)) return 0;

  CappedFilters();
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Rs(D3DRS_ZWRITEENABLE, FALSE);
  DrawSorted(field_group::kAlpha0, field_mask::kOrdinaryOrSeeThrough, field_group::kAlpha0);
  // Culling is set again after the sorted draws, so that the hook and the next group start from a
  // known state.
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(field_group::kAlpha0)) return 0;

  // Read once here and reused by three blocks below. Each of them has to call restoreThree on its
  // early return too, or the caller would be left without lighting or specular.
  const DWORD fog = Get(D3DRS_FOGENABLE), specular = Get(D3DRS_SPECULARENABLE), lighting = Get(D3DRS_LIGHTING);
  auto restoreThree = [&] {
    Rs(D3DRS_FOGENABLE, fog);
    Rs(D3DRS_SPECULARENABLE, specular);
    Rs(D3DRS_LIGHTING, lighting);
  };
  Rs(D3DRS_SPECULARENABLE, FALSE);
  Rs(D3DRS_LIGHTING, FALSE);
  // Adds the source, weighted by its alpha, to what is already there.
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  Draw(field_group::kAdd0, field_mask::kOrdinaryOrSeeThrough, field_group::kAdd0);
  if (!Hook(field_group::kAdd0)) return restoreThree(), 0;
  restoreThree();

  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  Rs(D3DRS_ZWRITEENABLE, FALSE);
  // Multiplies the target by the source: a source of 0.5 over 0.8 leaves 0.4, and white changes
  // nothing.
  Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  if (Uses(field_group::kMulti)) Draw(field_group::kMulti, field_mask::kOrdinaryOrSeeThrough, field_group::kMulti);
  if (!Hook(field_group::kMulti)) return 0;

  Rs(D3DRS_FOGENABLE, FALSE);
  Rs(D3DRS_SPECULARENABLE, FALSE);
  Rs(D3DRS_LIGHTING, FALSE);
  const DWORD fogColour = Get(D3DRS_FOGCOLOR);
  // Subtracting blends towards black, so the fog there is black too.
  if (fog) Rs(D3DRS_FOGCOLOR, 0);
  // Darkens the target by the source: 0.25 over 0.8 leaves 0.8 x (1 - 0.25) = 0.6, and black
  // changes nothing.
  Blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
  Draw(field_group::kSub, field_mask::kOrdinaryOrSeeThrough, field_group::kSub);
  // The answer is kept until the fog colour and the three switches are back, so a stop here leaves
  // none of them changed.
  const bool goOn = Hook(field_group::kSub);
  if (fog) Rs(D3DRS_FOGCOLOR, fogColour);
  restoreThree();
  if (!goOn) return 0;

  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Rs(D3DRS_ZWRITEENABLE, FALSE);
  // Only ordinary subsets are drawn here. See-through subsets that have faded into this group wait
  // for Tail, after the other blended groups.
  DrawSorted(field_group::kAlpha, field_mask::kOrdinary, field_group::kAlpha);
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(field_group::kAlpha)) return 0;

  // The second half of this group: OpaqueLoop draws it with z writes on, and here the reversed
  // test picks the pixels whose alpha is below the reference and blends them without depth. The
  // comparison must go back to GREATEREQUAL, because other alpha-tested draws count on it.
  if (Uses(field_group::kAnti)) {
    Rs(D3DRS_ALPHATESTENABLE, TRUE);
    Rs(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    Draw(field_group::kAnti, field_mask::kOrdinaryOrSeeThrough, 1);
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
    Rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }

  DrawSorted(field_group::kAlpha2, field_mask::kOrdinaryOrSeeThrough, field_group::kAlpha2);
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(field_group::kAlpha2)) return 0;

  Rs(D3DRS_SPECULARENABLE, FALSE);
  Rs(D3DRS_LIGHTING, FALSE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  Draw(field_group::kAdd, field_mask::kOrdinaryOrSeeThrough, field_group::kAdd);
  if (!Hook(field_group::kAdd)) return restoreThree(), 0;
  restoreThree();

  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  DrawSorted(field_group::kAlpha3, field_mask::kOrdinaryOrSeeThrough, field_group::kAlpha3);
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  if (!Hook(field_group::kAlpha3)) return 0;

  Tail();
  // The filters have been capped since the kAlpha0 block, so the caller's values are put back
  // here.
  SavedFilters();
  return 1;
}

// Draws pocket, kCopy, kMask, kAnti, kCopyA and kCopyM in that order, for the colour draw or for
// one shadow sub-pass. Returns false when the hook stops it, after closing whatever sub-pass it
// had opened.
bool PassRunner::OpaqueLoop(int iteration) {
  CShadowMap* shadow = state_.shadowMap;
  Rs(D3DRS_CULLMODE, cull_);
  Rs(D3DRS_ALPHABLENDENABLE, FALSE);
  Rs(D3DRS_ALPHATESTENABLE, FALSE);
  Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  if (iteration == 1) {
    CappedFilters();
    shadow->BeginDepth();
    // DrawFieldSubset reads this bit to choose between casting, receiving and normal drawing. It
    // is added rather than or-ed, so it must not be set already, and each way out has to subtract
    // it exactly once.
    state_.passId += field_pass::kShadowDepth;
  } else if (iteration == 2) {
    shadow->BeginReceive();
    state_.passId += field_pass::kShadowReceive;
  }
  // Closes a shadow sub-pass that the hook stopped, so targets and states come back.
  auto stop = [&] {
    if (iteration == 1) {
      state_.passId -= field_pass::kShadowDepth;
      shadow->EndDepth();
    } else if (iteration == 2) {
      state_.passId -= field_pass::kShadowReceive;
      shadow->EndReceive();
    }
    // Steps returns at once after a stop and doesn't reach its own Finish call, so the shadow map
    // is finished here.
    if (iteration > 0) shadow->Finish();
    return false;
  };

  // Pocket subsets show only where the stencil holds the 1 left by the clip draws. The depth
  // sub-pass ignores the stencil and draws them whole.
  if (state_.features & field_feature::kPocket) {
    if (iteration == 1) {
      Draw(field_group::kCopy, field_mask::kPocket, 1);
    } else {
      Rs(D3DRS_STENCILENABLE, TRUE);
      Rs(D3DRS_STENCILREF, 1);
      Rs(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
      Rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      if (iteration == 2) {
        Draw(field_group::kCopy, field_mask::kPocket, 1);
      } else {
        Rs(D3DRS_ALPHABLENDENABLE, TRUE);
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        Draw(field_group::kCopy, field_mask::kPocket, 1);
        Rs(D3DRS_ALPHABLENDENABLE, FALSE);
        Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
      }
      Rs(D3DRS_STENCILENABLE, FALSE);
    }
  }

  Draw(field_group::kCopy, field_mask::kOrdinaryOrSeeThrough, 1);
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  Rs(D3DRS_ALPHATESTENABLE, TRUE);
  if (Uses(field_group::kMask)) {
    // The shadow sub-passes already run with capped filters, so only the colour draw has to switch
    // them and switch them back.
    if (iteration == 0) CappedFilters();
    Draw(field_group::kMask, field_mask::kOrdinaryOrSeeThrough, 1);
    if (iteration == 0) SavedFilters();
  }
  Draw(field_group::kAnti, field_mask::kOrdinaryOrSeeThrough, 1);
  Rs(D3DRS_CULLMODE, cull_);
  // With shadows this hook runs once per iteration, up to three times in a pass; passId tells it
  // which one it is in.
  if (!Hook(field_group::kCopy)) return stop();

  // In the shadow sub-passes the blend factors are left as they stand, so that this doesn't
  // override what the sub-pass set up.
  if (iteration == 0) Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  Rs(D3DRS_ALPHABLENDENABLE, TRUE);
  Rs(D3DRS_ALPHATESTENABLE, FALSE);
  DrawSorted(field_group::kCopyA, field_mask::kOrdinaryOrSeeThrough, 1);
  Rs(D3DRS_CULLMODE, D3DCULL_NONE);
  if (Uses(field_group::kCopyM)) {
    Rs(D3DRS_ALPHATESTENABLE, TRUE);
    if (iteration == 0) CappedFilters();
    Draw(field_group::kCopyM, field_mask::kOrdinaryOrSeeThrough, 1);
    if (iteration == 0) SavedFilters();
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
  }

  // A faded see-through subset sits in kAlpha, which the loop doesn't otherwise draw. Without this
  // it would lose its shadow as soon as it began to fade.
  if (iteration == 1 && (state_.features & field_feature::kSeeThrough)) {
    Rs(D3DRS_CULLMODE, cull_);
    Rs(D3DRS_ALPHATESTENABLE, TRUE);
    DrawSorted(field_group::kAlpha, field_mask::kSeeThrough, 1);
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
  }

  if (iteration == 1) {
    state_.passId -= field_pass::kShadowDepth;
    shadow->EndDepth();
  } else if (iteration == 2) {
    state_.passId -= field_pass::kShadowReceive;
    shadow->EndReceive();
  }
  return true;
}

// Draws the faded see-through subsets over the finished picture, then once more to receive shadows
// when the pass has them. There is no hook in here, so nothing can stop it midway.
bool PassRunner::Tail() {
  if (!(state_.features & field_feature::kSeeThrough)) return true;
  CShadowMap* shadow = state_.shadowMap;
  for (int round = 0; round < (shadowed_ ? 2 : 1); ++round) {
    // The loop in Steps has already finished the shadow map, so receiving again needs its own Fit,
    // BeginReceive, EndReceive and Finish.
    if (round == 1) {
      if (!shadow->Fit()) break;
      shadow->BeginReceive();
      state_.passId += field_pass::kShadowReceive;
    }
    Rs(D3DRS_CULLMODE, cull_);
    if (round == 0) Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawSorted(field_group::kAlpha, field_mask::kSeeThrough, 1);
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
    if (round == 1) {
      state_.passId -= field_pass::kShadowReceive;
      shadow->EndReceive();
      shadow->Finish();
    }
  }
  return true;
}

}  // namespace

// A missing device gives 0 as well, so callers can't tell it from a stop by the hook.
int RenderFieldPass(CFieldMap* map) {
  if (!g_d3dApp || !g_d3dApp->device) return 0;
  return PassRunner(map).Run();
}
