// The Direct3D application object: owns the device on the main window, its
// presentation parameters and the scene bracket. Built on the platform's GL device.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win_types.h"

namespace platform::gpu {
class GlDevice;
}

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth = 1024;
  UINT BackBufferHeight = 576;
  UINT BackBufferFormat = 0;
  UINT BackBufferCount = 1;
  UINT MultiSampleType = 0;
  DWORD MultiSampleQuality = 0;
  UINT SwapEffect = 1;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = TRUE;
  BOOL EnableAutoDepthStencil = TRUE;
  UINT AutoDepthStencilFormat = 75;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT PresentationInterval = 0;
};

constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;

class D3DApplication {
 public:
  D3DApplication();
  ~D3DApplication();

  // Creates the device on the window with the parameters.
  HRESULT SetDevice(HWND window, const D3DPRESENT_PARAMETERS& params);
  bool HasDevice() const { return device_ != nullptr; }
  const D3DPRESENT_PARAMETERS& Parameters() const { return params_; }

  HRESULT TestCooperativeLevel();
  HRESULT Reset(const D3DPRESENT_PARAMETERS& params);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Clear(DWORD flags, DWORD colour, float z, DWORD stencil);
  HRESULT Present();
  HRESULT SetDialogBoxMode(bool enabled);
  // The back buffer as 0xAARRGGBB, top row first.
  bool ReadBackBuffer(std::vector<std::uint32_t>& pixels, int* width, int* height);

 private:
  std::unique_ptr<platform::gpu::GlDevice> device_;
  D3DPRESENT_PARAMETERS params_;
  bool in_scene_ = false;
};

// The process-wide application object (null before start-up step 7 and after shut-down).
extern D3DApplication* g_d3dApp;
// Creates the process-wide application object; false on failure.
bool D3D_CreateApplication();
