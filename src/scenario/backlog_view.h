// The backlog overlay's record, shared by its input (backlog.cpp) and its drawing.
#pragma once

#include <cfloat>
#include <vector>

#include "menu2/menu_textures.h"
#include "platform/win_types.h"
#include "scenario/backlog.h"
#include "scenario/window_buttons.h"

class CSelectMenu;
class ISprite;

struct BacklogButtonState {
  bool enabled = false;
  bool isUp = false;
  RECT rect{};
};

struct BacklogScrollBarState {
  bool enabled = false;
  RECT thumb{};        // now
  RECT thumbAtZero{};  // at position 0
  RECT track{};        // for paging clicks
  int position = 0;
  int range = -1;
  int trackTop = 0;
  int trackLength = 0;
  int dragOrigin = 0x7FFFFFFF;  // not dragging
  int grabY = 0;
  int dragOffset = 0;
};

struct BacklogViewState {
  int first = 0;
  int rows[4] = {-1, -1, -1, -1};  // entry index per row, -1 empty
  ISprite* icons[4] = {};
  BacklogButtonState up, down;
  BacklogScrollBarState bar;
  bool open = true;
  int highlight = -1;
  double backAlpha = DBL_MAX;
  double highlightAlpha = DBL_MAX;
  POINT lastMouse{0x7FFFFFFF, 0x7FFFFFFF};
  std::vector<CSelectMenu*> hiddenMenus;
  double fade = 0.0;
  bool window0Shown = false, window1Shown = false, cursorVisible = false;
  menu2::TexturePtr controls;  // "frame4"
};

// The overlay, null when none exists.
BacklogViewState* BacklogViewRecord();
// The entry of a row (null for an empty row).
const BacklogEntry* BacklogRowEntry(int row);
// Sets the controls' rectangles from the view and the picture "frame4" (w × g).
void LayoutBacklogControls(BacklogViewState& v, int w, int g);
// Loads the picture "frame4" into the view; its size (0 × 0 when missing).
SIZE LoadBacklogControls(BacklogViewState& v);
// The alpha factor of the overlay's fade (1 shown, 0 gone).
double BacklogAlpha(const BacklogViewState& v);
void DestroyBacklogView();

// Drawing resources (backlog_draw.cpp): the row's voice icon and the fonts made for entry
// styles (released when a new overlay is made).
void ReleaseBacklogIcon(ISprite*& icon);
void ReleaseBacklogFonts();
