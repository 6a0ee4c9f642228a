// The handler every column menu of a window runs first: the system menu's lockout, the
// pointer moving between columns, the ring keys, left and right across columns and ring
// windows, up and down with a wrap only on a fresh press, Tab, and the destruction report.
#include <cstdlib>

#include "core/process.h"
#include "dungeon/town/menu_window.h"
#include "dungeon/town/town_input.h"
#include "menu2/select_menu_state.h"

namespace {

bool IsColumnOf(const CMenuWindow* w, const CSelectMenu* menu) {
  for (const CSelectMenu* m : w->columnMenus)
    if (m && m == menu) return true;
  return false;
}

// The active menu belongs to this window or to a window of its ring.
bool ActiveInRing(CMenuWindow* w) {
  CSelectMenu* active = CSelectMenu::Active();
  if (!active) return false;
  CMenuWindow* r = w;
  // The limit of 64 steps ends the walk when the chain never leads back to this window.
  for (int guard = 0; r && guard < 64; ++guard) {
    if (IsColumnOf(r, active)) return true;
    r = r->next;
    if (r == w) break;
  }
  return false;
}

CSelectMenu* Column(CMenuWindow* w, std::int32_t i) {
  if (i < 0 || i >= static_cast<std::int32_t>(w->columnMenus.size())) return nullptr;
  CSelectMenu* m = w->columnMenus[static_cast<std::size_t>(i)];
  return CSelectMenu::Exists(m) ? m : nullptr;
}

void MoveTo(CSelectMenu* m, std::int32_t row) {
  // MoveCursor takes a distance, so going from row 2 to row 5 passes 3.
  if (m) m->MoveCursor(row - m->current);
}

bool ItemSkipped(CSelectMenu* m, std::int32_t row) {
  const SelectMenuItem* item = m && row >= 0 && row < m->Count() ? m->GetItem(row) : nullptr;
  // A row beyond the end counts as skipped, so sideways movement passes over columns that are too
  // short.
  return !item || (item->flags & kItemDisabled);
}

bool HasChoosable(CSelectMenu* m) {
  if (!m) return false;
  for (std::int32_t i = 0; i < m->Count(); ++i)
    if (!(m->GetItem(i)->flags & kItemDisabled)) return true;
  return false;
}

std::int32_t Pass(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* w) {
  return w->handler ? w->handler(menu, event, param, w) : 0;
}

std::int32_t Hover(CMenuWindow* w, CSelectMenu* menu, std::intptr_t param) {
  if (!ActiveInRing(w)) return Pass(menu, kEventHover, param, w);
  // The position is packed as x in the low and y in the high 16 bits. The signed cast keeps points
  // left of or above the origin negative: 0xFFFF is -1.
  const POINT p{static_cast<LONG>(static_cast<std::int16_t>(param & 0xFFFF)),
                static_cast<LONG>(static_cast<std::int16_t>((param >> 16) & 0xFFFF))};
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(w->columnMenus.size()); ++i) {
    CSelectMenu* c = Column(w, i);
    if (!c) continue;
    if (!PointIn(c->contentRect, p) && !PointIn(c->upArrowRect, p) && !PointIn(c->downArrowRect, p) &&
        !PointIn(c->thumbRect, p))
      continue;
    // The pointer is already over the active column, so nothing switches and the window's handler
    // gets the event.
    if (i == w->currentColumn && CSelectMenu::Active() == c) break;
    // Read before SelectColumn, whose activation may run handlers that delete menus; the new
    // column is checked again for the same reason.
    const std::int32_t row = menu->current;
    w->SelectColumn(i);
    if (!CSelectMenu::Exists(c)) return 1;
    MoveTo(c, row);
    c->flags &= ~0x2400u;
    return 1;
  }
  return Pass(menu, kEventHover, param, w);
}

std::int32_t Page(CMenuWindow* w, CSelectMenu* menu, int event, std::intptr_t param) {
  // Pad button 7 goes to the previous ring window and 6 to the next. Buttons 5 and 4 are
  // swallowed, and other page events go on to the window's handler.
  const bool seven = TownPadTriggered(7);
  if (seven && w->prev) {
    CSelectMenu::ActivateIfOpen(w->prev->CurrentMenu());
    return 1;
  }
  if (!seven && TownPadTriggered(6) && w->next) {
    CSelectMenu::ActivateIfOpen(w->next->CurrentMenu());
    return 1;
  }
  if (TownPadTriggered(5) || TownPadTriggered(4)) return 1;
  return Pass(menu, event, param, w);
}

