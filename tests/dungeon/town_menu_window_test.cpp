// The town menus' windows: their pixels on the cell grid at several client sizes, the
// column, ring and Tab navigation, the wrap that only a fresh press takes, the system menu's
// lockout, closing with children and ring, the hand-over to the script, balloons, the
// message window, labels and the icon sheet's count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cursor.h"
#include "core/text_literal.h"
#include "dungeon/town/message_window.h"
#include "dungeon/town/town_input.h"
#include "graphics/d3d_font.h"
#include "town_menu_fixture.h"

namespace {

using TownMenuWindows = TownMenuTest;

struct Seen {
  int event;
  std::intptr_t param;
  std::string window;
};
std::vector<Seen> g_seen;
std::int32_t g_answer = 0;

std::int32_t Recorder(CSelectMenu*, int event, std::intptr_t param, CMenuWindow* window) {
  if (event != kEventBeforeDraw && event != kEventDrawLine && event != kEventAfterDraw && event != kEventAfterAll)
    g_seen.push_back({event, param, window ? window->name : "?"});
  return g_answer;
}

bool SawEvent(int event, const std::string& window = "") {
  for (const Seen& s : g_seen)
    if (s.event == event && (window.empty() || s.window == window)) return true;
  return false;
}

// An interactive window of `lines` lines per column (ids 100 + line, column 0 first).
CMenuWindow* OpenWindow(const char* name, CMenuWindow* parent, const char* caption, std::int32_t x,
                        std::int32_t columns = 1, std::int32_t lines = 3, std::int32_t height = 13) {
  auto* w = new CMenuWindow(parent);
  w->name = name;
  MenuWindowLayout l;
  l.caption = caption;
  l.x = x, l.y = 5, l.width = 14, l.height = height, l.columns = columns;
  l.handler = &Recorder;
  l.user = w;
  w->Open(l);
  for (CSelectMenu* m : w->columnMenus)
    for (std::int32_t i = 0; i < lines; ++i) {
      const std::string text = std::string(name) + " " + std::to_string(i);
      SelectMenuItem item;
      item.caption = const_cast<char*>(text.c_str());
      item.user = static_cast<std::uint32_t>(100 + i);
      m->AddItem(item);
    }
  return w;
}

RECT Rect(const CSelectMenu* m) { return m->contentRect; }

void ExpectRect(const RECT& r, LONG left, LONG top, LONG width, LONG height, const char* what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right - r.left, width) << what;
  EXPECT_EQ(r.bottom - r.top, height) << what;
}

