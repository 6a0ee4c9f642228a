/*
 * Saves Direct3D 9 device state on construction and puts it back on destruction, so a drawing pass
 * can change it freely within a block. The device guards write only if their first read succeeded,
 * and without a device they do nothing. C2DDrawScope combines many of them into the state for flat
 * pictures, while the last two guards keep global variables instead.
 */
#include "menu2/render_scopes.h"

#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_texture.h"

namespace menu2 {

// Asked for again at each use, so a guard that outlives the device finds null and skips its
// restore.
IDirect3DDevice9* ScopeDevice() { return g_d3dApp ? g_d3dApp->device : nullptr; }

CRenderStateGuard::CRenderStateGuard(D3DRENDERSTATETYPE state) : state_(state) {
  if (IDirect3DDevice9* d = ScopeDevice()) saved_ = SUCCEEDED(d->GetRenderState(state_, &value_));
}

// The delegated constructor saves the old value first; setting before that would save the new one.
CRenderStateGuard::CRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value) : CRenderStateGuard(state) {
  Set(value);
}

CRenderStateGuard::~CRenderStateGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetRenderState(state_, value_);
}

// A state that could not be read is not changed either, since it could not be put back.
void CRenderStateGuard::Set(DWORD value) const {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetRenderState(state_, value);
}

CSamplerStateGuard::CSamplerStateGuard(D3DSAMPLERSTATETYPE type) : type_(type) {
  if (IDirect3DDevice9* d = ScopeDevice()) saved_ = SUCCEEDED(d->GetSamplerState(0, type_, &value_));
}

// Covers sampler 0 only, as do the reads and restores of this guard.
CSamplerStateGuard::CSamplerStateGuard(D3DSAMPLERSTATETYPE type, DWORD value) : CSamplerStateGuard(type) {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetSamplerState(0, type_, value);
}

CSamplerStateGuard::~CSamplerStateGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetSamplerState(0, type_, value_);
}

CStreamSourceGuard::CStreamSourceGuard() {
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return;
  // GetStreamSource adds a reference to the buffer, which keeps it alive while it is unbound.
  saved_ = SUCCEEDED(d->GetStreamSource(0, &buffer_, &offset_, &stride_));
  if (saved_) d->SetStreamSource(0, nullptr, 0, 0);
}

CStreamSourceGuard::~CStreamSourceGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetStreamSource(0, buffer_, offset_, stride_);
  // Balances the reference taken by the read, whether or not the buffer could be bound again.
  if (buffer_) buffer_->Release();
}

CIndexGuard::CIndexGuard() {
  IDirect3DDevice9* d = ScopeDevice();
  if (!d) return;
  saved_ = SUCCEEDED(d->GetIndices(&buffer_));
  // Unbinds the index buffer for the scope; the reference from GetIndices is held until the
  // destructor.
  if (saved_) d->SetIndices(nullptr);
}

CIndexGuard::~CIndexGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetIndices(buffer_);
  if (buffer_) buffer_->Release();
}

// Unlike the two buffer guards, this leaves the current texture bound and only remembers it.
CTextureGuard::CTextureGuard() {
  if (IDirect3DDevice9* d = ScopeDevice()) saved_ = SUCCEEDED(d->GetTexture(0, &texture_));
}

CTextureGuard::~CTextureGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetTexture(0, texture_);
  if (texture_) texture_->Release();
}

CFvfGuard::CFvfGuard() {
  if (IDirect3DDevice9* d = ScopeDevice()) saved_ = SUCCEEDED(d->GetFVF(&fvf_));
}

CFvfGuard::~CFvfGuard() {
  if (saved_)
    if (IDirect3DDevice9* d = ScopeDevice()) d->SetFVF(fvf_);
}

CFilterScope::CFilterScope(DWORD filter) : min_(D3DSAMP_MINFILTER, filter), mag_(D3DSAMP_MAGFILTER, filter) {}

// Depth testing is on but passes everything and writes nothing, so pictures cover what is there
// and leave the depth buffer unchanged. Blending goes by source alpha: at 0.25 a pixel is a
// quarter picture and three quarters background. The members restore their states in reverse order
// when the scope ends.
C2DDrawScope::C2DDrawScope(bool linear)
    : cull_(D3DRS_CULLMODE, D3DCULL_CCW),
      lighting_(D3DRS_LIGHTING, FALSE),
      zenable_(D3DRS_ZENABLE, D3DZB_TRUE),
      zwrite_(D3DRS_ZWRITEENABLE, FALSE),
      zfunc_(D3DRS_ZFUNC, D3DCMP_ALWAYS),
      srcblend_(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
      destblend_(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
      blendop_(D3DRS_BLENDOP, D3DBLENDOP_ADD),
      blend_(D3DRS_ALPHABLENDENABLE, TRUE),
      alphatest_(D3DRS_ALPHATESTENABLE, FALSE),
      alphafunc_(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
      addressU_(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      addressV_(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
      filter_(linear ? D3DTEXF_LINEAR : D3DTEXF_POINT) {}

CScreenDepthGuard::CScreenDepthGuard() : saved_(g_screenQuadDepth) {}
CScreenDepthGuard::~CScreenDepthGuard() { g_screenQuadDepth = saved_; }

CTextureDivisorGuard::CTextureDivisorGuard() : saved_(g_textureSizeDivisor) {}
// A saved divisor of 0 is put back as 1, so this guard does not leave a zero behind.
CTextureDivisorGuard::~CTextureDivisorGuard() { g_textureSizeDivisor = saved_ ? saved_ : 1; }

}  // namespace menu2
