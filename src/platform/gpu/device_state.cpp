/*
 * Supplies the values a Direct3D 9 device starts with and tells which dirty mark a render state
 * raises when it changes. GpuDeviceState::Reset draws the defaults together: it fills the render,
 * sampler and stage tables, sets the transforms to identity, empties lights and clip planes and
 * marks everything dirty. The default functions depend on their arguments alone and share no
 * state. Reset leaves object bindings, viewport and scissor as they are, so
 * DeviceLife::DefaultState releases the old bindings, calls Reset and then fills those in for the
 * back buffer.
 */
#include "platform/gpu/device_state.h"

#include <bit>

namespace platform::gpu {

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// The texture factor counts as stage state because stages read it as an argument, and specular
// enable goes with the lights. A state without a case returns 0, so changing it raises no mark;
// one that the GL side starts to depend on needs a case here.
unsigned DirtyBitsOfRenderState(D3DRENDERSTATETYPE s) {
  switch (s) {
    case D3DRS_ZENABLE: case D3DRS_ZWRITEENABLE: case D3DRS_ZFUNC: case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF: case D3DRS_STENCILMASK: case D3DRS_STENCILWRITEMASK: case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL: case D3DRS_CCW_STENCILZFAIL: case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC: case D3DRS_DEPTHBIAS: case D3DRS_SLOPESCALEDEPTHBIAS:
      return kDirtyDepthStencil;
    case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_ALPHABLENDENABLE: case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE: case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA: case D3DRS_BLENDFACTOR: case D3DRS_COLORWRITEENABLE:
      return kDirtyBlend;
    case D3DRS_ALPHATESTENABLE: case D3DRS_ALPHAREF: case D3DRS_ALPHAFUNC:
      return kDirtyAlphaTest;
    case D3DRS_FOGENABLE: case D3DRS_FOGCOLOR: case D3DRS_FOGTABLEMODE: case D3DRS_FOGSTART: case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY: case D3DRS_RANGEFOGENABLE: case D3DRS_FOGVERTEXMODE:
      return kDirtyFog;
    case D3DRS_LIGHTING: case D3DRS_AMBIENT: case D3DRS_COLORVERTEX: case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS: case D3DRS_DIFFUSEMATERIALSOURCE: case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE: case D3DRS_EMISSIVEMATERIALSOURCE: case D3DRS_SPECULARENABLE:
      return kDirtyLights;
    case D3DRS_TEXTUREFACTOR: return kDirtyStages;
    case D3DRS_CULLMODE: case D3DRS_FILLMODE: case D3DRS_SHADEMODE: case D3DRS_SCISSORTESTENABLE:
    case D3DRS_POINTSIZE:
      return kDirtyRaster;
    case D3DRS_CLIPPLANEENABLE: return kDirtyClipPlanes;
    default: return 0;
  }
}

std::array<DWORD, kRenderStateCount> DefaultRenderStates(bool auto_depth) {
  // Zero-filled first, so a state not assigned below starts at 0, which is FALSE for switches such
  // as alpha blending, alpha test, fog and stencil.
  std::array<DWORD, kRenderStateCount> r{};
  // Float states are stored as their bit pattern: 1.0f becomes 0x3F800000. A plain cast would
  // store 1, which reads back as a float close to zero.
  auto f = [](float v) { return std::bit_cast<DWORD>(v); };
  r[D3DRS_ZENABLE] = auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
  r[D3DRS_FILLMODE] = D3DFILL_SOLID;
  r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  r[D3DRS_ZWRITEENABLE] = TRUE;
  r[D3DRS_LASTPIXEL] = TRUE;
  r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  r[D3DRS_CULLMODE] = D3DCULL_CCW;
  r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_FOGSTART] = f(0.0f);
  r[D3DRS_FOGEND] = f(1.0f);
  r[D3DRS_FOGDENSITY] = f(1.0f);
  r[D3DRS_STENCILFAIL] = r[D3DRS_STENCILZFAIL] = r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_STENCILMASK] = r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  r[D3DRS_CLIPPING] = TRUE;
  r[D3DRS_LIGHTING] = TRUE;
  r[D3DRS_COLORVERTEX] = TRUE;
  r[D3DRS_LOCALVIEWER] = TRUE;
  r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  r[D3DRS_POINTSIZE] = f(1.0f);
  r[D3DRS_POINTSIZE_MIN] = f(1.0f);
  r[D3DRS_POINTSCALE_A] = f(1.0f);
  r[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  r[D3DRS_POINTSIZE_MAX] = f(64.0f);
  r[D3DRS_COLORWRITEENABLE] = r[D3DRS_COLORWRITEENABLE1] = r[D3DRS_COLORWRITEENABLE2] =
      r[D3DRS_COLORWRITEENABLE3] = 0xF;
  r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  r[D3DRS_CCW_STENCILFAIL] = r[D3DRS_CCW_STENCILZFAIL] = r[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  r[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  r[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  return r;
}

// The fallback of 0 also covers the mip filter, where it means D3DTEXF_NONE: no mip-mapping until
// the caller asks for it.
DWORD DefaultSamplerState(D3DSAMPLERSTATETYPE type) {
  switch (type) {
    case D3DSAMP_ADDRESSU: case D3DSAMP_ADDRESSV: case D3DSAMP_ADDRESSW: return D3DTADDRESS_WRAP;
    case D3DSAMP_MAGFILTER: case D3DSAMP_MINFILTER: return D3DTEXF_POINT;
    case D3DSAMP_MAXANISOTROPY: return 1;
    default: return 0;
  }
}

// Only stage 0 works at first: it multiplies texture and current colour and takes alpha from the
// texture, while the disabled stage 1 ends the chain. Each stage defaults to the coordinate set of
// its own number, so stage 3 gets 3.
DWORD DefaultStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  switch (type) {
    case D3DTSS_COLOROP: return stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    case D3DTSS_ALPHAOP: return stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    case D3DTSS_COLORARG1: case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
    case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
    case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0: case D3DTSS_RESULTARG: return D3DTA_CURRENT;
    case D3DTSS_TEXCOORDINDEX: return stage;
    default: return 0;
  }
}

}  // namespace platform::gpu

void GpuDeviceState::Reset(bool auto_depth) {
  using namespace platform::gpu;
  render = DefaultRenderStates(auto_depth);
  for (auto& s : sampler)
    for (DWORD t = 0; t < kSamplerStateCount; ++t) s[t] = DefaultSamplerState(t);
  for (DWORD i = 0; i < kMaxTextureStages; ++i)
    for (DWORD t = 0; t < kTextureStageStateCount; ++t) stage[i][t] = DefaultStageState(i, t);
  for (auto& w : world) w = IdentityMatrix();
  view = projection = IdentityMatrix();
  for (auto& t : texture) t = IdentityMatrix();
  material = D3DMATERIAL9{};
  lights.clear();
  for (auto& p : clip_planes)
    for (float& v : p) v = 0.0f;
  fvf = 0;
  program = 0;
  // The GL side may still hold values from before the reset, so all groups are sent again.
  dirty = kDirtyAll;
}
