// The text-list menu: a framed vertical list of text lines with one cursor line, drawn from
// five frame pictures and the frame definition "mainFrame.dat". It carries the scenario's
// choices, the town menus and small pop-up lists. Every open menu is on one list in creation
// order; one of them at most is active and takes the keyboard, pad and wheel. The menu knows
// nothing of its lines' meaning: choices, cancels, page keys, cursor changes and drawing
// hooks go to one handler with the owner's user value (events below). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"
#include "platform/win_types.h"

class CSelectMenu;

// Line flags.
constexpr std::uint32_t kItemNoBar = 0x2;
constexpr std::uint32_t kItemCentred = 0x4;
constexpr std::uint32_t kItemDisabled = 0x8;
constexpr std::uint32_t kItemUnchoosable = 0x10;
constexpr std::uint32_t kItemRight = 0x20;

struct SelectMenuItem {
  std::uint32_t flags = 0;
  char* caption = nullptr;  // CP932; line breaks, "[rrggbb]" colour and "{n}" icon tags
  std::uint32_t colour = 0xFFFFFFFFu;
  char* help = nullptr;  // shown in a balloon while the cursor rests on the line
  std::uint32_t user = 0;
  RECT extent{};  // 0, 0, measured width, line height
};

struct SelectMenuDrawItem {
  std::int32_t index;
  RECT rect;
  SelectMenuItem* item;
};

// handler(menu, event, parameter, user); for events 16 and 21 the parameter is a pointer.
using SelectMenuHandler = std::int32_t (*)(CSelectMenu* menu, int event, std::intptr_t parameter,
                                           std::uint32_t user);

// Menu flags.
constexpr std::uint32_t kMenuDrawn = 0x1;
constexpr std::uint32_t kMenuDisabled = 0x2;
constexpr std::uint32_t kMenuHidden = 0x4;
constexpr std::uint32_t kMenuSmooth = 0x8;
constexpr std::uint32_t kMenuNoArrows = 0x10;
constexpr std::uint32_t kMenuNoThumb = 0x20;
constexpr std::uint32_t kMenuWrap = 0x40;
constexpr std::uint32_t kMenuModal = 0x80;
constexpr std::uint32_t kMenuNoEdges = 0x100;
constexpr std::uint32_t kMenuNoBackground = 0x200;
constexpr std::uint32_t kMenuCursorMoved = 0x400;
constexpr std::uint32_t kMenuKeepKeys = 0x800;
constexpr std::uint32_t kMenuPointerFollows = 0x1000;
constexpr std::uint32_t kMenuMovedByKeys = 0x2000;
constexpr std::uint32_t kMenuPageMode = 0x4000;
constexpr std::uint32_t kMenuInactive = 0x8000;

// Placement value: centred (x, y) or sized to the captions (width, height).
constexpr std::int32_t kMenuAuto = INT32_MIN;

// Events.
enum : int {
  kEventCreated = 0, kEventChosen = 1, kEventCancel = 2, kEventHover = 3, kEventHoverScroll = 4,
  kEventPageUp = 5, kEventPageDown = 6, kEventLeft = 7, kEventRight = 8, kEventUp = 9, kEventDown = 10,
  kEventUpArrow = 11, kEventDownArrow = 12, kEventWheel = 13, kEventCursor = 14, kEventBeforeDraw = 15,
  kEventDrawLine = 16, kEventFrame = 17, kEventAfterDraw = 18, kEventAfterAll = 19, kEventDestroy = 20,
  kEventFocusLost = 21, kEventFocusTaken = 22,
};

