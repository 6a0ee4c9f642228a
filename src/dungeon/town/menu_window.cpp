// Windows: the open list, layout on the grid, items by id, marking, balloons, closing,
// releasing and the hand-over to the script.
#include "dungeon/town/menu_window.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/process.h"
#include "core/settings.h"
#include "core/view.h"
#include "dungeon/town/menu_balloon.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/skill_area_view.h"
#include "menu2/select_menu_state.h"

namespace {

// A window enters both lists when it is constructed. It leaves open at the start of its
// destruction and live only in its destructor, so its serial can still be resolved in between.
struct WindowState {
  std::vector<CMenuWindow*> open;  // oldest first
  std::vector<CMenuWindow*> live;  // constructed and not yet freed (a window being destroyed is here)
  std::uint32_t serial = 0;
  std::int32_t drawGroup = 0;
  CSelectMenu* remembered = nullptr;
};

WindowState& State() {
  static WindowState state;
  return state;
}

template <typename F>
void ForEachListMenu(CMenuWindow* w, F f) {
  for (CSelectMenu* m : w->headerMenus)
    if (CSelectMenu::Exists(m)) f(m);
  for (CSelectMenu* m : w->columnMenus)
    if (CSelectMenu::Exists(m)) f(m);
}

// Touches headers and columns but not the frame menu. Menus that no longer exist are passed over
// by ForEachListMenu.
void SetNoCursor(CMenuWindow* w, bool on) {
  ForEachListMenu(w, [on](CSelectMenu* m) {
    if (on) m->flags |= kMenuDisabled;
    else m->flags &= ~kMenuDisabled;
  });
}

char* Duplicate(const char* text) { return const_cast<char*>(text); }  // AddItem copies it

// The toolkit hands the focus on when its active menu lets go; here none may hold it.
void MakeNoMenuActive() {
  if (CSelectMenu* active = CSelectMenu::Active()) active->Deactivate();
  SelectMenus().active = nullptr;
  ResetCursorTimers();
}

}  // namespace

MenuGrid CurrentMenuGrid() {
  const ViewState& v = CurrentView();
  MenuGrid g;
  g.scale = v.scale;
  g.cellWidth = 16.0 * v.scale;
  // The row height is cut to whole pixels before it is multiplied: at scale 1 it is 19, so row 25
  // starts at 475 and not at 480.
  g.rowHeight = static_cast<std::int32_t>(19.2 * v.scale);
  g.left = v.rect.left;
  g.top = v.rect.top;
  g.right = v.rect.right;
  g.bottom = v.rect.bottom;
  return g;
}

// The parent's child pointer holds the newest window constructed under it, replacing an earlier
// one.
CMenuWindow::CMenuWindow(CMenuWindow* parentWindow) : parent(parentWindow), serial_(++State().serial) {
  if (serial_ == 0) serial_ = ++State().serial;  // 0 stands for no window
  if (parent) parent->child = this;
  State().open.push_back(this);
  State().live.push_back(this);
}

