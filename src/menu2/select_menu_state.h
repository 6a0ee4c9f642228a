// The shared state of all text-list menus (one instance): the menu list in creation order,
// the active menu, the default frame pictures and font, the frame definition, the key lock,
// the drag, the key repeat, the help balloon and the cursor timers.
#pragma once

#include <vector>

#include "menu2/frame_definition.h"
#include "menu2/select_menu.h"

class CTextBalloon;

struct SelectMenuState {
  std::vector<CSelectMenu*> menus;
  CSelectMenu* active = nullptr;
  D3DTexture* defaultFrame[5] = {};
  LOGFONTA defaultFont{};
  menu2::SFrameDefinition definition{};
  bool definitionRead = false;
  bool keyLock = true;
  int dragMode = 0;  // 0 none, 1 up arrow, 2 down arrow, 3 thumb
  int grabOffset = 0;
  int lastKey = 0;
  double repeatTimer = 0;
  CTextBalloon* balloon = nullptr;
  int helpDelay = 0;  // milliseconds
  double pulseTime = 0;
  // The pointer in the main window's client area; false while that window is not active.
  bool (*pointer)(POINT* out) = nullptr;
  // Moves the system pointer to a client position.
  void (*movePointer)(POINT client) = nullptr;
};

SelectMenuState& SelectMenus();
// Pulse time 0, help delay 500 ms, help balloon closed.
void ResetCursorTimers();
void CloseHelpBalloon();
// The pointer, or (INT32_MIN, INT32_MIN) while the main window is not active.
POINT SelectMenuPointer();
inline bool PointIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
