// The grid menu's input: pointer hover and balloons, presses and releases on cells and
// scroll parts (held arrows and tracks repeat, the thumb drags until the pointer strays
// 96 pixels off the bar), the wheel with its edge pause, the owner's filter, cursor moves,
// focus moves and the decide/cancel report.
#include <algorithm>
#include <cmath>

#include "menu2/grid_menu.h"
#include "menu2/widgets.h"

namespace menu2 {
namespace {

// Turns raw events into cursor moves, scrolling and decide or cancel reports. Input sends pointer
// moves to PointerMove, which hovers, or passes to ThumbDrag while a thumb is held. Other events
// are reduced to one logical id: clicks on scroll parts become arrow or page keys, wheel notches
// become up or down, and the owner's filter may replace the id before the final switch acts on it.
// press_ links these paths: a button press records the hit, cursor and scroll target, and later
// moves, repeats and the release are judged against that record.
float GridMenuInputRoundHalfAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }
// Measured across the bar from its centre line: with a vertical bar from x 300 to 316 the centre
// is 308, and dragging works up to x 404.
constexpr float kDragReach = 96;

}  // namespace

// Every move is worked out from the state saved at the press, not from the previous move, so
// rounding never builds up. The press stays active after straying, so coming back within reach
// resumes the drag.
std::uint32_t CMenu2::ThumbDrag(const InputEvent& e, std::uint32_t flags) {
  const int b = press_.hit.b;
  const bool vertical = b == 0;
  const SRectF bar = bars[b]->GetBarRect(PartContext(b));
  const float centre = vertical ? (bar.left + bar.right) / 2 : (bar.top + bar.bottom) / 2;
  const float across = vertical ? static_cast<float>(e.x) : static_cast<float>(e.y);
  if (std::fabs(across - centre) > kDragReach) {
    // Dragged off the bar: everything goes back to where the press found it.
    SetCursor(press_.cursor, false);
    SetScroll(press_.target);
    return flags | kDispatchHandled;
  }
  const CStandardScrollBarAppearance& sb = *bars[b];
  // The bar is drawn at the frame's scale: its travel on the screen is that much longer.
  const float length = sb.Length() * sb.Slot3() * frameScale_;
  // Only the part of the track the thumb leaves free is travel. With length 200 and page 0.25,
  // travel is 150; if 750 pixels of content are out of view, moving 30 pixels scrolls 750 * 30 /
  // 150 = 150.
  const float travel = length - sb.Page() * length;
  const float range = vertical ? content_.y - areaSize_.y : content_.x - areaSize_.x;
  const float moved = vertical ? static_cast<float>(e.y) - press_.point.y : static_cast<float>(e.x) - press_.point.x;
  const float distance = travel > 0 ? range * moved / travel : 0;
  const float step = vertical ? rowHeight_ : cellWidth_;
  const int cells = step != 0 ? static_cast<int>(GridMenuInputRoundHalfAway(distance / step)) : 0;
  // The cursor moves by the same distance in whole cells, so it keeps roughly its place on screen:
  // 150 pixels over rows of 24 is 6.25, hence 6 rows.
  GridT c = press_.cursor;
  (vertical ? c.row : c.column) += cells;
  SetCursor(c, false);
  SPointF t = press_.target;
  (vertical ? t.y : t.x) += distance;
  SetScroll(t);
  UpdateCursor();
  return flags | 0xB;
}

