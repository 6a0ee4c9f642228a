/*
 * Lays out a grid of columns and rows, scrolls it and moves its cursor. Changes only set bits in
 * dirty; the work is done on demand, UpdateCursor calling UpdateView and UpdateView calling
 * UpdateLayout, with each one clearing its own bits. FLT_MIN marks a position or size that was not
 * given, and AutoSize replaces it from the captions and the screen. The wanted scroll, target_, is
 * kept apart from offset_, the rounded scroll that is shown. Callbacks run in the middle of these
 * steps, so they may find later stages still pending.
 */
#include "menu2/grid_menu.h"

#include <algorithm>
#include <cmath>

#include "core/timer.h"
#include "core/view.h"
#include "menu2/font_cache.h"
#include "menu2/render_scopes.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
float RoundHalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

float CaptionWidth(const FontPtr& font, const std::string& caption) {
  if (caption.empty() || !font) return 0;
  SIZE size{};
  font->MeasureText(&size, caption.c_str());
  return static_cast<float>(size.cx);
}

// The reference screen in the back buffer: menus that place themselves centre in it, and
// drawing is clipped to it.
CMenu2::SRect Screen() {
  const RECT& v = CurrentView().rect;
  return {static_cast<float>(v.left), static_cast<float>(v.top), static_cast<float>(v.right),
          static_cast<float>(v.bottom)};
}

}  // namespace

std::shared_ptr<CMenu2> CMenu2::CreateMenu(SPointF position, SPointF size, OnDecideFunc onDecide) {
  return std::shared_ptr<CMenu2>(new CMenu2(position, size, std::move(onDecide)));
}

std::shared_ptr<CMenu2> CMenu2::CreateDefaultMenu(OnDecideFunc onDecide) {
  // AutoSize compares with exactly this value, so 0 remains an ordinary position.
  return CreateMenu({FLT_MIN, FLT_MIN}, {FLT_MIN, FLT_MIN}, std::move(onDecide));
}

CMenu2::CMenu2(SPointF position, SPointF size, OnDecideFunc onDecide)
    : CWidget(position.x, position.y), OnDecide(std::move(onDecide)), w_(size.x), h_(size.y), items_(1) {
  // The menu's own font grows with the view like the base font (20 pixels at scale 1).
  fontHeight_ = static_cast<float>(std::max(1, static_cast<int>(20.0 * CurrentView().scale)));
  AddAdvancable(this);
  ItemDraw = &CMenu2Item::CDefaultDraw;
  ItemBalloon = &CMenu2Item::CDefaultBalloon;
  clock = [] { return GetElapsedTime(); };
  frame = std::make_shared<CStandardFrameAppearance>(0.0f, 0.0f);
  for (int b = 0; b < 2; ++b)
    bars[b] = std::make_shared<CStandardScrollBarAppearance>(0.0f, b, -2.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f);
  for (int a = 0; a < 4; ++a) {
    arrows[a] = std::make_shared<CStandardButtonAppearance>();
    arrows[a]->SetArrow(a);
  }
  // The size is zero until UpdateLayout passes on the cell size.
  cursor = std::make_shared<CStandardCursorAppearance>(0.0f, 0.0f);
}

CMenu2::~CMenu2() {
  // Called first, while the cells, the balloon and the font still exist for the handler to use.
  if (OnDestroy) OnDestroy(*this);
  items_.clear();
  rowHeaders_.clear();
  CloseBalloon();
  cursor.reset();
  font_.reset();
  RemoveAdvancable(this);
}

bool CMenu2::SetItemCount(unsigned n) {
  n = std::max(n, 1u);
  // The current column may not be cut off: with column 2 current, a count of 2 is refused. When
  // the row headers are current (-1), nothing is refused.
  if (current_ >= 0 && static_cast<unsigned>(current_) >= n) return false;
  if (n != items_.size()) {
    items_.resize(n);
    dirty |= kDirtyLayout;
  }
  return true;
}

