// The eight buttons of the lower message window (SKIP, AUTO, LOG, MENU, SAVE, QSAVE, LOAD,
// QLOAD): sprites sharing the frame's data, their states and enabling rules, their actions,
// their rectangles and bar, the auto-hide of the bar, and mouse, key and pad handling.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class ISprite;

// Sprites of this mode are drawn by the scenario itself, not by the global screen pass.
constexpr std::int32_t kSpriteModeScenario = 2;

constexpr int kButtonCount = 8;
enum ButtonKind { kButtonSkip, kButtonAuto, kButtonLog, kButtonMenu, kButtonSave, kButtonQSave, kButtonLoad,
                  kButtonQLoad };
enum ButtonState { kButtonEnable, kButtonOver, kButtonDown, kButtonModeDown };
enum ButtonBarSide { kBarUnknown = 0, kBarTop = 1, kBarBottom = 2, kBarLeft = -2, kBarRight = -1 };

// The key-repeat of the buttons' key navigation (and of the backlog).
struct KeyRepeat {
  bool firstPress = false;
  double countdown = 0.0;
  int lastKey = 0;
  // The key on the frame it first goes down and each time the countdown runs out, else 0.
  int Step(double step, int key);
};

// Places a window sprite at (x, y) at the view's scale, owned by the scenario's drawing.
void PlaceWindowSprite(ISprite* sprite, int x, int y);

void CreateWindowButtons(const ISprite& frame);
void DeleteWindowButtons();
void InvalidateButtonGeometry();
void SetButtonBarSplit(int y);

void SetButtonState(int index, int state);
void SetButtonEnabled(int index, bool enabled, int state);
int GetButtonState(int index);
bool IsButtonEnabled(int index);
ISprite* GetButtonSprite(int index);
// The animation a button shows: "<NAME>_<STATE>" or "<NAME>_DISABLE".
const char* ButtonName(int index);

bool IsButtonUsable(int kind);
void RefreshButtons();
void ActivateButton(int kind, bool open);

RECT GetButtonRect(int index);
RECT GetButtonsRect();
int GetButtonBarSide();
RECT GetButtonHotRect();
void PlaceButtons();
// Moves the bar up by -dy pixels (0: over the lower window, where it is made to stand); the
// message windows' drawing lifts it onto the upper window while only that one is shown.
void SetButtonBarLift(int dy);
double ButtonBarVisibility();
void SetButtonBarVisibility(double visibility);

// Sets OVER or ENABLE from the point; the index of the button under it, or 8.
int HoverButtons(POINT point, bool force, bool ignoreRules);
void UpdateButtonVisibility(double step);
// The frame's mouse, key and pad handling of the buttons; true when it used the input.
bool HandleButtonInput(double step);
// When the window is active and the cursor is over a button, moves it off the bar; true then.
bool WarpCursorToButtons();
// The point off the bar next to a button (8: no button), in client coordinates.
POINT PointOffBar(int index);
// Moves the pointer to a client point: the glide of "CursorAutoMove", else at once.
void MoveCursorTo(POINT client);
// Draws the eight sprites, last first, at the given alpha.
void DrawWindowButtons(int alpha);
