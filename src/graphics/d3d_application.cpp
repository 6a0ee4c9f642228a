#include "graphics/d3d_application.h"

#include "core/log.h"
#include "core/result_names.h"
#include "platform/gpu/gl_device.h"
#include "platform/result_codes.h"

D3DApplication* g_d3dApp = nullptr;

bool D3D_CreateApplication() {
  if (!g_d3dApp) g_d3dApp = new D3DApplication();
  return g_d3dApp != nullptr;
}

D3DApplication::D3DApplication() = default;
D3DApplication::~D3DApplication() = default;

HRESULT D3DApplication::SetDevice(HWND window, const D3DPRESENT_PARAMETERS& params) {
  params_ = params;
  params_.hDeviceWindow = window;
  device_ = platform::gpu::GlDevice::Create(window, static_cast<int>(params.BackBufferWidth),
                                            static_cast<int>(params.BackBufferHeight),
                                            params.PresentationInterval == 0);
  if (!device_) {
    LogPrint("%s: %s", "D3DApp::SetDevice", ResultName(D3DERR_NOTAVAILABLE));
    return D3DERR_NOTAVAILABLE;
  }
  return D3D_OK;
}

HRESULT D3DApplication::TestCooperativeLevel() { return device_ ? D3D_OK : D3DERR_INVALIDCALL; }

HRESULT D3DApplication::Reset(const D3DPRESENT_PARAMETERS& params) {
  if (!device_) return D3DERR_INVALIDCALL;
  params_ = params;
  if (!device_->ResizeBackBuffer(static_cast<int>(params.BackBufferWidth),
                                 static_cast<int>(params.BackBufferHeight)))
    return D3DERR_NOTAVAILABLE;
  device_->SetVsync(params.PresentationInterval == 0);
  return D3D_OK;
}

HRESULT D3DApplication::BeginScene() {
  if (!device_) return D3DERR_INVALIDCALL;
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  device_->BindBackBuffer();
  return D3D_OK;
}

HRESULT D3DApplication::EndScene() {
  if (!device_ || !in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return D3D_OK;
}

HRESULT D3DApplication::Clear(DWORD flags, DWORD colour, float z, DWORD stencil) {
  if (!device_) return D3DERR_INVALIDCALL;
  device_->Clear(flags, colour, z, stencil);
  return D3D_OK;
}

HRESULT D3DApplication::Present() {
  if (!device_) return E_FAIL;
  if (!device_->Present()) {
    LogPrint("%s: %s", "D3DApplication::Present", ResultName(D3DERR_DRIVERINTERNALERROR));
    return D3DERR_DRIVERINTERNALERROR;
  }
  return D3D_OK;
}

HRESULT D3DApplication::SetDialogBoxMode(bool enabled) { return device_ ? D3D_OK : D3DERR_INVALIDCALL; }

bool D3DApplication::ReadBackBuffer(std::vector<std::uint32_t>& pixels, int* width, int* height) {
  if (!device_) return false;
  *width = device_->Width();
  *height = device_->Height();
  return device_->ReadBackBuffer(pixels);
}