std::vector<CMenu2Item>* CMenu2::GetCurrentCells() {
  // -1 selects the row headers, so the cell methods can fill them like a column.
  if (current_ == -1) return &rowHeaders_;
  if (current_ < 0 || current_ >= static_cast<int>(items_.size())) return nullptr;
  return &items_[current_].cells;
}

std::vector<CMenu2Item>::iterator CMenu2::CellsBegin() {
  // The caller can change cells through the iterator, for instance disable the one under the
  // cursor, so the cursor is checked again later. With no current column, both ends are default
  // iterators, which compare equal and give an empty loop.
  dirty |= kDirtyCursor;
  std::vector<CMenu2Item>* cells = GetCurrentCells();
  return cells ? cells->begin() : std::vector<CMenu2Item>::iterator();
}

std::vector<CMenu2Item>::iterator CMenu2::CellsEnd() {
  dirty |= kDirtyCursor;
  std::vector<CMenu2Item>* cells = GetCurrentCells();
  return cells ? cells->end() : std::vector<CMenu2Item>::iterator();
}

void CMenu2::AddCell(CMenu2Item cell) {
  std::vector<CMenu2Item>* cells = GetCurrentCells();
  if (!cells) return;
  // Growing the vector can move its cells, so pointers and iterators obtained earlier are no
  // longer valid.
  cells->push_back(std::move(cell));
  CloseBalloon();
  dirty |= 0x7010001;
}

CMenu2Item* CMenu2::GetItemHeader(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  // The caller may set a caption, and the layout depends on whether a header has one.
  dirty |= kDirtyLayout;
  return &items_[item].header;
}

// Column -1 addresses the row headers. Null is returned for a place without a cell, including a
// slot below the end of a short column.
CMenu2Item* CMenu2::GetCell(GridT c) {
  std::vector<CMenu2Item>* cells = nullptr;
  if (c.column == -1) cells = &rowHeaders_;
  else if (c.column >= 0 && c.column < static_cast<int>(items_.size())) cells = &items_[c.column].cells;
  if (!cells || c.row < 0 || c.row >= static_cast<int>(cells->size())) return nullptr;
  dirty |= kDirtyCursor;
  return &(*cells)[c.row];
}

int CMenu2::GetRowCount() const {
  std::size_t n = rowHeaders_.size();
  // The longest column sets the row count; shorter ones have empty slots below, which the cursor
  // may enter.
  for (const Item& i : items_) n = std::max(n, i.cells.size());
  return static_cast<int>(n);
}

void CMenu2::SetCellSize(float width, float height) {
  if (width == cellW_ && height == rowH_) return;
  cellW_ = width;
  rowH_ = height;
  dirty |= kDirtyLayout | kDirtyFrame;
}

void CMenu2::EnableWrap() {
  if (wrapRows) return;
  wrapRows = true;
  dirty |= kDirtyParts;
}

void CMenu2::SetSize(float w, float h) {
  w_ = w;
  h_ = h;
  dirty |= kDirtyLayout | kDirtyFrame;
}
void CMenu2::SetFont(FontPtr font) {
  // A LOGFONT height may be negative, so its size is taken without the sign. A null font or a
  // height of zero leaves the previous value.
  if (font && font->record.lfHeight != 0) fontHeight_ = static_cast<float>(std::abs(font->record.lfHeight));
  font_ = std::move(font);
  dirty |= kDirtyLayout | kDirtyFrame;
}
void CMenu2::SetRowHeaderWidth(float w) {
  rowHeaderW_ = w;
  dirty |= kDirtyLayout | kDirtyFrame;
}
void CMenu2::SetColumnHeaderHeight(float h) {
  colHeaderH_ = h;
  dirty |= kDirtyLayout | kDirtyFrame;
}

