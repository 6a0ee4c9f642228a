// The Direct3D object (adapter, modes, capabilities, format checks) and the device's
// creation and reset.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/pixel_format.h"
#include "platform/log_sink.h"
#include "platform/result_codes.h"
#include "platform/video/window.h"

using platform::gpu::GpuAccess;
using namespace platform::gpu;

namespace {

// Guards g_refused, which SetRefusedTextureFormats replaces whole and Refused searches; a search
// therefore never meets a half-moved list.
std::mutex g_refused_mutex;
std::vector<D3DFORMAT> g_refused;

bool Refused(D3DFORMAT f) {
  std::lock_guard lock(g_refused_mutex);
  return std::find(g_refused.begin(), g_refused.end(), f) != g_refused.end();
}

// Serves both GetDeviceCaps and CreateDevice, so what an application reads before making a device
// is what the device is given. Apart from the adapter and type passed in, the values are constants
// and no GL context is asked, which lets it run before one exists.
D3DCAPS9 DeviceCaps(UINT adapter, D3DDEVTYPE type) {
  D3DCAPS9 c;
  c.DeviceType = type;
  c.AdapterOrdinal = adapter;
  c.CursorCaps = D3DCURSORCAPS_COLOR;
  c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                            D3DPTFILTERCAPS_MAGFLINEAR;
  c.MaxTextureWidth = c.MaxTextureHeight = 8192;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 8192;
  c.MaxAnisotropy = 16;
  // What the emulation really does: every stage operation but PREMODULATE and the two
  // bump-mapping ones, the temporary register, per-stage constants and RESULTARG.
  c.TextureOpCaps = 0;
  // Relies on the D3DTOP values running without a gap from DISABLE (1) to LERP (26): 26 operations
  // less the three skipped leave 23 reported.
  for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
    if (op != D3DTOP_PREMODULATE && op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE)
      c.TextureOpCaps |= D3DTEXOPCAPS_OF(op);
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                        D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_PERSTAGECONSTANT | D3DPMISCCAPS_FOGANDSPECULARALPHA |
                        D3DPMISCCAPS_SEPARATEALPHABLEND;
  c.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                 D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_COLORPERSPECTIVE |
                 D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
  c.ZCmpCaps = c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                D3DPSHADECAPS_FOGGOURAUD;
  c.SrcBlendCaps = c.DestBlendCaps = D3DPBLENDCAPS_ALL;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                         D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  c.StencilCaps = D3DSTENCILCAPS_ALL | D3DSTENCILCAPS_TWOSIDED;
  c.FVFCaps = 8;  // texture coordinate sets
  c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.MaxActiveLights = 8;
  // Matches the six rows of GpuDeviceState::clip_planes.
  c.MaxUserClipPlanes = 6;
  // The same limit as the D3DRS_POINTSIZE_MAX default in DefaultRenderStates; keep the two equal.
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0xFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  // Matches the four entries of GpuDeviceState::streams; raised alone, it would advertise streams
  // the state has no slot for.
  c.MaxStreams = 4;
  c.MaxStreamStride = 255;
  // The effect files run as GLSL stand-ins of 2.0 effects; nothing assembles shader code.
  c.VertexShaderVersion = D3DVS_VERSION(2, 0);
  c.MaxVertexShaderConst = 256;
  c.PixelShaderVersion = D3DPS_VERSION(2, 0);
  c.NumSimultaneousRTs = 1;
  c.PresentationIntervals = 0x80000001u;
  return c;
}

// A8R8G8B8 is kept and any other request, D3DFMT_UNKNOWN and the 16-bit formats included, becomes
// X8R8G8B8.
D3DFORMAT BackBufferFormatOf(const D3DPRESENT_PARAMETERS& p) {
  return p.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

}  // namespace

namespace platform::gpu {
// Replaces the list instead of adding to it, so an empty vector lifts all refusals.
// CheckDeviceFormat searches it on each call, so a change counts from the next query.
void SetRefusedTextureFormats(std::vector<D3DFORMAT> formats) {
  std::lock_guard lock(g_refused_mutex);
  g_refused = std::move(formats);
}
}  // namespace platform::gpu

// SDL counts the starts of a subsystem, so the start made here pairs with the quit in Release.
// video_held_ records whether it succeeded, as a failed start must not be undone. A version
// mismatch returns null before anything is created or started.
IDirect3D9* Direct3DCreate9(UINT sdk_version) {
  if (sdk_version != D3D_SDK_VERSION) return nullptr;
  auto* d3d = new IDirect3D9();
  // The adapter's modes are known before any window exists (the start-up dialog lists them):
  // the object holds the video system while it lives; without a display it knows no modes.
  d3d->video_held_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  return d3d;
}

ULONG IDirect3D9::Release() {
  // The count is kept in a local because the members are gone after `delete this`; the return
  // value is made from the local alone and clamped so that a negative count does not become a huge
  // ULONG.
  int left = --refs_;
  if (left == 0) {
    if (video_held_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete this;
  }
  return static_cast<ULONG>(std::max(left, 0));
}

HRESULT IDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) const {
  if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
  *id = D3DADAPTER_IDENTIFIER9{};
  // Null while no video driver is running, hence the "no video" text.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::snprintf(id->Description, sizeof id->Description, "OpenGL 3.3 core (%s)", driver ? driver : "no video");
  std::snprintf(id->Driver, sizeof id->Driver, "%s", "libGL.so.1");
  std::snprintf(id->DeviceName, sizeof id->DeviceName, "%s", "\\\\.\\DISPLAY1");
  // Puts the 3 and 3 of the OpenGL version into the top two 16-bit words: 0x0003000300000000,
  // which reads as 3.3.0.0.
  id->DriverVersion = (static_cast<std::int64_t>(3) << 48) | (static_cast<std::int64_t>(3) << 32);
  return D3D_OK;
}

namespace {
// A 16-bit mode is reported as R5G6B5 and any other depth as X8R8G8B8. The refresh rate is clamped
// before the cast, where a negative number would turn into a huge one.
D3DDISPLAYMODE ModeOf(const SDL_DisplayMode& m) {
  return D3DDISPLAYMODE{static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(std::max(0, m.refresh_rate)),
                        SDL_BITSPERPIXEL(m.format) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8};
}
}  // namespace

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  SDL_DisplayMode m{};
  // SDL's desktop mode stays the desktop's own even while a full-screen window has switched the
  // display, unlike the current mode that IDirect3DDevice9::GetDisplayMode reads.
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &m) != 0) return D3DERR_NOTAVAILABLE;
  *mode = ModeOf(m);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDisplayMode(UINT, D3DDISPLAYMODE* mode) const {
  if (!mode) return D3DERR_INVALIDCALL;
  auto* sdl = gl_ ? static_cast<SDL_Window*>(platform::NativeWindowOf(gl_->DeviceWindow())) : nullptr;
  // Follows the window, so a device shown on a second display reports that display's mode. -1
  // stands for no context, no native window or no video system, and SDL's own errors are negative
  // too.
  const int display = sdl && SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowDisplayIndex(sdl) : -1;
  SDL_DisplayMode m{};
  // A temporary object is enough for the fallback, since the query uses only SDL and none of the
  // object's members.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &m) != 0) return IDirect3D9().GetAdapterDisplayMode(0, mode);
  *mode = ModeOf(m);
  return D3D_OK;
}

