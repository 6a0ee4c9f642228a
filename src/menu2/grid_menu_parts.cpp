// The grid menu's scroll parts and pointer: where the bars and arrows go and whether they
// show, what a point hits, the decide report, the cell balloons, group and focus changes,
// and the pointer placed on the cursor cell.
#include <algorithm>
#include <cmath>

#include "core/cursor.h"
#include "core/settings.h"
#include "menu2/frame_definition.h"
#include "menu2/grid_menu.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {

// Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. A plain floor(v + 0.5)
// would turn -2.5 into -2.
float GridMenuPartsRoundHalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

}  // namespace

// Focus counts only in the top group; a back group gives 2 whatever `focused` says. The number
// also picks the cell's colour in CDefaultDraw.
int CMenu2::State() const { return inTopGroup ? (focused ? 0 : 1) : 2; }

// The font is made on first use and kept, so a new fontHeight_ has an effect only once font_ is
// empty again.
FontPtr CMenu2::GetMenuFont() {
  if (!font_) font_ = GetFont(static_cast<int>(fontHeight_), 1, false, 1);
  return font_;
}

SDrawContext CMenu2::PartContext(int part) const {
  // Arrow pictures are centred on their place; bars hang from it. Both are drawn at the
  // frame's scale, as the frame around them.
  return SDrawContext(partPos_[part].x, partPos_[part].y, frameScale_);
}

// The view and cursor are brought up to date first, because the offsets and sizes read below
// depend on them. The frame flag is handled before the parts flag, since a changed frame scale
// raises the latter.
void CMenu2::UpdateParts() {
  UpdateView();
  UpdateCursor();
  // FLT_MIN marks a coordinate that was not set and counts as 0.
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  if (dirty & kDirtyFrame) {
    dirty &= ~kDirtyFrame;
    if (showFrame && frame) {
      frame->SetSize(w_, h_);
      framePos_ = {GridMenuPartsRoundHalfAway(px), GridMenuPartsRoundHalfAway(py)};
      // Bars and arrows are placed and drawn at the frame's scale, so a new scale must reach the
      // parts pass below in this same call.
      if (frame->Scale() != frameScale_) dirty |= kDirtyParts;
      frameScale_ = frame->Scale();
    } else {
      frameScale_ = 1;
    }
  }
  if (!(dirty & kDirtyParts)) return;
  dirty &= ~kDirtyParts;
  bool hasCells = false;
  for (const Item& i : items_) hasCells |= !i.cells.empty();
  hasCells = hasCells && areaSize_.y > 0;
  // Two or more items are enough for horizontal parts, even when none of them has cells.
  const bool horizontal = areaSize_.x > 0 && (hasCells || items_.size() >= 2);
  partVisible_[0] = showScrollBars && hasCells && scrollV_;
  partVisible_[1] = showScrollBars && horizontal && scrollH_;
  const bool arrowsShown = showArrows && inTopGroup;
  // An arrow needs at least one whole pixel left to scroll. With content 300, area 200 and offset
  // 99.5, the remaining 0.5 hides the down arrow.
  bool up = arrowsShown && hasCells && scrollV_ && offset_.y >= 1;
  bool down = arrowsShown && hasCells && scrollV_ && content_.y - areaSize_.y - offset_.y >= 1;
  bool left = arrowsShown && horizontal && scrollH_ && offset_.x >= 1;
  bool right = arrowsShown && horizontal && scrollH_ && content_.x - areaSize_.x - offset_.x >= 1;
  // With wrapping there is always somewhere to go, so one visible arrow brings its opposite with
  // it.
  if (wrapColumns && (left || right)) left = right = true;
  if (wrapRows && (up || down)) up = down = true;
  // Slots 0 and 1 are the vertical and horizontal bars; 2 to 5 are up, left, down and right, the
  // order of arrows[] shifted by two. HitTest relies on this.
  partVisible_[2] = up, partVisible_[3] = left, partVisible_[4] = down, partVisible_[5] = right;

  const SFrameDefinition& def = FrameDefinition();
  const float s = showFrame && frame ? frame->Scale() : 1;
  // The bars' thickness as drawn.
  const float vt = bars[0]->Thickness() * frameScale_, ht = bars[1]->Thickness() * frameScale_;
  if (partVisible_[0]) {
    CStandardScrollBarAppearance& bar = *bars[0];
    // The length is handed over before scaling: an area of 200, a drawn thickness of 20 and a
    // scale of 2 give 90.
    bar.SetLength(static_cast<float>(static_cast<int>((areaSize_.y - vt) / frameScale_)));
    bar.SetRange1000();
    // The page is the visible share of the content, so 200 of 800 gives 0.25.
    bar.SetPage(content_.y > 0 ? areaSize_.y / content_.y : 1);
    const float range = content_.y - areaSize_.y;
    // The position runs from 0 to 1000 over the scrollable distance: content 800, area 200 and
    // offset 150 give 150 * 1000 / 600 = 250. Content that fits has no distance to divide by and
    // gives 0.
    bar.SetPosition(range > 0 ? static_cast<int>(offset_.y * 1000 / range) : 0);
    float bx = def.scrollBarX * s + w_ + vt;
    // Mirrors the place about the menu's middle: with w_ 300, a place of 321 becomes -21, as far
    // outside the left edge as it was outside the right.
    if (barsLeft) bx = w_ - bx;
    // The bar was made one thickness shorter than the area, so starting half a thickness down
    // centres it beside the cells, below the column headers.
    partPos_[0] = {GridMenuPartsRoundHalfAway(px + bx), GridMenuPartsRoundHalfAway(py + def.scrollBarY * s + usedColHeaderH_ + vt / 2)};
  }
  if (partVisible_[1]) {
    CStandardScrollBarAppearance& bar = *bars[1];
    bar.SetLength(static_cast<float>(static_cast<int>((areaSize_.x - ht) / frameScale_)));
    bar.SetRange1000();
    bar.SetPage(content_.x > 0 ? areaSize_.x / content_.x : 1);
    const float range = content_.x - areaSize_.x;
    bar.SetPosition(range > 0 ? static_cast<int>(offset_.x * 1000 / range) : 0);
    // The frame's two bar offsets swap axes here: scrollBarX is the distance outward from the edge
    // and scrollBarY the shift along it, for both bars.
    float by = def.scrollBarX * s + h_ + ht;
    if (barsTop) by = h_ - by;
    partPos_[1] = {GridMenuPartsRoundHalfAway(px + def.scrollBarY * s + usedRowHeaderW_ + ht / 2), GridMenuPartsRoundHalfAway(py + by)};
  }
  const float halfW = static_cast<float>(static_cast<int>(w_ / 2)), halfH = static_cast<float>(static_cast<int>(h_ / 2));
  // A visible vertical bar shifts the left and right arrows by half its thickness, and a visible
  // horizontal bar shifts the down arrow. The up arrow does not move.
  const float halfV = partVisible_[0] ? vt / 2 : 0, halfHz = partVisible_[1] ? ht / 2 : 0;
  // Measured at the origin, because only the extent is wanted and the arrow's place is not known
  // yet. Half of it pushes each centred arrow outward from its edge.
  const auto size = [&](int arrow) {
    const SRectF r = arrows[arrow]->GetRect(SDrawContext(0, 0, frameScale_));
    return SPointF{r.right - r.left, r.bottom - r.top};
  };
  if (partVisible_[2])
    partPos_[2] = {GridMenuPartsRoundHalfAway(px + def.upArrowX * s + halfW), GridMenuPartsRoundHalfAway(py + def.upArrowY * s - size(0).y / 2)};
  if (partVisible_[4])
    partPos_[4] = {GridMenuPartsRoundHalfAway(px + def.downArrowX * s + halfW),
                   GridMenuPartsRoundHalfAway(py + def.downArrowY * s + h_ + size(2).y / 2 + halfHz)};
  if (partVisible_[3])
    partPos_[3] = {GridMenuPartsRoundHalfAway(px + def.leftArrowX * s - size(1).x / 2 + halfV),
                   GridMenuPartsRoundHalfAway(py + def.leftArrowY * s + halfH)};
  if (partVisible_[5])
    partPos_[5] = {GridMenuPartsRoundHalfAway(px + def.rightArrowX * s + w_ + size(3).x / 2 + halfV),
                   GridMenuPartsRoundHalfAway(py + def.rightArrowY * s + halfH)};
}

