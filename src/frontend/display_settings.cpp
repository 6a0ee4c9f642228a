/*
 * Turns the stored display settings into Direct3D present parameters and, when a settings page is
 * given, into the state of its controls. LoadDisplaySettings drives it: it reads the settings,
 * checks the device, lets ApplyPresentSettings pick formats, then gathers, filters and sorts the
 * screen modes and settles the size. The order matters, because the mode lists are filtered by the
 * back buffer format chosen just before. The present parameters, the two mode lists and the
 * refresh rate are shared and outlive the call.
 */
#include "frontend/display_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/globals.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/text_literal.h"
#include "frontend/system_report.h"
#include "graphics/d3d_application.h"
#include "platform/result_codes.h"

using platform::DialogPage;

namespace {

// The refresh rate of full screen: the stored one, or the desktop's when none is stored.
UINT g_refreshRate = 0;

// Largest back buffer the device makes; a stored size outside 1..this is not a screen.
constexpr std::int32_t kMaxScreenSide = 16384;

// "DevType" names the device type (1 hardware, 2 reference, 3 software).
D3DDEVTYPE DeviceType() {
  // A value outside 1..3, such as 0 or 7, falls back to the hardware device.
  const std::int32_t t = g_Settings.DevType;
  return t >= 1 && t <= 3 ? static_cast<D3DDEVTYPE>(t) : D3DDEVTYPE_HAL;
}

// Without Direct3D the mode stays all zero; LoadDisplaySettings takes a zero size as an unknown
// desktop.
D3DDISPLAYMODE DesktopMode() {
  D3DDISPLAYMODE mode{};
  if (g_d3dApp && g_d3dApp->direct3d) g_d3dApp->direct3d->GetAdapterDisplayMode(g_d3dApp->adapter, &mode);
  return mode;
}

int BitsPerPixel(D3DFORMAT format) {
  int bits = 0;
  D3D_GetFormatName(format, &bits);
  return bits;
}

// Compares the size alone; refresh rate and format are ignored.
bool HasSize(const std::vector<D3DDISPLAYMODE>& list, UINT width, UINT height) {
  return std::any_of(list.begin(), list.end(),
                     [&](const D3DDISPLAYMODE& m) { return m.Width == width && m.Height == height; });
}

bool Accepted(D3DFORMAT backBuffer, D3DFORMAT depth) {
  return SUCCEEDED(g_d3dApp->direct3d->CheckDepthStencilMatch(g_d3dApp->adapter, g_d3dApp->deviceType, backBuffer,
                                                              backBuffer, depth));
}

// Entries carry no data of their own, so the setting's value is the entry's position: the order of
// names must follow the values, starting at 0.
void FillCombo(DialogPage* page, int id, std::initializer_list<const char*> names, int selected) {
  if (!page) return;
  page->ClearItems(id);
  for (const char* name : names) page->AddItem(id, Sjis(name), 0);
  page->Select(id, selected);
}

// A null page is allowed, so the settings can be loaded with no dialog open.
void Show(DialogPage* page, int id, bool checked, bool enabled = true) {
  if (!page) return;
  page->SetChecked(id, checked);
  page->SetEnabled(id, enabled);
}

}  // namespace

D3DDISPLAYMODE DesktopDisplayMode() { return DesktopMode(); }

std::vector<D3DDISPLAYMODE>& FullScreenModes() {
  static std::vector<D3DDISPLAYMODE> list;
  return list;
}

// The resolution combo's item data are indices into this list, so it must not be reordered or
// refilled without refilling the combo.
std::vector<D3DDISPLAYMODE>& ShownModes() {
  static std::vector<D3DDISPLAYMODE> list;
  return list;
}

