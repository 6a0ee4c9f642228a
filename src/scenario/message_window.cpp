/*
 * Keeps the records of both message windows and works out their sizes, default anchors, fonts and
 * visibility. Measurements derive from the view's scale, so the view must be current before
 * geometry or fonts are made. Fonts are created on first request and kept in the record, which
 * owns them together with its frame, planes and layer. Hiding and showing only change each
 * window's state and the single fade time shared by both, while UpdateMessageWindowPlanes brings
 * the planes in line.
 */
#include "scenario/message_window.h"

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/movie/ds_movie9.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_plane.h"
#include "graphics/d3d_texture.h"
#include "graphics/sprite/sprite.h"
#include "scenario/backlog.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"

namespace {

MessageWindow g_windows[kMessageWindowCount];

constexpr double kWindowFade = 0.2;

int ClientWidth() { return static_cast<int>(g_presentParams.BackBufferWidth); }

bool WindowsDisabled() { return GetSystemFlag(kSystemFlagMessageWindowsOff); }

template <class T>
void MessageWindowReleaseHeld(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

D3DFont* MakeFont(const LOGFONTA& style) {
  D3DFont* font = nullptr;
  if (FAILED(D3D_GetFont(&font, &style, 256, 0))) {
    if (font) font->Release();
    return nullptr;
  }
  return font;
}

}  // namespace

// An index other than 1 means window 0, so the array is never read out of bounds.
MessageWindow& GetMessageWindow(int index) { return g_windows[index == 1 ? 1 : 0]; }
int CurrentMessageWindowIndex() { return Scenario().currentWindow == 1 ? 1 : 0; }
MessageWindow& CurrentMessageWindow() { return GetMessageWindow(CurrentMessageWindowIndex()); }

LOGFONTA DefaultMessageStyle() {
  LOGFONTA style{};
  style.lfWeight = 400;
  style.lfCharSet = SHIFTJIS_CHARSET;
  style.lfQuality = ANTIALIASED_QUALITY;
  // "ＭＳ ゴシック" in CP932.
  static const char kFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
  // sizeof counts the closing zero, so the name is copied terminated.
  std::memcpy(style.lfFaceName, kFace, sizeof kFace);
  return style;
}

// Each unit is truncated before the next is derived from it, so they must not be computed straight
// from the scale. Scale 1 gives 20, 22 and 30; scale 1.5 gives 30, 33 and 46.
int FontUnit() { return static_cast<int>(20.0 * CurrentView().scale); }
int CellSize() { return static_cast<int>(1.1 * FontUnit()); }
int LinePitch() { return static_cast<int>(1.4 * CellSize()); }

void ComputeDefaultGeometry(int index) {
  MessageWindow& w = GetMessageWindow(index);
  const RECT view = CurrentView().rect;
  const double m = CurrentView().scale;
  const int c = CellSize(), p = LinePitch();
  w.originX = view.left;
  // The lower window hangs from the view's bottom. The upper origin is chosen so that anchor 1
  // lands three cells below the view's top: at scale 1 with top 0 it is 190, and anchor 1 is at
  // 190 - 15 - 120 + 11 = 66.
  w.originY = index == 0 ? view.bottom : view.top + p / 2 + 4 * p - c / 2 + 3 * c;
  // Centres a row of 28 cells: (1280 - 28 * 22) / 2 = 332.
  const int t = (ClientWidth() - 28 * c) / 2;
  const int b = w.originY;
  w.anchor[0] = {t + 29 * c, b - p / 2 + static_cast<int>(2 * m)};
  w.anchor[1] = {t, b - p / 2 - 4 * p + c / 2};
  w.anchor[2] = {t, b - p / 2 - 3 * p};
  w.anchor[3] = {-1, -1};
}

void ClearMessageWindow(int index) {
  MessageWindow& w = GetMessageWindow(index);
  delete w.frame;
  MessageWindowReleaseHeld(w.background);
  MessageWindowReleaseHeld(w.shadow);
  MessageWindowReleaseHeld(w.mask);
  MessageWindowReleaseHeld(w.word);
  MessageWindowReleaseHeld(w.layer);
  MessageWindowReleaseHeld(w.face);
  MessageWindowReleaseHeld(w.font);
  MessageWindowReleaseHeld(w.rubyFont);
  // Overwrites every pointer, so the releases above have to come first.
  w = MessageWindow{};
  w.style = DefaultMessageStyle();
}

D3DFont* MessageFont(int index) {
  MessageWindow& w = GetMessageWindow(index);
  // A failed creation leaves null and is tried again on the next call. The height is fixed at
  // creation, so a kept font does not follow a later change of scale.
  if (!w.font) {
    LOGFONTA style = DefaultMessageStyle();
    style.lfHeight = CellSize();
    w.font = MakeFont(style);
  }
  return w.font;
}

D3DFont* RubyFont(int index) {
  MessageWindow& w = GetMessageWindow(index);
  if (!w.rubyFont) {
    LOGFONTA style = DefaultMessageStyle();
    style.lfHeight = 4 * CellSize() / 9;
    // A cell of 22 gives height 9, drawn without antialiasing; a cell of 33 gives 14 and keeps it.
    if (style.lfHeight < 10) style.lfQuality = NONANTIALIASED_QUALITY;
    w.rubyFont = MakeFont(style);
  }
  return w.rubyFont;
}

void ReleaseMessagePlanes() {
  for (MessageWindow& w : g_windows) {
    MessageWindowReleaseHeld(w.shadow);
    MessageWindowReleaseHeld(w.mask);
    MessageWindowReleaseHeld(w.word);
    MessageWindowReleaseHeld(w.layer);
  }
}

bool CurrentWindowShown() { return CurrentMessageWindow().state == 2; }
bool CurrentWindowHasLines() { return CurrentMessageWindow().lineIndex > 0; }

int TextLayerTop() {
  const MessageWindow& w = CurrentMessageWindow();
  return std::min(w.anchor[1].y, w.anchor[2].y);
}

bool IsMessageWindowActive() {
  const MessageWindow& w = CurrentMessageWindow();
  return w.state == 2 && w.layer && w.lineIndex >= 1 && Scenario().windowFadeTime <= 0.0 && !IsMoviePlaying() &&
         !IsBacklogOpen();
}

void HideMessageWindows(bool immediate) {
  if (WindowsDisabled()) {
    for (MessageWindow& w : g_windows) w.state = 0;
  } else {
    // Read before the loop, which changes the states. With the current window shown, states 2 and
    // 1 become 1 and 0; a repeated call finds it no longer shown and leaves hiding windows at 1,
    // so ShowMessageWindow can still bring them back.
    const bool currentShown = CurrentWindowShown();
    for (MessageWindow& w : g_windows) {
      if (w.state == 2)
        w.state = 1;
      else if (currentShown)
        w.state = 0;
    }
  }
  Scenario().windowFadeTime = immediate || !g_Settings.AdvEffectEnable ? 0.0 : kWindowFade;
  if (immediate) UpdateMessageWindowPlanes();
}

void ShowMessageWindow() {
  for (MessageWindow& w : g_windows)
    if (w.state == 1) w.state = WindowsDisabled() ? 0 : 2;
  CurrentMessageWindow().state = 2;
  Scenario().windowFadeTime = 0.0;
  UpdateMessageWindowPlanes();
}

void ShowMessageWindowsFading() {
  ShowMessageWindow();
  // Set after ShowMessageWindow, which resets the fade time to zero.
  if (g_Settings.AdvEffectEnable) Scenario().windowFadeTime = kWindowFade;
}
