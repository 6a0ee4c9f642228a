// The Direct3D application object: the one device of the process, its presentation
// parameters, capabilities and camera copies, the device reset that walks the graphics
// layer's object lists and reset callbacks, the teardown, and the display-mode and
// memory reports of the log. Every drawing part reaches it through `g_d3dApp`.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

struct D3DApplication {
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  UINT adapter = 0;
  D3DPRESENT_PARAMETERS presentParams;
  D3DDEVTYPE deviceType = 0;
  // Bit 0: X8R8G8B8 works in full screen; bit 1: the desktop's format works in a window.
  DWORD capabilityFlags = 0;
  D3DCAPS9 caps;
  D3DADAPTER_IDENTIFIER9 adapterIdentifier;
  // The camera as Part of the layer last set it (see d3d_camera.h).
  float fieldOfView = 0, aspect = 0, nearPlane = 0, farPlane = 0;
  D3DXVECTOR3 eye, lookAt, up;
  D3DXMATRIX world, view, projection;
  D3DVIEWPORT9 viewport;
  D3DXVECTOR3 viewDirection;
  float pixelScale = 0;
  D3DXMATRIX viewportMatrix, viewProjection, screenMatrix;

  D3DApplication() = default;
  ~D3DApplication();
  D3DApplication(const D3DApplication&) = delete;
  D3DApplication& operator=(const D3DApplication&) = delete;

  // Creates the device with the process-wide presentation parameters (`g_presentParams`).
  HRESULT SetDevice(UINT adapter, D3DDEVTYPE type);
  HRESULT CheckDevice(UINT adapter, D3DDEVTYPE type);
  // Null keeps the stored parameters.
  HRESULT Reset(const D3DPRESENT_PARAMETERS* parameters);

  // The frame tick's calls.
  bool HasDevice() const { return device != nullptr; }
  const D3DPRESENT_PARAMETERS& Parameters() const { return presentParams; }
  HRESULT TestCooperativeLevel();
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  HRESULT Present();
  // A frame that is not presented takes the time of one that is (nothing without a device).
  void KeepPaceWithoutPresent();
  HRESULT SetDialogBoxMode(bool enabled);
  // The back buffer as 0xAARRGGBB, top row first.
  bool ReadBackBuffer(std::vector<std::uint32_t>& pixels, int* width, int* height);
};
// The spelling the callers of device creation use.
using D3DApp = D3DApplication;

// The process-wide application object (null before start-up step 7 and after shut-down).
extern D3DApplication* g_d3dApp;
// The application's device, null before the application exists.
inline IDirect3DDevice9* AppDevice() { return g_d3dApp ? g_d3dApp->device : nullptr; }
// Destroys any existing object and creates a new one with its Direct3D object.
bool D3D_CreateApplication();

// Reset callbacks: called with phase 0 before and phase 1 (with `restored`) after every reset.
using D3DResetCallback = void (*)(int phase, int restored, void* context);
int D3D_AddResetCallback(D3DResetCallback callback, void* context);
int D3D_RemoveResetCallback(D3DResetCallback callback, void* context);

void D3D_LogDisplayMode();
void D3D_LogMemoryReport();
// The format's name without its "D3DFMT_" prefix ("Unknown" for others) and its bits.
const char* D3D_GetFormatName(D3DFORMAT format, int* bitsPerPixel);

// The locks of the graphics layer, always taken in this order (a thread holding one may
// take only those below it):
//   0. the data-load lock (`GetDataLoadLock`): loaders may make textures and fonts under it;
//   1. the font lock (`D3D_FontLock`): the font list and the fonts' glyph caches;
//   2. the graphics lock (`D3D_GraphicsLock`): the texture, surface, effect and plane lists,
//      the decoded-image cache, the imaging factory, every reset and the teardown;
//   3. the device's own lock (IDirect3DDevice9::Lock), inside every device call.
// The GDI+ start lock is a leaf: nothing else is taken under it. The model layer's lock
// comes before the graphics lock (a model releases its textures under it) and never under
// it or the font lock: the teardown releases the models before it takes those.
// So a font creating its cache texture (font lock, then graphics lock) and the teardown
// releasing every font (it takes the font lock first) never wait on each other.
//
// The graphics lock: the device-object lists, the decoded-image cache and every reset.
std::recursive_mutex& D3D_GraphicsLock();
// The lock the battle data loaders hold while they read and parse data files.
std::recursive_mutex* GetDataLoadLock();