CMenuWindow::~CMenuWindow() {
  auto& live = State().live;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Menus carry a serial instead of an address, so a value left over from a freed window finds
// nothing instead of a dangling pointer.
CMenuWindow* CMenuWindow::FromUserValue(std::uint32_t value) {
  if (value == 0) return nullptr;
  for (CMenuWindow* w : State().live)
    if (w->serial_ == value) return w;
  return nullptr;
}

void CMenuWindow::DeleteMenus() {
  // The mark points at an item inside one of the menus deleted below.
  markedItem = nullptr;
  CSelectMenu::DeleteIfOpen(frameMenu);
  frameMenu = nullptr;
  for (CSelectMenu*& m : headerMenus) CSelectMenu::DeleteIfOpen(m), m = nullptr;
  // Each column pointer is cleared only after its menu is deleted, because the destroy event
  // compares the menu with the current entry of columnMenus.
  for (CSelectMenu*& m : columnMenus) CSelectMenu::DeleteIfOpen(m), m = nullptr;
}

CSelectMenu* CMenuWindow::Open(const MenuWindowLayout& l) {
  // Runs before any field changes, so the earlier handler and current column are still in place
  // when the old menus report their destruction.
  DeleteMenus();
  std::uint32_t flags = l.menuFlags;
  if (!g_Settings.CursorAutoMove) flags &= ~kMenuPointerFollows;
  // A window with a parent is modal whatever flags the layout asks for.
  if (parent) flags |= kMenuModal;
  x = l.x;
  y = l.y;
  width = l.width;
  height = l.height;
  columnCount = std::max<std::int32_t>(1, l.columns);
  headerMenus.assign(static_cast<std::size_t>(columnCount), nullptr);
  columnMenus.assign(static_cast<std::size_t>(columnCount), nullptr);

  const MenuGrid g = CurrentMenuGrid();
  // The shift is in units of 19.2 pixels on both axes, not in cells: 0.5 at scale 1 moves the
  // window by 9 pixels.
  std::int32_t dx = static_cast<std::int32_t>(l.shiftX * 19.2 * g.scale);
  std::int32_t dy = static_cast<std::int32_t>(l.shiftY * 19.2 * g.scale);
  // With 0 as the user value, MenuWindowHandlerEntry finds no window and leaves the menu's events
  // unhandled.
  const std::uint32_t user = l.user ? l.user->UserValue() : 0;
  // Truncates after multiplying, so the fraction does not add up: with a cell width of 20.5, cell
  // 10 lies at 205 and not at 200.
  const auto cellX = [&](std::int32_t cx) { return g.left + static_cast<std::int32_t>(cx * g.cellWidth); };

  // A single column without caption is one plain menu, and each negative measure is left to the
  // toolkit as kMenuAuto.
  if (!l.caption && columnCount == 1) {
    const std::int32_t left = x < 0 ? kMenuAuto : cellX(x) + dx;
    const std::int32_t top = y < 0 ? kMenuAuto : g.top + y * g.rowHeight + dy;
    const std::int32_t w = width < 0 ? kMenuAuto : static_cast<std::int32_t>(width * g.cellWidth);
    const std::int32_t h = height < 0 ? kMenuAuto : height * g.rowHeight;
    columnMenus[0] = CSelectMenu::Create(left, top, w, h, g.rowHeight, &MenuWindowHandlerEntry, user, flags);
  } else {
    // This branch takes width and height as given, since columns, headers and frame must share the
    // same measures. Only a negative position is worked out here.
    const std::int32_t colW = static_cast<std::int32_t>(width * g.cellWidth);
    std::int32_t cx = x, cy = y;
    if (cx < 0) {
      // The centred offset is split into whole cells and a pixel remainder. At scale 1 in a view
      // 1024 wide, one column of 21 cells is 336 pixels wide: the offset is 344, cx becomes 21 and
      // dx gains the remaining 8.
      const std::int32_t offset = (g.right - g.left - columnCount * colW) / 2;
      cx = static_cast<std::int32_t>(offset / g.cellWidth);
      dx += offset - static_cast<std::int32_t>(cx * g.cellWidth);
    }
    if (cy < 0 && g.rowHeight > 0) {
      // The extra row is the caption row. With a view height of 576, rows of 19 and a height of
      // 10, the offset is (576 - 209) / 2 = 183, which is row 9 and 12 pixels.
      const std::int32_t offset = (g.bottom - g.top - (height + 1) * g.rowHeight) / 2;
      cy = offset / g.rowHeight;
      dy += offset - cy * g.rowHeight;
    }
    const std::int32_t left = cellX(cx) + dx, top = g.top + cy * g.rowHeight + dy;
    const char* caption = l.caption ? l.caption : "";
    // The plus sign is only a marker and is stepped over, so it does not show in the caption.
    const bool centred = caption[0] == '+';
    if (centred) ++caption;
    for (std::int32_t i = 0; i < columnCount; ++i) {
      const auto index = static_cast<std::size_t>(i);
      CSelectMenu* column =
          CSelectMenu::Create(left + i * colW, top + g.rowHeight + static_cast<std::int32_t>(4.8 * g.scale), colW,
                              height * g.rowHeight, g.rowHeight, &MenuWindowHandlerEntry, user, flags | 0x300);
      if (column) {
        column->upArrowDy = -static_cast<std::int32_t>(24 * g.scale);
        column->downArrowDy = -static_cast<std::int32_t>(4.8 * g.scale);
      }
      columnMenus[index] = column;
      // Headers and the frame get no handler and user value 0, so only the columns report events
      // to the window.
      CSelectMenu* header =
          CSelectMenu::Create(left + i * colW, top, colW, height * g.rowHeight, g.rowHeight, nullptr, 0, 0xB12);
      if (header) {
        header->SetFont(MenuFont(static_cast<LONG>(16 * g.scale)));
        SelectMenuItem item;
        item.flags = 10 | (i == 0 && centred ? kItemCentred : 0);
        // The caption goes to the first column. The other headers still get an empty item, because
        // SetColumnHeaderText replaces item 0 and gives up on a header without one.
        item.caption = Duplicate(i == 0 ? caption : "");
        item.colour = 0xff80ff80u;
        item.user = 0;
        header->AddItem(item);
      }
      headerMenus[index] = header;
    }
    frameMenu = CSelectMenu::Create(left, top, columnCount * colW, (height + 1) * g.rowHeight, g.rowHeight, nullptr, 0,
                                    0x802);
  }

  const bool grouped = l.caption || columnCount > 1;
  // The counter advances on each layout, so the frame, headers and columns of one window share a
  // number that other windows do not use; a plain single menu gets 0.
  const std::int32_t group = ++State().drawGroup;
  const std::int32_t drawGroup = grouped ? group : 0;
  if (frameMenu) frameMenu->drawGroup = drawGroup;
  for (CSelectMenu* m : headerMenus)
    if (m) m->drawGroup = drawGroup;
  for (CSelectMenu* m : columnMenus)
    if (m) {
      m->drawGroup = drawGroup;
      m->SetFont(MenuFont(static_cast<LONG>(16 * l.fontScale * g.scale)));
    }
  handler = l.handler;
  currentColumn = 0;
  return columnMenus[0];
}

// Gives null both for a column index out of range and for a menu that has since been deleted, so
// callers need just one test.
CSelectMenu* CMenuWindow::CurrentMenu() const {
  if (currentColumn < 0 || currentColumn >= static_cast<std::int32_t>(columnMenus.size())) return nullptr;
  CSelectMenu* m = columnMenus[static_cast<std::size_t>(currentColumn)];
  return CSelectMenu::Exists(m) ? m : nullptr;
}

// An index out of range changes nothing. A column whose menu is gone still becomes the current
// one, and CurrentMenu then gives null.
void CMenuWindow::SelectColumn(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(columnMenus.size())) return;
  currentColumn = index;
  CSelectMenu::ActivateIfOpen(columnMenus[static_cast<std::size_t>(index)]);
}