// Replaces only values that are still FLT_MIN, so a second call changes nothing. The order
// matters: the width adds the row header, the height adds the column header, and centring needs
// both. A font height of 20 gives lines of 24.
void CMenu2::AutoSize() {
  const float lineH = static_cast<float>(static_cast<int>(std::fabs(fontHeight_) * 1.2f + 0.5f));
  // The font is fetched only if captions have to be measured.
  const bool measuring = rowHeaderW_ == FLT_MIN || w_ == FLT_MIN;
  const FontPtr font = measuring ? GetMenuFont() : nullptr;
  if (rowHeaderW_ == FLT_MIN) {
    float widest = 0;
    for (const CMenu2Item& c : rowHeaders_) widest = std::max(widest, CaptionWidth(font, c.caption));
    rowHeaderW_ = widest;
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  if (colHeaderH_ == FLT_MIN) {
    colHeaderH_ = lineH;
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  if (w_ == FLT_MIN) {
    float widest = 0;
    for (const Item& i : items_) {
      if (!i.header.caption.empty()) widest = std::max(widest, CaptionWidth(font, i.header.caption));
      for (const CMenu2Item& c : i.cells) widest = std::max(widest, CaptionWidth(font, c.caption));
    }
    // Every column as wide as the widest caption, so that no column is cut off.
    const float columns = static_cast<float>(std::max<std::size_t>(items_.size(), 1));
    // A widest caption of 80.3 in three columns beside a row header of 60 gives 3 * 80 + 60 = 300.
    w_ = static_cast<float>(static_cast<int>(static_cast<int>(widest + 0.5f) * columns + rowHeaderW_));
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  if (h_ == FLT_MIN) {
    h_ = static_cast<float>(static_cast<int>(static_cast<int>(GetRowCount() * lineH + 0.5f) + colHeaderH_));
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  const SRect screen = Screen();
  if (x == FLT_MIN) {
    // A menu 300 wide on a screen from 0 to 640 starts at 170. The cast keeps it on a whole pixel.
    x = screen.left + static_cast<float>(static_cast<int>((screen.right - screen.left - w_) * 0.5f + 0.5f));
    dirty |= kDirtyPosition;
  }
  if (y == FLT_MIN) {
    y = screen.top + static_cast<float>(static_cast<int>((screen.bottom - screen.top - h_) * 0.5f + 0.5f));
    dirty |= kDirtyPosition;
  }
}

void CMenu2::UpdateLayout() {
  if (!(dirty & kDirtyLayout)) return;
  dirty &= ~kDirtyLayout;
  const int columns = static_cast<int>(items_.size()), rows = GetRowCount();
  bool changed = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  const float W = w_ == FLT_MIN ? 0 : w_, H = h_ == FLT_MIN ? 0 : h_;
  float rowHeaderW;
  float cellW;
  if (rowHeaderW_ > 0) {
    rowHeaderW = rowHeaderW_;
    // The given header width comes off first and the columns share the rest: 300 with a header of
    // 60 leaves 80 for each of three. The minimum of 1 keeps the later divisions by the cell width
    // finite.
    cellW = cellW_ > 0 ? cellW_ : std::max(1.0f, std::max(0.0f, W - rowHeaderW) / std::max(1, columns));
  } else {
    const bool any = std::any_of(rowHeaders_.begin(), rowHeaders_.end(),
                                 [](const CMenu2Item& c) { return !c.caption.empty(); });
    // With no header width given, row headers that have text count as one more column of equal
    // width: 400 over three columns gives 100 each. Without text they take no room.
    cellW = cellW_ > 0 ? cellW_ : std::max(1.0f, W / std::max(1, columns + (any ? 1 : 0)));
    rowHeaderW = any ? cellW : 0;
  }
  const float rowH = rowH_ > 0 ? rowH_ : static_cast<float>(static_cast<int>(std::fabs(fontHeight_) * 1.2f + 0.5f));
  const bool anyHeader =
      std::any_of(items_.begin(), items_.end(), [](const Item& i) { return !i.header.caption.empty(); });
  const float colHeaderH = colHeaderH_ > 0 ? colHeaderH_ : (anyHeader ? rowH : 0);
  changed = changed || cellW != cellWidth_ || rowH != rowHeight_;
  cellWidth_ = cellW;
  rowHeight_ = rowH;
  usedRowHeaderW_ = rowHeaderW;
  usedColHeaderH_ = colHeaderH;
  areaSize_ = {std::max(0.0f, W - rowHeaderW), std::max(0.0f, H - colHeaderH)};
  if (cursor) cursor->SetSize(cellW, rowH);
  // Never smaller than the visible area, so the scroll range content minus area cannot turn
  // negative.
  content_ = {std::max(areaSize_.x, std::max(1, columns) * cellW), std::max(areaSize_.y, std::max(1, rows) * rowH)};
  scrollH_ = content_.x > areaSize_.x;
  scrollV_ = content_.y > areaSize_.y;
  (void)changed;
  dirty |= 0x6000F30;
}

void CMenu2::UpdateView() {
  UpdateLayout();
  if (!(dirty & (kDirtyView | kDirtyPosition))) return;
  if (dirty & kDirtyPosition) dirty |= kDirtyParts | kDirtyFrame;
  // Cleared before ApplyScroll, which can set bits again and calls OnScroll; clearing afterwards
  // would lose those requests.
  dirty &= ~(kDirtyView | kDirtyPosition);
  // Forced, because a new layout can shrink the range or change the cell size while the target
  // itself stays the same.
  ApplyScroll(target_, true);
  // Rounding picks the first cell with at least about half of it in view: offset 130 over cells 80
  // wide gives column 2, because only 30 pixels of column 1 still show.
  const GridT first{std::min(columns_, static_cast<int>(offset_.x / cellWidth_ + 0.5f)),
                    std::min(rows_, static_cast<int>(offset_.y / rowHeight_ + 0.5f))};
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  // The screen position of the first visible cell's corner. In the example above it lies 160 - 130
  // = 30 pixels right of the area's left side.
  const SPointF origin{px + w_ - areaSize_.x - offset_.x + first.column * cellWidth_,
                       py + h_ - areaSize_.y - offset_.y + first.row * rowHeight_};
  area_ = {px + usedRowHeaderW_, py + usedColHeaderH_, px + w_, py + h_};
  const auto screen = [s = Screen()](SRect r) {
    return SRect{std::max(s.left, r.left), std::max(s.top, r.top), std::min(s.right, r.right), std::min(s.bottom, r.bottom)};
  };
  clips_[0] = screen(area_);
  clips_[1] = screen({px, origin.y, px + usedRowHeaderW_, py + h_});
  clips_[2] = screen({origin.x, py, px + w_, py + usedColHeaderH_});
  // The cursor's pixel position is worked out from these two values, so it is out of date once
  // either changes.
  if (!(first == firstVisible_) || !(origin == origin_)) dirty |= kDirtyCursor;
  firstVisible_ = first;
  origin_ = origin;
}

GridT CMenu2::GetVisibleCounts() {
  UpdateView();
  if (cellWidth_ == 0 || rowHeight_ == 0) return {1, 1};
  // Counts whole cells: a height of 200 with rows of 24 gives 8. At least 1 is returned even if no
  // cell fits, so the result can serve as a step.
  return {std::max(1, static_cast<int>(areaSize_.x / cellWidth_)), std::max(1, static_cast<int>(areaSize_.y / rowHeight_))};
}

CMenu2::SRect CMenu2::GetCellRect(GridT c) {
  UpdateView();
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  // Uses the shown offset, not the target, so the rectangle matches what is on the screen; cells
  // scrolled out of view get coordinates outside the area.
  const float left = px + w_ - areaSize_.x - offset_.x + c.column * cellWidth_;
  const float top = py + h_ - areaSize_.y - offset_.y + c.row * rowHeight_;
  return {left, top, left + cellWidth_, top + rowHeight_};
}

// ---- Cursor ----

bool CMenu2::SetCursor(GridT t, bool scroll) {
  UpdateView();
  // Without rows or columns the limit is still index 0, so the cursor stays a valid grid position.
  t.row = std::clamp(t.row, 0, std::max(rows_, 1) - 1);
  t.column = std::clamp(t.column, 0, std::max(columns_, 1) - 1);
  const CMenu2Item* cell = nullptr;
  if (t.column < static_cast<int>(items_.size()) && t.row < static_cast<int>(items_[t.column].cells.size()))
    cell = &items_[t.column].cells[t.row];
  if (cell && (cell->flags & kCellDisabled)) {
    // A disabled target is skipped along the axis of the move; only a pure column change searches
    // sideways. A cursor standing on a cell that has since been disabled counts as a downward
    // move.
    const bool alongRows = t.row != cursor_.row || t.column == cursor_.column;
    int& pos = alongRows ? t.row : t.column;
    const int bound = alongRows ? rows_ : columns_;
    int step = (alongRows ? t.row < cursor_.row : t.column < cursor_.column) ? -1 : 1;
    int turns = 0;
    for (;;) {
      pos += step;
      if (pos < 0 || pos >= bound) {
        // The first end met turns the search round, the second ends it. With five rows, the cursor
        // on 2 and rows 3 and 4 disabled, a move to 3 runs past 4, comes back to 2 and returns
        // false.
        if (++turns == 2) return false;
        step = -step;
        pos = step > 0 ? 0 : bound - 1;
      }
      const std::vector<CMenu2Item>& cells = items_[t.column].cells;
      if (t.row >= static_cast<int>(cells.size())) break;  // an empty slot is accepted
      if (!(cells[t.row].flags & kCellDisabled)) break;
    }
  }
  if (t == cursor_) return false;
  dirty |= kDirtyCursor;
  cursor_ = t;
  // The handler already sees the new cursor. Since cursor_ is read again for the scrolling, a move
  // made by the handler is followed.
  if (OnCursorMove) OnCursorMove(*this, cursor_);
  if (scroll) ScrollIntoView(cursor_);
  return true;
}

GridT CMenu2::GetCursor() {
  UpdateView();
  UpdateCursor();
  return cursor_;
}

bool CMenu2::Refused(GridT c) {
  UpdateView();
  // A negative index becomes huge as unsigned, so one comparison rejects both ends.
  if (static_cast<unsigned>(c.column) >= items_.size()) return true;
  if (static_cast<unsigned>(c.row) >= static_cast<unsigned>(std::max(rows_, 1))) return true;
  const std::vector<CMenu2Item>& cells = items_[c.column].cells;
  // A row past the end of this column is an empty slot and is not refused.
  return c.row < static_cast<int>(cells.size()) && (cells[c.row].flags & kCellDisabled);
}

bool CMenu2::MoveTo(GridT c, bool movePointer, bool keep) {
  if (Refused(c)) return false;
  if (keep) {
    const GridT before = cursor_;
    SetCursor(c, false);
    // Scrolls by as many cells as the cursor moved, so it keeps its place on the screen until the
    // scroll range ends.
    SetScroll({target_.x + (cursor_.column - before.column) * cellWidth_,
               target_.y + (cursor_.row - before.row) * rowHeight_});
  } else {
    SetCursor(c, false);
  }
  ScrollIntoView(cursor_);
  // Last, once the scroll is settled, because the pointer goes to where the cursor ends up. The
  // result is true even if the cursor was already on that cell.
  if (movePointer) MoveMouseToCursor(true, true);
  return true;
}

// Tries candidates until MoveTo accepts one. Refused cells leave the cursor untouched, so the
// candidates still lie on the same row or column; false means that no other cell on the path would
// take it.
bool CMenu2::MoveLinear(bool horizontal, int n, bool wrap, bool movePointer, bool keep) {
  UpdateView();
  if (n == 0) return false;
  const int count = horizontal ? columns_ : std::max(rows_, 1);
  const int at = horizontal ? cursor_.column : cursor_.row;
  auto cell = [&](int p) { return horizontal ? GridT{p, cursor_.row} : GridT{cursor_.column, p}; };
  auto tryAt = [&](int p) { return MoveTo(cell(p), movePointer, keep); };
  if (wrap) {
    if (n > 0) {
      // Overshooting does not carry over: from row 3 of five, a step of 3 goes on at row 0, not
      // row 1. The search stops just before the starting cell.
      for (int p = at + n; p < count; ++p)
        if (tryAt(p)) return true;
      for (int p = 0; p < at; ++p)
        if (tryAt(p)) return true;
    } else {
      for (int p = at + n; p >= 0; --p)
        if (tryAt(p)) return true;
      for (int p = count - 1; p > at; --p)
        if (tryAt(p)) return true;
    }
    return false;
  }
  if (n < 0) {  // toward lower indexes by -n
    const int unclamped = at + n;
    // The goal and the cells beyond it come first, then those back toward the cursor: from row 3
    // by -2 the order is 1, 0, 2. At row 0 only the starting cell is left, so the move fails.
    for (int p = std::max(0, unclamped); p >= 0; --p)
      if (p != at && tryAt(p)) return true;
    for (int p = std::max(0, unclamped) + 1; p < at; ++p)
      if (tryAt(p)) return true;
    return false;
  }
  const int unclamped = at + n;
  // The mirror image: from row 1 of five by 2 the order is 3, 4, 2, and from the last row the move
  // fails.
  for (int p = std::min(unclamped, count - 1); p <= count - 1; ++p)
    if (p != at && tryAt(p)) return true;
  for (int p = std::min(unclamped, count - 1) - 1; p > at; --p)
    if (tryAt(p)) return true;
  return false;
}

// Left and up are the same move with n negated, so a negative n goes the opposite way.
bool CMenu2::MoveLeft(int n, bool mp, bool keep) { return MoveLinear(true, -n, false, mp, keep); }
bool CMenu2::MoveRight(int n, bool mp, bool keep) { return MoveLinear(true, n, false, mp, keep); }
bool CMenu2::MoveUp(int n, bool mp, bool keep) { return MoveLinear(false, -n, false, mp, keep); }
bool CMenu2::MoveDown(int n, bool mp, bool keep) { return MoveLinear(false, n, false, mp, keep); }
bool CMenu2::MoveLeftWrap(int n, bool mp, bool keep) { return MoveLinear(true, -n, wrapColumns, mp, keep); }
bool CMenu2::MoveRightWrap(int n, bool mp, bool keep) { return MoveLinear(true, n, wrapColumns, mp, keep); }
bool CMenu2::MoveUpWrap(int n, bool mp, bool keep) { return MoveLinear(false, -n, wrapRows, mp, keep); }
bool CMenu2::MoveDownWrap(int n, bool mp, bool keep) { return MoveLinear(false, n, wrapRows, mp, keep); }

bool CMenu2::MoveColumns(int n, bool keep, bool allowWrap, bool mp) {
  const bool wrap = allowWrap && wrapRows;
  if (n < 0) return wrap ? MoveLeftWrap(-n, mp, keep) : MoveLeft(-n, mp, keep);
  return wrap ? MoveRightWrap(n, mp, keep) : MoveRight(n, mp, keep);
}

bool CMenu2::MoveRows(int n, bool keep, bool allowWrap, bool mp) {
  const bool wrap = allowWrap && wrapRows;
  if (n < 0) return wrap ? MoveUpWrap(-n, mp, keep) : MoveUp(-n, mp, keep);
  return wrap ? MoveDownWrap(n, mp, keep) : MoveDown(n, mp, keep);
}

void CMenu2::ScrollIntoView(GridT c) {
  // Asked for first, since it brings area_ and the offset up to date before they are compared.
  const SRect r = GetCellRect(c);
  SPointF t = target_;
  // Up to one pixel of overhang is accepted, which leaves room for the rounding of the shown
  // offset. A cell ending at 340 in an area ending at 300 adds 40 to the target. The left and top
  // sides are tested first, so they win for a cell larger than the area.
  if (area_.left - r.left > 1) t.x -= area_.left - r.left;
  else if (r.right - area_.right > 1) t.x += r.right - area_.right;
  if (area_.top - r.top > 1) t.y -= area_.top - r.top;
  else if (r.bottom - area_.bottom > 1) t.y += r.bottom - area_.bottom;
  SetScroll(t);
}

bool CMenu2::SetScroll(SPointF t) {
  // Clamping needs the current content and area sizes. UpdateView is not used here because it
  // calls ApplyScroll itself.
  UpdateLayout();
  return ApplyScroll(t, false);
}

bool CMenu2::ApplyScroll(SPointF t, bool force) {
  t.y = scrollV_ ? std::clamp(t.y, 0.0f, content_.y - areaSize_.y) : 0.0f;
  t.x = scrollH_ ? std::clamp(t.x, 0.0f, content_.x - areaSize_.x) : 0.0f;
  if (t == target_ && !force) return false;
  // The target keeps the unrounded scroll so that small steps add up. With snapping and rows of
  // 24, a target of 10 still shows 0, while 20 shows 24.
  target_ = t;
  SPointF shown;
  if (snap && cellWidth_ > 0 && rowHeight_ > 0) {
    shown = {RoundHalfAway(t.x / cellWidth_) * cellWidth_, RoundHalfAway(t.y / rowHeight_) * rowHeight_};
  } else {
    shown = {RoundHalfAway(t.x), RoundHalfAway(t.y)};
  }
  if (!(shown == offset_)) {
    offset_ = shown;
    dirty |= 0x6000F30;
    // The cells have moved under a pointer that may be resting, so what lies beneath it can be
    // different now.
    GetWidgets().RequestPointerMove();
  }
  // Reported even when rounding left the shown offset as it was, and also on a forced call that
  // changed neither value.
  if (OnScroll) OnScroll(*this, target_, offset_);
  return true;
}

void CMenu2::UpdateCursor() {
  if (!(dirty & kDirtyCursor)) return;
  // Setting the cursor to its own place clamps it after the grid has shrunk and moves it off a
  // cell that is now disabled.
  SetCursor(cursor_, false);
  // A handler called by SetCursor may have scrolled or changed cells, so the view is brought up to
  // date before the pixel is computed. The bit is cleared only afterwards, because UpdateView can
  // set it too.
  UpdateView();
  dirty &= ~kDirtyCursor;
  const SPointF pixel{(cursor_.column - firstVisible_.column) * cellWidth_ + origin_.x,
                      (cursor_.row - firstVisible_.row) * rowHeight_ + origin_.y};
  // The pulse starts again at full strength whenever the pixel changes, so scrolling restarts it
  // as well as a cursor move.
  if (!(pixel == cursorPixel_) && cursor) cursor->Restart();
  cursorPixel_ = pixel;
  if (cursor) {
    cursor->SetState(State());
    // Only state 0 pulses; the other states are drawn with a constant alpha.
    cursor->SetSteady(State() != 0);
  }
  const CMenu2Item* cell = nullptr;
  if (cursor_.column < static_cast<int>(items_.size()) && cursor_.row < static_cast<int>(items_[cursor_.column].cells.size()))
    cell = &items_[cursor_.column].cells[cursor_.row];
  // An empty slot has no cell and so no flag that could hide the cursor there.
  cursorVisible_ = showCursor && !(cell && (cell->flags & kCellNoCursor));
}

void CMenu2::Advance(double dt) {
  if (OnAdvance) OnAdvance(*this, dt);
}

}  // namespace menu2