TEST_F(TownMenuWindows, WindowsLandOnTheCellGridAtEveryClientSize) {
  // A captioned window at (11, 5) with two columns 14 cells wide and 13 rows high, the same
  // window centred (x -1), and the title plate (51, 2), 10 x 1 without caption.
  struct Case {
    int width, height;
    LONG captionX, captionY, columnTop, columnW, columnH, frameH, centredX;
    LONG titleX, titleY, titleW, titleH;
  };
  const Case cases[] = {
      // S 1: a cell 16 wide, a row 19 high.
      {1024, 576, 176, 95, 118, 224, 247, 266, 288, 816, 38, 160, 19},
      // S 1.25: 20 and 24; the plate right of pixel 1024 stays where the grid puts it.
      {1280, 720, 220, 120, 150, 280, 312, 336, 360, 1020, 48, 200, 24},
      // Letterboxed below and above: the view starts 40 pixels down.
      {1280, 800, 220, 160, 190, 280, 312, 336, 360, 1020, 88, 200, 24},
      // S 0.78125: a cell 12.5 wide (positions truncated), a row 15 high, the view 75 down.
      {800, 600, 137, 150, 168, 175, 195, 210, 225, 637, 105, 125, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SetClientSize(c.width, c.height);
    CMenuWindow* w = OpenWindow("Grid", nullptr, "", 11, 2);
    ASSERT_EQ(w->columnMenus.size(), 2u);
    ExpectRect(Rect(w->headerMenus[0]), c.captionX, c.captionY, c.columnW, c.columnH, "caption row");
    ExpectRect(Rect(w->columnMenus[0]), c.captionX, c.columnTop, c.columnW, c.columnH, "column 0");
    ExpectRect(Rect(w->columnMenus[1]), c.captionX + c.columnW, c.columnTop, c.columnW, c.columnH, "column 1");
    ExpectRect(Rect(w->frameMenu), c.captionX, c.captionY, 2 * c.columnW, c.frameH, "frame");
    EXPECT_EQ(w->columnMenus[0]->lineHeight, c.columnH / 13);
    EXPECT_EQ(w->columnMenus[0]->flags & 0x300u, 0x300u);
    EXPECT_EQ(w->headerMenus[0]->flags, 0xB12u | kMenuCursorMoved);
    EXPECT_EQ(w->frameMenu->flags, 0x802u | kMenuCursorMoved);
    EXPECT_NE(w->columnMenus[0]->drawGroup, 0);
    EXPECT_EQ(w->frameMenu->drawGroup, w->columnMenus[0]->drawGroup);
    CloseMenuWindow(w);

    CMenuWindow* centred = OpenWindow("Centred", nullptr, "", -1, 2);
    EXPECT_EQ(Rect(centred->frameMenu).left, c.centredX);
    const RECT view = CurrentView().rect;
    EXPECT_EQ(Rect(centred->frameMenu).left - view.left, (view.right - Rect(centred->frameMenu).right));
    CloseMenuWindow(centred);

    auto* plate = new CMenuWindow(nullptr);
    MenuWindowLayout l;
    l.x = 51, l.y = 2, l.width = 10, l.height = 1, l.menuFlags = kMenuDisabled;
    CSelectMenu* menu = plate->Open(l);
    ExpectRect(Rect(menu), c.titleX, c.titleY, c.titleW, c.titleH, "title plate");
    EXPECT_EQ(menu->drawGroup, 0);
    CloseMenuWindow(plate);
  }
}

TEST_F(TownMenuWindows, FontsScrollArrowsPointerFlagAndModalChildrenFollowTheLayout) {
  SetClientSize(1280, 720);
  g_Settings.CursorAutoMove = 0;
  auto* w = new CMenuWindow(nullptr);
  MenuWindowLayout l;
  l.caption = "+caption";
  l.x = 3, l.y = 5, l.width = 14, l.height = 5, l.menuFlags = kMenuPointerFollows, l.fontScale = 1.5f;
  l.shiftX = -0.5f, l.shiftY = 0.5f;
  CSelectMenu* column = w->Open(l);
  EXPECT_EQ(column->logFont.lfHeight, 30);            // 16 x 1.5 x 1.25
  EXPECT_EQ(w->headerMenus[0]->logFont.lfHeight, 20);  // 16 x 1.25
  EXPECT_EQ(column->logFont.lfWeight, 400);
  EXPECT_EQ(column->upArrowDy, -30);
  EXPECT_EQ(column->downArrowDy, -6);
  EXPECT_EQ(column->flags & kMenuPointerFollows, 0u);  // no auto move: the pointer stays
  EXPECT_EQ(column->contentRect.left, 60 - 12);        // shifted by trunc(-0.5 x 24)
  EXPECT_EQ(w->headerMenus[0]->contentRect.top, 120 + 12);
  ASSERT_EQ(w->headerMenus[0]->Count(), 1);
  EXPECT_STREQ(w->headerMenus[0]->GetItem(0)->caption, "caption");  // "+" centres it
  EXPECT_EQ(w->headerMenus[0]->GetItem(0)->flags, 14u);
  EXPECT_EQ(w->headerMenus[0]->GetItem(0)->colour, 0xff80ff80u);
  g_Settings.CursorAutoMove = 1;
  CMenuWindow* child = OpenWindow("Child", w, nullptr, 5);
  EXPECT_EQ(w->child, child);
  EXPECT_NE(child->columnMenus[0]->flags & kMenuModal, 0u);
  EXPECT_EQ(w->columnMenus[0]->flags & kMenuModal, 0u);
}

TEST_F(TownMenuWindows, TabAndShiftTabSwitchTheRingAndTheSystemMenuLocksEverythingOut) {
  CMenuWindow* a = OpenWindow("A", nullptr, "", 3, 2);
  CMenuWindow* b = OpenWindow("B", nullptr, "", 35);
  a->prev = a->next = b;
  b->prev = b->next = a;
  a->SelectColumn(1);
  Frame({});
  input_.keys[kTownKeyTab] = 0x80;  // held now, up before: a fresh press
  std::memset(input_.prevKeys, 0, sizeof input_.prevKeys);
  CSelectMenu::UpdateInput(1.0 / 60);
  EXPECT_EQ(CSelectMenu::Active(), b->columnMenus[0]);
  // Shift+Tab goes the other way: from B back to A's current column.
  Frame({});
  Frame({kTownKeyTab, kTownKeyLeftShift});
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);

  // With the system menu on top, no event reaches a window's handler.
  struct SystemMenu : CProcess {
    SystemMenu() : CProcess("SystemMenu") {}
  };
  auto* system = new SystemMenu();
  g_seen.clear();
  for (int event : {kEventChosen, kEventCancel, kEventUp, kEventFrame, kEventCursor})
    EXPECT_EQ(a->columnMenus[1]->Notify(event, 0), 1) << event;
  Frame({});
  Frame({kTownKeyTab});
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  EXPECT_TRUE(g_seen.empty());
  system->Release();
  a->columnMenus[1]->Notify(kEventCancel, 0);
  EXPECT_TRUE(SawEvent(kEventCancel, "A"));
}