// Keeps modes of at least 800 x 600 in the back buffer's format. For a window the mode must also
// be smaller than the desktop on both sides, and each size is kept once whatever its rates. On a
// 1920 x 1080 desktop, 1280 x 720 stays and 1920 x 1080 goes. 1024 x 576 fails the height test, so
// LoadDisplaySettings adds it by hand for windows.
std::vector<D3DDISPLAYMODE> FilterDisplayModes(const std::vector<D3DDISPLAYMODE>& adapterModes,
                                               const D3DDISPLAYMODE& desktop, D3DFORMAT backBufferFormat,
                                               bool forWindow) {
  std::vector<D3DDISPLAYMODE> list;
  for (const D3DDISPLAYMODE& m : adapterModes) {
    if (forWindow && (m.Width >= desktop.Width || m.Height >= desktop.Height)) continue;
    if (m.Width <= 799 || m.Height <= 599) continue;
    if (m.Format != backBufferFormat) continue;
    if (forWindow && HasSize(list, m.Width, m.Height)) continue;
    list.push_back(m);
  }
  return list;
}

// Appends to the list without clearing it. g_presentParams.BackBufferFormat must be set already,
// as modes of both formats are collected and the filter keeps the matching ones.
void EnumerateDisplayModes(const D3DDISPLAYMODE& desktop, std::vector<D3DDISPLAYMODE>& list, bool forWindow) {
  if (!g_d3dApp || !g_d3dApp->direct3d) return;
  IDirect3D9* d3d = g_d3dApp->direct3d;
  std::vector<D3DDISPLAYMODE> adapterModes;
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    const UINT count = d3d->GetAdapterModeCount(g_d3dApp->adapter, format);
    for (UINT i = 0; i < count; ++i) {
      D3DDISPLAYMODE m{};
      if (SUCCEEDED(d3d->EnumAdapterModes(g_d3dApp->adapter, format, i, &m))) adapterModes.push_back(m);
    }
  }
  // In window mode a size already in the list is not added again.
  for (const D3DDISPLAYMODE& m : FilterDisplayModes(adapterModes, desktop, g_presentParams.BackBufferFormat, forWindow))
    if (!forWindow || !HasSize(list, m.Width, m.Height)) list.push_back(m);
}

// Orders by colour depth, then by how far a 1024 x 576 picture can be enlarged to fit, then width,
// height and rate. 800 x 600 gives min(0.78, 1.04), so 7812; 1280 x 720 and 1280 x 1024 both give
// 12500 and the height decides. The scale is cut to a whole number so that such ties are exact.
bool DisplayModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
  const int bitsA = BitsPerPixel(a.Format), bitsB = BitsPerPixel(b.Format);
  if (bitsA != bitsB) return bitsA < bitsB;
  auto scale = [](const D3DDISPLAYMODE& m) {
    return static_cast<long>(std::min(m.Width / 1024.0, m.Height / 576.0) * 10000.0);
  };
  const long scaleA = scale(a), scaleB = scale(b);
  if (scaleA != scaleB) return scaleA < scaleB;
  if (a.Width != b.Width) return a.Width < b.Width;
  if (a.Height != b.Height) return a.Height < b.Height;
  return a.RefreshRate < b.RefreshRate;
}

// On entry width and height hold the wanted size, on return the chosen one. An empty list gives
// the desktop's size and rate 0, Direct3D's default rate.
void ChooseFullScreenResolution(const std::vector<D3DDISPLAYMODE>& list, const D3DDISPLAYMODE& desktop,
                                int* width, int* height, UINT* refreshRate) {
  if (list.empty()) {
    *width = static_cast<int>(desktop.Width);
    *height = static_cast<int>(desktop.Height);
    *refreshRate = 0;
    return;
  }
  const UINT wantW = static_cast<UINT>(*width), wantH = static_cast<UINT>(*height);
  UINT bestW = 0, bestH = 0, bestRefresh = 0;
  for (const D3DDISPLAYMODE& m : list) {
    // A mode replaces the best so far while one side is still too short and the mode improves that
    // side. Once both sides reach the wanted size nothing more is taken, so list order matters.
    // Wanted 1024 x 576 with 800 x 600, 1280 x 720, 1920 x 1080: the first is taken, the second
    // replaces it for its width, the third is ignored. Further rates of the chosen size are not
    // taken either.
    const bool wider = bestW < wantW && (bestW < m.Width || m.Width >= wantW);
    const bool higher = bestH < wantH && (bestH < m.Height || m.Height >= wantH);
    if (wider || higher) {
      bestW = m.Width;
      bestH = m.Height;
      bestRefresh = m.RefreshRate;
    }
  }
  if (bestW < 1 || bestH < 1) {
    *width = static_cast<int>(desktop.Width);
    *height = static_cast<int>(desktop.Height);
  } else {
    *width = static_cast<int>(bestW);
    *height = static_cast<int>(bestH);
  }
  *refreshRate = bestRefresh;
}

