// The town menus' windows: a named group of text-list menus laid out on a grid of 64 x 30
// cells over the reference screen (a cell 16 pixels wide, a row 19.2 pixels high, both
// scaled with the view), with an optional caption row and frame, an optional help balloon,
// the window that opened it and a ring of sibling windows that Tab and the shoulder buttons
// switch between. This module owns the list of open windows, their layout, the event handler
// that every column menu runs before its window's own, closing and releasing windows, and
// handing the input to the scenario script and back. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu2/select_menu.h"

class CMenuWindow;
class MenuBalloon;
class SkillAreaView;

// handler(menu, event, param, window): non-zero means handled; the window is null for the
// column menus of display-only windows.
using MenuWindowHandler = std::int32_t (*)(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

struct MenuWindowLayout {
  const char* caption = nullptr;  // none: no caption row; a leading "+" centres it
  std::int32_t x = 0, y = 0;      // cells and rows; negative: centred
  std::int32_t width = 0, height = 0;  // one column; negative (without caption): fit the contents
  MenuWindowHandler handler = nullptr;
  CMenuWindow* user = nullptr;  // interactive windows pass themselves
  std::uint32_t menuFlags = 0;
  std::int32_t columns = 1;
  float fontScale = 1.0f;
  float shiftX = 0.0f, shiftY = 0.0f;  // in units of 19.2 pixels
};

// The grid of the current view: cell width (a float), row height and the view's corner.
struct MenuGrid {
  double scale;
  double cellWidth;
  std::int32_t rowHeight;
  std::int32_t left, top, right, bottom;
};
MenuGrid CurrentMenuGrid();

class CMenuWindow {
 public:
  explicit CMenuWindow(CMenuWindow* parent);
  CMenuWindow(const CMenuWindow&) = delete;
  CMenuWindow& operator=(const CMenuWindow&) = delete;

  // Lays the window out (its earlier menus go) and returns its first column menu.
  CSelectMenu* Open(const MenuWindowLayout& layout);
  void SelectColumn(std::int32_t index);
  CSelectMenu* CurrentMenu() const;

  SelectMenuItem* FindItemById(std::int32_t id);
  void SetItemById(std::int32_t id, const SelectMenuItem& item);
  void SetItemTextById(std::int32_t id, const char* text);
  void SetHeaderText(const char* text);
  // The caption of the given column's header (SetHeaderText: of the current column).
  void SetColumnHeaderText(std::int32_t column, const char* text);
  // The mouse layer of every column menu.
  void SetLayer(std::int32_t layer);
  // A child's layer: this window's current column menu's layer plus 1.
  std::int32_t ChildLayer() const;

  void MarkItem(SelectMenuItem* item);
  void MarkItemById(std::int32_t id);
  void UnmarkAndActivate();

  void CreateBalloon(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t lines);
  void SetBalloonText(const char* text);

  // The value the column menus carry instead of the window's address.
  std::uint32_t UserValue() const { return serial_; }
  // The window of a menu's user value while it lives (also while it is being destroyed).
  static CMenuWindow* FromUserValue(std::uint32_t value);

  CMenuWindow* prev = nullptr;
  CMenuWindow* next = nullptr;
  CMenuWindow* parent = nullptr;
  CMenuWindow* child = nullptr;
  std::int32_t columnCount = 1;
  MenuWindowHandler handler = nullptr;
  std::string name;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  CSelectMenu* frameMenu = nullptr;
  std::vector<CSelectMenu*> headerMenus;
  std::vector<CSelectMenu*> columnMenus;
  std::int32_t currentColumn = 0;
  MenuBalloon* balloon = nullptr;
  SelectMenuItem* markedItem = nullptr;
  std::uint32_t markedColour = 0;
  std::int32_t param = 0, param2 = 0, param3 = 0;
  SkillAreaView* areaView = nullptr;

 private:
  friend void DestroyMenuWindow(CMenuWindow* window);
  ~CMenuWindow();
  void DeleteMenus();
  std::uint32_t serial_;
};

// The open windows, oldest first.
const std::vector<CMenuWindow*>& MenuWindows();
std::int32_t MenuWindowCount();
bool IsMenuWindowOpen(const CMenuWindow* window);
CMenuWindow* FindMenuWindow(const char* name);
// Closes the window, its children and its ring; a window that is not open is logged.
void CloseMenuWindow(CMenuWindow* window);
// Every window and the menu balloon; callers first make no text-list menu active.
void ReleaseAllMenuWindows();
// No text-list menu takes the input (the toolkit would hand the focus on).
void MakeNoTownMenuActive();
// No text-list menu active, then every window released (a new game, a reset, MENU_Release).
void ReleaseTownMenus();

// Hands the input to the scenario script ("Script" on top, every menu without cursor) and
// takes it back (the menu active at the hand-over active again).
void SuspendMenusForScript();
void ResumeMenusFromScript();

// The common handler of every column menu.
std::int32_t MenuWindowHandlerEntry(CSelectMenu* menu, int event, std::intptr_t param, std::uint32_t user);

// The item the menu shows at its current row, null when it has none.
SelectMenuItem* CurrentItem(CSelectMenu* menu);

// The grey of lines that cannot be chosen, and the default colour.
constexpr std::uint32_t kMenuGrey = 0xffa0a0a0u, kMenuDefaultColour = 0xFFFFFFFFu;
// Appends a line {flags, text, colour, id} to a column menu (nothing for a null menu).
void AddMenuLine(CSelectMenu* menu, std::int32_t id, std::uint32_t flags, const char* text,
                 std::uint32_t colour = kMenuDefaultColour);
// The id of the menu's line at the index; -1 without such a line.
std::int32_t MenuLineId(CSelectMenu* menu, std::intptr_t index);
// The line at the index when it may be chosen (no flag 1), else null.
SelectMenuItem* ChoosableLine(CSelectMenu* menu, std::intptr_t index);
// A captioned one-column list of the party menus under the parent (none when it is not
// open) at (x, 5), width x height cells, the pointer following the cursor, one layer above
// the parent; a window of the same name is closed first (null: a nameless window).
CMenuWindow* OpenChildListWindow(CMenuWindow* parent, const char* name, const char* caption, std::int32_t x,
                                 std::int32_t width, std::int32_t height, MenuWindowHandler handler);
// The end of filling a list window: a single grey line with the text when no line was added,
// the help balloon at the bottom of the screen, and the list active.
void FinishListWindow(CMenuWindow* window, std::int32_t lines, const char* noneText);
// A window's skill-area display, drawn after all menus while its list takes the input.
void DrawActiveAreaView(CMenuWindow* window);
// What a child window does as it goes: its area display is deleted and the parent's first
// column takes the input.
void LeaveToParent(CMenuWindow* window);
