// Process-wide values of the application core whose start values matter.
#pragma once

#include "platform/gpu/d3d9_types.h"
#include "platform/win_types.h"

extern int g_desktopWidth;   // 1024 until start-up reads the real desktop
extern int g_desktopHeight;  // 576
// The presentation parameters the device is created with (back buffer 1024 x 576).
extern D3DPRESENT_PARAMETERS g_presentParams;
// Bold, Shift-JIS, anti-aliased "ＭＳ ゴシック"; height 20 until start-up derives it.
extern LOGFONTA g_defaultFont;
LOGFONTA DefaultFontTemplate();
// Set when the program is shutting down.
extern bool g_quitting;
