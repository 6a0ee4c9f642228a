/*
 * Manages the Direct3D 9 object and its device through the global application object.
 * D3D_CreateApplication comes first, SetDevice then makes the device, and Reset revives it after a
 * loss or applies new parameters. Around a reset, registered callbacks and per-kind object hooks
 * let other code drop and rebuild its device resources. The destructor uses the same hooks to
 * release everything before the device goes. The remaining methods mostly forward to the device
 * and report failure while there is none.
 */
#include "graphics/d3d_application.h"

#include <algorithm>
#include <cstdio>

#include "core/globals.h"
#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_camera.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_image_cache.h"
#include "graphics/imaging_factory.h"
#include "graphics/d3d_object_lists.h"
#include "graphics/d3d_texture.h"
#include "platform/result_codes.h"

D3DApplication* g_d3dApp = nullptr;

namespace {

struct ResetCallback {
  D3DResetCallback callback;
  void* context;
};
// A function-local static is built on first use, so callbacks can be registered during static
// initialisation of other files.
std::vector<ResetCallback>& Callbacks() {
  static std::vector<ResetCallback> callbacks;
  return callbacks;
}

D3DObjectListHooks& Hooks(D3DObjectKind kind) {
  static D3DObjectListHooks hooks[static_cast<int>(D3DObjectKind::Count)];
  return hooks[static_cast<int>(kind)];
}

// Exists before any worker can ask for it.
std::recursive_mutex* const g_dataLoadLock = GetDataLoadLock();

const char* DeviceTypeName(D3DDEVTYPE type) {
  switch (type) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_REF: return "REF";
    case D3DDEVTYPE_NULLREF: return "NULLREF";
    default: return "Unknown";
  }
}

// Phase 0 runs before the device is reset and phase 1 after it; `restored` has a meaning only in
// phase 1.
void CallResetCallbacks(int phase, int restored) {
  // A callback may unregister itself; walk a copy.
  std::vector<ResetCallback> copy = Callbacks();
  for (const auto& c : copy) c.callback(phase, restored, c.context);
}

}  // namespace

void D3D_SetObjectListHooks(D3DObjectKind kind, const D3DObjectListHooks& hooks) { Hooks(kind) = hooks; }
const D3DObjectListHooks& D3D_ObjectListHooks(D3DObjectKind kind) { return Hooks(kind); }

// Recursive because Reset and the destructor hold it while running hooks that may take it again on
// the same thread.
std::recursive_mutex& D3D_GraphicsLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex* GetDataLoadLock() {
  static auto* lock = new std::recursive_mutex;  // never deleted: workers may hold it until exit
  return lock;
}

bool D3D_CreateApplication() {
  // The destructor of an earlier application releases its objects and device and clears the global
  // before the new one is stored.
  delete g_d3dApp;
  g_d3dApp = new D3DApplication();
  g_d3dApp->direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!g_d3dApp->direct3d) {
    delete g_d3dApp;
    g_d3dApp = nullptr;
    return false;
  }
  return true;
}

// Pairs are not checked for duplicates: one added twice is called twice, and each removal takes
// out one entry.
int D3D_AddResetCallback(D3DResetCallback callback, void* context) {
  Callbacks().push_back({callback, context});
  return 1;
}

// Matches callback and context together, so one function can serve several contexts. Returns 0
// when the pair is not registered.
int D3D_RemoveResetCallback(D3DResetCallback callback, void* context) {
  auto& list = Callbacks();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->callback == callback && it->context == context) {
      list.erase(it);
      return 1;
    }
  }
  return 0;
}

// Fills `caps` and records which display modes work. The adapter and type are stored once the caps
// and display mode could be read, even if the windowed test then fails.
HRESULT D3DApplication::CheckDevice(UINT adapterIndex, D3DDEVTYPE type) {
  HRESULT hr = direct3d->GetDeviceCaps(adapterIndex, type, &caps);
  D3DDISPLAYMODE mode;
  if (SUCCEEDED(hr)) hr = direct3d->GetAdapterDisplayMode(adapterIndex, &mode);
  if (SUCCEEDED(hr)) {
    // Bit 1 stands for full-screen X8R8G8B8, and its absence is no error. Bit 2 stands for a
    // window in the desktop's format, and that test decides the result.
    if (SUCCEEDED(direct3d->CheckDeviceType(adapterIndex, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE)))
      capabilityFlags |= 1;
    hr = direct3d->CheckDeviceType(adapterIndex, type, mode.Format, mode.Format, TRUE);
    if (SUCCEEDED(hr)) capabilityFlags |= 2;
    adapter = adapterIndex;
    deviceType = type;
  }
  if (FAILED(hr)) LogPrint("%s: %s", "", ResultName(hr));
  return hr;
}

