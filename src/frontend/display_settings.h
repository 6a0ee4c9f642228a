// The display settings of the start-up settings: the screen, device and input values read
// before the main window exists, the presentation parameters they give, and the list of
// resolutions the start-up dialog offers.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"
#include "platform/gpu/d3d9_types.h"

// Controls of the start-up dialog's display page that the settings fill.
enum DisplayControl : int {
  kFullScreenCheck = 1069,
  kFullColourCheck = 1070,
  kResolutionCombo = 1071,
  kVsyncCheck = 1075,
  kShaderCheck = 1076,
  kHardwareCursorCheck = 1077,
  kMipMapCheck = 1078,
  kDwmCheck = 1079,
  kPadCheck = 1080,
  kWheelCheck = 1081,
  kMovieSkipCheck = 1082,
  kEvrCheck = 1083,
  kDrawModeCombo = 1120,
  kDepthFormatCombo = 1121,
  kFieldReduceCombo = 1123,
  kCharReduceCombo = 1124,
  kDepthFormatLabel = 1126,
};

// The full-screen modes of the adapter and the modes the resolution list shows (window-mode
// sizes in window mode, a copy of the full-screen list in full screen), program-wide.
std::vector<D3DDISPLAYMODE>& FullScreenModes();
std::vector<D3DDISPLAYMODE>& ShownModes();

// The adapter's modes that the lists take, in the adapter's order: at least 800 × 600, of the
// back-buffer format, and in window mode smaller than the desktop both ways and each size once.
std::vector<D3DDISPLAYMODE> FilterDisplayModes(const std::vector<D3DDISPLAYMODE>& adapterModes,
                                               const D3DDISPLAYMODE& desktop, D3DFORMAT backBufferFormat,
                                               bool forWindow);
// Appends the adapter's modes of the 32- and 16-bit formats that pass the filter to `list`.
void EnumerateDisplayModes(const D3DDISPLAYMODE& desktop, std::vector<D3DDISPLAYMODE>& list, bool forWindow);

// The order of the resolution list: fewer bits per pixel first, then the smaller scale
// (how much of a 1024 × 576 screen fits, in ten-thousandths), then the narrower, then the
// lower, then the lower refresh rate. A strict weak order, so the sort is well defined.
bool DisplayModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

// The full-screen resolution taken for a stored size the list does not hold: the walk over
// the list toward the stored size; the desktop's size when the walk finds nothing. Sets the
// refresh rate to the mode's (0 with an empty list).
void ChooseFullScreenResolution(const std::vector<D3DDISPLAYMODE>& list, const D3DDISPLAYMODE& desktop,
                                int* width, int* height, UINT* refreshRate);

// One line of the resolution list (CP932): the size, in window mode a note when full screen
// cannot show it, in full screen the refresh rate, and the shape ("（ワイド）" when wider than
// 16:9, "（普通より縦長）" when narrower).
std::string DisplayModeLine(const D3DDISPLAYMODE& mode, bool windowed, const std::vector<D3DDISPLAYMODE>& fullScreen);

// The adapter's current mode (the desktop's), zero when the video system cannot say.
D3DDISPLAYMODE DesktopDisplayMode();

// Reads "DevType", "Fullscreen", "Vsync", "HWCursor", "ShaderEnable", "PadEnable",
// "WheelEnable", "Fullcolor", "DepthFormat", "DrawMode", "ScreenWidth", "ScreenHeight",
// "RefreshRate", "FieldReduce" and "CharReduce"; queries the device type; sets the windowed
// flag, presentation interval and screen size of the presentation parameters, keeps
// "HWCursor" only with colour-cursor support and "ShaderEnable" only with pixel shader 2.0,
// applies the formats, builds the mode lists and chooses the resolution. With a page (the
// start-up dialog's display page) its controls show the settings and the resolution list;
// controls the page does not have are skipped. Needs the Direct3D application object.
void LoadDisplaySettings(platform::DialogPage* page = nullptr);

// Back-buffer and depth formats, full-screen refresh rate, presentation interval and
// multisampling of the presentation parameters from the settings and the device facts.
// Returns the result of the last device check.
long ApplyPresentSettings();
