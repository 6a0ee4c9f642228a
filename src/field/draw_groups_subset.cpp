// The subset draw handlers of the field map and the state helpers they share.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/settings.h"
#include "field/draw_groups.h"
#include "field/field_map_material.h"
#include "field/field_map_setup.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "field/shader_params.h"
#include "field/shadow_map.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/model_services.h"

namespace {

// DrawFieldSubset tests this mask against both the subset's flags and passId. One bit on each side
// is enough to leave the subset out, and it need not be the same bit.
constexpr std::uint32_t kWaterOrReflect = field_feature::kUnderWater | field_feature::kReflect;
constexpr std::uint32_t kReflectOnly = 0x200, kNeverReflected = 0x400, kCaster = 0x1000, kReceiver = 0x2000,
                        kNormalLight = 0x8000, kFogOff = 0x10000, kFaceCamera = 0x20000, kFaceCameraYaw = 0x40000,
                        kLightOff = 0x100000;

// Uses the device without a null check, so callers have to make sure that there is one first.
DWORD Get(D3DRENDERSTATETYPE s) {
  DWORD v = 0;
  AppDevice()->GetRenderState(s, &v);
  return v;
}
void Rs(D3DRENDERSTATETYPE s, DWORD v) { AppDevice()->SetRenderState(s, v); }

SFieldMaterialExtend* Material(SModelSubsetInfo* s) { return s ? s->material.get() : nullptr; }

// Render states take a DWORD, so a float has to be passed as its bit pattern: 1.0f becomes
// 0x3F800000, not 1.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

HRESULT DrawMesh(D3DMesh* c, SModelSubsetInfo* s) {
  if (!c->MeshData.pMesh) return D3DERR_INVALIDCALL;
  return GetModelServices().DrawSubset(*c->MeshData.pMesh, static_cast<DWORD>(s->subset));
}

// A negative subset number turns into a huge index and so gives null, like one past the end.
D3DTexture* SubsetTexture(D3DMesh* c, const SModelSubsetInfo* s) {
  const auto i = static_cast<std::size_t>(s->subset);
  return i < c->textures.size() ? c->textures[i] : nullptr;
}

// Grows the list with nulls up to this subset. The returned reference is valid only until the list
// grows again.
D3DTexture*& SecondTexture(D3DMesh* c, const SModelSubsetInfo* s) {
  const auto i = static_cast<std::size_t>(s->subset);
  if (c->secondTextures.size() <= i) c->secondTextures.resize(i + 1, nullptr);
  return c->secondTextures[i];
}

// The frame of an animated texture at the model's clock.
D3DTexture* CurrentTexture(CModel* model, D3DMesh* c, const SModelSubsetInfo* s, const SFieldMaterialExtend& x) {
  const std::size_t frames = x.animeFrames.size();
  if (!frames) return SubsetTexture(c, s);
  // The interval covers the whole cycle, not one frame: with 4 frames, an interval of 2 and a
  // clock of 1.25 the position is 2.5, which shows frame 2; at 2.25 it is 4.5 and wraps to frame
  // 0.
  const double position = x.animeInterval > 0 ? frames * (model ? model->Clock() : 0.0) / x.animeInterval : 0.0;
  // The upper limit lies just below 2^64, so the cast can't overflow. Negative, huge and NaN
  // positions show frame 0.
  const std::size_t frame =
      position > 0 && position < 1.8e19 ? static_cast<std::size_t>(static_cast<std::uint64_t>(position) % frames) : 0;
  return x.animeFrames[frame].get();
}

// A subset without an entry in the list keeps whatever material the device had before.
void SetDeviceMaterial(D3DMesh* c, const SModelSubsetInfo* s) {
  const auto i = static_cast<std::size_t>(s->subset);
  if (i < c->Materials.size()) GetModelServices().SetMaterial(c->Materials[i].MatD3D);
}

bool NormalMapUsable() { return g_Settings.BumpEnable != 0; }

// Loads the normal map beside the texture, with the targets' size divisor; false on failure.
bool LoadNormalMap(D3DMesh* c, SModelSubsetInfo* s, const SFieldMaterialExtend& x) {
  const std::string texturePath = SubsetTexturePath(c, static_cast<DWORD>(s->subset));
  if (texturePath.empty() || x.normalMapName.empty()) return false;
  // The divisor is a global that texture loading shares, so it is changed for this one load and
  // put back. A FieldReduce of 2 gives a divisor of 4, and the clamp keeps it between 1 and 256.
  const UINT saved = g_textureSizeDivisor;
  const int reduce = std::clamp(static_cast<int>(g_Settings.FieldReduce), 0, 8);
  g_textureSizeDivisor = 1u << reduce;
  D3DTexture* map = GetModelServices().LoadTexture(MakeSiblingPath(texturePath.c_str(), x.normalMapName.c_str()).c_str());
  g_textureSizeDivisor = saved;
  SecondTexture(c, s) = map;
  return map != nullptr;
}

}  // namespace

