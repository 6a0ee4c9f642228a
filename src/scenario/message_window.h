// The two message windows of the scenario (0 the lower window "MSG", 1 the upper one
// "UpperMSG"), their records, geometry and common show/hide fade. The current window
// (system flag 17) is the one every text command acts on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

class D3DFont;
class D3DPlane;
class D3DTexture;
class ISprite;

// The default text style: weight 400, Shift-JIS, antialiased, "ＭＳ ゴシック".
LOGFONTA DefaultMessageStyle();

struct MessageWindow {
  std::string frameName;       // empty: "message"; "*": no frame
  std::string backgroundName;  // empty: "MsgBack.png"; "*": none
  ISprite* frame = nullptr;
  int originX = 0, originY = 0;
  POINT anchor[4]{{0, 0}, {0, 0}, {0, 0}, {-1, -1}};
  D3DPlane* background = nullptr;
  D3DPlane* shadow = nullptr;
  D3DPlane* mask = nullptr;
  D3DPlane* word = nullptr;
  D3DTexture* layer = nullptr;  // "MSG" / "UpperMSG": outline image above, glyphs below
  int layerHeight = 0;          // L: the height of each half
  D3DPlane* face = nullptr;
  int faceSide = 0;
  D3DFont* font = nullptr;
  D3DFont* rubyFont = nullptr;
  LOGFONTA style = DefaultMessageStyle();
  std::uint32_t colour = 0xFFFFFFFF;
  int state = 0;  // 0 hidden, 1 hiding, 2 shown
  std::vector<std::string> pendingLines;
  std::vector<std::string> pageLines;
  int lineIndex = -1;
  std::string speaker;
  // The glyph texts drawn on this page, in drawing order (what the reader has been shown).
  std::string drawnText;
};

constexpr int kMessageWindowCount = 2;

MessageWindow& GetMessageWindow(int index);
// The window of system flag 17.
MessageWindow& CurrentMessageWindow();
int CurrentMessageWindowIndex();

// The geometry units at the current view: U = trunc(20 M), C = trunc(1.1 U), P = trunc(1.4 C).
int FontUnit();
int CellSize();
int LinePitch();
// The default anchors of a window (the view must be current).
void ComputeDefaultGeometry(int index);
// Releases what the record owns and brings it back to its start values.
void ClearMessageWindow(int index);
// The window's text font, made from its style on first use (null when it cannot be made).
D3DFont* MessageFont(int index);
// The ruby font: 4/9 of the cell from the default style.
D3DFont* RubyFont(int index);

// Whether the current window is shown and whether it holds a line.
bool CurrentWindowShown();
bool CurrentWindowHasLines();
// Every shown window starts to hide (at once when `immediate` or effects are off).
void HideMessageWindows(bool immediate);
// Hiding windows become shown again, the current one too, at once.
void ShowMessageWindow();
// Each window's background takes "WndColor" with its alpha scaled by the window's fade.
void ApplyMessageWindowFade();
// Asks the picture loader for the windows' backgrounds not loaded yet, so that workers
// decode them before the windows first show.
void PrefetchMessageBackgrounds();
// The four planes of each window with a pending change are rebuilt now.
void UpdateMessageWindowPlanes();
// As ShowMessageWindow, fading in over 0.2 s while effects are on.
void ShowMessageWindowsFading();
// The top of the current window's text layer: min(anchor 1 y, anchor 2 y).
int TextLayerTop();
// True when the current window is shown with its text layer and a line, its fade idle, no
// movie plays and the backlog is closed.
bool IsMessageWindowActive();

// Builds the current window's geometry and frame sprite (and for window 0 the buttons);
// false when the window has no frame.
bool SetupMessageFrame();
// Forgets whether the sprite file "message" exists (tests that change the data folder).
void ForgetMessageFrameFile();
// Releases the frame sprites, background planes and geometry of both windows and the
// eight window buttons, so that all are rebuilt from the windows' names.
void ReleaseMessageFrames();
// Releases both windows' text planes and layers (made again when next drawn into).
void ReleaseMessagePlanes();
// Makes the current window's text layer ready and the render target (false when it cannot).
bool SetupMessageLayers();
// The glyph callback of the message window (layer coordinates).
void DrawMessageGlyph(int x, int y, D3DFont* font, std::uint32_t colour, const char* text);
// Fills the current window's text layer with opaque black.
void ClearMessageLayer();
// The message windows' part of the scenario's drawing: backgrounds, frames, faces, the
// buttons and the text planes.
void DrawMessageWindows();