// A cell comes back as its column and row; other results have a negative first number and, for
// parts, the index of the arrow or bar in the second. Cells are tried first and so win where a
// part overlaps them.
SHit CMenu2::HitTest(float px, float py, bool outsideMarker) {
  UpdateView();
  if (px >= area_.left && px < area_.right && py >= area_.top && py < area_.bottom && cellWidth_ > 0 &&
      rowHeight_ > 0) {
    // With firstVisible_.column 3, origin 100 and cell width 50, a point at 260 is 3.2 cells
    // along, which gives column 6.
    const GridT c{firstVisible_.column + static_cast<int>((px - origin_.x) / cellWidth_),
                  firstVisible_.row + static_cast<int>((py - origin_.y) / rowHeight_)};
    if (c.column >= 0 && c.row >= 0 && c.column < columns_ && c.row < rows_) {
      // A cell refused by the filter does not end the search; the point may still hit an arrow or
      // a bar.
      if (!HitFilter || HitFilter(*this, c, GetCellRect(c), SPointF{px, py})) return {c.column, c.row};
    }
  }
  UpdateParts();
  // Floor keeps -0.5 at pixel -1, where a plain cast would move it to 0.
  const POINT p{static_cast<LONG>(std::floor(px)), static_cast<LONG>(std::floor(py))};
  for (int a = 0; a < 4; ++a)
    if (partVisible_[2 + a] && arrows[a]->HitTest(p, PartContext(2 + a))) return {-5, a};
  for (int b = 0; b < 2; ++b) {
    if (!partVisible_[b]) continue;
    const SDrawContext context = PartContext(b);
    if (bars[b]->HitThumb(p, context)) return {-2, b};
    if (bars[b]->HitAfter(p, context)) return {-4, b};
    if (bars[b]->HitBefore(p, context)) return {-3, b};
  }
  return {outsideMarker ? -6 : -1, 0};
}