std::string DisplayModeLine(const D3DDISPLAYMODE& mode, bool windowed, const std::vector<D3DDISPLAYMODE>& fullScreen) {
  // Compares the shape with 16:9, with a tolerance of 0.01 so that 1366 x 768 (off by about 0.001)
  // counts as normal. 2560 x 1080 gives +0.59, wide; 800 x 600 gives -0.44, taller than normal.
  const float r = static_cast<float>(mode.Width) / static_cast<float>(mode.Height) - 1.7777778f;
  const char* shape = r > 0.01f ? Sjis("（ワイド）") : r < -0.01f ? Sjis("（普通より縦長）") : " ";
  char line[160];
  if (windowed)
    std::snprintf(line, sizeof line, "%u x %u %s%s ", mode.Width, mode.Height,
                  HasSize(fullScreen, mode.Width, mode.Height) ? "" : Sjis("（フルスクリーン不可）"), shape);
  else
    std::snprintf(line, sizeof line, "%u x %u  %uHz %s ", mode.Width, mode.Height, mode.RefreshRate, shape);
  return line;
}

// Needs p.Windowed set beforehand. The steps build on each other: the back buffer format decides
// which depth formats pass, and both decide the multisampling. The result is that of the last
// device check, so a failure can mean no more than that multisampling was dropped.
long ApplyPresentSettings() {
  D3DPRESENT_PARAMETERS& p = g_presentParams;
  if (!g_d3dApp || !g_d3dApp->direct3d) return D3DERR_INVALIDCALL;
  IDirect3D9* d3d = g_d3dApp->direct3d;
  const UINT adapter = g_d3dApp->adapter;
  const D3DDEVTYPE type = g_d3dApp->deviceType;
  const bool fullColour = g_Settings.Fullcolor == 1 && (g_d3dApp->capabilityFlags & 1);
  // A window has to take the desktop's format; full screen chooses between 32 and 16 bits.
  p.BackBufferFormat = p.Windowed ? DesktopMode().Format : fullColour ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  HRESULT hr = S_OK;
  if (p.EnableAutoDepthStencil) {
    auto accepted = [&](D3DFORMAT depth) {
      hr = d3d->CheckDepthStencilMatch(adapter, type, p.BackBufferFormat, p.BackBufferFormat, depth);
      return SUCCEEDED(hr);
    };
    // 0 stands for automatic choice. The last fallback, D15S1, is set without being accepted by
    // the device, and hr then still holds the failure.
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
  // Direct3D 9 requires a rate of 0 for a window.
  p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : g_refreshRate;
  p.PresentationInterval = g_Settings.Vsync == 1 ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  // The multisample type in force stays only while the device takes it for both surfaces.
  bool keep = false;
  // Direct3D 9 allows multisampling with the discard swap effect only.
  if (p.SwapEffect == D3DSWAPEFFECT_DISCARD) {
    hr = d3d->CheckDeviceMultiSampleType(adapter, type, p.BackBufferFormat, p.Windowed, p.MultiSampleType, nullptr);
    keep = SUCCEEDED(hr);
    if (keep) {
      hr = d3d->CheckDeviceMultiSampleType(adapter, type, p.AutoDepthStencilFormat, p.Windowed, p.MultiSampleType,
                                           nullptr);
      keep = SUCCEEDED(hr);
    }
  }
  if (!keep) {
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
  }
  return hr;
}

// Without a page everything is still applied to g_Settings and g_presentParams; just the controls
// are left out.
void LoadDisplaySettings(DialogPage* page) {
  ReadDwordSettings(DisplayDwordSettings());
  Settings& s = g_Settings;
  if (!g_d3dApp) return;
  // Must come before the tests below, which read the capabilities of the device it checked.
  g_d3dApp->CheckDevice(D3DADAPTER_DEFAULT, DeviceType());
  D3DPRESENT_PARAMETERS& p = g_presentParams;
  const bool windowSupported = (g_d3dApp->capabilityFlags & 2) != 0;
  const bool fullColourSupported = (g_d3dApp->capabilityFlags & 1) != 0;
  const bool colourCursor = (g_d3dApp->caps.CursorCaps & D3DCURSORCAPS_COLOR) != 0;
  // The version word is 0xFFFF followed by the major and minor bytes: 1.4 is 0xFFFF0104 and fails,
  // 3.0 is 0xFFFF0300 and passes.
  const bool shader2 = g_d3dApp->caps.PixelShaderVersion >= 0xFFFF0200u;
  // Without window support the game goes full screen whatever the setting says.
  p.Windowed = windowSupported && s.Fullscreen == 0 ? TRUE : FALSE;
  if (!colourCursor) s.HWCursor = 0;
  if (s.ShaderEnable) s.ShaderEnable = shader2 ? 1 : 0;
  ApplyPresentSettings();

  FillCombo(page, kDrawModeCombo, {"高品質", "中品質", "低品質"}, s.DrawMode);
  const std::uint32_t osFlags = GetSystemReport()->osFlags;
  const bool dwmOffered = (osFlags & 1) && !(osFlags & 4);
  Show(page, kFullScreenCheck, !p.Windowed, windowSupported);
  Show(page, kFullColourCheck, BitsPerPixel(p.BackBufferFormat) > 16, !p.Windowed && fullColourSupported);
  Show(page, kVsyncCheck, s.Vsync == 1);
  Show(page, kHardwareCursorCheck, s.HWCursor != 0, colourCursor);
  Show(page, kShaderCheck, s.ShaderEnable != 0, shader2);
  Show(page, kPadCheck, s.PadEnable != 0);
  Show(page, kWheelCheck, s.WheelEnable != 0);
  Show(page, kMipMapCheck, s.MipMap != 0);
  Show(page, kMovieSkipCheck, s.MovieSkip != 0);
  // The box shows the setting reversed: it is checked when DwmComposition is 0.
  Show(page, kDwmCheck, dwmOffered && s.DwmComposition == 0, dwmOffered);
  // A positive EvrMode2 checks the box and a negative one clears it; 0 leaves the choice to the
  // system report's lowest flag.
  Show(page, kEvrCheck, s.EvrMode2 > 0 || (s.EvrMode2 == 0 && (osFlags & 1)));

  const D3DDISPLAYMODE desktop = DesktopMode();
  // Tested before the values are converted to unsigned, where a negative size would become a huge
  // one.
  if (s.ScreenWidth <= 0 || s.ScreenHeight <= 0 || s.ScreenWidth > kMaxScreenSide || s.ScreenHeight > kMaxScreenSide) {
    LogPrint("ScreenWidth, ScreenHeight: %d x %d is not a screen size; 1024 x 576 is used", s.ScreenWidth,
             s.ScreenHeight);
    s.ScreenWidth = 1024;
    s.ScreenHeight = 576;
  }
  int width = s.ScreenWidth, height = s.ScreenHeight;
  UINT refresh = s.RefreshRate > 0 ? static_cast<UINT>(s.RefreshRate) : 0;
  if (p.Windowed || refresh == 0) refresh = desktop.RefreshRate;

  if (page) page->ClearItems(kResolutionCombo);
  std::vector<D3DDISPLAYMODE>& fullScreen = FullScreenModes();
  std::vector<D3DDISPLAYMODE>& shown = ShownModes();
  fullScreen.clear();
  shown.clear();
  EnumerateDisplayModes(desktop, fullScreen, false);
  if (p.Windowed) {
    EnumerateDisplayModes(desktop, shown, true);
    // A desktop smaller than 1024 x 576 lowers the window to 800 x 600 (an unknown one, when the
    // video system cannot say, does not).
    const bool desktopKnown = desktop.Width > 0 && desktop.Height > 0;
    // On an 800 x 600 desktop the filter leaves no mode, so 800 x 600 is added and a stored 1024 x
    // 576 drops to it. An unknown desktop also leaves the list empty but takes the other branch,
    // which offers 1024 x 576.
    if (desktopKnown && (desktop.Width < 1024 || desktop.Height < 576)) {
      if (!HasSize(shown, 800, 600)) shown.push_back({800, 600, refresh, p.BackBufferFormat});
      if (width > 1023 || height > 575) width = 800, height = 600;
    } else if (!HasSize(shown, 1024, 576)) {
      shown.push_back({1024, 576, refresh, p.BackBufferFormat});
    }
  } else {
    shown = fullScreen;
    // The rate must match too: a stored 1280 x 720 at 75 Hz is not held by a list that has it at
    // 60 Hz, and a size and rate are then chosen anew.
    const bool held = std::any_of(shown.begin(), shown.end(), [&](const D3DDISPLAYMODE& m) {
      return static_cast<int>(m.Width) == width && static_cast<int>(m.Height) == height && m.RefreshRate == refresh;
    });
    if (!held) ChooseFullScreenResolution(shown, desktop, &width, &height, &refresh);
  }
  // Sorted after the choice, which works on the adapter's order, and before the indices go into
  // the combo.
  std::stable_sort(shown.begin(), shown.end(), DisplayModeLess);

  // The chosen size is the back buffer's; a mode of the list that matches it is selected.
  p.BackBufferWidth = static_cast<UINT>(width);
  p.BackBufferHeight = static_cast<UINT>(height);
  // Set again, because ApplyPresentSettings ran before the rate was settled; g_refreshRate keeps
  // it for later calls of that function.
  p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : refresh;
  g_refreshRate = refresh;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const D3DDISPLAYMODE& m = shown[i];
    if (page) page->AddItem(kResolutionCombo, DisplayModeLine(m, p.Windowed, fullScreen), static_cast<long>(i));
    // A window has no rate of its own, so the rate counts in full screen alone.
    const bool match = static_cast<int>(m.Width) == width && static_cast<int>(m.Height) == height &&
                       m.Format == p.BackBufferFormat && (p.Windowed || m.RefreshRate == refresh);
    if (match && page) page->Select(kResolutionCombo, static_cast<int>(i));
  }
  if (page && page->ItemCount(kResolutionCombo) == 0) {
    // The data -1 marks an entry that is no index into the shown modes.
    page->AddItem(kResolutionCombo, Sjis("対応している解像度がありません。"), -1);
    page->Select(kResolutionCombo, 0);
  }

  FillCombo(page, kFieldReduceCombo, {"通常サイズ", "1/2に縮小", "1/4に縮小"}, s.FieldReduce);
  FillCombo(page, kCharReduceCombo, {"通常サイズ", "1/2に縮小"}, s.CharReduce);
  if (!page) return;
  if (p.EnableAutoDepthStencil) {
    page->ClearItems(kDepthFormatCombo);
    page->AddItem(kDepthFormatCombo, "AUTO", 0);
    // The item data are the D3DFORMAT values themselves (79 is D24X4S4, 75 is D24S8), stored as
    // DepthFormat; 0 is the automatic choice ApplyPresentSettings tests for.
    if (Accepted(p.BackBufferFormat, D3DFMT_D24X4S4)) page->AddItem(kDepthFormatCombo, "24bit, stencil 4bit", 79);
    if (Accepted(p.BackBufferFormat, D3DFMT_D24S8)) page->AddItem(kDepthFormatCombo, "24bit, stencil 8bit", 75);
    // A stored format the device does not accept has no entry here, so nothing is selected for it.
    for (int i = 0; i < page->ItemCount(kDepthFormatCombo); ++i)
      if (page->ItemData(kDepthFormatCombo, i) == s.DepthFormat) page->Select(kDepthFormatCombo, i);
  } else {
    page->SetEnabled(kDepthFormatLabel, false);
    page->SetEnabled(kDepthFormatCombo, false);
  }
}