std::uint32_t CMenu2::PointerMove(const InputEvent& e, std::uint32_t flags) {
  const bool synthesised = (e.flags & kEventSynthesised) != 0;
  const float px = static_cast<float>(e.x), py = static_cast<float>(e.y);
  std::shared_ptr<CWidget> keep = weak_from_this().lock();  // a callback may release the menu
  if (e.x == kNoPointer) return flags;
  if ((!(flags & kDispatchSeen) || synthesised) && ItemBalloon) UpdateBalloon(HitTest(px, py, false));
  if (OnPointerMove) {
    const SHit hit = HitTest(px, py, false);
    // A false return ends the move here: a held press is dropped and neither hover nor dragging
    // follows.
    if (!OnPointerMove(*this, SPointF{px, py}, GridT{hit.a, hit.b})) {
      if (press_.active) DropPress();
      GetWidgets().ResetLastPointer();
      return flags;
    }
  }
  if (flags & kDispatchHandled) {
    press_ = Press{};
    return flags;
  }
  if (press_.active && press_.hit.a == -2 && partVisible_[press_.hit.b] && !synthesised) return ThumbDrag(e, flags);
  if (!press_.active || synthesised) {
    SHit hit = HitTest(px, py, false);
    if (hit.a == -1) return flags;
    // The hit is taken again once the group has come forward, and a miss at that point ends the
    // move.
    if ((flags & kDispatchSeen) && !synthesised) {
      BringGroupToFront();
      GetWidgets().RequestPointerMove();
      hit = HitTest(px, py, false);
      if (hit.a == -1) return flags;
    }
    // Scroll parts count as being over an item but leave the cursor where it is.
    if (hit.a < 0) return flags | kDispatchOverItem;
    const CMenu2Item* cell = GetCell({hit.a, hit.b});
    if (cell && (cell->flags & kCellDisabled)) return flags;
    // Synthesised moves report hover only; just a real move takes the cursor along.
    if (!synthesised) SetCursor({hit.a, hit.b}, true);
    if (!cell || (cell->flags & kCellNoHoverShape)) return flags;
    return flags | kDispatchOverItem;
  }
  // While a press is held, the cursor does not follow the pointer. Back on the pressed spot the
  // hover shape returns; anywhere else the move is marked handled.
  const SHit hit = HitTest(px, py, false);
  if (hit == press_.hit) {
    UpdateCursor();
    if (press_.onCell) {
      const CMenu2Item* cell = GetCell(press_.cell);
      return cell && !(cell->flags & kCellNoHoverShape) ? flags | kDispatchOverItem : flags;
    }
    return press_.hit.a != -1 ? flags | kDispatchOverItem : flags;
  }
  return flags | kDispatchHandled;
}

