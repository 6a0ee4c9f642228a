// The title process "Title": draws the title items in sixteen layers with the 3D effects
// between layers 7 and 8, highlights the item under the mouse, turns pad, wheel and mouse
// side buttons into keys for the title cursor, and hands a picked item's result to the
// scripts ("Result" and the item's label). It serves the main title and every gallery page.
#pragma once

#include <vector>

#include "core/process.h"
#include "frontend/title/title_items.h"

class CTitleProcess : public CProcess {
 public:
  CTitleProcess();
  ~CTitleProcess() override;

  bool Update(double step) override;
  int Draw() override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int cursorKindBefore_ = 0;  // the pointer's shape goes back to it when the title ends
};

// The running title process (null when none).
extern CTitleProcess* g_TitleProcess;

// Creates and pushes the title process unless one exists; then, with an item list, sets
// "Result" to 0 and puts the pointer where it is, so that the hover is recomputed. A list
// without a pickable item is logged and the title left at its first update.
void ExecTitleProcess();
// Whether an item answers a left or a right click.
bool HasPickableTitleItem(const TitleItemList& list);
// Drops the title process's reference (destroyed at 0) and forgets it.
void ReleaseTitleProcess();
// Brings the title back after a script: pointer refreshed, process active and visible,
// input blocked briefly.
void ActivateTitleProcess();
// Draws the title once and copies the back buffer into the layer "title".
void CaptureTitleToLayer();

// The item list's hit tests (client coordinates, topmost item first): -1 when none.
enum class TitleHit { Any, Clickable, RightClickable };
int TitleItemAt(const TitleItemList& list, POINT point, TitleHit kind = TitleHit::Any);
// The hover after the pointer moved to the point; true when it changed (its clock restarts
// and the balloon closes).
bool UpdateTitleHover(TitleItemList& list, POINT point);
// Left button up at the point: true when it selected an item ("Result" is set).
bool ClickTitleItem(TitleItemList& list, POINT point);
// The cursor targets from the clickable items (Page Up on result 1001, Page Down on 1002).
void RebuildTitleCursor(TitleItemList& list);
// Calls the decided item's label; true when a script was called.
bool CallDecidedTitleItem(TitleItemList& list);

// The pad and wheel auto-repeat of the title: each update turns the stick, the wheel and
// the pad and mouse buttons into virtual keys.
struct TitlePadInput {
  bool hasPad = false;
  long x = 0, y = 0, range = 1000;      // stick axes and the axis range
  bool wheelEnabled = true;             // "WheelEnable" and a wheel present
  long wheel = 0;                       // movement in this frame
  double firstDelay = 0.25, repeatDelay = 0.05;
};
struct TitlePadRepeat {
  double countdown[2] = {0, 0};  // horizontal, vertical
  bool first[2] = {true, true};
  // The direction keys of this update (at most one).
  std::vector<int> Step(const TitlePadInput& in, double dt);
};
