/*
 * Builds a three-line status text from the last finished frame count, the present parameters and
 * the adapter's display mode, and draws it over the current view. DrawFpsLine gets the cached
 * font, then draws the string from FpsLineText twice to give it a shadow. The font and the flag
 * that remembers the attempt to make it live for the whole process, until ReleaseFpsLineFont
 * resets both.
 */
#include "core/fps_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/view.h"
#include "graphics/d3d_font.h"

namespace {

D3DFont* g_lineFont = nullptr;
bool g_lineFontTried = false;

LOGFONTA LineFontTemplate() {
  LOGFONTA font{};
  std::strcpy(font.lfFaceName, "Arial");
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  font.lfQuality = NONANTIALIASED_QUALITY;
  // Multiplying before dividing keeps the integer scale exact: a width of 1024 gives 13, 1920
  // gives 24. The width is read only when the font is made.
  font.lfHeight = static_cast<LONG>(g_presentParams.BackBufferWidth) * 13 / 1024;
  return font;
}

// Made once: a font that cannot be made is not asked for again every frame.
D3DFont* LineFont() {
  if (!g_lineFont && !g_lineFontTried) {
    g_lineFontTried = true;
    const LOGFONTA font = LineFontTemplate();
    // A failed call may still have set the pointer, so that font is released and the cache goes
    // back to null.
    if (FAILED(D3D_GetFont(&g_lineFont, &font, 256, 0)) && g_lineFont) {
      g_lineFont->Release();
      g_lineFont = nullptr;
    }
  }
  return g_lineFont;
}

}  // namespace

std::string FpsLineText() {
  const FrameTickState& s = FrameState();
  D3DDISPLAYMODE mode{};
  // Without a device the mode stays zeroed, and the text then shows 0Hz.
  if (g_d3dApp && g_d3dApp->direct3d) g_d3dApp->direct3d->GetAdapterDisplayMode(g_d3dApp->adapter, &mode);
  const D3DPRESENT_PARAMETERS& p = g_d3dApp ? g_d3dApp->Parameters() : g_presentParams;
  int bits = 0;
  const char* displayFormat = D3D_GetFormatName(mode.Format, &bits);
  const char* depthFormat = D3D_GetFormatName(p.AutoDepthStencilFormat, &bits);
  char text[256];
  // The floor of 0.1 avoids dividing by zero before the first span ends: 0 / 0.1 prints 0.00.
  // Later, 61 frames in 1.02 seconds print 59.80.
  std::snprintf(text, sizeof text, "FPS=%.02f\r\n%dx%d(%s:%dHz)\r\n%s(%s)",
                s.last_frame_count / std::max(s.fps_span, 0.1), static_cast<int>(p.BackBufferWidth),
                static_cast<int>(p.BackBufferHeight), p.Windowed ? "Win" : "Full", static_cast<int>(mode.RefreshRate),
                displayFormat, depthFormat);
  return text;
}

void DrawFpsLine() {
  if (!g_d3dApp || !g_d3dApp->device) return;
  D3DFont* font = LineFont();
  if (!font) return;
  IDirect3DDevice9* d = g_d3dApp->device;
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const std::string text = FpsLineText();
  const RECT& view = CurrentView().rect;
  // The black copy goes first, two pixels right and down, so that the green one covers it and
  // stays readable on bright pictures.
  font->colour = 0xFF000000u;
  D3DFont::DrawAt(font, view.left + 2, view.top + 2, text.c_str());
  font->colour = 0xFF00FF00u;
  D3DFont::DrawAt(font, view.left, view.top, text.c_str());
}

void ReleaseFpsLineFont() {
  if (g_lineFont) g_lineFont->Release();
  g_lineFont = nullptr;
  // Clearing the flag lets the next draw try to make the font again.
  g_lineFontTried = false;
}
