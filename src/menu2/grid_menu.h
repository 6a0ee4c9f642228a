// The toolkit's grid menu: columns (items) of cells with optional row and column headers,
// laid out in reference-screen pixels, sized to its captions and centred when asked, with
// one cursor cell that skips disabled cells and a scroll position that keeps it in view.
#pragma once

#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

#include "menu2/advancables.h"
#include "menu2/button_appearance.h"
#include "menu2/clip_guard.h"
#include "menu2/cursor_appearance.h"
#include "menu2/font_cache.h"
#include "menu2/frame_appearance.h"
#include "menu2/menu2_item.h"
#include "menu2/scrollbar_appearance.h"
#include "menu2/widget.h"

namespace menu2 {

struct GridT {
  int column = 0, row = 0;
  bool operator==(const GridT&) const = default;
};

struct SPointF {
  float x = 0, y = 0;
  bool operator==(const SPointF&) const = default;
};

// What a point hits: a >= 0 the cell {a, b}; -1 nothing; -2 the thumb of bar b; -3 the
// track of bar b before the thumb; -4 after it; -5 arrow b (0 up, 1 left, 2 down, 3
// right); -6 nothing, when the caller asked for a separate value outside everything.
struct SHit {
  int a = -1, b = 0;
  bool operator==(const SHit&) const = default;
};

class CMenu2;
using OnDecideFunc = std::function<void(CMenu2&, bool decided, const GridT* cell)>;

// Dirty bits of the widget's dirty word.
constexpr std::int32_t kDirtyFrame = 0x1, kDirtyParts = 0xF30, kDirtyPosition = 0x10000;
constexpr std::int32_t kDirtyLayout = 0x1000000, kDirtyView = 0x2000000, kDirtyCursor = 0x4000000;

class CMenu2 : public CWidget, public CAdvancable {
 public:
  static std::shared_ptr<CMenu2> CreateMenu(SPointF position, SPointF size, OnDecideFunc onDecide);
  static std::shared_ptr<CMenu2> CreateDefaultMenu(OnDecideFunc onDecide);
  ~CMenu2() override;

  // Editing.
  bool SetItemCount(unsigned n);
  unsigned ItemCount() const { return static_cast<unsigned>(items_.size()); }
  void SetCurrentItem(int index) { current_ = index; }
  int CurrentItem() const { return current_; }
  std::vector<CMenu2Item>* GetCurrentCells();
  // Iterators for changing the current item's cells (the cursor is re-checked).
  std::vector<CMenu2Item>::iterator CellsBegin();
  std::vector<CMenu2Item>::iterator CellsEnd();
  void AddCell(CMenu2Item cell);
  // Switches the current item for a scope; the saved index comes back when it still names
  // an item (or the row headers).
  struct SCurrentGuard {
    explicit SCurrentGuard(CMenu2& menu) : menu(menu), saved(menu.current_) {}
    ~SCurrentGuard() {
      if (saved >= -1 && saved < static_cast<int>(menu.items_.size())) menu.current_ = saved;
    }
    SCurrentGuard(const SCurrentGuard&) = delete;
    SCurrentGuard& operator=(const SCurrentGuard&) = delete;
    CMenu2& menu;
    int saved;
  };
  CMenu2Item* GetItemHeader(int item);
  CMenu2Item* GetCell(GridT cell);
  // The cell of the row in the cursor's column.
  CMenu2Item* GetCursorItemCell(int row) { return GetCell({cursor_.column, row}); }
  int GetRowCount() const;
  void SetCellSize(float width, float height);
  void EnableWrap();
  void SetSize(float w, float h);
  // The captions' font in place of the toolkit's 20-pixel font (made on first use).
  void SetFont(FontPtr font);
  void SetRowHeaderWidth(float w);
  void SetColumnHeaderHeight(float h);

