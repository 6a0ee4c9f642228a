/*
 * Turns textured drawing grey between apply and restore, by an effect program when one is wanted
 * and can be built, otherwise by fixed-function texture stages. Construction reads the
 * capabilities and settles which stage form is possible; apply then tries the effect first and
 * falls back to the stages. The stage path goes through the remembering setters of the base class,
 * so restore can undo it, while the effect path is undone by ending the effect. A device reset
 * drops the effect, and the next apply builds it again.
 */
#include "framework/graphic/monochrome.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/display_helpers.h"
#include "core/log.h"
#include "framework/graphic/device_access.h"
#include "graphics/d3d_application.h"
#include "platform/gpu/d3dx_effect.h"

namespace velmora::graphic {

namespace {

// Capability bits (their Direct3D 9 values).
constexpr DWORD kTexOpDotProduct3 = 0x00800000;
constexpr DWORD kTexOpMultiplyAdd = 0x01000000;
constexpr DWORD kTexOpLerp = 0x02000000;
constexpr DWORD kMiscTssArgTemp = 0x00000400;
constexpr DWORD kMiscPerStageConstant = 0x00008000;

// The texel blended towards its grey by c3 (the strength in red, green and blue, 0 in
// alpha, so alpha stays the texel's), then multiplied by the vertex colour, each step
// saturated as the fixed pipeline does.
const char kProgram[] = R"(// Grey-scale filter of the framework.
@sampler Image 0
@technique grey
@pass
@vertex screen
@fragment
in vec4 v_diffuse;
in vec2 v_tex0;
uniform sampler2D Image;
uniform vec4 Strength;
out vec4 o_colour;
void main() {
  vec4 t = texture(Image, v_tex0);
  float grey = clamp(dot(t.rgb, vec3(0.29891, 0.58661, 0.11448)), 0.0, 1.0);
  vec4 r = clamp(Strength * vec4(grey) + (vec4(1.0) - Strength) * t, 0.0, 1.0);
  o_colour = clamp(r * v_diffuse, 0.0, 1.0);
}
)";

}  // namespace

const char* monochrome_t::program_text() { return kProgram; }

// The byte truncates and is clamped: 0.5 gives 127 (127.5 cut), 2.0 gives 255 and a negative
// strength gives 0. strength_ itself keeps the value passed in.
monochrome_t::monochrome_t(std::int32_t further, float strength)
    : strength_(strength),
      strength_byte_(static_cast<std::uint8_t>(std::clamp(static_cast<int>(strength * 255.0f), 0, 255))),
      further_(further) {
  // The zeroed structure matters when there is no device: both stage forms then come out
  // unavailable.
  D3DCAPS9 caps{};
  if (g_d3dApp && g_d3dApp->device) g_d3dApp->device->GetDeviceCaps(&caps);
  init(caps, IsPixelShader2Available());
}

// Both forms must be updated together, since the effect reads the float and the extended stages
// read the byte.
void monochrome_t::set_strength(float strength) {
  strength_ = strength;
  strength_byte_ = static_cast<std::uint8_t>(std::clamp(static_cast<int>(strength * 255.0f), 0, 255));
}

monochrome_t::monochrome_t(std::int32_t further, float strength, const D3DCAPS9& caps, bool want_shader)
    : strength_(strength),
      strength_byte_(static_cast<std::uint8_t>(std::clamp(static_cast<int>(strength * 255.0f), 0, 255))),
      further_(further) {
  init(caps, want_shader);
}

void monochrome_t::init(const D3DCAPS9& caps, bool want_shader) {
  texture_op_caps_ = caps.TextureOpCaps;
  misc_caps_ = caps.PrimitiveMiscCaps;
  max_stages_ = caps.MaxTextureBlendStages;
  pixel_shader_version_ = caps.PixelShaderVersion;
  // Three stages are needed: one to store the texel, one for the dot product and one for the
  // vertex colour.
  basic_ = (texture_op_caps_ & kTexOpDotProduct3) && (misc_caps_ & kMiscTssArgTemp) && max_stages_ >= 3;
  // Five stages are needed because scaling the texel before the dot product and mixing by strength
  // each take one more.
  extended_ = basic_ && (texture_op_caps_ & kTexOpMultiplyAdd) && (texture_op_caps_ & kTexOpLerp) &&
              (misc_caps_ & kMiscPerStageConstant) && max_stages_ >= 5;
  if (want_shader) {
    shader_state_ = kToCreate;
    create_shader();
  }
}

// The callback holds a raw pointer to this object, so it has to be removed before the object goes.
monochrome_t::~monochrome_t() {
  if (registered_) D3D_RemoveResetCallback(&monochrome_t::on_reset, this);
  release_shader();
}

// Without a device the state stays kToCreate and a later apply tries again. A failed build sets
// kNone instead, so it is not repeated and apply uses the stages from then on.
void monochrome_t::create_shader() {
  IDirect3DDevice9* d = device();
  if (!d) return;
  shader_state_ = kCreating;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffect(d, kProgram, static_cast<UINT>(std::strlen(kProgram)), nullptr, nullptr, 0, nullptr,
                                &shader_, &errors);
  if (FAILED(hr) || !shader_) {
    LogPrint("monochrome shader create error.");
    if (errors) LogPrint("%s", static_cast<const char*>(errors->GetBufferPointer()));
    if (errors) errors->Release();
    shader_ = nullptr;
    shader_state_ = kNone;
    return;
  }
  if (errors) errors->Release();
  shader_->SetTechnique("grey");
  shader_state_ = kCreated;
  // The effect may be rebuilt after each reset, but the callback stays registered, so it is added
  // only once.
  if (!registered_) registered_ = D3D_AddResetCallback(&monochrome_t::on_reset, this) >= 0;
}