// Searches column by column from the top, so the first line wins when an id occurs twice.
SelectMenuItem* CMenuWindow::FindItemById(std::int32_t id) {
  for (CSelectMenu* m : columnMenus) {
    if (!CSelectMenu::Exists(m)) continue;
    for (std::int32_t i = 0; i < m->Count(); ++i)
      if (SelectMenuItem* item = m->GetItem(i); item && static_cast<std::int32_t>(item->user) == id) return item;
  }
  return nullptr;
}

void CMenuWindow::SetItemById(std::int32_t id, const SelectMenuItem& record) {
  for (CSelectMenu* m : columnMenus) {
    if (!CSelectMenu::Exists(m)) continue;
    for (std::int32_t i = 0; i < m->Count(); ++i)
      if (SelectMenuItem* item = m->GetItem(i); item && static_cast<std::int32_t>(item->user) == id) {
        if (item == markedItem) markedItem = nullptr;  // the record is replaced
        m->SetItem(i, record);
        return;
      }
  }
}

void CMenuWindow::SetItemTextById(std::int32_t id, const char* text) {
  SelectMenuItem* item = FindItemById(id);
  if (!item) return;
  SelectMenuItem copy = *item;
  copy.caption = const_cast<char*>(text);
  const std::uint32_t colour = item->colour;
  // Read before SetItemById, which drops the mark along with the old record. The mark is then put
  // back by hand: MarkItem would take the new record for a fresh item and save the highlight
  // colour as its original one.
  const bool marked = item == markedItem;
  SetItemById(id, copy);
  if (marked) {
    markedItem = FindItemById(id);
    if (markedItem) markedItem->colour = colour;
  }
}

void CMenuWindow::SetHeaderText(const char* text) { SetColumnHeaderText(currentColumn, text); }

void CMenuWindow::SetLayer(std::int32_t layer) {
  for (CSelectMenu* m : columnMenus)
    if (CSelectMenu::Exists(m)) m->hoverPriority = layer;
}

std::int32_t CMenuWindow::ChildLayer() const {
  const CSelectMenu* m = CurrentMenu();
  return m ? m->hoverPriority + 1 : 0;
}

void CMenuWindow::SetColumnHeaderText(std::int32_t column, const char* text) {
  if (column < 0 || column >= static_cast<std::int32_t>(headerMenus.size())) return;
  CSelectMenu* header = headerMenus[static_cast<std::size_t>(column)];
  if (!CSelectMenu::Exists(header) || header->Count() < 1) return;
  SelectMenuItem copy = *header->GetItem(0);
  copy.caption = const_cast<char*>(text);
  header->SetItem(0, copy);
}

