// The two message windows of the scenario (0 the lower window "MSG", 1 the upper one
// "UpperMSG"), their records and their common show/hide fade. The current window (system
// flag 17) is the one every text command acts on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

class D3DFont;
class ISprite;

struct MessageWindow {
  std::string frameName;       // empty: "message"; "*": no frame
  std::string backgroundName;  // empty: "MsgBack.png"; "*": none
  ISprite* frame = nullptr;
  int originX = 0, originY = 0;
  POINT anchor[4]{{0, 0}, {0, 0}, {0, 0}, {-1, -1}};
  D3DFont* font = nullptr;
  LOGFONTA style{};
  std::uint32_t colour = 0xFFFFFFFF;
  int state = 0;  // 0 hidden, 1 hiding, 2 shown
  std::vector<std::string> pendingLines;
  std::vector<std::string> pageLines;
  int lineIndex = -1;
  std::string speaker;
  // The text typed so far on this page (one entry per line), drawn at the text anchor.
  std::vector<std::string> shownLines;
};

constexpr int kMessageWindowCount = 2;

MessageWindow& GetMessageWindow(int index);
// The window of system flag 17.
MessageWindow& CurrentMessageWindow();
int CurrentMessageWindowIndex();

// The default text style: weight 400, Shift-JIS, antialiased, "ＭＳ ゴシック".
LOGFONTA DefaultMessageStyle();
// The geometry units at the current view: U = trunc(20 M), C = trunc(1.1 U), P = trunc(1.4 C).
int FontUnit();
int CellSize();
int LinePitch();
// The default anchors of a window when they are not yet computed.
void ComputeDefaultGeometry(int index);
// Releases what the record owns and brings it back to its start values.
void ClearMessageWindow(int index);
// The top of the current window's text layer: min(anchor 1 y, anchor 2 y).
int TextLayerTop();
// Builds the current window's geometry (and frame when it has one); false without a frame.
bool SetupMessageFrame();
// Deletes the eight window-button sprites.
void DeleteWindowButtons();
// The message windows' part of the scenario's drawing: backgrounds, frames, buttons, text.
void DrawMessageWindows();
// Makes the current window's text layer ready for drawing into (false when it cannot).
bool SetupMessageLayers();
// The per-frame button steps: auto-hide, and mouse, key and pad input (true: handled).
void UpdateButtonVisibility(double step);
bool HandleButtonInput(double step);
// Refreshes the enabling and animation of the window buttons.
void RefreshButtons();
// Releases both windows' text planes (they are made again when next drawn).
void ReleaseMessagePlanes();
// The window's text font, made from its style on first use (null when it cannot be made).
D3DFont* MessageFont(int index);

// Whether the current window is shown and whether it holds a line.
bool CurrentWindowShown();
bool CurrentWindowHasLines();
// Every shown window starts to hide (at once when `immediate` or effects are off).
void HideMessageWindows(bool immediate);
// Hiding windows become shown again, the current one too, at once.
void ShowMessageWindow();
// As ShowMessageWindow, fading in over 0.2 s while effects are on.
void ShowMessageWindowsFading();
