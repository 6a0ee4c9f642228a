#include "frontend/display_settings.h"

#include "core/globals.h"
#include "core/log.h"
#include "core/settings.h"
#include "graphics/d3d_application.h"
#include "platform/result_codes.h"

namespace {

// The refresh rate of full screen: the stored one, or the desktop's when none is stored.
UINT g_refreshRate = 0;

// Largest back buffer the device makes; a stored size outside 1..this is not a screen.
constexpr std::int32_t kMaxScreenSide = 16384;

// "DevType" names the device type (1 hardware, 2 reference, 3 software).
D3DDEVTYPE DeviceType() {
  const std::int32_t t = g_Settings.DevType;
  return t >= 1 && t <= 3 ? static_cast<D3DDEVTYPE>(t) : D3DDEVTYPE_HAL;
}

D3DDISPLAYMODE DesktopMode() {
  D3DDISPLAYMODE mode{};
  if (g_d3dApp && g_d3dApp->direct3d) g_d3dApp->direct3d->GetAdapterDisplayMode(g_d3dApp->adapter, &mode);
  return mode;
}

}  // namespace

long ApplyPresentSettings() {
  D3DPRESENT_PARAMETERS& p = g_presentParams;
  if (!g_d3dApp || !g_d3dApp->direct3d) return D3DERR_INVALIDCALL;
  IDirect3D9* d3d = g_d3dApp->direct3d;
  const UINT adapter = g_d3dApp->adapter;
  const D3DDEVTYPE type = g_d3dApp->deviceType;
  const bool fullColour = g_Settings.Fullcolor == 1 && (g_d3dApp->capabilityFlags & 1);
  p.BackBufferFormat = p.Windowed ? DesktopMode().Format : fullColour ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  HRESULT hr = S_OK;
  if (p.EnableAutoDepthStencil) {
    auto accepted = [&](D3DFORMAT depth) {
      hr = d3d->CheckDepthStencilMatch(adapter, type, p.BackBufferFormat, p.BackBufferFormat, depth);
      return SUCCEEDED(hr);
    };
    const D3DFORMAT stored = static_cast<D3DFORMAT>(g_Settings.DepthFormat);
    if (stored != 0 && accepted(stored))
      p.AutoDepthStencilFormat = stored;
    else if (accepted(D3DFMT_D24S8))
      p.AutoDepthStencilFormat = D3DFMT_D24S8;
    else if (accepted(D3DFMT_D24X4S4))
      p.AutoDepthStencilFormat = D3DFMT_D24X4S4;
    else
      p.AutoDepthStencilFormat = D3DFMT_D15S1;
  }
  p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : g_refreshRate;
  p.PresentationInterval = g_Settings.Vsync == 1 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  // Multisampling is not offered by the device: always none.
  p.MultiSampleType = 0;
  p.MultiSampleQuality = 0;
  return hr;
}

void LoadDisplaySettings() {
  ReadDwordSettings(DisplayDwordSettings());
  Settings& s = g_Settings;
  if (!g_d3dApp) return;
  g_d3dApp->CheckDevice(D3DADAPTER_DEFAULT, DeviceType());
  D3DPRESENT_PARAMETERS& p = g_presentParams;
  p.Windowed = (g_d3dApp->capabilityFlags & 2) && s.Fullscreen == 0 ? TRUE : FALSE;
  if (!(g_d3dApp->caps.CursorCaps & D3DCURSORCAPS_COLOR)) s.HWCursor = 0;
  if (s.ShaderEnable) s.ShaderEnable = g_d3dApp->caps.PixelShaderVersion >= 0xFFFF0200u ? 1 : 0;

  const D3DDISPLAYMODE desktop = DesktopMode();
  if (s.ScreenWidth <= 0 || s.ScreenHeight <= 0 || s.ScreenWidth > kMaxScreenSide || s.ScreenHeight > kMaxScreenSide) {
    LogPrint("ScreenWidth, ScreenHeight: %d x %d is not a screen size; 1024 x 576 is used", s.ScreenWidth,
             s.ScreenHeight);
    s.ScreenWidth = 1024;
    s.ScreenHeight = 576;
  }
  p.BackBufferWidth = static_cast<UINT>(s.ScreenWidth);
  p.BackBufferHeight = static_cast<UINT>(s.ScreenHeight);
  g_refreshRate = p.Windowed || s.RefreshRate <= 0 ? desktop.RefreshRate : static_cast<UINT>(s.RefreshRate);
  ApplyPresentSettings();
}