// Replaces any current device with one made from the global presentation parameters. The
// capabilities are checked first because they choose between hardware and software vertex
// processing.
HRESULT D3DApplication::SetDevice(UINT adapterIndex, D3DDEVTYPE type) {
  presentParams = g_presentParams;
  if (device) {
    device->Release();
    device = nullptr;
  }
  HRESULT hr = CheckDevice(adapterIndex, type);
  if (SUCCEEDED(hr)) {
    // The low two bytes of the version are major and minor, so shader model 1.1 itself
    // (0xFFFE0101) falls back to software and 2.0 (0xFFFE0200) passes.
    bool hardware = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && caps.VertexShaderVersion > 0xFFFE0101u;
    // Multithreaded makes Direct3D guard its own calls; FPU preserve stops it from lowering the
    // thread's floating-point precision, which would change calculations elsewhere.
    DWORD behaviour = (hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
                      D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    hr = direct3d->CreateDevice(adapterIndex, type, presentParams.hDeviceWindow, behaviour, &presentParams, &device);
    if (SUCCEEDED(hr)) hr = direct3d->GetAdapterIdentifier(adapterIndex, 0, &adapterIdentifier);
    if (SUCCEEDED(hr)) {
      const auto& id = adapterIdentifier;
      LogPrint("Display Driver Name: %s", id.Description);
      LogPrint("Driver File Name: %s", id.Driver);
      // Four 16-bit fields, highest first: 0x0006000E000A0001 is logged as 6.14.10.0001.
      auto v = static_cast<std::uint64_t>(id.DriverVersion);
      LogPrint("Driver Version: %d.%02d.%02d.%04d", static_cast<int>((v >> 48) & 0xFFFF),
               static_cast<int>((v >> 32) & 0xFFFF), static_cast<int>((v >> 16) & 0xFFFF),
               static_cast<int>(v & 0xFFFF));
      if (id.WHQLLevel) LogPrint("WHQL Certified.");
      LogPrint("Device Type: %s", DeviceTypeName(type));
      LogPrint("Behavior: %s", hardware ? "Hardware vp" : "Software vp");
      LogPrint("Pixel Shader: %d.%d", static_cast<int>((caps.PixelShaderVersion >> 8) & 0xFF),
               static_cast<int>(caps.PixelShaderVersion & 0xFF));
      LogPrint("Vertex Shader: %d.%d", static_cast<int>((caps.VertexShaderVersion >> 8) & 0xFF),
               static_cast<int>(caps.VertexShaderVersion & 0xFF));
      D3DDISPLAYMODE mode;
      hr = direct3d->GetAdapterDisplayMode(adapterIndex, &mode);
      if (SUCCEEDED(hr)) {
        int bits = 0;
        D3D_GetFormatName(mode.Format, &bits);
        // A rate of 0 means the adapter's default, so no figure is printed.
        if (mode.RefreshRate)
          LogPrint("Desktop: %dx%dx%d(%dHz)", mode.Width, mode.Height, bits, mode.RefreshRate);
        else
          LogPrint("Desktop: %dx%dx%d", mode.Width, mode.Height, bits);
      }
    }
    if (SUCCEEDED(hr)) {
      D3DVIEWPORT9 vp{0, 0, presentParams.BackBufferWidth, presentParams.BackBufferHeight, 0.0f, 1.0f};
      hr = D3D_SetViewport(&vp);
      D3D_LogDisplayMode();
    }
  }
  if (FAILED(hr)) LogPrint("%s: %s", "D3DApp::SetDevice", ResultName(hr));
  return hr;
}

// Drops everything that blocks a reset, resets the device and rebuilds the resources, all under
// the graphics lock. Null parameters repeat the last ones used.
HRESULT D3DApplication::Reset(const D3DPRESENT_PARAMETERS* parameters) {
  std::lock_guard lock(D3D_GraphicsLock());
  if (!device) return D3DERR_INVALIDCALL;
  HRESULT hr = device->TestCooperativeLevel();
  // A device still lost cannot be reset yet. Returning here, before any callback or hook, leaves
  // all resources as they are, so the caller can simply try again later.
  if (hr == D3DERR_DEVICELOST) {
    LogPrint("%s: %s", "D3DApplication::Reset", ResultName(hr));
    return hr;
  }
  CallResetCallbacks(0, 0);
  // Direct3D 9 refuses a reset while default-pool resources exist, so they have to be let go
  // before the call below.
  for (D3DObjectKind kind : {D3DObjectKind::Effects, D3DObjectKind::Surfaces, D3DObjectKind::Planes})
    if (auto lose = D3D_ObjectListHooks(kind).lose) lose();
  D3D_LoseDefaultPoolTextures();
  if (parameters) presentParams = *parameters;
  hr = device->Reset(&presentParams);
  if (SUCCEEDED(hr)) {
    // Restoring runs effects, textures, planes, then surfaces; the first failure stops the rest
    // and becomes the result.
    if (auto restore = D3D_ObjectListHooks(D3DObjectKind::Effects).restore) hr = restore();
    if (SUCCEEDED(hr)) hr = D3D_RestoreDefaultPoolTextures();
    for (D3DObjectKind kind : {D3DObjectKind::Planes, D3DObjectKind::Surfaces})
      if (auto restore = D3D_ObjectListHooks(kind).restore; SUCCEEDED(hr) && restore) hr = restore();
  }
  if (SUCCEEDED(hr)) {
    viewport = D3DVIEWPORT9{0, 0, presentParams.BackBufferWidth, presentParams.BackBufferHeight, 0.0f, 1.0f};
    D3D_LogDisplayMode();
  } else {
    LogPrint("%s: %s", "D3DApplication::Reset", ResultName(hr));
  }
  // Also runs after a failure, with 0, so every callback told of the start hears how it ended.
  CallResetCallbacks(1, SUCCEEDED(hr) ? 1 : 0);
  return hr;
}

D3DApplication::~D3DApplication() {
  // The models go first, before the locks below are taken: a model is released under the
  // model lock and its textures then take the graphics lock, the order every thread keeps.
  if (auto release = D3D_ObjectListHooks(D3DObjectKind::Models).releaseAll) release();
  // The layer's lock order (see d3d_application.h): the font lock before the graphics lock.
  std::lock_guard fonts(D3D_FontLock());
  std::lock_guard lock(D3D_GraphicsLock());
  for (D3DObjectKind kind :
       {D3DObjectKind::Fonts, D3DObjectKind::Effects, D3DObjectKind::Surfaces, D3DObjectKind::Planes})
    if (auto release = D3D_ObjectListHooks(kind).releaseAll) release();
  D3D_ReleaseAllTextures();
  D3D_ClearImageCache();
  WIC_Release();
  // The device goes after the objects made with it, and the Direct3D object that created it goes
  // last.
  if (device) device->Release();
  if (direct3d) direct3d->Release();
  if (g_d3dApp == this) g_d3dApp = nullptr;
}

HRESULT D3DApplication::TestCooperativeLevel() { return device ? device->TestCooperativeLevel() : D3DERR_INVALIDCALL; }
HRESULT D3DApplication::BeginScene() { return device ? device->BeginScene() : D3DERR_INVALIDCALL; }
HRESULT D3DApplication::EndScene() { return device ? device->EndScene() : D3DERR_INVALIDCALL; }

HRESULT D3DApplication::Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  return device ? device->Clear(0, nullptr, flags, colour, z, stencil) : D3DERR_INVALIDCALL;
}