// Saves five render states, applies the material's own settings, picks one or two draws by cull
// mode or draw group, and restores the states even when a draw failed. A material value of
// kMaterialStateUnset leaves the pass's state in force.
HRESULT DrawSubsetWithStates(D3DMesh* c, SModelSubsetInfo* s, bool mirror, bool modelMirrored) {
  IDirect3DDevice9* d = AppDevice();
  SFieldMaterialExtend* x = Material(s);
  if (!d || !c || !s) return D3DERR_INVALIDCALL;
  // A reflected pass and a mirrored model each reverse the winding, so together they cancel out
  // and the normal sides apply.
  const bool effective = mirror != modelMirrored;
  const DWORD front = effective ? D3DCULL_CW : D3DCULL_CCW, back = effective ? D3DCULL_CCW : D3DCULL_CW;
  const DWORD zEnable = Get(D3DRS_ZENABLE), zWrite = Get(D3DRS_ZWRITEENABLE), cull = Get(D3DRS_CULLMODE),
              src = Get(D3DRS_SRCBLEND), dest = Get(D3DRS_DESTBLEND);
  const std::int32_t zTest = x ? x->zEnable : kMaterialStateUnset;
  const std::int32_t write = x ? x->zWrite : kMaterialStateUnset;
  const std::int32_t cullMode = x ? x->cullMode : kMaterialStateUnset;
  if (zTest != kMaterialStateUnset) Rs(D3DRS_ZENABLE, static_cast<DWORD>(zTest));
  if (write != kMaterialStateUnset) {
    Rs(D3DRS_ZWRITEENABLE, write ? TRUE : FALSE);
    // A z write value of 2 asks for depth only: with blending on, zero times the source plus one
    // times the target leaves the colours unchanged.
    if (write == 2) {
      Rs(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      Rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
  }
  auto drawWith = [&](DWORD mode) {
    Rs(D3DRS_CULLMODE, mode);
    return DrawMesh(c, s);
  };
  HRESULT hr;
  // The values 12 and 13 are no device cull modes but two-draw orders: 12 draws the back faces
  // first, 13 the front faces first. The second draw is left out when the first one fails.
  if (cullMode == 12) {
    hr = drawWith(back);
    if (SUCCEEDED(hr)) hr = drawWith(front);
  } else if (cullMode == 13) {
    hr = drawWith(front);
    if (SUCCEEDED(hr)) hr = drawWith(back);
  } else if (cullMode != kMaterialStateUnset) {
    // An explicit cull side is given for the unmirrored model, so a mirrored one needs the
    // opposite side. Other values pass through as they are.
    DWORD mode = static_cast<DWORD>(cullMode);
    if (modelMirrored && mode == D3DCULL_CW)
      mode = D3DCULL_CCW;
    else if (modelMirrored && mode == D3DCULL_CCW)
      mode = D3DCULL_CW;
    hr = drawWith(mode);
  } else if (s->drawGroup >= field_group::kAlpha0 && s->drawGroup <= field_group::kAlpha3) {
    hr = drawWith(back);  // two-sided, far side first
    if (SUCCEEDED(hr)) hr = drawWith(front);
  } else if (s->drawGroup == field_group::kCopyA && write != 2) {
    const DWORD blendSrc = Get(D3DRS_SRCBLEND), blendDest = Get(D3DRS_DESTBLEND);
    Rs(D3DRS_SRCBLEND, D3DBLEND_ZERO);  // depth first, so the blended draw sorts itself
    Rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
    hr = DrawMesh(c, s);
    Rs(D3DRS_SRCBLEND, blendSrc);
    Rs(D3DRS_DESTBLEND, blendDest);
    // The pass compares depth with LESSEQUAL, so the surfaces that the first draw put into the
    // depth buffer pass again here, and those behind them don't.
    if (SUCCEEDED(hr)) hr = DrawMesh(c, s);
  } else {
    hr = DrawMesh(c, s);
  }
  Rs(D3DRS_ZENABLE, zEnable);
  Rs(D3DRS_ZWRITEENABLE, zWrite);
  Rs(D3DRS_CULLMODE, cull);
  Rs(D3DRS_SRCBLEND, src);
  Rs(D3DRS_DESTBLEND, dest);
  return hr;
}

// Returns 1 even when nothing could be drawn, so the subset counts as handled.
int DrawSubsetPlain(CModel*, D3DMesh* c, SModelSubsetInfo* s, void*) {
  if (c && s) DrawMesh(c, s);
  return 1;
}

// Returns 0 only when the device, the container or the material is missing; a subset left out on
// purpose returns 1. The changes made on the way are undone at the end, so nothing after the early
// exits may return before the clean-up. A null model is allowed and counts as clock 0 and not
// mirrored.
int DrawFieldSubset(CModel* model, D3DMesh* c, SModelSubsetInfo* s, void*) {
  IDirect3DDevice9* d = AppDevice();
  SFieldMaterialExtend* x = Material(s);
  if (!d || !c || !x) return 0;
  FieldRenderState& state = GetFieldRenderState();
  const std::uint32_t f = s->flags;
  const DWORD pass = state.passId;
  const bool reflection = (pass & field_pass::kReflection) != 0;
  // 1. Left out of this pass.
  if ((f & kWaterOrReflect) && (pass & kWaterOrReflect)) return 1;
  if ((!reflection && (f & kReflectOnly)) || (reflection && (f & kNeverReflected))) return 1;
  // 2. Fog and light switches.
  const DWORD fog = Get(D3DRS_FOGENABLE), lighting = Get(D3DRS_LIGHTING);
  // Fog and lighting are switched off only if they were on, and the clean-up tests the same
  // condition to turn them back on.
  if ((f & kFogOff) && fog) Rs(D3DRS_FOGENABLE, FALSE);
  if ((f & kLightOff) && lighting) Rs(D3DRS_LIGHTING, FALSE);
  // 3.-7. Texture, normals, material, depth bias, scroll.
  D3DTexture* t = CurrentTexture(model, c, s, *x);
  // This rewrites the vertex buffer, so it has to come before the draws.
  if (f & kNormalLight) PointSubsetNormalsAtLight(c, s);
  SetDeviceMaterial(c, s);
  const bool biased = x->zBias != 0;
  // The negative sign pulls the subset towards the viewer: a zBias of 16 gives -16 / 65536, about
  // -0.00024.
  if (biased) Rs(D3DRS_DEPTHBIAS, FloatBits(-x->zBias / 65536.0f));
  // The number of texture stages that scroll. A value of 2 also makes the fixed-function part
  // below lay the same texture over itself.
  const int layers = std::clamp(x->scrollMode, 0, 2);
  const FieldScroll scroll{x->scroll[0], x->scroll[1], x->scroll[2]};
  for (int stage = 0; stage < layers; ++stage)
    SetTextureScroll(static_cast<DWORD>(stage), scroll, model ? model->Clock() : 0.0, !x->animeFrames.empty());
  // 8. Facing the camera.
  D3DXMATRIX savedWorld;
  d->GetTransform(D3DTS_WORLD, &savedWorld);
  const bool facing = (f & (kFaceCamera | kFaceCameraYaw)) != 0;
  if (facing) {
    const D3DXVECTOR3 dir = g_d3dApp->lookAt - g_d3dApp->eye;
    D3DXMATRIX q, r;
    D3DXMatrixIdentity(&q);
    if (f & kFaceCameraYaw) {
      const D3DXVECTOR3 y(0, 1, 0);
      // Turns the subset to the heading of the view: a camera looking along +z gives 0, along +x a
      // quarter turn.
      D3DXMatrixRotationAxis(&q, &y, std::atan2(dir.x, dir.z));
    }
    if (f & kFaceCamera) {
      D3DXVECTOR3 axis;
      D3DXVec3Cross(&axis, &g_d3dApp->up, &dir);
      const float length = D3DXVec3Length(&dir);
      // Tilts geometry modelled lying flat: a level view gives asin(0) - 90 degrees, which stands
      // it up facing the camera, and a view straight down gives 90 - 90 = 0. The clamp keeps
      // rounding from pushing asin out of its range.
      const float angle = length > 0 ? std::asin(std::clamp(-dir.y / length, -1.0f, 1.0f)) - 1.5707964f : 0.0f;
      // Looking exactly along the up vector leaves no axis to turn about, so the tilt is dropped.
      if (D3DXVec3Length(&axis) > 0) D3DXMatrixRotationAxis(&r, &axis, angle); else D3DXMatrixIdentity(&r);
      // With both flags the heading is applied first and the tilt second, since D3DX multiplies
      // row vectors from the left.
      if (f & kFaceCameraYaw)
        D3DXMatrixMultiply(&q, &q, &r);
      else
        q = r;
    }
    D3DXMATRIX world;
    // The turn comes before the world matrix, so the subset rotates about the model's own origin
    // and keeps its place in the world.
    D3DXMatrixMultiply(&world, &q, &savedWorld);
    GetModelServices().SetWorldTransform(world);
  }
  const bool mirror = reflection, mirrored = model && model->IsMirrored();
  CNormalMapEffect* effect = state.normalMapEffect;
  // In the shadow sub-passes a subset without the matching flag draws nothing, but it still runs
  // through the clean-up below and returns 1.
  if (pass & field_pass::kShadowDepth) {
    // 9. The shadow sub-passes draw only casters, then receivers.
    if ((f & kCaster) && state.shadowMap) {
      state.shadowMap->SetCasterParameters(t);
      DrawSubsetWithStates(c, s, mirror, mirrored);
    }
  } else if (pass & field_pass::kShadowReceive) {
    if ((f & kReceiver) && state.shadowMap) {
      state.shadowMap->SetReceiverParameters(x->currentAlpha, t);
      DrawSubsetWithStates(c, s, mirror, mirrored);
    }
  } else {
    // 10. The normal map rides in the second texture slot.
    D3DTexture*& second = SecondTexture(c, s);
    if (f & field_feature::kNormalMap) {
      if (NormalMapUsable() && effect) {
        // A failed load clears the flag on the subset itself, so the file isn't tried again on
        // each draw. The local copy f keeps the old bits for the rest of this call.
        if (!second && !LoadNormalMap(c, s, *x)) s->flags &= ~field_feature::kNormalMap;
      } else if (second) {
        // When normal maps are off the slot is emptied, but the flag stays, so the map is loaded
        // again once they are turned back on.
        GetModelServices().ReleaseTexture(second);
        second = nullptr;
      }
    }
    // Reflection and underwater passes use the fixed-function stages even when the effect exists.
    const bool shaded = !(pass & (field_pass::kReflection | field_pass::kUnderWater)) && effect;
    bool drawn = false;
    if (shaded && (s->flags & field_feature::kNormalMap) && second) {
      // 11. Shaded by the normal-map effect.
      int technique = x->normalMapValue != 0 ? normal_map_technique::kParallax : normal_map_technique::kNormal;
      const bool reflect = (f & field_feature::kReflect) && state.reflectTarget;
      const bool under = x->water2 != 0 && state.underTarget;
      // For water the underwater picture decides: with it and a reflection kWaterUnder, with it
      // alone kUnder, and without it kWater even if there is a reflection. Either choice replaces
      // the parallax or normal technique picked above.
      if (f & field_feature::kWater)
        technique = under && reflect ? normal_map_technique::kWaterUnder
                    : under          ? normal_map_technique::kUnder
                                     : normal_map_technique::kWater;
      else if (reflect)
        technique = normal_map_technique::kReflect;
      effect->SelectTechnique(technique);
      effect->SetParameters(t, second, state.reflectTarget, under ? state.underTarget : nullptr, x->water1,
                            x->water2, x->normalMapValue);
      DrawSubsetWithStates(c, s, mirror, mirrored);
      drawn = true;
    } else if (shaded && t) {
      // 12. The plain techniques, then the stages below under them.
      effect->SelectTechnique(layers == 2 ? normal_map_technique::kDefault2 : normal_map_technique::kDefault);
      // drawn stays false here, so the stages below still bind the textures and issue the draw
      // while this technique is selected.
      effect->SetParameters(t, second, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
    }
    if (!drawn) {
      // 13. The fixed-function stages.
      ModelServices& services = GetModelServices();
      // A second texture multiplies the first on stage 1. The stage is switched off afterwards, or
      // the next subset would be multiplied by it as well.
      if (second && (f & field_feature::kMulti)) {
        d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        services.SetTexture(0, t);
        services.SetTexture(1, second);
        DrawSubsetWithStates(c, s, mirror, mirrored);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        services.SetTexture(1, nullptr);
        if (layers) d->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
      } else if (layers < 2) {
        services.SetTexture(0, t);
        DrawSubsetWithStates(c, s, mirror, mirrored);
      } else {
        // Stage 1 reads the first coordinate set, so one set of coordinates feeds both layers.
        // They differ only by the scroll transform that TextureScrollMatrix gives each stage.
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        // Both stages double the alpha product, which makes up for multiplying by the texture
        // twice: texture alphas of 0.5 give 0.5 x 2 x 0.5 x 2 = 1.
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        services.SetTexture(0, t);
        services.SetTexture(1, t);
        DrawSubsetWithStates(c, s, mirror, mirrored);
        // Puts back the stage's own coordinate set and the single-layer operations that the other
        // branches take for granted.
        d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        services.SetTexture(1, nullptr);
      }
    }
  }
  // 14. Clean up.
  for (int stage = 0; stage < layers; ++stage)
    d->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  // The bias goes back to 0, not to an earlier value, so a bias set by the caller doesn't survive
  // a biased subset.
  if (biased) Rs(D3DRS_DEPTHBIAS, 0);
  if (facing) GetModelServices().SetWorldTransform(savedWorld);
  if ((f & kFogOff) && fog) Rs(D3DRS_FOGENABLE, fog);
  if ((f & kLightOff) && lighting) Rs(D3DRS_LIGHTING, lighting);
  // The effect is ended only if it is the current one, since the fixed-function and shadow paths
  // may not have selected it.
  if (effect && effect->effect && D3D_CurrentEffect() == effect->effect) effect->End();
  return 1;
}

// Draws a fading subset in two steps so that its own far side doesn't show through. At full alpha
// and in the shadow sub-passes it hands over to DrawFieldSubset, which also deals with a missing
// device or material.
int DrawSeeThroughSubset(CModel* model, D3DMesh* c, SModelSubsetInfo* s, void* context) {
  SFieldMaterialExtend* x = Material(s);
  FieldRenderState& state = GetFieldRenderState();
  const DWORD pass = state.passId;
  if (!x || !AppDevice() || (pass & (field_pass::kShadowDepth | field_pass::kShadowReceive)) || x->currentAlpha >= 1.0f)
    return DrawFieldSubset(model, c, s, context);
  const DWORD cull = Get(D3DRS_CULLMODE);
  // A subset that is normally opaque gets a depth-only draw first, then its blended draw with z
  // writes off.
  if (x->baseGroup == field_group::kCopy) {
    Rs(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    Rs(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Rs(D3DRS_ZWRITEENABLE, TRUE);
    Rs(D3DRS_ALPHATESTENABLE, FALSE);
    SetDeviceMaterial(c, s);
    D3DTexture* t = CurrentTexture(model, c, s, *x);
    GetModelServices().SetTexture(0, t);
    CNormalMapEffect* effect = state.normalMapEffect;
    const bool shaded = effect && !(pass & (field_pass::kReflection | field_pass::kUnderWater));
    if (shaded) {
      effect->SelectTechnique(normal_map_technique::kDefault);
      effect->SetParameters(t, nullptr, nullptr, nullptr, 0.06f, 0.02f, 0.03f);
    }
    DrawMesh(c, s);  // depth only: the nearest surface of the subset hides its far side
    if (shaded) effect->End();
    // Back to normal blending for the visible draw. Only the nearest surface still passes the
    // LESSEQUAL depth test, so the subset fades as one sheet.
    Rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Rs(D3DRS_ZWRITEENABLE, FALSE);
    DrawFieldSubset(model, c, s, context);
  } else {
    // Subsets of other groups may have holes or soft edges in their texture, so they are split by
    // alpha: this first draw writes depth for the pixels that pass the alpha test.
    Rs(D3DRS_CULLMODE, D3DCULL_NONE);
    Rs(D3DRS_ZWRITEENABLE, TRUE);
    Rs(D3DRS_ALPHATESTENABLE, TRUE);
    DrawFieldSubset(model, c, s, context);
    // The second draw takes the pixels below the reference and blends them without depth, so soft
    // edges don't hide what is drawn behind them later.
    Rs(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    Rs(D3DRS_ZWRITEENABLE, FALSE);
    DrawFieldSubset(model, c, s, context);
    // The first draw of the next such subset relies on this comparison. The alpha test itself
    // stays on here, and Tail turns it off after the sorted draws.
    Rs(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  Rs(D3DRS_CULLMODE, cull);
  return 1;
}