// Does not restore the colour of an item marked before; MarkItemById does that first. Null only
// forgets the mark and leaves the item's colour as it is.
void CMenuWindow::MarkItem(SelectMenuItem* item) {
  if (!item) {
    markedItem = nullptr;
    return;
  }
  // Marking the same item again must not save the colour, which by then is already the highlight.
  if (item != markedItem) {
    markedItem = item;
    markedColour = item->colour;
  }
  item->colour = 0xff00ffffu;
}

void CMenuWindow::MarkItemById(std::int32_t id) {
  SelectMenuItem* found = FindItemById(id);
  // An unknown id leaves the present mark untouched.
  if (!found) return;
  if (markedItem && markedItem != found) markedItem->colour = markedColour;
  MarkItem(found);
}

void CMenuWindow::UnmarkAndActivate() {
  if (markedItem) markedItem->colour = markedColour;
  markedItem = nullptr;
  if (CSelectMenu* m = CurrentMenu()) m->Activate();
}

// The window owns the holder, and it stays even when Create fails; SetBalloonText then has no
// effect.
void CMenuWindow::CreateBalloon(std::int32_t bx, std::int32_t by, std::int32_t w, std::int32_t lines) {
  delete balloon;
  balloon = new MenuBalloon();
  balloon->Create(BalloonPlaceholder(lines), bx, by, w);
}

void CMenuWindow::SetBalloonText(const char* text) {
  if (balloon) balloon->SetText(text);
}

const std::vector<CMenuWindow*>& MenuWindows() { return State().open; }
std::int32_t MenuWindowCount() { return static_cast<std::int32_t>(State().open.size()); }

bool IsMenuWindowOpen(const CMenuWindow* window) {
  const auto& open = State().open;
  return window && std::find(open.begin(), open.end(), window) != open.end();
}

CMenuWindow* FindMenuWindow(const char* name) {
  if (!name) return nullptr;
  for (CMenuWindow* w : State().open)
    if (w->name == name) return w;
  return nullptr;
}

void DestroyMenuWindow(CMenuWindow* w) {
  // Leaving the open list comes first: handlers run by DeleteMenus find the window no longer open,
  // yet can still be given it through its serial.
  auto& open = State().open;
  open.erase(std::remove(open.begin(), open.end(), w), open.end());
  // Nothing keeps pointing at the window once it is gone.
  for (CMenuWindow* other : open) {
    if (other->child == w) other->child = nullptr;
    if (other->parent == w) other->parent = nullptr;
    if (other->prev == w) other->prev = nullptr;
    if (other->next == w) other->next = nullptr;
  }
  w->DeleteMenus();  // event 20 of the current column tells the window's handler
  delete w->balloon;
  w->balloon = nullptr;
  delete w->areaView;  // normally gone with event 20 already
  w->areaView = nullptr;
  // The destructor is private, so this is the only place where a window is freed.
  delete w;
}