std::int32_t Sideways(CMenuWindow* w, CSelectMenu* menu, int event) {
  // Only the active column of a window in a ring is handled here.
  if (CSelectMenu::Active() != w->CurrentMenu() || !w->next) return 0;
  const int step = event == kEventLeft ? -1 : 1;
  CMenuWindow* at = w;
  CSelectMenu* from = menu;
  for (int guard = 0; guard < 64; ++guard) {
    const std::int32_t last = static_cast<std::int32_t>(at->columnMenus.size()) - 1;
    const bool atEdge = step < 0 ? at->currentColumn <= 0 : at->currentColumn >= last;
    if (atEdge) {
      // The parameter 1 tells the handler that the move leaves the window, while 0 below means a
      // step between its columns. A non-zero answer stops the move.
      if (Pass(from, event, 1, at) != 0) return 1;
      CMenuWindow* neighbour = step < 0 ? at->prev : at->next;
      if (!neighbour || !IsMenuWindowOpen(neighbour)) return 0;
      // A single-column neighbour is just activated and keeps its own cursor row.
      if (neighbour->columnMenus.size() < 2) {
        CSelectMenu* entered = neighbour->CurrentMenu();
        CSelectMenu::ActivateIfOpen(entered);
        if (CSelectMenu::Exists(from)) from->flags |= kMenuMovedByKeys;
        if (CSelectMenu::Exists(entered)) entered->flags |= kMenuMovedByKeys;
        return 0;
      }
      CSelectMenu* previous = neighbour->CurrentMenu();
      const std::int32_t row = previous ? previous->current : 0;
      // Enters on the near side: going left into a window of three columns lands on column 2, at
      // the row its previously current column had.
      const std::int32_t target = step < 0 ? static_cast<std::int32_t>(neighbour->columnMenus.size()) - 1 : 0;
      neighbour->SelectColumn(target);
      CSelectMenu* column = Column(neighbour, target);
      MoveTo(column, row);
      if (HasChoosable(column)) {
        if (CSelectMenu::Exists(from)) from->flags |= kMenuMovedByKeys;
        column->flags |= kMenuMovedByKeys;
        return 0;
      }
      // Nothing can be chosen in the entered column, so the search goes on from this window in the
      // same direction.
      at = neighbour;
      from = column ? column : from;
      continue;
    }
    // Inside the window: past columns whose row at the cursor is skipped.
    const std::int32_t row = from ? from->current : 0;
    std::int32_t reached = at->currentColumn;
    bool stepped = false;
    // The loop stops at an edge column even if its row is skipped. From column 0 of four going
    // right, with the row skipped in 1 and 2, it ends on 3.
    do {
      reached += step;
      stepped = true;
    } while (reached > 0 && reached < last && ItemSkipped(Column(at, reached), row));
    if (!stepped) return 0;
    if (Pass(from, event, 0, at) != 0) return 1;
    at->SelectColumn(reached);
    CSelectMenu* column = Column(at, reached);
    MoveTo(column, row);
    if (HasChoosable(column)) {
      column->flags |= kMenuMovedByKeys;
      return 0;
    }
    from = column ? column : from;
  }
  return 0;
}

std::int32_t Vertical(CMenuWindow* w, CSelectMenu* menu, int event, std::intptr_t param) {
  const std::int32_t count = menu->Count();
  if (count < 1) return Pass(menu, event, param, w);
  const int step = event == kEventUp ? -1 : 1;
  const std::int32_t start = menu->current;
  std::int32_t i = start;
  bool wrapped = false;
  for (;;) {
    i += step;
    if (i < 0) i = count - 1, wrapped = true;
    if (i >= count) i = 0, wrapped = true;
    // Back at the start means that no other line can be chosen, so the window's handler decides.
    if (i == start) return Pass(menu, event, param, w);
    if (!(menu->GetItem(i)->flags & kItemDisabled)) break;
  }
  // An automatic height shows all lines. Otherwise a height of 95 with lines of 19 shows 5, and a
  // list of 8 lines then wraps only on a fresh press, while one of 4 also wraps on a held key.
  const std::int32_t linesShown = menu->lineHeight > 0 && menu->height != kMenuAuto ? menu->height / menu->lineHeight
                                                                                     : count;
  if (wrapped && count > linesShown) {
    const bool fresh = TownKeyTriggered(step < 0 ? kTownKeyUp : kTownKeyDown) || TownStickPushed(step);
    if (!fresh) return Pass(menu, event, param, w);
  }
  // Wrapping from the bottom brings the top of the list back into view before the cursor moves
  // there.
  if (wrapped && step > 0) menu->scroll = 0;
  MoveTo(menu, i);
  if (CSelectMenu::Exists(menu)) menu->flags |= kMenuMovedByKeys;
  return 1;
}

}  // namespace

std::int32_t MenuWindowHandlerEntry(CSelectMenu* menu, int event, std::intptr_t param, std::uint32_t user) {
  // Stands before the switch, so while the system menu is on top no event reaches a window's
  // handler, not even the destroy event.
  if (IsTopProcess("SystemMenu")) return 1;
  CMenuWindow* w = CMenuWindow::FromUserValue(user);
  if (!w) return 0;
  switch (event) {
    case kEventHover:
    case kEventHoverScroll:
      return Hover(w, menu, param);
    case kEventPageUp:
    case kEventPageDown:
      return Page(w, menu, event, param);
    case kEventLeft:
    case kEventRight:
      return Sideways(w, menu, event);
    case kEventUp:
    case kEventDown:
      return Vertical(w, menu, event, param);
    case kEventFrame:
      if (TownKeyTriggered(kTownKeyTab)) {
        CMenuWindow* other = TownShiftHeld() ? w->prev : w->next;
        if (other && IsMenuWindowOpen(other)) CSelectMenu::ActivateIfOpen(other->CurrentMenu());
        // Activating the other window may have deleted this menu, which must then not be passed
        // on.
        if (!CSelectMenu::Exists(menu)) return 0;
      }
      return Pass(menu, event, param, w);
    case kEventDestroy:
      // Of several columns only the current one reports, so the window's handler hears of the
      // destruction once: with column 1 current, the deletion of 0 and 2 returns 0 here.
      return menu == (w->currentColumn >= 0 && w->currentColumn < static_cast<std::int32_t>(w->columnMenus.size())
                          ? w->columnMenus[static_cast<std::size_t>(w->currentColumn)]
                          : nullptr)
                 ? Pass(menu, event, param, w)
                 : 0;
    default:
      return Pass(menu, event, param, w);
  }
}
