#include "menu2/grid_menu.h"

#include <algorithm>
#include <cmath>

#include "menu2/font_cache.h"
#include "menu2/render_scopes.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {

constexpr float kScreenW = 1024, kScreenH = 576;

float RoundHalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

float CaptionWidth(const std::string& caption) {
  if (caption.empty()) return 0;
  FontPtr font = GetFont(20, 1, false, 1);
  if (!font) return 0;
  SIZE size{};
  font->MeasureText(&size, caption.c_str());
  return static_cast<float>(size.cx);
}

}  // namespace

std::shared_ptr<CMenu2> CMenu2::CreateMenu(SPointF position, SPointF size, OnDecideFunc onDecide) {
  return std::shared_ptr<CMenu2>(new CMenu2(position, size, std::move(onDecide)));
}

std::shared_ptr<CMenu2> CMenu2::CreateDefaultMenu(OnDecideFunc onDecide) {
  return CreateMenu({FLT_MIN, FLT_MIN}, {FLT_MIN, FLT_MIN}, std::move(onDecide));
}

CMenu2::CMenu2(SPointF position, SPointF size, OnDecideFunc onDecide)
    : CWidget(position.x, position.y), OnDecide(std::move(onDecide)), w_(size.x), h_(size.y), items_(1) {
  AddAdvancable(this);
}

CMenu2::~CMenu2() {
  if (OnDestroy) OnDestroy(*this);
  items_.clear();
  rowHeaders_.clear();
  RemoveAdvancable(this);
}

bool CMenu2::SetItemCount(unsigned n) {
  n = std::max(n, 1u);
  if (current_ >= 0 && static_cast<unsigned>(current_) >= n) return false;
  if (n != items_.size()) {
    items_.resize(n);
    dirty |= kDirtyLayout;
  }
  return true;
}

std::vector<CMenu2Item>* CMenu2::GetCurrentCells() {
  if (current_ == -1) return &rowHeaders_;
  if (current_ < 0 || current_ >= static_cast<int>(items_.size())) return nullptr;
  return &items_[current_].cells;
}

void CMenu2::AddCell(CMenu2Item cell) {
  std::vector<CMenu2Item>* cells = GetCurrentCells();
  if (!cells) return;
  cells->push_back(std::move(cell));
  dirty |= 0x7010001;
}

CMenu2Item* CMenu2::GetItemHeader(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return nullptr;
  dirty |= kDirtyLayout;
  return &items_[item].header;
}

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
void CMenu2::SetRowHeaderWidth(float w) {
  rowHeaderW_ = w;
  dirty |= kDirtyLayout | kDirtyFrame;
}
void CMenu2::SetColumnHeaderHeight(float h) {
  colHeaderH_ = h;
  dirty |= kDirtyLayout | kDirtyFrame;
}