class CSelectMenu {
 public:
  // Null when event 0 refused the menu. Creating a menu does not activate it.
  static CSelectMenu* Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             std::int32_t lineHeight, SelectMenuHandler handler, std::uint32_t user,
                             std::uint32_t flags);
  static void Delete(CSelectMenu* menu);
  static bool DeleteIfOpen(CSelectMenu* menu);
  static void DeleteAll();
  static bool Exists(const CSelectMenu* menu);

  // A weak reference to one menu. A handler may delete its menu and make another in the same
  // call, and the new one can take the freed memory: the address alone cannot tell them apart,
  // the serial every menu is given at creation can.
  class Ref {
   public:
    Ref() = default;
    explicit Ref(const CSelectMenu* menu) : menu_(menu), serial_(menu ? menu->serial_ : 0) {}
    // The menu while it is open; null once it was deleted, whatever was made since.
    CSelectMenu* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

   private:
    const CSelectMenu* menu_ = nullptr;
    std::uint64_t serial_ = 0;
  };
  // Unique for the run: no two menus ever share one.
  std::uint64_t Serial() const { return serial_; }
  static bool AllHidden();
  static bool ActivateIfOpen(CSelectMenu* menu);
  // The keys held now count only after they have all been released, as for a new menu: they
  // belong to what was over the menus (a system menu that closed with them).
  static void LockHeldKeys();
  static CSelectMenu* Active();
  static const std::vector<CSelectMenu*>& Menus();

  // The five default frame pictures of menus made afterwards ("frame.png" stands for
  // frame0.png … frame4.png of the picture folder); null drops them.
  static void SetDefaultFrame(const char* path);
  // The default font's height (start-up: the message font size).
  static void SetDefaultFontHeight(LONG height);

  // The per-frame input step, the per-frame draw pass and the window procedure's observer.
  static void UpdateInput(double timeStep);
  static void DrawAll();
  static LRESULT OnWindowMessage(UINT message);
  static void OnMouseMove();

  // A copy of the line (strings duplicated, the caption cut to what can show in the back
  // buffer with the menu's font); the new index, or -1 when it could not be measured (the
  // line stays).
  std::int32_t AddItem(const SelectMenuItem& item);
  // Negative index: the cursor line. Out of range: nothing (Set) or null (Get).
  void SetItem(std::int32_t index, const SelectMenuItem& item);
  SelectMenuItem* GetItem(std::int32_t index);
  void ClearItems();
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  std::int32_t Notify(int event, std::intptr_t parameter);
  bool MoveCursor(std::int32_t step);
  void Activate();
  // No longer the active menu; the newest open menu that may be active takes its place.
  void Deactivate();
  void SetFont(const LOGFONTA& font);
  void SetFrame(const char* path);
  // The row of a line clipped to the content (negative: the cursor line); false past the end.
  bool GetItemRect(RECT* out, std::int32_t index) const;
  void Layout();
  void Draw();

  // Owners read and write these directly.
  std::uint32_t flags = 0;
  std::int32_t current = 0;
  std::int32_t shrinkToFit = 0;
  std::int32_t hoverPriority = 0;
  std::int32_t upArrowDx = 0, upArrowDy = 0, downArrowDx = 0, downArrowDy = 0;
  std::int32_t drawGroup = 0;
  std::int32_t scroll = 0;
  double frameTime = 0;
  D3DCOLOR frameColour = 0xFFFFFFFFu;

  // What the layout and the drawing derived (read by owners and tests).
  std::int32_t x = 0, y = 0, width = 0, height = 0;  // placement settings
  std::int32_t contentWidth = 0, contentHeight = 0;
  std::int32_t lineHeight = 0, linesPerItem = 1;
  std::int32_t edgeWidth = 0, edgeHeight = 0, cornerWidth = 0, cornerHeight = 0;
  RECT frameRect{}, contentRect{};
  RECT upArrowRect{}, downArrowRect{}, thumbRect{};
  std::int32_t thumbHeight = 0;  // as drawn, before its hit rectangle is widened
  std::int32_t wheelAccumulator = 0;
  D3DFont* font = nullptr;
  LOGFONTA logFont{};
  D3DTexture* frameParts[5] = {};

 private:
  // The bytes a caption's line keeps at most (far more than a line of any screen shows).
  static constexpr std::size_t kCaptionLineBytes = 2048;
  void KeepShownCaption(SelectMenuItem* item) const;
  CSelectMenu() = default;
  ~CSelectMenu();
  void Init(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t lineHeight,
            SelectMenuHandler handler, std::uint32_t user, std::uint32_t flags);
  void ReleaseFrame();
  // The content height the view may show (the height setting, or the measured height).
  std::int32_t ViewHeight() const { return contentRect.bottom - contentRect.top; }
  std::int32_t HeightSetting() const { return height == kMenuAuto ? ViewHeight() : height; }
  void ClampScroll();
  D3DFont* LineFont(std::int32_t index, int rowHeight);
  void DrawFrame(int w, int h, int L, int T, float s);
  void DrawScrollParts(int w, int h, int L, int T, float s);
  void DrawLines(int w, int h, int L, int T);

  friend struct SelectMenuInput;
  std::vector<SelectMenuItem*> items_;
  std::vector<D3DFont*> lineFonts_;
  bool destroying_ = false;  // a handler's Delete during event 20 is ignored
  std::uint64_t serial_ = 0;
  SelectMenuHandler handler_ = nullptr;
  std::uint32_t user_ = 0;
};

// The row rectangle of a line of a text-list menu (the dungeon's service).
inline bool SelectMenuItemRect(const CSelectMenu* menu, RECT* out, std::int32_t index) {
  return menu && menu->GetItemRect(out, index);
}