  // Layout and geometry.
  void AutoSize();
  void UpdateLayout();
  void UpdateView();
  GridT GetVisibleCounts();
  struct SRect {
    float left, top, right, bottom;
  };
  SRect GetCellRect(GridT cell);
  float CellWidth() const { return cellWidth_; }
  float RowHeight() const { return rowHeight_; }
  // The row height asked for with SetCellSize (0: from the font).
  float RequestedRowHeight() const { return rowH_; }
  SPointF Size() const { return {w_, h_}; }
  SPointF ScrollTarget() const { return target_; }
  SPointF ScrollOffset() const { return offset_; }
  SRect ItemArea() const { return area_; }
  float rowHeaderWidth() const { return rowHeaderW_; }

  // Cursor and scrolling.
  bool SetCursor(GridT target, bool scroll);
  bool SetCursorRow(int row, bool scroll) { return SetCursor({cursor_.column, row}, scroll); }
  GridT GetCursor();
  bool MoveTo(GridT cell, bool movePointer, bool keepScreenPosition);
  bool MoveLeft(int n, bool movePointer, bool keep);
  bool MoveRight(int n, bool movePointer, bool keep);
  bool MoveUp(int n, bool movePointer, bool keep);
  bool MoveDown(int n, bool movePointer, bool keep);
  bool MoveLeftWrap(int n, bool movePointer, bool keep);
  bool MoveRightWrap(int n, bool movePointer, bool keep);
  bool MoveUpWrap(int n, bool movePointer, bool keep);
  bool MoveDownWrap(int n, bool movePointer, bool keep);
  bool MoveColumns(int n, bool keep, bool allowWrap, bool movePointer);
  bool MoveRows(int n, bool keep, bool allowWrap, bool movePointer);
  void ScrollIntoView(GridT cell);
  bool SetScroll(SPointF target);
  void UpdateCursor();
  bool CursorVisible() const { return cursorVisible_; }

  bool MoveMouseToCursor(bool immediate, bool force);
  // The cell's rectangle clipped to the item area; false when nothing of it is left.
  bool GetVisibleCellRect(GridT cell, SRect* clipped);

  // Widget and per-frame slots.
  bool PlacePointer(bool immediate, bool force) override;
  void Draw() override;
  std::uint32_t Input(const InputEvent& event, std::uint32_t flags) override;
  void SetTopGroup(bool top) override;
  void SetFocus(bool focus) override;
  bool TakesFocusMoves() const override { return true; }
  void Advance(double dt) override;

  // Hit test, decide report, balloons, scroll parts.
  SHit HitTest(float px, float py, bool outsideMarker);
  void FireDecide(bool decided, const GridT* cell);
  void UpdateBalloon(SHit hit);
  void CloseBalloon();
  void ResetBalloonSlot();
  void UpdateParts();
  FontPtr GetMenuFont();
  // The height of the captions' font (rows are 1.2 heights).
  float FontHeight() const { return fontHeight_; }
  int State() const;
  // Scroll parts: 0 vertical bar, 1 horizontal bar, 2 arrow up, 3 left, 4 down, 5 right.
  bool PartVisible(int part) const { return partVisible_[part]; }
  SPointF PartPosition(int part) const { return partPos_[part]; }
  float FrameScale() const { return frameScale_; }
  // Where the frame is drawn: the menu's position rounded to whole pixels.
  SPointF FramePosition() const { return framePos_; }
  SRect ClipRect(int which) const { return clips_[which]; }
  GridT BalloonCell() const { return {balloonCell_.a, balloonCell_.b}; }
  unsigned BalloonHandle() const { return balloonHandle_; }
  bool Pressed() const { return press_.active; }
  // The cell a press that is still held began on; false when none began on a cell.
  bool PressCell(GridT* cell) const {
    if (!press_.active || !press_.onCell) return false;
    if (cell) *cell = press_.cell;
    return true;
  }
  // Forgets the held press (its release then decides nothing).
  void CancelPress() { DropPress(); }
  double WheelEdgeTime() const { return wheelEdge_; }