UINT IDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) const {
  // Modes are listed under X8R8G8B8 only; another format has a count of 0, as has a display SDL
  // cannot query.
  if (adapter != 0 || format != D3DFMT_X8R8G8B8 || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  int n = SDL_GetNumDisplayModes(0);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

HRESULT IDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) const {
  // The count also covers the adapter, format and video checks: where one of them fails it is 0,
  // and any index is then out of range.
  if (!mode || index >= GetAdapterModeCount(adapter, format)) return D3DERR_INVALIDCALL;
  SDL_DisplayMode m{};
  if (SDL_GetDisplayMode(0, static_cast<int>(index), &m) != 0) return D3DERR_INVALIDCALL;
  mode->Width = static_cast<UINT>(m.w);
  mode->Height = static_cast<UINT>(m.h);
  mode->RefreshRate = static_cast<UINT>(std::max(0, m.refresh_rate));
  // Reports the format the caller asked for, whatever pixel depth SDL gives for the mode, so
  // ModeOf is not used here.
  mode->Format = D3DFMT_X8R8G8B8;
  return D3D_OK;
}

HRESULT IDirect3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
  if (adapter != 0 || !caps || type < D3DDEVTYPE_HAL || type > D3DDEVTYPE_NULLREF) return D3DERR_INVALIDCALL;
  *caps = DeviceCaps(adapter, type);
  return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                                    BOOL) const {
  if (adapter != 0 || type < D3DDEVTYPE_HAL || type > D3DDEVTYPE_NULLREF) return D3DERR_INVALIDCALL;
  bool display_ok = display == D3DFMT_X8R8G8B8 || display == D3DFMT_R5G6B5 || display == D3DFMT_X1R5G5B5;
  // An unknown back-buffer format is accepted as "same as the display". Alpha may differ only for
  // the 32-bit pair: an X8R8G8B8 display takes an A8R8G8B8 back buffer, while an R5G6B5 display
  // takes only R5G6B5 or unknown.
  bool back_ok = back_buffer == D3DFMT_UNKNOWN || back_buffer == display ||
                 (display == D3DFMT_X8R8G8B8 && back_buffer == D3DFMT_A8R8G8B8);
  return display_ok && back_ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resource,
                                      D3DFORMAT format) const {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  // Asked before anything else about the format, so a refused one fails for depth and
  // render-target use as well as for textures.
  if (Refused(format)) return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return IsDepthFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  GlFormat gf;
  if (!GlFormatOf(format, &gf)) return D3DERR_NOTAVAILABLE;
  // Tested before the texture rule, because a compressed format held through ARGB passes as a
  // texture but cannot be drawn into.
  if ((usage & D3DUSAGE_RENDERTARGET) && gf.via_argb) return D3DERR_NOTAVAILABLE;
  // Only formats a texture reads natively; the others are converted by the loaders.
  if (resource == D3DRTYPE_TEXTURE && gf.via_argb && !IsCompressed(format)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                               D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) const {
  if (adapter != 0 || type < D3DDEVTYPE_HAL || type > D3DDEVTYPE_NULLREF) return D3DERR_INVALIDCALL;
  // Written on refusal too, so the caller reads 0 levels for any real multisample type.
  if (quality_levels) *quality_levels = multisample == D3DMULTISAMPLE_NONE ? 1 : 0;
  return multisample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT IDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) const {
  // The depth format alone decides; the display and render-target formats play no part.
  return adapter == 0 && IsDepthFormat(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

namespace {

// Points the device's back-buffer and depth surfaces at the context's objects.
void WireBackBuffer(IDirect3DDevice9* device, GlDevice& gl, const D3DPRESENT_PARAMETERS& p,
                    IDirect3DSurface9*& back, IDirect3DSurface9*& depth) {
  // The surface is made once and rewired by later resets, so the device keeps the same object and
  // only its GL name, format and size change.
  if (!back) {
    D3DSURFACE_DESC d;
    d.Type = D3DRTYPE_SURFACE;
    d.Usage = D3DUSAGE_RENDERTARGET;
    d.Pool = D3DPOOL_DEFAULT;
    back = GpuAccess::NewSurface(device, d, true);
  }
  GpuAccess::SetObjects(back, gl.BackBufferTexture(), 0, true);
  D3DSURFACE_DESC& bd = const_cast<D3DSURFACE_DESC&>(GpuAccess::Desc(back));
  bd.Format = BackBufferFormatOf(p);
  // The size comes from the context, not from `p`, so the context must already have its new size
  // when this runs; Reset resizes before calling it.
  GpuAccess::SetSize(back, static_cast<UINT>(gl.Width()), static_cast<UINT>(gl.Height()));
  if (p.EnableAutoDepthStencil) {
    if (!depth) {
      D3DSURFACE_DESC d;
      d.Type = D3DRTYPE_SURFACE;
      d.Usage = D3DUSAGE_DEPTHSTENCIL;
      d.Pool = D3DPOOL_DEFAULT;
      depth = GpuAccess::NewSurface(device, d, true);
    }
    GpuAccess::SetObjects(depth, 0, gl.DepthRenderbuffer(), true);
    const_cast<D3DSURFACE_DESC&>(GpuAccess::Desc(depth)).Format = p.AutoDepthStencilFormat;
    GpuAccess::SetSize(depth, static_cast<UINT>(gl.Width()), static_cast<UINT>(gl.Height()));
  } else if (depth) {
    // Drops only the device's own reference. If the state still has the surface bound,
    // DefaultState releases that one next.
    depth->Release();
    depth = nullptr;
  }
}

}  // namespace

namespace platform::gpu {

bool GpuAccess::HeldInDefaultPool(IDirect3DResource9* r, const GpuDeviceState& s) {
  // Other resource types keep this value and so never count as held.
  D3DPOOL pool = D3DPOOL_MANAGED;
  if (auto* t = dynamic_cast<IDirect3DTexture9*>(r)) pool = t->pool_;
  else if (auto* sf = dynamic_cast<IDirect3DSurface9*>(r)) pool = sf->desc_.Pool;
  else if (auto* vb = dynamic_cast<IDirect3DVertexBuffer9*>(r)) pool = vb->desc_.Pool;
  else if (auto* ib = dynamic_cast<IDirect3DIndexBuffer9*>(r)) pool = ib->desc_.Pool;
  if (pool != D3DPOOL_DEFAULT) return false;
  // Counts the references owned by the bindings, one for each slot. A texture bound to two stages
  // with a count of 2 is held by the device alone; with 3, somebody outside holds it as well.
  int state_refs = 0;
  for (IDirect3DTexture9* t : s.textures) state_refs += t == r;
  for (const auto& st : s.streams) state_refs += st.buffer == r;
  state_refs += (s.indices == r) + (s.render_target == r) + (s.depth_stencil == r);
  return r->refs_ > state_refs;
}

struct DeviceLife {
  static void DefaultState(IDirect3DDevice9* d, GpuDeviceState& s, IDirect3DSurface9* back, IDirect3DSurface9* depth,
                           const D3DPRESENT_PARAMETERS& p) {
    // The bindings own references, so they are released here, before Reset, which does not touch
    // them.
    for (auto& t : s.textures)
      if (t) t->Release(), t = nullptr;
    for (auto& st : s.streams)
      if (st.buffer) st.buffer->Release(), st = {};
    if (s.indices) s.indices->Release(), s.indices = nullptr;
    if (s.declaration) s.declaration->Release(), s.declaration = nullptr;
    // The two surface pointers are overwritten below, so they are not nulled. If the bound target
    // is `back` itself, the device's own reference keeps it alive until the AddRef.
    if (s.render_target) s.render_target->Release();
    if (s.depth_stencil) s.depth_stencil->Release();
    s.Reset(p.EnableAutoDepthStencil != FALSE);
    // The state takes a reference of its own beside the device's, which the next call releases and
    // which HeldInDefaultPool subtracts.
    s.render_target = back;
    back->AddRef();
    s.depth_stencil = depth;
    if (depth) depth->AddRef();
    const D3DSURFACE_DESC& bd = GpuAccess::Desc(back);
    // Read from the surface's description, so WireBackBuffer must have set the size first.
    s.viewport = D3DVIEWPORT9{0, 0, bd.Width, bd.Height, 0.0f, 1.0f};
    s.scissor = RECT{0, 0, static_cast<LONG>(bd.Width), static_cast<LONG>(bd.Height)};
  }
};

}  // namespace platform::gpu

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD, D3DPRESENT_PARAMETERS* p,
                                 IDirect3DDevice9** out) {
  if (!out || !p || adapter != 0) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // The window argument wins; the one in the parameters is used only when it is null.
  HWND target = window ? window : p->hDeviceWindow;
  int w = static_cast<int>(p->BackBufferWidth), h = static_cast<int>(p->BackBufferHeight);
  // A size of 0 is refused, not taken from the window. A width of 0x80000000 or more turns
  // negative in the cast and is caught by the same test.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return D3DERR_INVALIDCALL;
  auto* device = new IDirect3DDevice9();
  device->params_ = *p;
  device->caps_ = DeviceCaps(adapter, type);
  // Any interval but IMMEDIATE turns vertical sync on; Reset applies the same rule.
  device->gl_ = GlDevice::Create(target, w, h, p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
  // The order matters: the backend is initialised only once a context exists. On failure the
  // half-made device is deleted and the caller's pointer stays null.
  if (!device->gl_ || !device->backend_->Init()) {
    delete device;
    return D3DERR_NOTAVAILABLE;
  }
  device->backend_->warmer.Start();
  WireBackBuffer(device, *device->gl_, *p, device->back_buffer_, device->auto_depth_);
  DeviceLife::DefaultState(device, *device->state_, device->back_buffer_, device->auto_depth_, *p);
  // Comes after wiring and default state, so a device is registered only when it is complete.
  IDirect3DDevice9::Register(device, true);
  *out = device;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* p) {
  std::lock_guard lock(mutex_);
  // A null pointer or a call from another thread returns before the mark below is set, so such a
  // call leaves a working device usable.
  if (!p || !OnRenderThread()) return D3DERR_INVALIDCALL;
  // As in Direct3D 9, a reset that fails (the device still lost among the reasons) leaves the
  // device waiting for one that succeeds.
  backend_->not_reset = true;
  if (lost_) return D3DERR_DEVICELOST;
  int w = static_cast<int>(p->BackBufferWidth), h = static_cast<int>(p->BackBufferHeight);
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return D3DERR_INVALIDCALL;
  // Nothing of the back buffer survives a reset: a copy still wanted of it is made first (its
  // destination, a default-pool surface, was read for its backup already if it is kept).
  if (back_buffer_copy_) MakeBackBufferCopy();
  // Pending batched drawing goes out while the old target size and state still apply.
  FlushBatch();
  backend_->warmer.LetGo();
  for (IDirect3DResource9* r : backend_->live) {
    // The device's own two surfaces are skipped, since its own references to them would count as
    // held from outside.
    if (r == back_buffer_ || r == auto_depth_ || !GpuAccess::HeldInDefaultPool(r, *state_)) continue;
    platform::LogLine("IDirect3DDevice9::Reset: a default-pool resource is still alive");
    // Neither parameters nor bindings have been replaced yet, so the caller can release the
    // resource and call Reset again.
    return D3DERR_INVALIDCALL;
  }
  params_ = *p;
  // The resize is skipped when the size is unchanged, and it comes before WireBackBuffer, which
  // reads the context's size and objects.
  if ((w != gl_->Width() || h != gl_->Height()) && !gl_->ResizeBackBuffer(w, h)) return D3DERR_NOTAVAILABLE;
  gl_->SetVsync(p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
  WireBackBuffer(this, *gl_, *p, back_buffer_, auto_depth_);
  DeviceLife::DefaultState(this, *state_, back_buffer_, auto_depth_, *p);
  // DefaultState has dropped the bindings, so the backend's records of what is bound are cleared
  // with them; a stale entry could make a later bind look already done.
  backend_->bound_serial = 0;
  ++backend_->layout_serial;
  std::fill(std::begin(backend_->bound_texture), std::end(backend_->bound_texture), 0u);
  // Nothing of the back buffer survives a reset.
  Clear(0, nullptr, D3DCLEAR_TARGET | (auto_depth_ ? D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL : 0), 0, 1.0f, 0);
  // Lifted only here: any return after the mark was set leaves the device waiting for another
  // Reset.
  backend_->not_reset = false;
  return D3D_OK;
}
