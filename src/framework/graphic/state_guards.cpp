/*
 * Scoped overrides of Direct3D 9 device state. Constructors query the current value before they
 * write the new one, and destructors write back only what was actually read, so an absent device
 * or a failed query leaves a guard inert. No guard keeps the device pointer: it is fetched again
 * at the end of the scope, and the restore is skipped if there is none by then. Guards on the same
 * state must end in reverse order of construction, because an inner guard remembers the value an
 * outer one set.
 */
#include "framework/graphic/state_guards.h"

#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"

using velmora::graphic::device;
using velmora::graphic::kNothingRemembered;

// state_ doubles as the flag: it holds kNothingRemembered until the read succeeds and the state's
// number afterwards.
CRenderStateGuard::CRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value) : state_(kNothingRemembered) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetRenderState(state, &saved_))) return;
  // Stored only after the read, so the destructor cannot write back the initial 0 of saved_ as if
  // it were a real value.
  state_ = static_cast<int>(state);
  d->SetRenderState(state, value);
}

CRenderStateGuard::~CRenderStateGuard() {
  if (state_ == kNothingRemembered) return;
  if (IDirect3DDevice9* d = device()) d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state_), saved_);
}

// sampler_ keeps its in-class value 0, and the read, the write and the restore all use it.
CSamplerStateGuard::CSamplerStateGuard(D3DSAMPLERSTATETYPE state, DWORD value) : state_(kNothingRemembered) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetSamplerState(sampler_, state, &saved_))) return;
  state_ = static_cast<int>(state);
  d->SetSamplerState(sampler_, state, value);
}

CSamplerStateGuard::~CSamplerStateGuard() {
  if (state_ == kNothingRemembered) return;
  if (IDirect3DDevice9* d = device()) d->SetSamplerState(sampler_, static_cast<D3DSAMPLERSTATETYPE>(state_), saved_);
}

// Works as CRenderStateGuard does, with stage_ fixed at its in-class value 0.
CTextureStageStateGuard::CTextureStageStateGuard(D3DTEXTURESTAGESTATETYPE state, DWORD value)
    : state_(kNothingRemembered) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetTextureStageState(stage_, state, &saved_))) return;
  state_ = static_cast<int>(state);
  d->SetTextureStageState(stage_, state, value);
}

CTextureStageStateGuard::~CTextureStageStateGuard() {
  if (state_ == kNothingRemembered) return;
  if (IDirect3DDevice9* d = device())
    d->SetTextureStageState(stage_, static_cast<D3DTEXTURESTAGESTATETYPE>(state_), saved_);
}

namespace velmora::graphic {

// The state is stored up front here, so a separate flag, remembered_, has to tell whether saved_
// is valid.
render_state_guard_t::render_state_guard_t(D3DRENDERSTATETYPE state, DWORD value) : state_(state) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetRenderState(state, &saved_))) return;
  remembered_ = true;
  d->SetRenderState(state, value);
}

render_state_guard_t::~render_state_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->SetRenderState(state_, saved_);
}

sampler_state_guard_t::sampler_state_guard_t(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value)
    : sampler_(sampler), state_(state) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetSamplerState(sampler, state, &saved_))) return;
  remembered_ = true;
  d->SetSamplerState(sampler, state, value);
}

sampler_state_guard_t::~sampler_state_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->SetSamplerState(sampler_, state_, saved_);
}

// GetTexture adds a reference to the texture it returns, and saved_ owns that reference until the
// destructor. A null texture unbinds the stage for the scope.
texture_guard_t::texture_guard_t(DWORD stage, IDirect3DTexture9* texture) : stage_(stage) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetTexture(stage, &saved_))) return;
  remembered_ = true;
  d->SetTexture(stage, texture);
}

texture_guard_t::~texture_guard_t() {
  if (remembered_)
    if (IDirect3DDevice9* d = device()) d->SetTexture(stage_, saved_);
  // Released after the texture is bound again, so our reference keeps it alive until then. This
  // stands outside the remembered_ test, so the reference is also dropped when the device is gone.
  if (saved_) saved_->Release();
}

fvf_guard_t::fvf_guard_t(DWORD fvf) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetFVF(&saved_))) return;
  remembered_ = true;
  d->SetFVF(fvf);
}

fvf_guard_t::~fvf_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->SetFVF(saved_);
}

// saved_ starts as a fresh copy of the identity, which gives GetTransform storage of its own and
// leaves the shared identity record untouched.
transform_guard_t::transform_guard_t(D3DTRANSFORMSTATETYPE kind)
    : kind_(kind), saved_(std::make_shared<D3DXMATRIX>(*identity_matrix())) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetTransform(kind, saved_.get()))) return;
  remembered_ = true;
  write_transform(kind, *identity_matrix());
}

transform_guard_t::~transform_guard_t() {
  if (remembered_) write_transform(kind_, *saved_);
}

// DWORD{...} picks the DWORD constructor: a plain FALSE is an int and would be ambiguous between
// the DWORD and the byte form. The z function matters only if something inside the scope turns the
// z test back on.
screen_draw_guard_t::screen_draw_guard_t(DWORD filter)
    : min_(0, D3DSAMP_MINFILTER, filter),
      mag_(0, D3DSAMP_MAGFILTER, filter),
      zwrite_(D3DRS_ZWRITEENABLE, DWORD{FALSE}),
      zenable_(D3DRS_ZENABLE, DWORD{FALSE}),
      zfunc_(D3DRS_ZFUNC, DWORD{D3DCMP_LESSEQUAL}) {}

// Replaces the light's parameters only; whether it is switched on is left to light_enable_guard_t.
// Direct3D fails GetLight for an index that was never set, and then the given light is not
// applied.
light_guard_t::light_guard_t(DWORD index, const D3DLIGHT9& light) : index_(index) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetLight(index, &saved_))) return;
  remembered_ = true;
  d->SetLight(index, &light);
}

light_guard_t::~light_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->SetLight(index_, &saved_);
}

light_enable_guard_t::light_enable_guard_t(DWORD index, BOOL enable) : index_(index) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetLightEnable(index, &saved_))) return;
  remembered_ = true;
  d->LightEnable(index, enable);
}

light_enable_guard_t::~light_enable_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->LightEnable(index_, saved_);
}

// The viewport is read only during construction, so the caller's record need not outlive the
// guard.
viewport_guard_t::viewport_guard_t(const D3DVIEWPORT9& viewport) {
  IDirect3DDevice9* d = device();
  if (!d || FAILED(d->GetViewport(&saved_))) return;
  remembered_ = true;
  d->SetViewport(&viewport);
}

viewport_guard_t::~viewport_guard_t() {
  if (!remembered_) return;
  if (IDirect3DDevice9* d = device()) d->SetViewport(&saved_);
}

}  // namespace velmora::graphic
