// Drawing a placed model: its listed parts as indexed quads, with the blend, filter and address
// states each part needs and the owner's blend-change hook around every change of blend.
#include <cmath>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/articulated/articulated.h"
#include "graphics/articulated/draw_context.h"
#include "graphics/d3d_texture.h"

namespace articulated {
namespace {

// Two triangles, 0-1-3 and 3-2-0, share the diagonal from vertex 0 to vertex 3. The draw context
// turns culling off, so their winding does not matter.
constexpr WORD kQuadIndices[6] = {0, 1, 3, 3, 2, 0};

// Any value outside the four cases leaves the device untouched.
void SetBlendStates(IDirect3DDevice9* device, Blend blend) {
  switch (blend) {
    case Blend_Mix:
    case Blend_Add:
      device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
      device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, blend == Blend_Mix ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
      break;
    // Takes the source, scaled by its alpha, away from the frame: frame 0.8, source 0.5 and alpha
    // 0.4 give 0.8 - 0.2 = 0.6. The alpha channel needs its own factors so that the source adds
    // nothing to it.
    case Blend_Sub:
      device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_REVSUBTRACT);
      device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
      device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_DESTALPHA);
      break;
    // The frame colour is multiplied by the source colour, and source alpha plays no part in these
    // colour factors. Transparency therefore has to be worked into the colour beforehand, which
    // SetMultiplyStage does.
    case Blend_Mul:
      device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
      device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      device->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
      device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_INVSRCALPHA);
      device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
      break;
    default: break;
  }
}

void DisableStage1(IDirect3DDevice9* device) {
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// A multiplied part fades towards white as it becomes transparent, then multiplies the frame.
void SetMultiplyStage(IDirect3DDevice9* device, DWORD resultArg0) {
  // Stage 1 must write to the same register as stage 0, whose setting the context read at the
  // start of the batch.
  device->SetTextureStageState(1, D3DTSS_RESULTARG, resultArg0);
  // Computes colour * alpha + white * (1 - alpha). A colour of 0.2 at alpha 0.25 becomes 0.05 +
  // 0.75 = 0.8, and at alpha 0 it becomes 1, which leaves the frame unchanged.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
}

}  // namespace

void CArticulated::Draw(CDrawContext& context, Blend filter) {
  // Written as a negated comparison so that a NaN opacity is rejected as well; the depth test
  // below does the same.
  if (!(opacity_ > 0) || (tint_ >> 24) == 0 || !animation_ || !context.device) return;
  // Placement comes before the depth test that reads screenZ. Refresh comes after it, so a model
  // outside the depth range skips the pose work and keeps its dirty flags for a later draw.
  if (transform.positionChanged) transform.UpdateScreenPlacement(context);
  if (!(transform.screenZ >= 0 && transform.screenZ <= 1)) return;
  Refresh();
  // Forgetting the blend left by the previous model makes the first drawn part count as a change,
  // so this model's hook is called even when both use the same blend.
  if (blendHook) context.currentBlend = Blend_Unset;
  for (SPartState* state : drawList_)
    if (state->part->type == SsPartType::normal) DrawPart(context, filter, *state);
  // Closes the last Before call of this model. For parts blended Mix, Mix, Add the hook sees
  // Before Mix, After Mix, Before Add, and here After Add. The remembered blend is then dropped,
  // because the hook may have changed device states.
  if (context.hookBlend != Blend_Unset) {
    const Blend finished = context.hookBlend;
    context.hookBlend = Blend_Unset;
    if (blendHook) blendHook(shared_from_this(), finished, ChangeBlend_After);
    context.currentBlend = Blend_Unset;
  }
}

void CArticulated::DrawPart(CDrawContext& context, Blend filter, SPartState& state) {
  IDirect3DDevice9* device = context.device;
  const SsCellMap* cellMap = state.cellMap;
  // The filter is compared with the part's own blend, not with a replacement the hook may return;
  // Blend_NoChange lets every blend through.
  if (!cellMap || (filter != Blend_NoChange && state.blend != filter)) return;

  if (Blend b = state.blend; b != context.currentBlend) {
    // Remembers the part's blend and not the hook's answer, so a run of parts with one blend calls
    // the hook once.
    context.currentBlend = b;
    if (blendHook) {
      // The hook runs with stage 1 disabled, whatever the previous part needed.
      if (context.multiplyStage != 0) {
        context.multiplyStage = 0;
        DisableStage1(device);
      }
      if (context.hookBlend != Blend_Unset) {
        const Blend finished = context.hookBlend;
        context.hookBlend = Blend_Unset;
        blendHook(shared_from_this(), finished, ChangeBlend_After);
      }
      context.hookBlend = b;
      b = blendHook(shared_from_this(), b, ChangeBlend_Before);
    }
    // By returning Blend_NoChange the hook keeps the states it has set itself.
    if (b != Blend_NoChange) {
      SetBlendStates(device, b);
      const int multiply = b == Blend_Mul ? 1 : 0;
      // The starting value -1 differs from both 0 and 1, so without a hook the first blend of a
      // batch sets up stage 1 in either case.
      if (multiply != context.multiplyStage) {
        context.multiplyStage = multiply;
        if (multiply) SetMultiplyStage(device, context.resultArg0);
        else DisableStage1(device);
      }
    }
  }

  // Only an overriding cell map can force linear filtering; the others get the filters the device
  // had when the batch began.
  const bool linear = cellMap->overrideTexSettings && cellMap->filterMode == SsFilterMode::linear;
  const DWORD mag = linear ? D3DTEXF_LINEAR : context.initialMagFilter;
  const DWORD min = linear ? D3DTEXF_LINEAR : context.initialMinFilter;
  if (mag != context.magFilter || min != context.minFilter) {
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, mag);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, min);
    context.magFilter = mag, context.minFilter = min;
    context.snap = mag < D3DTEXF_LINEAR || min < D3DTEXF_LINEAR;
  }

  // Without an override the address mode is wrap, not the mode the device had before the batch.
  DWORD address = D3DTADDRESS_WRAP;
  if (cellMap->overrideTexSettings && cellMap->wrapMode == SsWrapMode::clamp) address = D3DTADDRESS_CLAMP;
  if (cellMap->overrideTexSettings && cellMap->wrapMode == SsWrapMode::mirror) address = D3DTADDRESS_MIRROR;
  if (address != context.addressMode) {
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
    context.addressMode = address;
  }

  if (const HRESULT hr = device->SetTexture(0, cellMap->texture ? cellMap->texture->texture : nullptr); FAILED(hr))
    LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));

  // Direct3D 9 puts pixel centres at whole coordinates, so edges at a half line texels up with
  // pixels: 10.3 becomes floor(10.8) - 0.5 = 9.5. The stored vertices are changed in place, but a
  // second draw keeps them, as 9.5 gives 9.5 again.
  if (context.snap)
    for (SDrawVertex& v : state.drawVertices) {
      v.x = std::floor(v.x + 0.5f) - 0.5f;
      v.y = std::floor(v.y + 0.5f) - 0.5f;
    }
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices, D3DFMT_INDEX16, state.drawVertices,
                                 sizeof(SDrawVertex));
}

}  // namespace articulated