TEST_F(TownMenuWindows, AWrapIsTakenOnAFreshPressOnlyInAListLongerThanItsRows) {
  CMenuWindow* w = OpenWindow("Long", nullptr, nullptr, 3, 1, 8, 4);  // 8 lines in 4 rows
  CSelectMenu* m = w->columnMenus[0];
  m->Activate();
  Frame({});
  Frame({kTownKeyUp});  // fresh: from the first line to the last
  EXPECT_EQ(m->current, 7);
  EXPECT_NE(m->flags & kMenuMovedByKeys, 0u);
  // Held over from the last frame: the wrap is not taken, the toolkit keeps the cursor.
  m->MoveCursor(-7);
  ASSERT_EQ(m->current, 0);
  std::memset(input_.keys, 0, sizeof input_.keys);
  std::memset(input_.prevKeys, 0, sizeof input_.prevKeys);
  input_.keys[kTownKeyUp] = input_.prevKeys[kTownKeyUp] = 0x80;
  g_seen.clear();
  EXPECT_EQ(m->Notify(kEventUp, 0), 0);
  EXPECT_TRUE(SawEvent(kEventUp, "Long"));  // left to the window's handler
  EXPECT_EQ(m->current, 0);
  // A step that does not wrap is taken however the key came.
  EXPECT_EQ(m->Notify(kEventDown, 0), 1);
  EXPECT_EQ(m->current, 1);
  // Downwards at the end: a fresh press wraps to the first line with the scroll at the top.
  std::memset(input_.prevKeys, 0, sizeof input_.prevKeys);
  std::memset(input_.keys, 0, sizeof input_.keys);
  input_.keys[kTownKeyDown] = 0x80;
  m->MoveCursor(6);
  ASSERT_EQ(m->current, 7);
  EXPECT_EQ(m->Notify(kEventDown, 7), 1);
  EXPECT_EQ(m->current, 0);
  EXPECT_EQ(m->scroll, 0);

  // A short list wraps on a held key too; skipped lines are stepped over.
  CMenuWindow* s = OpenWindow("Short", nullptr, nullptr, 30, 1, 3, 4);
  CSelectMenu* sm = s->columnMenus[0];
  sm->GetItem(2)->flags |= kItemDisabled;
  input_.keys[kTownKeyUp] = input_.prevKeys[kTownKeyUp] = 0x80;
  EXPECT_EQ(sm->Notify(kEventUp, 0), 1);
  EXPECT_EQ(sm->current, 1);
}

TEST_F(TownMenuWindows, LeftAndRightCrossColumnsAndRingWindows) {
  CMenuWindow* a = OpenWindow("A", nullptr, "", 3, 2);
  CMenuWindow* b = OpenWindow("B", nullptr, "", 35);
  a->prev = a->next = b;
  b->prev = b->next = a;
  a->SelectColumn(0);
  a->columnMenus[0]->MoveCursor(2);
  g_seen.clear();
  EXPECT_EQ(a->columnMenus[0]->Notify(kEventRight, 2), 0);
  EXPECT_EQ(a->currentColumn, 1);
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  EXPECT_EQ(a->columnMenus[1]->current, 2);  // the same row
  EXPECT_TRUE(SawEvent(kEventRight, "A"));
  // Right of the last column: the ring's next window.
  a->columnMenus[1]->Notify(kEventRight, 2);
  EXPECT_EQ(CSelectMenu::Active(), b->columnMenus[0]);
  // Left from a one-column window: into A's last column again.
  b->columnMenus[0]->Notify(kEventLeft, 0);
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  // A window handler that takes the edge keeps the focus where it is.
  g_answer = 1;
  EXPECT_EQ(a->columnMenus[1]->Notify(kEventRight, 2), 1);
  g_answer = 0;
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  // Outside a ring nothing moves.
  CMenuWindow* lone = OpenWindow("Lone", nullptr, "", 30, 2);
  lone->SelectColumn(0);
  EXPECT_EQ(lone->columnMenus[0]->Notify(kEventRight, 0), 0);
  EXPECT_EQ(lone->currentColumn, 0);
}