// Presents the whole back buffer. A lost device shows up here as a failure code, which is logged
// and returned for the caller to act on.
HRESULT D3DApplication::Present() {
  if (!device) return E_FAIL;
  HRESULT hr = device->Present(nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3DApplication::Present", ResultName(hr));
  return hr;
}

void D3DApplication::KeepPaceWithoutPresent() {
  if (device) device->KeepPaceWithoutPresent();
}

HRESULT D3DApplication::SetDialogBoxMode(bool enabled) {
  return device ? device->SetDialogBoxMode(enabled ? TRUE : FALSE) : D3DERR_INVALIDCALL;
}

// Reads the back buffer by making it the render target for a moment, so it also works while the
// scene is being drawn into another surface.
bool D3DApplication::ReadBackBuffer(std::vector<std::uint32_t>& pixels, int* width, int* height) {
  if (!device) return false;
  IDirect3DSurface9 *back = nullptr, *current = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return false;
  device->GetRenderTarget(0, &current);
  // Setting a render target resets the viewport to the full surface, so it is saved first and put
  // back only after the old target.
  D3DVIEWPORT9 vp;
  device->GetViewport(&vp);
  device->SetRenderTarget(0, back);
  bool ok = device->ReadRenderTarget(pixels, width, height);
  if (current) {
    device->SetRenderTarget(0, current);
    device->SetViewport(&vp);
    // GetRenderTarget and GetBackBuffer each add a reference; one left over would keep the surface
    // alive and make a later reset fail.
    current->Release();
  }
  back->Release();
  return ok;
}