  // Appearances (the owner may replace the frame).
  std::shared_ptr<CFrameAppearance> frame;
  std::shared_ptr<CStandardCursorAppearance> cursor;
  std::shared_ptr<CStandardScrollBarAppearance> bars[2];
  std::shared_ptr<CStandardButtonAppearance> arrows[4];
  bool showFrame = true, showScrollBars = true, barsLeft = false, barsTop = false, showArrows = true;
  bool focused = false;
  // The clock the wheel edge is measured with (seconds); the program's elapsed time by default.
  std::function<double()> clock;

  bool wrapColumns = false, wrapRows = false;
  bool snap = true;
  bool decideWithoutCell = false, cancelWithoutCell = true;
  bool showCursor = true;
  std::function<void(CMenu2&, const GridT&)> OnCursorMove;
  std::function<void(CMenu2&, const SPointF&, const SPointF&)> OnScroll;
  std::function<void(CMenu2&, double)> OnAdvance;
  std::function<void(CMenu2&)> OnDestroy;
  OnDecideFunc OnDecide;
  std::function<bool(CMenu2&, const SPointF&, const GridT&)> OnPointerMove;
  std::function<Input_ID(CMenu2&, Input_ID, bool repeat, bool mouse)> InputFilter;
  std::function<bool(CMenu2&, const GridT&, const SRect&, const SPointF&)> HitFilter;
  std::function<void(CMenu2&, bool)> OnFocusChange;
  std::function<void(CMenu2&, bool)> OnTopGroupChange;
  std::function<void(const CMenu2&, const SDrawParam&)> ItemDraw;
  std::function<unsigned(const CMenu2&, const SBalloonParam&)> ItemBalloon;
  std::function<bool(const CMenu2&)> PreDraw;
  std::function<void(const CMenu2&)> PostDraw;

 private:
  CMenu2(SPointF position, SPointF size, OnDecideFunc onDecide);
  struct Item {
    CMenu2Item header;
    std::vector<CMenu2Item> cells;
  };
  bool Refused(GridT cell);
  bool ApplyScroll(SPointF target, bool force);
  struct Press {
    bool active = false;
    bool onCell = false;
    GridT cell{-1, -1};
    SPointF point;
    SHit hit;
    int button = 0;
    GridT cursor;
    SPointF target;
  };
  std::uint32_t PointerMove(const InputEvent& e, std::uint32_t flags);
  std::uint32_t ThumbDrag(const InputEvent& e, std::uint32_t flags);
  void DropPress();
  SDrawContext PartContext(int part) const;
  void DrawCells(const SDrawParam& base);
  bool MoveLinear(bool horizontal, int n, bool wrap, bool movePointer, bool keep);

  float w_, h_;
  float cellW_ = 0, rowH_ = 0;  // requested
  float rowHeaderW_ = 0, colHeaderH_ = 0;
  float usedRowHeaderW_ = 0, usedColHeaderH_ = 0;
  std::vector<Item> items_;
  std::vector<CMenu2Item> rowHeaders_;
  int current_ = 0;
  GridT cursor_;
  int columns_ = 0, rows_ = 0;
  float cellWidth_ = 0, rowHeight_ = 0;
  SPointF content_, areaSize_;
  bool scrollH_ = false, scrollV_ = false;
  SPointF target_, offset_;
  SRect area_{};
  GridT firstVisible_;
  SPointF origin_;
  SPointF cursorPixel_;
  bool cursorVisible_ = false;
  float fontHeight_ = 20;
  Press press_;
  SHit balloonCell_{-1, 0};
  unsigned balloonHandle_ = 0;
  double wheelEdge_ = 0;
  bool partVisible_[6] = {};
  SPointF partPos_[6];
  SPointF framePos_{};
  float frameScale_ = 1;
  SRect clips_[3]{};
  FontPtr font_;
};

}  // namespace menu2