void CloseMenuWindow(CMenuWindow* window) {
  if (!IsMenuWindowOpen(window)) {
    LogPrint("error menu pointer. %08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)));
    return;
  }
  // Takes the cursor from the whole ring before anything is destroyed. The seen list ends the
  // walk, because a ring leads back to its start.
  std::vector<CMenuWindow*> seen;
  for (CMenuWindow* w = window; w && IsMenuWindowOpen(w) && std::find(seen.begin(), seen.end(), w) == seen.end();
       w = w->next) {
    seen.push_back(w);
    SetNoCursor(w, true);
  }
  CMenuWindow* w = window;
  while (w && IsMenuWindowOpen(w)) {
    // Closing the child or the window may run handlers that close the next window too, so its
    // serial is kept instead of its pointer. For a ring A, B, closing A keeps B's serial, destroys
    // A and clears B's next, so the loop ends after B.
    const std::uint32_t nextValue = w->next ? w->next->UserValue() : 0;
    // Children go first, while their parent is still open and LeaveToParent can reach it.
    if (w->child && IsMenuWindowOpen(w->child)) CloseMenuWindow(w->child);
    if (IsMenuWindowOpen(w)) DestroyMenuWindow(w);
    CMenuWindow* next = CMenuWindow::FromUserValue(nextValue);
    w = next && IsMenuWindowOpen(next) ? next : nullptr;
  }
}

// Closes from the newest window and rereads the list each time, since one close can take children
// and ring windows with it. Forgetting the remembered menu leaves a later ResumeMenusFromScript
// nothing to activate.
void ReleaseAllMenuWindows() {
  for (CMenuWindow* w : State().open) SetNoCursor(w, true);
  while (!State().open.empty()) CloseMenuWindow(State().open.back());
  ClearMenuBalloon();
  State().remembered = nullptr;
}

void MakeNoTownMenuActive() { MakeNoMenuActive(); }

void ReleaseTownMenus() {
  MakeNoMenuActive();
  ReleaseAllMenuWindows();
}

void SuspendMenusForScript() {
  WindowState& s = State();
  // Must be read before MakeNoMenuActive clears the active menu.
  s.remembered = CSelectMenu::Active();
  MakeNoMenuActive();
  BringProcessToTopByName("Script");
  for (CMenuWindow* w : s.open) SetNoCursor(w, true);
}

void ResumeMenusFromScript() {
  WindowState& s = State();
  CSelectMenu* remembered = s.remembered;
  s.remembered = nullptr;
  // The remembered menu may have been deleted while the script ran, hence the activation only if
  // it is still open.
  CSelectMenu::ActivateIfOpen(remembered);
  for (CMenuWindow* w : s.open) SetNoCursor(w, false);
}

SelectMenuItem* CurrentItem(CSelectMenu* menu) {
  if (!CSelectMenu::Exists(menu) || menu->Count() < 1) return nullptr;
  return menu->GetItem(-1);
}

void AddMenuLine(CSelectMenu* menu, std::int32_t id, std::uint32_t flags, const char* text, std::uint32_t colour) {
  if (!menu) return;
  SelectMenuItem item;
  item.flags = flags;
  item.caption = const_cast<char*>(text);
  item.colour = colour;
  item.user = static_cast<std::uint32_t>(id);
  menu->AddItem(item);
}

std::int32_t MenuLineId(CSelectMenu* menu, std::intptr_t index) {
  const SelectMenuItem* item =
      CSelectMenu::Exists(menu) && index >= 0 && index < menu->Count() ? menu->GetItem(static_cast<std::int32_t>(index)) : nullptr;
  // -1 keeps a missing line apart from id 0, which FinishListWindow gives to its grey line.
  return item ? static_cast<std::int32_t>(item->user) : -1;
}

SelectMenuItem* ChoosableLine(CSelectMenu* menu, std::intptr_t index) {
  if (!CSelectMenu::Exists(menu) || index < 0 || index >= menu->Count()) return nullptr;
  SelectMenuItem* item = menu->GetItem(static_cast<std::int32_t>(index));
  return item && !(item->flags & 1u) ? item : nullptr;
}

// The caller's line count decides, not the menu's own. The grey line has flag 1, so ChoosableLine
// refuses it.
void FinishListWindow(CMenuWindow* window, std::int32_t lines, const char* noneText) {
  CSelectMenu* menu = window->CurrentMenu();
  if (lines == 0) AddMenuLine(menu, 0, 1, noneText, kMenuGrey);
  window->CreateBalloon(11, 25, 42, 4);
  if (menu) menu->Activate();
}

void DrawActiveAreaView(CMenuWindow* window) {
  if (window->areaView && CSelectMenu::Active() == window->CurrentMenu()) window->areaView->Draw();
}

void LeaveToParent(CMenuWindow* window) {
  // Clearing the pointer lets DestroyMenuWindow delete the view again without effect.
  delete window->areaView;
  window->areaView = nullptr;
  if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->SelectColumn(0);
}

CMenuWindow* OpenChildListWindow(CMenuWindow* parent, const char* name, const char* caption, std::int32_t x,
                                 std::int32_t width, std::int32_t height, MenuWindowHandler handler) {
  if (name)
    if (CMenuWindow* old = FindMenuWindow(name)) CloseMenuWindow(old);
  // Tested after the close above, which may have taken the parent with it; the new window then
  // opens without one.
  if (parent && !IsMenuWindowOpen(parent)) parent = nullptr;
  // No caller has to free the window: it is on the open list from here on and goes through
  // CloseMenuWindow.
  auto* w = new CMenuWindow(parent);
  if (name) w->name = name;
  MenuWindowLayout l;
  l.caption = caption;
  l.x = x, l.y = 5, l.width = width, l.height = height;
  l.handler = handler;
  l.user = w;
  l.menuFlags = kMenuPointerFollows;
  w->Open(l);
  // The layer is written into the column menus, so it can be set only after Open has created them.
  w->SetLayer(parent ? parent->ChildLayer() : 0);
  return w;
}