// The clipped rectangle is written even when the result is false, and may then have its right edge
// left of its left one.
bool CMenu2::GetVisibleCellRect(GridT cell, SRect* clipped) {
  const SRect r = GetCellRect(cell);
  const SRect c{std::max(r.left, area_.left), std::max(r.top, area_.top), std::min(r.right, area_.right),
                std::min(r.bottom, area_.bottom)};
  if (clipped) *clipped = c;
  return c.left < c.right && c.top < c.bottom;
}

void CMenu2::FireDecide(bool decided, const GridT* cell) {
  if (!OnDecide) return;
  if (cell) {
    const CMenu2Item* c = GetCell(*cell);
    // The flag that matches the outcome makes the callback run without a cell, so one cell can
    // hide itself on decide and still be reported on cancel.
    if (c && (c->flags & (decided ? kCellDecideNoCell : kCellCancelNoCell))) cell = nullptr;
  }
  OnDecide(*this, decided, cell);
}

void CMenu2::CloseBalloon() {
  if (balloonHandle_ != 0) GetWidgets().HideBalloon(balloonHandle_);
  // Zero means no balloon is open, so closing twice hides nothing twice.
  balloonHandle_ = 0;
}

void CMenu2::ResetBalloonSlot() {
  CloseBalloon();
  // This value equals a plain miss from HitTest. UpdateBalloon ignores an unchanged hit, so
  // without the reset the same cell would not get its balloon again.
  balloonCell_ = {-1, 0};
}

void CMenu2::UpdateBalloon(SHit hit) {
  if (hit == balloonCell_) return;
  // Stored before the checks below, so a cell that yields no balloon is asked once per visit and
  // not on each call.
  balloonCell_ = hit;
  CloseBalloon();
  if (hit.a < 0 || !ItemBalloon) return;
  const CMenu2Item* cell = GetCell({hit.a, hit.b});
  if (!cell) return;
  const SRect r = GetCellRect({hit.a, hit.b});
  balloonHandle_ = ItemBalloon(*this, SBalloonParam{cell, static_cast<std::uint8_t>(State()), r.left, r.top,
                                                    r.right - r.left, r.bottom - r.top});
}

void CMenu2::DropPress() {
  // The thumb can scroll the view away from the cursor, so ending such a press brings the cursor
  // back into view. It must run before press_ is cleared.
  if (press_.active && press_.hit.a == -2) ScrollIntoView(cursor_);
  press_ = Press{};
}

void CMenu2::SetTopGroup(bool top) {
  inTopGroup = top;
  // The arrows show only in the top group, so the parts need a new pass as well as the cursor.
  dirty |= kDirtyCursor | kDirtyParts;
  if (!top) press_ = Press{};
  if (OnTopGroupChange) OnTopGroupChange(*this, top);
}

void CMenu2::SetFocus(bool focus) {
  if (focus != focused) {
    dirty |= kDirtyCursor;
    focused = focus;
  }
  if (!focus) press_ = Press{};
  // The callback runs even when the focus did not change; only the redraw flag depends on a
  // change.
  if (OnFocusChange) OnFocusChange(*this, focus);
}

// Answers true even when the settings kept the pointer where it was.
bool CMenu2::PlacePointer(bool immediate, bool force) {
  MoveMouseToCursor(immediate, force);
  return true;
}

bool CMenu2::MoveMouseToCursor(bool immediate, bool force) {
  if (!force && !g_Settings.CursorAutoMove) return false;
  AutoSize();
  UpdateView();
  UpdateCursor();
  SRect r = GetCellRect(cursor_);
  SRect c{std::max(r.left, area_.left), std::max(r.top, area_.top), std::min(r.right, area_.right),
          std::min(r.bottom, area_.bottom)};
  // A cell scrolled out of the area leaves an empty span. The first cell's place at the area's
  // edge stands in for it, on each axis separately.
  if (c.right <= c.left) c.left = area_.left, c.right = std::min(area_.right, area_.left + cellWidth_);
  if (c.bottom <= c.top) c.top = area_.top, c.bottom = std::min(area_.bottom, area_.top + rowHeight_);
  // The middle of the cell, but at least 8 pixels from its right edge: a cell from 100 to 110
  // gives 102, not 105.
  const POINT point{static_cast<LONG>(std::min(c.left + (c.right - c.left) * 0.5f, c.right - 8)),
                    static_cast<LONG>(c.top + (c.bottom - c.top) * 0.5f)};
  // A forced move with automatic movement switched off jumps at once; otherwise the point is left
  // as a target.
  if (immediate || (force && !g_Settings.CursorAutoMove)) {
    GetCursorPlatform().MovePointer(point);
  } else {
    MousePointerTarget = point;
  }
  CancelPointerPlacement();
  return true;
}

}  // namespace menu2