void monochrome_t::release_shader() {
  if (shader_) shader_->Release();
  shader_ = nullptr;
}

// Only phase 0 is acted on. The effect is released there and the state drops from kCreated to
// kToCreate; kNone is left alone, so a failed build is not revived by a reset.
void monochrome_t::on_reset(int phase, int, void* context) {
  auto* self = static_cast<monochrome_t*>(context);
  if (phase != 0) return;
  self->release_shader();
  if (self->shader_state_ > kToCreate) self->shader_state_ = kToCreate;
}

// Each apply should be paired with a restore, which ends the effect or writes the remembered stage
// values back.
void monochrome_t::apply() {
  if (shader_state_ == kToCreate) create_shader();
  if (shader_) {
    // The device draws with one program at a time and fixed function outside effects,
    // so ending the effect in `restore` is what gives the previous pixel stage back.
    D3DXVECTOR4 c3(strength_, strength_, strength_, 0.0f);
    shader_->SetVector("Strength", &c3);
    UINT passes = 0;
    // DONOTSAVESTATE means the effect does not save and restore device state itself. A failed
    // BeginPass still needs End to close the successful Begin, after which the stages take over.
    if (SUCCEEDED(shader_->Begin(&passes, D3DXFX_DONOTSAVESTATE))) {
      if (SUCCEEDED(shader_->BeginPass(0)))
        shader_set_ = true;
      else
        shader_->End();
    }
    if (shader_set_) return;
  }
  if (!basic_) return;
  // Stage 0 parks the untouched texel in TEMP. Later stages write to CURRENT, so colour and alpha
  // of the texel remain available to the end.
  set_texture_stage_state(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  set_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  set_texture_stage_state(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  set_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  set_texture_stage_state(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  DWORD last;
  if (extended_) {
    // Multiply-add computes factor + texel * constant. With 0x7F/255, about 0.498, a texel of 0.5
    // becomes about 0.747. DOTPRODUCT3 reads its inputs as signed values around one half, so this
    // moves the texel into the positive half.
    set_texture_stage_state(1, D3DTSS_RESULTARG, D3DTA_CURRENT);
    set_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    set_texture_stage_state(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    set_texture_stage_state(1, D3DTSS_COLORARG2, D3DTA_CONSTANT);
    set_texture_stage_state(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    set_texture_stage_state(1, D3DTSS_CONSTANT, 0x7F7F7F7Fu);
    set_render_state(D3DRS_TEXTUREFACTOR, 0x7F7F7F7Fu);
    set_texture_stage_state(2, D3DTSS_RESULTARG, D3DTA_CURRENT);
    set_texture_stage_state(2, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    set_texture_stage_state(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    set_texture_stage_state(2, D3DTSS_COLORARG2, D3DTA_CONSTANT);
    set_texture_stage_state(2, D3DTSS_CONSTANT, further_ == 1 ? 0x00D9B4F0u : 0x00B369E2u);
    set_texture_stage_state(3, D3DTSS_RESULTARG, D3DTA_CURRENT);
    // The lerp gives strength * grey + (1 - strength) * texel. Strength 0.5 has byte 127, and the
    // multiplication repeats it in red, green and blue as 0x7F7F7F.
    set_texture_stage_state(3, D3DTSS_COLOROP, D3DTOP_LERP);
    set_texture_stage_state(3, D3DTSS_COLORARG0, D3DTA_CONSTANT);
    set_texture_stage_state(3, D3DTSS_COLORARG1, D3DTA_CURRENT);
    set_texture_stage_state(3, D3DTSS_COLORARG2, D3DTA_TEMP);
    set_texture_stage_state(3, D3DTSS_CONSTANT, strength_byte_ * 0x010101u);
    last = 3;
  } else {
    // This form has no mixing stage, so the strength has no effect on it.
    set_texture_stage_state(1, D3DTSS_RESULTARG, D3DTA_CURRENT);
    set_texture_stage_state(1, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    set_texture_stage_state(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    set_texture_stage_state(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    set_render_state(D3DRS_TEXTUREFACTOR, 0x00E269B3u);
    last = 1;
  }
  // The vertex colour goes in the stage after the last one used: 4 in the extended form, 2 in the
  // basic one, matching the five and three stages checked in init.
  const DWORD next = last + 1;
  set_texture_stage_state(next, D3DTSS_RESULTARG, D3DTA_CURRENT);
  set_texture_stage_state(next, D3DTSS_COLOROP, D3DTOP_MODULATE);
  set_texture_stage_state(next, D3DTSS_COLORARG1, D3DTA_CURRENT);
  set_texture_stage_state(next, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  set_texture_stage_state(next, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // Alpha comes from TEMP rather than CURRENT because the grey stages set no alpha operation of
  // their own.
  set_texture_stage_state(next, D3DTSS_ALPHAARG1, D3DTA_TEMP);
  set_texture_stage_state(next, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void monochrome_t::restore() {
  // A reset between apply and restore may already have released the effect; then only the flag is
  // cleared.
  if (shader_set_ && shader_) {
    shader_->EndPass();
    shader_->End();
  }
  shader_set_ = false;
  auto_status_t::restore();
}

}  // namespace velmora::graphic