TEST_F(TownMenuWindows, ThePointerPicksAColumnAndTheShoulderButtonsTheRing) {
  CMenuWindow* a = OpenWindow("A", nullptr, "", 3, 2);
  CMenuWindow* b = OpenWindow("B", nullptr, "", 35);
  a->prev = a->next = b;
  b->prev = b->next = a;
  a->SelectColumn(0);
  a->columnMenus[0]->MoveCursor(1);
  // Over column 1 (from x 48 + 224): that column, at the row of the menu that saw the pointer.
  const RECT c1 = a->columnMenus[1]->contentRect;
  const std::intptr_t at = (c1.left + 5) | ((c1.top + 5) << 16);
  EXPECT_EQ(a->columnMenus[0]->Notify(kEventHover, at), 1);
  EXPECT_EQ(a->currentColumn, 1);
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  EXPECT_EQ(a->columnMenus[1]->current, 1);
  // Pad button 7: the ring's previous window; 6 without 7: the next; 4 and 5 page nothing.
  input_.padState.js.rgbButtons[7] = 0x80;
  EXPECT_EQ(a->columnMenus[1]->Notify(kEventPageDown, 1), 1);
  EXPECT_EQ(CSelectMenu::Active(), b->columnMenus[0]);
  input_.padState.js.rgbButtons[7] = 0;
  input_.padState.js.rgbButtons[6] = 0x80;
  EXPECT_EQ(b->columnMenus[0]->Notify(kEventPageUp, 0), 1);
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  input_.padState.js.rgbButtons[6] = 0;
  input_.padState.js.rgbButtons[4] = 0x80;
  g_seen.clear();
  EXPECT_EQ(a->columnMenus[1]->Notify(kEventPageUp, 0), 1);
  EXPECT_FALSE(SawEvent(kEventPageUp));
  input_.padState.js.rgbButtons[4] = 0;
  // A page key from the keyboard goes on to the window's handler.
  EXPECT_EQ(a->columnMenus[1]->Notify(kEventPageUp, 0), 0);
  EXPECT_TRUE(SawEvent(kEventPageUp, "A"));
  // Display-only windows' menus have no window: nothing is handled.
  auto* plate = new CMenuWindow(nullptr);
  MenuWindowLayout l;
  l.x = 51, l.y = 2, l.width = 10, l.height = 1, l.menuFlags = kMenuDisabled;
  EXPECT_EQ(plate->Open(l)->Notify(kEventCancel, 0), 0);
}

TEST_F(TownMenuWindows, ClosingTakesChildrenAndRingAndASecondCloseIsLogged) {
  CMenuWindow* top = OpenWindow("Top", nullptr, nullptr, 3);
  CMenuWindow* child = OpenWindow("Child", top, nullptr, 7);
  CMenuWindow* grandchild = OpenWindow("Grandchild", child, nullptr, 11);
  CMenuWindow* sibling = OpenWindow("Sibling", nullptr, "", 40);
  child->prev = child->next = sibling;
  sibling->prev = sibling->next = child;
  (void)grandchild;
  child->SelectColumn(0);
  g_seen.clear();
  const std::size_t menus = CSelectMenu::Menus().size();
  CloseMenuWindow(child);
  EXPECT_EQ(MenuWindowCount(), 1);
  EXPECT_EQ(FindMenuWindow("Top"), top);
  EXPECT_EQ(FindMenuWindow("Sibling"), nullptr);
  EXPECT_EQ(top->child, nullptr);
  EXPECT_LT(CSelectMenu::Menus().size(), menus);
  EXPECT_TRUE(SawEvent(kEventDestroy, "Child"));  // the handler learns its window goes
  EXPECT_TRUE(SawEvent(kEventDestroy, "Grandchild"));
  CloseMenuWindow(child);
  const std::string log = LogText();
  EXPECT_NE(log.find("error menu pointer. "), std::string::npos) << log;
  EXPECT_EQ(MenuWindowCount(), 1);

  ReleaseAllMenuWindows();
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(TownMenuWindows, TheScriptGetsTheInputAndGivesItBackToTheRememberedMenu) {
  struct Script : CProcess {
    Script() : CProcess("Script") {}
  };
  auto* script = new Script();
  struct Dungeon : CProcess {
    Dungeon() : CProcess("Dungeon") {}
  };
  auto* dungeon = new Dungeon();
  CMenuWindow* a = OpenWindow("A", nullptr, "", 3, 2);
  CMenuWindow* b = OpenWindow("B", nullptr, nullptr, 40);
  a->SelectColumn(1);
  SuspendMenusForScript();
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  EXPECT_TRUE(IsTopProcess("Script"));
  for (CMenuWindow* w : {a, b}) {
    for (CSelectMenu* m : w->columnMenus) EXPECT_NE(m->flags & kMenuDisabled, 0u);
  }
  EXPECT_NE(a->headerMenus[0]->flags & kMenuDisabled, 0u);
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), a->columnMenus[1]);
  for (CMenuWindow* w : {a, b})
    for (CSelectMenu* m : w->columnMenus) EXPECT_EQ(m->flags & kMenuDisabled, 0u);
  // A second return has nothing remembered: the flags only.
  b->columnMenus[0]->Activate();
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), b->columnMenus[0]);
  dungeon->Release();
  script->Release();
}