void CMenu2::AutoSize() {
  const float lineH = static_cast<float>(static_cast<int>(std::fabs(fontHeight_) * 1.2f + 0.5f));
  if (rowHeaderW_ == FLT_MIN) {
    float widest = 0;
    for (const CMenu2Item& c : rowHeaders_) widest = std::max(widest, CaptionWidth(c.caption));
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
      if (!i.header.caption.empty()) widest = std::max(widest, CaptionWidth(i.header.caption));
      for (const CMenu2Item& c : i.cells) widest = std::max(widest, CaptionWidth(c.caption));
    }
    // Every column as wide as the widest caption, so that no column is cut off.
    const float columns = static_cast<float>(std::max<std::size_t>(items_.size(), 1));
    w_ = static_cast<float>(static_cast<int>(static_cast<int>(widest + 0.5f) * columns + rowHeaderW_));
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  if (h_ == FLT_MIN) {
    h_ = static_cast<float>(static_cast<int>(static_cast<int>(GetRowCount() * lineH + 0.5f) + colHeaderH_));
    dirty |= kDirtyLayout | kDirtyFrame;
  }
  if (x == FLT_MIN) {
    x = static_cast<float>(static_cast<int>((kScreenW - w_) * 0.5f + 0.5f));
    dirty |= kDirtyPosition;
  }
  if (y == FLT_MIN) {
    y = static_cast<float>(static_cast<int>((kScreenH - h_) * 0.5f + 0.5f));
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
    cellW = cellW_ > 0 ? cellW_ : std::max(1.0f, std::max(0.0f, W - rowHeaderW) / std::max(1, columns));
  } else {
    const bool any = std::any_of(rowHeaders_.begin(), rowHeaders_.end(),
                                 [](const CMenu2Item& c) { return !c.caption.empty(); });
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
  content_ = {std::max(areaSize_.x, std::max(1, columns) * cellW), std::max(areaSize_.y, std::max(1, rows) * rowH)};
  scrollH_ = content_.x > areaSize_.x;
  scrollV_ = content_.y > areaSize_.y;
  (void)changed;
  dirty |= 0x6000F30;
}

void CMenu2::UpdateView() {
  UpdateLayout();
  if (!(dirty & (kDirtyView | kDirtyPosition))) return;
  if (dirty & kDirtyPosition) dirty |= kDirtyParts;
  dirty &= ~(kDirtyView | kDirtyPosition);
  ApplyScroll(target_, true);
  const GridT first{std::min(columns_, static_cast<int>(offset_.x / cellWidth_ + 0.5f)),
                    std::min(rows_, static_cast<int>(offset_.y / rowHeight_ + 0.5f))};
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  const SPointF origin{px + w_ - areaSize_.x - offset_.x + first.column * cellWidth_,
                       py + h_ - areaSize_.y - offset_.y + first.row * rowHeight_};
  area_ = {px + usedRowHeaderW_, py + usedColHeaderH_, px + w_, py + h_};
  if (!(first == firstVisible_) || !(origin == origin_)) dirty |= kDirtyCursor;
  firstVisible_ = first;
  origin_ = origin;
}

GridT CMenu2::GetVisibleCounts() {
  UpdateView();
  if (cellWidth_ == 0 || rowHeight_ == 0) return {1, 1};
  return {std::max(1, static_cast<int>(areaSize_.x / cellWidth_)), std::max(1, static_cast<int>(areaSize_.y / rowHeight_))};
}

CMenu2::SRect CMenu2::GetCellRect(GridT c) {
  UpdateView();
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  const float left = px + w_ - areaSize_.x - offset_.x + c.column * cellWidth_;
  const float top = py + h_ - areaSize_.y - offset_.y + c.row * rowHeight_;
  return {left, top, left + cellWidth_, top + rowHeight_};
}

// ---- Cursor ----

bool CMenu2::SetCursor(GridT t, bool scroll) {
  UpdateView();
  t.row = std::clamp(t.row, 0, std::max(rows_, 1) - 1);
  t.column = std::clamp(t.column, 0, std::max(columns_, 1) - 1);
  const CMenu2Item* cell = nullptr;
  if (t.column < static_cast<int>(items_.size()) && t.row < static_cast<int>(items_[t.column].cells.size()))
    cell = &items_[t.column].cells[t.row];
  if (cell && (cell->flags & kCellDisabled)) {
    const bool alongRows = t.row != cursor_.row || t.column == cursor_.column;
    int& pos = alongRows ? t.row : t.column;
    const int bound = alongRows ? rows_ : columns_;
    int step = (alongRows ? t.row < cursor_.row : t.column < cursor_.column) ? -1 : 1;
    int turns = 0;
    for (;;) {
      pos += step;
      if (pos < 0 || pos >= bound) {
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
  if (static_cast<unsigned>(c.column) >= items_.size()) return true;
  if (static_cast<unsigned>(c.row) >= static_cast<unsigned>(std::max(rows_, 1))) return true;
  const std::vector<CMenu2Item>& cells = items_[c.column].cells;
  return c.row < static_cast<int>(cells.size()) && (cells[c.row].flags & kCellDisabled);
}

bool CMenu2::MoveTo(GridT c, bool movePointer, bool keep) {
  if (Refused(c)) return false;
  if (keep) {
    const GridT before = cursor_;
    SetCursor(c, false);
    SetScroll({target_.x + (cursor_.column - before.column) * cellWidth_,
               target_.y + (cursor_.row - before.row) * rowHeight_});
  } else {
    SetCursor(c, false);
  }
  ScrollIntoView(cursor_);
  if (movePointer) RequestPointerPlacement();
  return true;
}

bool CMenu2::MoveLinear(bool horizontal, int n, bool wrap, bool movePointer, bool keep) {
  UpdateView();
  if (n == 0) return false;
  const int count = horizontal ? columns_ : std::max(rows_, 1);
  const int at = horizontal ? cursor_.column : cursor_.row;
  auto cell = [&](int p) { return horizontal ? GridT{p, cursor_.row} : GridT{cursor_.column, p}; };
  auto tryAt = [&](int p) { return MoveTo(cell(p), movePointer, keep); };
  if (wrap) {
    if (n > 0) {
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
    for (int p = std::max(0, unclamped); p >= 0; --p)
      if (p != at && tryAt(p)) return true;
    for (int p = std::max(0, unclamped) + 1; p < at; ++p)
      if (tryAt(p)) return true;
    return false;
  }
  const int unclamped = at + n;
  for (int p = std::min(unclamped, count - 1); p <= count - 1; ++p)
    if (p != at && tryAt(p)) return true;
  for (int p = std::min(unclamped, count - 1) - 1; p > at; --p)
    if (tryAt(p)) return true;
  return false;
}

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
  const SRect r = GetCellRect(c);
  SPointF t = target_;
  if (area_.left - r.left > 1) t.x -= area_.left - r.left;
  else if (r.right - area_.right > 1) t.x += r.right - area_.right;
  if (area_.top - r.top > 1) t.y -= area_.top - r.top;
  else if (r.bottom - area_.bottom > 1) t.y += r.bottom - area_.bottom;
  SetScroll(t);
}

bool CMenu2::SetScroll(SPointF t) {
  UpdateLayout();
  return ApplyScroll(t, false);
}

bool CMenu2::ApplyScroll(SPointF t, bool force) {
  t.y = scrollV_ ? std::clamp(t.y, 0.0f, content_.y - areaSize_.y) : 0.0f;
  t.x = scrollH_ ? std::clamp(t.x, 0.0f, content_.x - areaSize_.x) : 0.0f;
  if (t == target_ && !force) return false;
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
    GetWidgets().RequestPointerMove();
  }
  if (OnScroll) OnScroll(*this, target_, offset_);
  return true;
}

void CMenu2::UpdateCursor() {
  if (!(dirty & kDirtyCursor)) return;
  SetCursor(cursor_, false);
  UpdateView();
  dirty &= ~kDirtyCursor;
  cursorPixel_ = {(cursor_.column - firstVisible_.column) * cellWidth_ + origin_.x,
                  (cursor_.row - firstVisible_.row) * rowHeight_ + origin_.y};
  const CMenu2Item* cell = nullptr;
  if (cursor_.column < static_cast<int>(items_.size()) && cursor_.row < static_cast<int>(items_[cursor_.column].cells.size()))
    cell = &items_[cursor_.column].cells[cursor_.row];
  cursorVisible_ = showCursor && !(cell && (cell->flags & kCellNoCursor));
}

void CMenu2::Advance(double dt) {
  if (OnAdvance) OnAdvance(*this, dt);
}

}  // namespace menu2

namespace menu2 {

// ---- Input: keys, wheel and buttons act on the cursor; decide and cancel report ----

GridT CMenu2::HitCell(std::int32_t px, std::int32_t py) {
  UpdateView();
  const float fx = static_cast<float>(px), fy = static_cast<float>(py);
  if (px == kNoPointer || fx < area_.left || fx >= area_.right || fy < area_.top || fy >= area_.bottom ||
      cellWidth_ <= 0 || rowHeight_ <= 0)
    return {-1, 0};
  const GridT c{firstVisible_.column + static_cast<int>((fx - origin_.x) / cellWidth_),
                firstVisible_.row + static_cast<int>((fy - origin_.y) / rowHeight_)};
  if (c.column < 0 || c.row < 0 || c.column >= columns_ || c.row >= rows_) return {-1, 0};
  return c;
}

std::uint32_t CMenu2::PointerMove(const InputEvent& e, std::uint32_t flags) {
  if (flags & kDispatchHandled) {
    pressed_ = false;
    return flags;
  }
  const GridT hit = HitCell(e.x, e.y);
  const bool synthesised = (e.flags & kEventSynthesised) != 0;
  if (pressed_ && !synthesised) return hit == pressCell_ ? flags | kDispatchOverItem : flags | kDispatchHandled;
  if (hit.column < 0) return flags;
  const CMenu2Item* cell = GetCell(hit);
  if (cell && (cell->flags & kCellDisabled)) return flags;
  if (!synthesised) SetCursor(hit, true);
  if (!cell || (cell->flags & kCellNoHoverShape)) return flags;
  return flags | kDispatchOverItem;
}

std::uint32_t CMenu2::Input(const InputEvent& e, std::uint32_t flags) {
  if (e.id == Input_MouseMove) return PointerMove(e, flags);
  if (flags & kDispatchHandled) {
    pressed_ = false;
    return flags | 3;
  }
  const bool press = (e.flags & kEventPressed) != 0, repeat = (e.flags & kEventRepeat) != 0;
  int id = e.id;
  if (id == Input_MouseLeft || id == Input_MouseRight) {
    const GridT hit = HitCell(e.x, e.y);
    if (press) {
      if (pressed_ && (pressButton_ != id || !(pressCell_ == hit))) pressed_ = false;
      if (!pressed_ && !repeat) {
        pressed_ = true;
        pressButton_ = id;
        pressCell_ = hit;
      }
      return flags | 3;
    }
    const bool left = id == Input_MouseLeft;
    bool counts = left ? decideWithoutCell : cancelWithoutCell;
    if (!counts && pressed_ && pressButton_ == id && hit == pressCell_ && hit.column >= 0) {
      UpdateView();
      counts = hit == cursor_ && GetCell(hit) != nullptr;
    }
    pressed_ = false;
    if (!counts) return flags | 3;
    id = left ? Input_Decide : Input_Cancel;
  } else {
    if (!press) return flags;
    if (repeat && !(id >= Input_Up && id <= Input_EndColumn)) return flags | 3;
  }
  if (items_.size() <= 1) {
    if (id == Input_Left || id == Input_PageLeft) id = Input_PageUp;
    else if (id == Input_Right || id == Input_PageRight) id = Input_PageDown;
    else if (id == Input_HomeColumn) id = Input_Home;
    else if (id == Input_EndColumn) id = Input_End;
  }
  if (id == Input_WheelUp) id = Input_Up;
  if (id == Input_WheelDown) id = Input_Down;
  std::shared_ptr<CWidget> keep = weak_from_this().lock();  // a callback may release the menu
  const bool wrap = !repeat && wrapRows;
  const GridT visible = GetVisibleCounts();
  switch (id) {
    case Input_Up: wrap ? MoveUpWrap(1, true, false) : MoveUp(1, true, false); break;
    case Input_Down: wrap ? MoveDownWrap(1, true, false) : MoveDown(1, true, false); break;
    case Input_Left: wrap ? MoveLeftWrap(1, true, false) : MoveLeft(1, true, false); break;
    case Input_Right: wrap ? MoveRightWrap(1, true, false) : MoveRight(1, true, false); break;
    case Input_PageUp: MoveRows(-visible.row, true, false, true); break;
    case Input_PageDown: MoveRows(visible.row, true, false, true); break;
    case Input_PageLeft: MoveColumns(-visible.column, true, false, true); break;
    case Input_PageRight: MoveColumns(visible.column, true, false, true); break;
    case Input_Home: MoveRows(-GetRowCount(), true, false, true); break;
    case Input_End: MoveRows(GetRowCount(), true, false, true); break;
    case Input_HomeColumn: MoveColumns(-static_cast<int>(items_.size()), true, false, true); break;
    case Input_EndColumn: MoveColumns(static_cast<int>(items_.size()), true, false, true); break;
    case Input_PrevWidget: GetWidgets().FocusPrevious(this); break;
    case Input_NextWidget: GetWidgets().FocusNext(this); break;
    case Input_Decide:
    case Input_Cancel: {
      const bool decided = id == Input_Decide;
      if (!OnDecide) break;
      const CMenu2Item* cell = GetCell(cursor_);
      const GridT at = cursor_;
      const bool none = cell && (cell->flags & (decided ? kCellDecideNoCell : kCellCancelNoCell));
      const bool withoutCell = decided ? decideWithoutCell : cancelWithoutCell;
      OnDecide(*this, decided, (none || withoutCell) ? nullptr : &at);
      break;
    }
    default: break;
  }
  return flags | 3;
}

// ---- Drawing: the captions of the visible cells, clipped to the item area ----

void CMenu2::Draw() {
  AutoSize();
  UpdateView();
  UpdateCursor();
  FontPtr font = GetFont(static_cast<int>(fontHeight_), 1, false, 1);
  IDirect3DDevice9* d = ScopeDevice();
  if (!font || !d) return;
  const int state = inTopGroup ? (GetWidgets().Focused() == this ? 0 : 1) : 2;
  CRenderStateGuard scissor(D3DRS_SCISSORTESTENABLE, TRUE);
  RECT saved{};
  const bool haveRect = SUCCEEDED(d->GetScissorRect(&saved));
  const RECT clip{std::max<LONG>(0, static_cast<LONG>(area_.left)), std::max<LONG>(0, static_cast<LONG>(area_.top)),
                  std::min<LONG>(1024, static_cast<LONG>(area_.right)), std::min<LONG>(576, static_cast<LONG>(area_.bottom))};
  d->SetScissorRect(&clip);
  for (int c = firstVisible_.column; c < columns_; ++c) {
    const float cx = origin_.x + (c - firstVisible_.column) * cellWidth_;
    if (cx >= area_.right - 1) break;
    const std::vector<CMenu2Item>& cells = items_[c].cells;
    for (int r = firstVisible_.row; r < static_cast<int>(cells.size()); ++r) {
      const float cy = origin_.y + (r - firstVisible_.row) * rowHeight_;
      if (cy >= area_.bottom - 1) break;
      const CMenu2Item& cell = cells[r];
      font->colour = cell.colours[state];
      const bool isCursor = cursorVisible_ && c == cursor_.column && r == cursor_.row;
      if (isCursor) font->colour = 0xFFFFFF00u;
      SIZE size{};
      font->MeasureText(&size, cell.caption.c_str());
      float ox = 0;
      if (cell.flags & kCellCentre) ox = (cellWidth_ - size.cx) * 0.5f;
      else if (cell.flags & kCellRight) ox = cellWidth_ - size.cx;
      const float oy = (rowHeight_ - size.cy) * 0.5f;
      D3DFont::DrawAt(font.get(), static_cast<int>(cx + ox + 0.5f), static_cast<int>(cy + oy + 0.5f), cell.caption.c_str());
    }
  }
  if (haveRect) d->SetScissorRect(&saved);
}

}  // namespace menu2