std::uint32_t CMenu2::Input(const InputEvent& e, std::uint32_t flags) {
  if (e.id == Input_MouseMove) return PointerMove(e, flags);
  if (flags & kDispatchHandled) {
    press_ = Press{};
    return flags | 3;
  }
  const bool press = (e.flags & kEventPressed) != 0, repeat = (e.flags & kEventRepeat) != 0;
  int id = e.id;
  bool fromMouse = false, partClick = false;
  if (id == Input_MouseLeft || id == Input_MouseRight) {
    fromMouse = true;
    const bool left = id == Input_MouseLeft;
    const SHit hit = HitTest(static_cast<float>(e.x), static_cast<float>(e.y), left ? decideWithoutCell : cancelWithoutCell);
    if (press) {
      // A fresh press at another spot or with another button replaces the held one. Repeats never
      // do so: they are swallowed on cells and empty space, when nothing is held, and when the
      // pointer has left the part first pressed.
      if (!repeat && press_.active && (!(press_.hit == hit) || press_.button != id)) press_ = Press{};
      if (repeat && (hit.a >= 0 || hit.a == -1 || hit.a == -6)) return flags | 3;
      if (press_.active && (!(press_.hit == hit) || press_.button != id)) return flags | 3;
      if (!press_.active) {
        if (repeat) return flags | 3;
        press_.active = true;
        press_.onCell = hit.a >= 0;
        press_.cell = hit.a >= 0 ? GridT{hit.a, hit.b} : GridT{-1, -1};
        press_.point = {static_cast<float>(e.x), static_cast<float>(e.y)};
        press_.hit = hit;
        press_.button = id;
        press_.cursor = cursor_;
        press_.target = target_;
      }
      if (!left) return flags | 3;
      // Arrows and tracks act at once as keys. Cells wait for the release, and the thumb waits for
      // pointer moves.
      switch (hit.a) {
        case -5: id = hit.b == 0 ? Input_Up : hit.b == 1 ? Input_Left : hit.b == 2 ? Input_Down : Input_Right; break;
        case -3: id = hit.b == 0 ? Input_PageUp : Input_PageLeft; break;
        case -4: id = hit.b == 0 ? Input_PageDown : Input_PageRight; break;
        default: return flags | 3;
      }
      partClick = true;
    } else {
      // Unless the matching WithoutCell flag is set, a release counts only on the cell where the
      // same button went down, and only if the cursor is on it. This has to be settled before
      // DropPress discards the record.
      bool counts = left ? decideWithoutCell : cancelWithoutCell;
      if (!counts && press_.active && press_.button == id && press_.onCell && hit.a >= 0 &&
          GridT{hit.a, hit.b} == press_.cell) {
        UpdateView();
        counts = press_.cell == cursor_ && GetCell(press_.cell) != nullptr;
      }
      DropPress();
      GetWidgets().ResetLastPointer();
      if (!counts) return flags | 3;
      id = left ? Input_Decide : Input_Cancel;
    }
  } else if (id == Input_WheelUp || id == Input_WheelDown) {
    fromMouse = true;
    if (!press || repeat) return flags | 3;
  } else {
    if (!press) return flags;
    // Held keys repeat only for ids from Input_Up through Input_EndColumn, so this test depends on
    // the order of the Input_ID values.
    if (repeat && !(id >= Input_Up && id <= Input_EndColumn)) return flags | 3;
  }

  Input_ID filtered = Input_None;
  if (InputFilter) filtered = InputFilter(*this, static_cast<Input_ID>(id), repeat, fromMouse);
  // A filter result is used as it stands; Input_None means the default mapping applies. With at
  // most one column, sideways keys have nowhere to go and page or jump through the rows instead.
  if (filtered != Input_None) {
    id = filtered;
  } else if (items_.size() <= 1) {
    if (id == Input_Left || id == Input_PageLeft) id = Input_PageUp;
    else if (id == Input_Right || id == Input_PageRight) id = Input_PageDown;
    else if (id == Input_HomeColumn) id = Input_Home;
    else if (id == Input_EndColumn) id = Input_End;
  }
  if (id == Input_WheelUp || id == Input_WheelDown) {
    // At the wrapping edge a turning wheel stops; a new turn after 0.3 s wraps.
    const bool up = id == Input_WheelUp;
    // wheelEdge_ holds the time of the last notch, negative for up. At row 0, an up notch at 5.2 s
    // after one at 5.0 s is swallowed and restarts the pause; the next at 5.6 s comes 0.4 s later
    // and wraps.
    const double now = clock ? clock() : 0.0;
    UpdateView();
    const bool atEdge = up ? cursor_.row == 0 : cursor_.row == std::max(rows_, 1) - 1;
    if (wrapRows && atEdge) {
      const bool sameWay = up ? wheelEdge_ < 0 : wheelEdge_ > 0;
      if (sameWay && now - std::fabs(wheelEdge_) <= 0.3) {
        wheelEdge_ = up ? -now : now;
        return flags | 3;
      }
    }
    wheelEdge_ = up ? -now : now;
    id = up ? Input_Up : Input_Down;
  }
  std::shared_ptr<CWidget> keep = weak_from_this().lock();  // a callback may release the menu
  // Key repeats never wrap, so holding a key stops at the edge.
  const bool wrap = !repeat && wrapRows;
  // Clicks on scroll parts must not carry the pointer off to the cursor cell, or the next repeat
  // would miss the part being held.
  const bool mp = !partClick;
  const GridT visible = GetVisibleCounts();
  switch (id) {
    case Input_Up: wrap ? MoveUpWrap(1, mp, false) : MoveUp(1, mp, false); break;
    case Input_Down: wrap ? MoveDownWrap(1, mp, false) : MoveDown(1, mp, false); break;
    case Input_Left: wrap ? MoveLeftWrap(1, mp, false) : MoveLeft(1, mp, false); break;
    case Input_Right: wrap ? MoveRightWrap(1, mp, false) : MoveRight(1, mp, false); break;
    case Input_PageUp: MoveRows(-visible.row, true, false, mp); break;
    case Input_PageDown: MoveRows(visible.row, true, false, mp); break;
    case Input_PageLeft: MoveColumns(-visible.column, true, false, mp); break;
    case Input_PageRight: MoveColumns(visible.column, true, false, mp); break;
    case Input_Home: MoveRows(-GetRowCount(), true, false, mp); break;
    case Input_End: MoveRows(GetRowCount(), true, false, mp); break;
    case Input_HomeColumn: MoveColumns(-static_cast<int>(items_.size()), true, false, mp); break;
    case Input_EndColumn: MoveColumns(static_cast<int>(items_.size()), true, false, mp); break;
    case Input_PrevWidget:
    case Input_NextWidget: {
      CWidget* next = id == Input_PrevWidget ? GetWidgets().FocusPrevious(this) : GetWidgets().FocusNext(this);
      // The pointer jumps to the newly focused menu's cursor only for input that did not come from
      // the mouse. The cast gives null for other widgets, which are left alone.
      if (auto* menu = dynamic_cast<CMenu2*>(next); menu && !fromMouse) menu->MoveMouseToCursor(true, true);
      break;
    }
    case Input_Decide: {
      // The report gets a pointer to a copy, so a callback that moves the cursor does not change
      // the cell being reported.
      const GridT at = cursor_;
      FireDecide(true, decideWithoutCell ? nullptr : &at);
      break;
    }
    case Input_Cancel: {
      const GridT at = cursor_;
      FireDecide(false, cancelWithoutCell ? nullptr : &at);
      break;
    }
    default: break;
  }
  return flags | 3;
}

}  // namespace menu2