TEST_F(TownMenuWindows, BalloonsLieOnTheGridAndTheFreeBalloonIsReplacedAndCleared) {
  SetClientSize(1280, 800);  // S 1.25, the view 40 pixels down, a row 24 high
  CMenuWindow* w = OpenWindow("W", nullptr, nullptr, 3);
  w->CreateBalloon(11, 25, 42, 4);
  ASSERT_NE(w->balloon, nullptr);
  CTextBalloon* b = w->balloon->Get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->rect.left, 220);
  EXPECT_EQ(b->rect.top, 40 + 25 * 24);
  EXPECT_EQ(b->rect.right, 220 + 840);
  EXPECT_EQ(b->noTail, 1);
  EXPECT_EQ(b->literalSlash, 1);
  EXPECT_EQ(b->contentHeight, 4);  // a placeholder of four lines
  w->SetBalloonText("a/b");
  EXPECT_EQ(b->body, "a/b");

  const std::size_t live = CTextBalloon::LiveList().size();
  SetMenuBalloon("one");
  SetMenuBalloon("two");
  EXPECT_EQ(CTextBalloon::LiveList().size(), live + 1);
  ASSERT_NE(CurrentMenuBalloon(), nullptr);
  EXPECT_EQ(CurrentMenuBalloon()->Get()->body, "two");
  ClearMenuBalloon();
  EXPECT_EQ(CTextBalloon::LiveList().size(), live);
  SetMenuBalloon(nullptr);
  EXPECT_EQ(CurrentMenuBalloon()->Get()->body, "");
  CloseMenuWindow(w);  // the window's balloon goes with it
  EXPECT_EQ(CTextBalloon::LiveList().size(), live);
  ReleaseAllMenuWindows();  // and the free one with every window
  EXPECT_EQ(CTextBalloon::LiveList().size(), live - 1);
}

TEST_F(TownMenuWindows, TheMessageWindowShowsOneLinePerPieceAndAClickGivesTheParentBack) {
  CMenuWindow* shop = OpenWindow("Shop", nullptr, nullptr, 3);
  shop->columnMenus[0]->Activate();
  shop->MarkItemById(101);
  EXPECT_EQ(shop->FindItemById(101)->colour, 0xff00ffffu);
  EXPECT_EQ(OpenMessageWindow(shop, 10, "//\r\n"), nullptr);
  MousePointerTarget = POINT{-1, -1};
  CMenuWindow* notice = OpenMessageWindow(shop, 10, Sjis("お金が/足りません"));
  ASSERT_NE(notice, nullptr);
  CSelectMenu* m = notice->columnMenus[0];
  ASSERT_EQ(m->Count(), 2);
  EXPECT_STREQ(m->GetItem(1)->caption, Sjis("足りません"));
  EXPECT_EQ(m->GetItem(0)->flags, 15u);
  EXPECT_EQ(CSelectMenu::Active(), m);
  EXPECT_EQ(m->contentRect.top, 10 * 19);
  EXPECT_EQ(m->contentRect.left, (1024 - m->contentWidth) / 2);  // centred
  RECT last{};
  ASSERT_TRUE(m->GetItemRect(&last, 1));
  EXPECT_EQ(MousePointerTarget.x, (last.left + last.right) / 2);
  EXPECT_EQ(MousePointerTarget.y, last.bottom - 1);
  // Enter closes it and activates the shop with its marked line back in its colour.
  Frame({});
  Frame({kTownKeyEnter});
  EXPECT_EQ(FindMenuWindow(""), nullptr);
  EXPECT_EQ(MenuWindowCount(), 1);
  EXPECT_EQ(CSelectMenu::Active(), shop->columnMenus[0]);
  EXPECT_EQ(shop->FindItemById(101)->colour, 0xFFFFFFFFu);
  MousePointerTarget = POINT{-1, -1};
}

