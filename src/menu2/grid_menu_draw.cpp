// The grid menu's drawing: the owner's hooks around it, the frame, the scroll parts, the
// cursor and the visible cells with their row and column headers, each clipped to its
// strip.
#include <algorithm>

#include "menu2/grid_menu.h"
#include "menu2/render_scopes.h"

namespace menu2 {
namespace {

// Brings the layout up to date, then paints back to front: frame, scroll parts, cursor, cells and
// finally headers. Captions are left to the owner: Draw fills an SDrawParam with font, state and
// clip, sets a rectangle for each entry on view and hands it to ItemDraw. Positions come from
// firstVisible_, origin_ and the cell size, so layout has to run first. clips_ holds separate
// rectangles for cells, row headers and column headers.
RECT ToRect(const CMenu2::SRect& r) {
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
              static_cast<LONG>(r.bottom)};
}

}  // namespace

void CMenu2::Draw() {
  // Layout runs before the hook so that it sees current geometry, and again after it so that its
  // changes count in this frame. Returning false skips everything else, PostDraw included.
  if (PreDraw) {
    AutoSize();
    UpdateParts();
    CTextureGuard texture;
    if (!PreDraw(*this)) return;
  }
  AutoSize();
  UpdateParts();
  const float px = x == FLT_MIN ? 0 : x, py = y == FLT_MIN ? 0 : y;
  if (showFrame && frame) frame->Render(SDrawContext(framePos_.x, framePos_.y));
  if (showScrollBars || showArrows) {
    CFilterScope filter(frameScale_ == 1 ? 1 : 2);
    for (int b = 0; b < 2; ++b)
      if (partVisible_[b]) bars[b]->Render(PartContext(b));
    for (int part : {3, 5, 2, 4})  // left, right, up, down
      if (partVisible_[part]) arrows[part - 2]->Render(PartContext(part));
  }
  FontPtr font = GetMenuFont();
  if (font) {
    CTextureGuard texture;
    CClipGuard clip;
    clip.Save();
    clip.Apply(ToRect(clips_[0]));
    // Painted before the cells, so captions land on top. With the area's right edge at 200, a
    // cursor at x 199 is skipped and one at 198 is drawn.
    if (cursorVisible_ && cursor && cursor_.column >= firstVisible_.column && cursor_.row >= firstVisible_.row &&
        cursorPixel_.x < area_.right - 1 && cursorPixel_.y < area_.bottom - 1)
      cursor->Render(SDrawContext(cursorPixel_.x, cursorPixel_.y));
    if (ItemDraw) {
      CRenderStateGuard zwrite(D3DRS_ZWRITEENABLE, FALSE);
      CRenderStateGuard test(D3DRS_ALPHATESTENABLE, TRUE);
      CRenderStateGuard function(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
      CRenderStateGuard reference(D3DRS_ALPHAREF, 0);
      SDrawParam param;
      param.font = font.get();
      param.state = State();
      param.clip = &clip;
      DrawCells(param);
      if (usedRowHeaderW_ != 0 && cellWidth_ > 0 && firstVisible_.row < static_cast<int>(rowHeaders_.size())) {
        clip.Apply(ToRect(clips_[1]));
        // Row headers follow the vertical scroll but keep the menu's own x. With origin_.y 40,
        // rowHeight_ 24 and first row 5, row 7 lands at 40 + 2 * 24 = 88.
        for (int r = firstVisible_.row; r < static_cast<int>(rowHeaders_.size()); ++r) {
          const float cy = origin_.y + (r - firstVisible_.row) * rowHeight_;
          if (cy >= area_.bottom - 1) break;
          param.cell = &rowHeaders_[r];
          param.x = px, param.y = cy, param.width = usedRowHeaderW_, param.height = rowHeight_;
          ItemDraw(*this, param);
        }
      }
      if (usedColHeaderH_ != 0 && rowHeight_ > 0) {
        clip.Apply(ToRect(clips_[2]));
        for (int c = firstVisible_.column; c < columns_; ++c) {
          const float cx = origin_.x + (c - firstVisible_.column) * cellWidth_;
          if (cx >= area_.right - 1) break;
          param.cell = &items_[c].header;
          param.x = cx, param.y = py, param.width = cellWidth_, param.height = usedColHeaderH_;
          ItemDraw(*this, param);
        }
      }
    }
    clip.Restore();
  }
  if (PostDraw) {
    CTextureGuard texture;
    PostDraw(*this);
  }
}

// Needs ItemDraw to be set, which Draw checks. Items may hold different numbers of cells, so a
// short column simply ends early.
void CMenu2::DrawCells(const SDrawParam& base) {
  SDrawParam param = base;
  for (int c = firstVisible_.column; c < columns_; ++c) {
    const float cx = origin_.x + (c - firstVisible_.column) * cellWidth_;
    if (cx >= area_.right - 1) break;
    const std::vector<CMenu2Item>& cells = items_[c].cells;
    for (int r = firstVisible_.row; r < static_cast<int>(cells.size()); ++r) {
      const float cy = origin_.y + (r - firstVisible_.row) * rowHeight_;
      if (cy >= area_.bottom - 1) break;
      param.cell = &cells[r];
      param.x = cx, param.y = cy, param.width = cellWidth_, param.height = rowHeight_;
      ItemDraw(*this, param);
    }
  }
}

}  // namespace menu2