TEST_F(TownMenuWindows, ItemsAreFoundAndReplacedByIdAndTheHeaderFollowsTheColumn) {
  CMenuWindow* w = OpenWindow("W", nullptr, "head", 3, 2);
  EXPECT_EQ(w->FindItemById(999), nullptr);
  w->SetItemTextById(101, "changed");
  EXPECT_STREQ(w->columnMenus[0]->GetItem(1)->caption, "changed");
  EXPECT_STREQ(w->columnMenus[1]->GetItem(1)->caption, "W 1");  // the first only
  SelectMenuItem record;
  record.flags = 10;
  record.caption = const_cast<char*>("record");
  record.user = 101;
  const RECT extent = w->columnMenus[0]->GetItem(1)->extent;
  w->SetItemById(101, record);
  EXPECT_EQ(w->columnMenus[0]->GetItem(1)->flags, 10u);
  EXPECT_EQ(w->columnMenus[0]->GetItem(1)->extent.right, extent.right);
  w->SetItemById(999, record);  // nothing
  w->SelectColumn(1);
  w->SetHeaderText("second");
  EXPECT_STREQ(w->headerMenus[1]->GetItem(0)->caption, "second");
  EXPECT_STREQ(w->headerMenus[0]->GetItem(0)->caption, "head");
  // Marking: one marked item at a time, its colour given back.
  w->MarkItemById(100);
  w->MarkItemById(102);
  EXPECT_EQ(w->columnMenus[0]->GetItem(0)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(w->columnMenus[0]->GetItem(2)->colour, 0xff00ffffu);
  w->UnmarkAndActivate();
  EXPECT_EQ(w->columnMenus[0]->GetItem(2)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(CSelectMenu::Active(), w->columnMenus[1]);
}

TEST_F(TownMenuWindows, LabelsHelpTextsMemberIdsAndTheIconSheetCount) {
  EXPECT_STREQ(GetMenuLabel(26), Sjis("所持金"));
  EXPECT_STREQ(GetMenuLabel(10), "");
  EXPECT_STREQ(GetMenuLabel(53), Sjis("クレア"));
  EXPECT_EQ(GetMenuLabelHelp(53), "");  // a member has no help
  EXPECT_EQ(GetMenuLabelHelp(999), "");
  EXPECT_EQ(GetMenuLabelHelp(46), std::string(Sjis("ステータス")) + "\n" + Sjis("　つよさや称号を閲覧します。"));
  for (std::uint32_t unit : {10u, 20u, 30u, 40u, 50u, 60u}) EXPECT_EQ(MenuIdToUnit(UnitToMenuId(unit)), unit);
  for (std::uint32_t unit : {0u, 1u, 15u, 70u}) EXPECT_EQ(UnitToMenuId(unit), 0) << unit;
  EXPECT_EQ(MenuIdToUnit(51), 0u);
  EXPECT_EQ(MenuIdToUnit(58), 0u);

  EXPECT_EQ(D3D_GetDefaultFontIcons(nullptr, nullptr, nullptr), nullptr);
  AcquireMenuIcons();
  AcquireMenuIcons();
  int columns = 0, rows = 0, size = 0;
  EXPECT_NE(D3D_GetDefaultFontIcons(&columns, &rows, &size), nullptr);
  EXPECT_EQ(columns, 10);
  EXPECT_EQ(size, 24);
  ReleaseMenuIcons();
  EXPECT_NE(D3D_GetDefaultFontIcons(nullptr, nullptr, nullptr), nullptr);  // one holder left
  ReleaseMenuIcons();
  EXPECT_EQ(D3D_GetDefaultFontIcons(nullptr, nullptr, nullptr), nullptr);
  ReleaseMenuIcons();  // below zero stays at zero
  EXPECT_EQ(MenuIconCount(), 0);
}

}  // namespace
