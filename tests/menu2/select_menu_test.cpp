// The text-list menu: layout, lines, cursor movement, focus, its input step turned into
// handler events, and the drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text_literal.h"
#include <cstdint>
#include <functional>
#include <memory>
#include "platform/input/input_system.h"
#include "graphics/d3d_camera.h"
#include "select_menu_fixture.h"

namespace {

constexpr int kUpKey = 200, kDownKey = 208, kEnterKey = 28, kEscapeKey = 1, kPageDownKey = 209, kLeftKey = 203;

using SelectMenuModel = SelectMenuTest;
using SelectMenuInputSteps = SelectMenuTest;

TEST_F(SelectMenuModel, PlacementIsCentredOrKeptOnTheScreen) {
  struct Case {
    std::int32_t x, y, width, height;
    RECT content;
  };
  // 3 lines of 24 pixels; the demo's edges are 8 pixels.
  const Case cases[] = {
      {100, 100, 200, 72, {100, 100, 300, 172}},
      {900, 550, 200, 72, {1024 - 200 - 8, 576 - 72 - 8, 1016, 568}},
      {-50, -50, 200, 72, {8, 8, 208, 80}},
      {0, 0, 2000, 1000, {8, 8, 2008, 1008}},  // larger than the screen: pinned to the top-left
  };
  for (const Case& c : cases) {
    CSelectMenu* menu = MakeMenu(3, 0, {}, c.x, c.y, c.width, c.height);
    EXPECT_EQ(menu->contentRect.left, c.content.left);
    EXPECT_EQ(menu->contentRect.top, c.content.top);
    EXPECT_EQ(menu->contentRect.right, c.content.right);
    EXPECT_EQ(menu->contentRect.bottom, c.content.bottom);
    EXPECT_EQ(menu->frameRect.left, menu->contentRect.left - 8);
    CSelectMenu::Delete(menu);
  }
  CSelectMenu* centred = MakeMenu(3, 0, {}, kMenuAuto, kMenuAuto, kMenuAuto, kMenuAuto);
  const int w = centred->contentWidth;
  EXPECT_GT(w, 0);
  EXPECT_EQ(centred->contentHeight, 72);
  EXPECT_EQ(centred->contentRect.left, (1024 - w) / 2);
  EXPECT_EQ(centred->contentRect.top, (576 - 72) / 2);
}

TEST_F(SelectMenuModel, CaptionsAreMeasuredByTheFacesThatDrawThem) {
  CSelectMenu* menu = MakeMenu(0);
  SelectMenuItem item;
  item.caption = const_cast<char*>(Sjis("[ff8080]はじめから[] Start"));
  ASSERT_EQ(menu->AddItem(item), 0);
  SIZE drawn{};
  ASSERT_NE(menu->font, nullptr);
  menu->font->MeasureText(&drawn, item.caption);
  EXPECT_NEAR(menu->GetItem(0)->extent.right, drawn.cx, 2);
  EXPECT_EQ(menu->GetItem(0)->extent.bottom, 24);
}

TEST_F(SelectMenuModel, ATwoLineCaptionGivesEveryLineItsHeight) {
  CSelectMenu* menu = MakeMenu(2);
  SelectMenuItem item;
  item.caption = const_cast<char*>("first row\nsecond row, longer");
  ASSERT_EQ(menu->AddItem(item), 2);
  const int textHeight = static_cast<int>(menu->font->lineHeight);
  EXPECT_GT(textHeight, 0);
  EXPECT_EQ(menu->lineHeight, static_cast<int>(2.8 * textHeight));
  EXPECT_EQ(menu->linesPerItem, 2);
  // Every line is as tall, so the last rows stay reachable.
  EXPECT_EQ(menu->contentHeight, 3 * menu->lineHeight);
  SelectMenuItem single;
  single.caption = const_cast<char*>("second row, longer");
  SelectMenuItem measured;
  measured.caption = single.caption;
  CSelectMenu* other = MakeMenu(0);
  other->AddItem(measured);
  EXPECT_EQ(menu->GetItem(2)->extent.right, other->GetItem(0)->extent.right);  // the widest line
}

// A caption is measured and drawn every frame: what of it cannot show in the 1024 x 576 back
// buffer is not kept, and one that fits is kept as it stands.
TEST_F(SelectMenuModel, ACaptionKeepsWhatCanShowAndOneThatFitsStaysWhole) {
  CSelectMenu* menu = MakeMenu(0);
  auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string caption;
    bool whole;
  } cases[] = {
      {Sjis("[ff8080]はじめから[] Start"), true},
      {"first row\nsecond row\r\nthird", true},
      {times("a", 1 << 20), false},                // one line of a megabyte
      {times("row\n", 100000), false},             // rows far below the bottom
      {times(Sjis("あ"), 100) + "\n" + "next", false},  // the first row cut, the second kept
  };
  for (const auto& c : cases) {
    SelectMenuItem item;
    item.caption = const_cast<char*>(c.caption.c_str());
    const std::int32_t index = menu->AddItem(item);
    ASSERT_GE(index, 0);
    const std::string kept = menu->GetItem(index)->caption;
    if (c.whole) {
      EXPECT_EQ(kept, c.caption);
    } else {
      EXPECT_LT(kept.size(), 8192u);
      EXPECT_EQ(kept.compare(0, 3, c.caption, 0, 3), 0);
      EXPECT_LE(menu->GetItem(index)->extent.right, 2 * 1024);  // about the screen, not the text
    }
    // Set in place, the caption is cut the same way.
    menu->SetItem(index, item);
    EXPECT_EQ(std::string(menu->GetItem(index)->caption), kept);
  }
  const std::string last = menu->GetItem(menu->Count() - 1)->caption;
  EXPECT_EQ(last.substr(last.size() - 5), "\nnext");
}

TEST_F(SelectMenuModel, ItemsOutOfRangeAreIgnored) {
  CSelectMenu* menu = MakeMenu(2);
  EXPECT_EQ(menu->GetItem(2), nullptr);
  EXPECT_EQ(menu->GetItem(100), nullptr);
  SelectMenuItem item;
  item.caption = const_cast<char*>("replaced");
  menu->SetItem(5, item);
  menu->SetItem(-1, item);  // the cursor line
  EXPECT_STREQ(menu->GetItem(0)->caption, "replaced");
  EXPECT_STREQ(menu->GetItem(1)->caption, "line 1");
  RECT r;
  EXPECT_FALSE(menu->GetItemRect(&r, 2));
  ASSERT_TRUE(menu->GetItemRect(&r, 1));
  EXPECT_EQ(r.top, menu->contentRect.top + 24);
}

TEST_F(SelectMenuModel, CursorMovesSkipDisabledLinesAndWrapOnlyWhenAsked) {
  struct Case {
    std::uint32_t flags;
    std::vector<int> disabled;
    int start, step, expected;
  };
  const Case cases[] = {
      {0, {}, 4, 1, 4},             // the last line of a non-wrapping menu stays
      {kMenuWrap, {}, 4, 1, 0},     // wraps to line 0
      {0, {2}, 1, 1, 3},            // a disabled line is skipped
      {0, {3, 4}, 2, 1, 2},         // nothing enabled below: back to where it started
      {kMenuWrap, {4, 0}, 3, 1, 1}, // wraps once past the end
      {kMenuWrap, {0, 1, 2, 4}, 3, 1, 3},  // every other line disabled: stays
      {0, {0}, 2, -5, 1},           // clamped onto a disabled line, then onwards
  };
  for (const Case& c : cases) {
    CSelectMenu* menu = MakeMenu(5, c.flags, c.disabled);
    menu->current = c.start;
    EXPECT_TRUE(menu->MoveCursor(c.step));
    EXPECT_EQ(menu->current, c.expected) << c.flags << " from " << c.start << " by " << c.step;
    CSelectMenu::Delete(menu);
  }
  CSelectMenu* disabled = MakeMenu(3, kMenuDisabled);
  EXPECT_FALSE(disabled->MoveCursor(1));
}

TEST_F(SelectMenuModel, DeletingTheActiveMenuActivatesTheNewestUsableOne) {
  CSelectMenu* a = MakeMenu(2);
  CSelectMenu* b = MakeMenu(2);
  CSelectMenu* hidden = MakeMenu(2, kMenuHidden);
  CSelectMenu* c = MakeMenu(2);
  c->Activate();
  events_.clear();
  CSelectMenu::Delete(c);
  EXPECT_EQ(CSelectMenu::Active(), b);
  EXPECT_TRUE(CSelectMenu::Exists(hidden));
  EXPECT_TRUE(CSelectMenu::Exists(a));
  // c is told it goes; b takes the focus (22) and reports its line (14).
  const std::vector<MenuEvent> expected = {{kEventDestroy, 0}, {kEventFocusTaken, 0}, {kEventCursor, 0}};
  EXPECT_EQ(events_, expected);
}

TEST_F(SelectMenuModel, ARefusedCreationLeavesNothing) {
  delete_on_ = -1;
  auto refuse = [](CSelectMenu*, int event, std::intptr_t, std::uint32_t) -> std::int32_t {
    return event == kEventCreated ? 1 : 0;
  };
  EXPECT_EQ(CSelectMenu::Create(0, 0, 100, 100, 24, refuse, 0, 0), nullptr);
  EXPECT_TRUE(CSelectMenu::Menus().empty());
}

TEST_F(SelectMenuInputSteps, InputsBecomeHandlerEvents) {
  struct Step {
    std::vector<int> keys;
    bool left, right;
    LONG wheel;
    POINT pointer;
    std::vector<MenuEvent> events;
  };
  constexpr POINT kNone{INT32_MIN, INT32_MIN};
  // Menu at (100, 100), 200 x 72 (3 visible rows of 24) over 6 lines; cursor on line 0.
  const POINT row1{150, 100 + 24 + 5};
  const POINT outside{600, 400};
  const std::vector<Step> steps = {
      {{kDownKey}, false, false, 0, kNone, {{kEventDown, 0}, {kEventCursor, 1}}},
      {{kDownKey}, false, false, 0, kNone, {}},  // held: waits for the first repeat delay
      {{}, false, false, 0, kNone, {}},
      {{kEnterKey}, false, false, 0, kNone, {{kEventChosen, 1}}},
      {{kEnterKey}, false, false, 0, kNone, {}},  // Enter never repeats
      {{}, false, false, 0, kNone, {}},
      {{kEscapeKey}, false, false, 0, kNone, {{kEventCancel, 1}}},
      {{}, false, false, 0, kNone, {}},
      {{kLeftKey}, false, false, 0, kNone, {{kEventLeft, 1}}},
      {{}, false, false, 0, kNone, {}},
      {{kPageDownKey}, false, false, 0, kNone, {{kEventPageDown, 1}, {kEventCursor, 4}}},
      {{}, false, false, 0, kNone, {}},
      {{}, false, false, 120, kNone, {{kEventWheel, -3}, {kEventCursor, 1}}},  // one notch up
      {{}, false, true, 0, kNone, {{kEventCancel, 1}}},  // right click
      {{}, false, false, 0, kNone, {}},
      {{}, true, false, 0, row1, {{kEventChosen, 1}}},  // click on the cursor line
      {{}, false, false, 0, row1, {}},
      {{}, true, false, 0, outside, {}},  // outside a menu that is not modal: nothing
  };
  CSelectMenu* menu = MakeMenu(6, 0, {}, 100, 100, 200, 72);
  Open(menu);
  int index = 0;
  for (const Step& step : steps) {
    events_.clear();
    left_ = step.left;
    right_ = step.right;
    wheel_ = step.wheel;
    pointer_ = step.pointer;
    Frame(step.keys);
    EXPECT_EQ(events_, step.events) << "step " << index;
    ++index;
  }
}

TEST_F(SelectMenuInputSteps, HeldKeysRepeatAfterTheFirstDelay) {
  CSelectMenu* menu = MakeMenu(20, 0, {}, 100, 100, 200, 240);
  Open(menu);
  input_.repeatDelay = 0.5;
  input_.repeatInterval = 0.25;
  std::vector<int> moves;
  for (int frame = 0; frame < 9; ++frame) {  // frames of 1/8 s
    events_.clear();
    Frame({kDownKey}, 0.125);
    for (const MenuEvent& e : events_)
      if (e.event == kEventDown) moves.push_back(frame);
  }
  // At once, after the first delay, then once per interval.
  EXPECT_EQ(moves, (std::vector<int>{0, 4, 6, 8}));
  EXPECT_EQ(menu->current, 4);
}

TEST_F(SelectMenuInputSteps, KeysHeldAtCreationWaitForTheirRelease) {
  Frame({kEnterKey});
  CSelectMenu* menu = CSelectMenu::Create(100, 100, 200, kMenuAuto, 24, &Record, 0, 0);
  SelectMenuItem item;
  item.caption = const_cast<char*>("only");
  menu->AddItem(item);
  menu->Activate();
  events_.clear();
  Frame({kEnterKey});
  Frame({kEnterKey});
  EXPECT_TRUE(events_.empty());
  Frame({});
  Frame({kEnterKey});
  EXPECT_EQ(events_, (std::vector<MenuEvent>{{kEventChosen, 0}}));
}

// A pad that is only there: the tests write its state into the input object.
class PresentPad : public platform::input::Device {
 public:
  HRESULT SetDataFormat(platform::input::DataFormat) override { return S_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT GetCapabilities(DIDEVCAPS*) override { return S_OK; }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA*) override { return S_OK; }
  HRESULT GetJoystickId(DWORD*) override { return S_OK; }
  HRESULT EnumAxes(const std::function<BOOL(PadAxis)>&) override { return S_OK; }
  HRESULT SetAxisRange(PadAxis, LONG, LONG) override { return S_OK; }
  HRESULT Acquire() override { return S_OK; }
  HRESULT Unacquire() override { return S_OK; }
  HRESULT Poll() override { return S_OK; }
  HRESULT GetDeviceState(DWORD, void*) override { return S_OK; }
};

TEST_F(SelectMenuInputSteps, PadButtonsCountFromOneAndTheStickMoves) {
  CSelectMenu* menu = MakeMenu(4, 0, {}, 100, 100, 200, 96);
  Open(menu);
  input_.padState.js.rgbButtons[0] = 0x80;
  Frame({});
  EXPECT_TRUE(events_.empty());  // without a pad its buttons mean nothing
  input_.pad = std::make_unique<PresentPad>();
  struct Case {
    int button;  // index as the input object counts them (from 0), -1: the stick
    LONG stickY;
    std::vector<MenuEvent> events;
  };
  const Case cases[] = {
      {0, 0, {{kEventChosen, 0}}},   // button 1
      {3, 0, {{kEventChosen, 0}}},   // button 4
      {1, 0, {{kEventCancel, 0}}},   // button 2
      {-1, 950, {{kEventDown, 0}, {kEventCursor, 1}}},
      {-1, 400, {}},                  // inside the dead zone (T = 900)
      {5, 0, {{kEventPageDown, 1}, {kEventCursor, 3}}},  // button 6
  };
  for (const Case& c : cases) {
    input_.padState = input_.prevPadState = DIPadState{};
    Frame({});
    events_.clear();
    if (c.button >= 0) input_.padState.js.rgbButtons[c.button] = 0x80;
    input_.padState.js.lY = c.stickY;
    Frame({});
    EXPECT_EQ(events_, c.events) << c.button << " " << c.stickY;
  }
  input_.padState = DIPadState{};
  input_.prevPadState = DIPadState{};
  input_.pad.reset();
}

TEST_F(SelectMenuInputSteps, ArrowsRepeatWhileHeldAndTheThumbDragsTheView) {
  CSelectMenu* menu = MakeMenu(12, 0, {}, 100, 100, 200, 72);
  Open(menu);
  CSelectMenu::DrawAll();  // places the scroll parts
  ASSERT_NE(menu->downArrowRect.right, 0);
  ASSERT_NE(menu->thumbRect.right, 0);
  const RECT down = menu->downArrowRect;
  pointer_ = POINT{(down.left + down.right) / 2, (down.top + down.bottom) / 2};
  left_ = true;
  Frame({});
  EXPECT_EQ(events_, (std::vector<MenuEvent>{{kEventDownArrow, 0}, {kEventDown, 0}, {kEventCursor, 1}}));
  left_ = false;
  Frame({});
  // Dragging the thumb to the bottom of the frame shows the last lines; the cursor follows.
  CSelectMenu::DrawAll();
  const RECT thumb = menu->thumbRect;
  pointer_ = POINT{(thumb.left + thumb.right) / 2, thumb.top + 1};
  left_ = true;
  Frame({});
  pointer_.y = 1000;
  Frame({});
  EXPECT_EQ(menu->scroll, 12 * 24 - 72);
  EXPECT_EQ(menu->current, 9);
  left_ = false;
  Frame({});
}

TEST_F(SelectMenuInputSteps, TheWheelDoesNothingWhenSwitchedOff) {
  g_Settings.WheelEnable = 0;
  CSelectMenu* menu = MakeMenu(6, 0, {}, 100, 100, 200, 72);
  Open(menu);
  wheel_ = 240;
  Frame({});
  EXPECT_TRUE(events_.empty());
}

TEST_F(SelectMenuInputSteps, AModalMenuReportsAClickOutsideAsMinusOne) {
  CSelectMenu* menu = MakeMenu(3, kMenuModal, {}, 100, 100, 200, 72);
  Open(menu);
  pointer_ = POINT{600, 400};
  left_ = true;
  Frame({});
  EXPECT_EQ(events_, (std::vector<MenuEvent>{{kEventChosen, -1}}));
}

// A press whose pointer motion has not been handed on yet (a tap: the motion and the press in
// one poll) chooses the line under the press, in the active menu or in another one, which
// takes the focus first; a disabled line under it chooses nothing.
TEST_F(SelectMenuInputSteps, APressChoosesTheLineUnderItWithoutAMotionBefore) {
  struct Case {
    const char* what;
    POINT press;
    bool onB;    // the press lands on menu b
    int chosen;  // the line chosen, -1 none
  };
  const Case cases[] = {
      {"a's line 2", {150, 100 + 48 + 3}, false, 2},
      {"b's line 2", {450, 100 + 48 + 3}, true, 2},
      {"b's disabled line 1", {450, 100 + 24 + 3}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSelectMenu* a = MakeMenu(3, 0, {}, 100, 100, 200, 72);
    CSelectMenu* b = MakeMenu(3, 0, {1}, 400, 100, 200, 72);
    Open(a);
    pointer_ = c.press;
    left_ = true;
    Frame({});
    EXPECT_EQ(CSelectMenu::Active(), c.onB ? b : a);
    const auto chosen =
        std::find_if(events_.begin(), events_.end(), [](const MenuEvent& e) { return e.event == kEventChosen; });
    if (c.chosen < 0) {
      EXPECT_EQ(chosen, events_.end());
    } else {
      ASSERT_NE(chosen, events_.end());
      EXPECT_EQ(chosen->parameter, c.chosen);
      EXPECT_EQ((c.onB ? b : a)->current, c.chosen);
    }
    left_ = false;
    Frame({});
    CSelectMenu::Delete(b);
    CSelectMenu::Delete(a);
  }
}

TEST_F(SelectMenuInputSteps, AHandlerMayDeleteItsMenuInTheMiddleOfAnEvent) {
  for (int event : {kEventChosen, kEventCancel, kEventWheel, kEventDown}) {
    CSelectMenu* menu = MakeMenu(6, 0, {}, 100, 100, 200, 72);
    Open(menu);
    delete_on_ = event;
    events_.clear();
    std::vector<int> keys;
    if (event == kEventChosen) keys = {kEnterKey};
    if (event == kEventCancel) keys = {kEscapeKey};
    if (event == kEventDown) keys = {kDownKey};
    if (event == kEventWheel) wheel_ = -120;
    Frame(keys);
    EXPECT_FALSE(CSelectMenu::Exists(menu));
    EXPECT_EQ(CSelectMenu::Active(), nullptr);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front().event, event);
    Frame({});
    delete_on_ = -1;
  }
}

// A handler that closes its menu and opens another in its place (a notice after a
// confirmation), which takes the memory just freed: the new menu sees nothing of the key that
// was meant for the old one, neither its move nor the frame event of that step.
std::vector<MenuEvent> g_replacementEvents;
CSelectMenu* g_replacement = nullptr;
int g_replaceOn = -1;
bool g_reused = false;

std::int32_t RecordReplacement(CSelectMenu*, int event, std::intptr_t parameter, std::uint32_t) {
  if (event != kEventBeforeDraw && event != kEventDrawLine && event != kEventAfterDraw && event != kEventAfterAll)
    g_replacementEvents.push_back({event, parameter});
  return 0;
}

std::int32_t ReplaceItself(CSelectMenu* menu, int event, std::intptr_t, std::uint32_t) {
  if (event != g_replaceOn) return 0;
  const auto freed = reinterpret_cast<std::uintptr_t>(menu);
  CSelectMenu::Delete(menu);
  // Menus are made until one lands in the freed memory (the allocator may first hand out
  // other free blocks of that size); the others go again.
  std::vector<CSelectMenu*> others;
  for (int i = 0; i < 64; ++i) {
    g_replacement = CSelectMenu::Create(100, 100, 200, 72, 24, &RecordReplacement, 0, 0);
    g_reused = reinterpret_cast<std::uintptr_t>(g_replacement) == freed;
    if (g_reused) break;
    others.push_back(g_replacement);
  }
  for (CSelectMenu* other : others)
    if (other != g_replacement) CSelectMenu::Delete(other);
  for (const char* caption : {"a", "b", "c"}) {
    SelectMenuItem item;
    item.caption = const_cast<char*>(caption);
    g_replacement->AddItem(item);
  }
  g_replacement->Activate();
  g_replacementEvents.clear();
  return 0;
}

TEST_F(SelectMenuInputSteps, AMenuMadeInPlaceOfTheHandledOneDoesNotTakeItsKey) {
  const struct {
    int event, key;
  } cases[] = {{kEventChosen, kEnterKey}, {kEventDown, kDownKey}, {kEventUp, kUpKey}, {kEventCancel, kEscapeKey}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    CSelectMenu* menu = CSelectMenu::Create(100, 100, 200, 72, 24, &ReplaceItself, 0, 0);
    for (const char* caption : {"x", "y", "z"}) {
      SelectMenuItem item;
      item.caption = const_cast<char*>(caption);
      menu->AddItem(item);
    }
    menu->current = 1;
    Open(menu);
    const CSelectMenu::Ref old(menu);
    g_replaceOn = c.event;
    g_replacement = nullptr;
    Frame({c.key});
    g_replaceOn = -1;
    ASSERT_NE(g_replacement, nullptr);
    // Where the allocator keeps freed memory back (a sanitiser's quarantine) the fault cannot
    // show, and the checks below hold either way.
    RecordProperty("reused", g_reused ? 1 : 0);
    EXPECT_FALSE(old);
    EXPECT_TRUE(CSelectMenu::Ref(g_replacement));
    EXPECT_NE(g_replacement->Serial(), 0u);
    EXPECT_EQ(g_replacement->current, 0);
    EXPECT_EQ(g_replacementEvents, std::vector<MenuEvent>{});
    // Held on, the key waits for its release in the new menu; the next frame runs as usual.
    Frame({c.key});
    EXPECT_EQ(g_replacement->current, 0);
    Frame({});
    EXPECT_EQ(g_replacementEvents, (std::vector<MenuEvent>{{kEventFrame, 0}}));
    CSelectMenu::DeleteAll();
    g_replacementEvents.clear();
  }
}

TEST_F(SelectMenuModel, AReferenceFollowsOneMenuNotItsAddress) {
  CSelectMenu* a = MakeMenu(1);
  const CSelectMenu::Ref ref(a);
  EXPECT_EQ(ref.Get(), a);
  CSelectMenu::Delete(a);
  EXPECT_EQ(ref.Get(), nullptr);
  CSelectMenu* b = MakeMenu(1);
  EXPECT_EQ(ref.Get(), nullptr);  // also when b took a's memory
  EXPECT_EQ(CSelectMenu::Ref(b).Get(), b);
  EXPECT_EQ(CSelectMenu::Ref().Get(), nullptr);
  EXPECT_NE(b->Serial(), 0u);
}

TEST_F(SelectMenuInputSteps, PointerMovesTheCursorAndTheFocus) {
  CSelectMenu* a = MakeMenu(3, 0, {}, 100, 100, 200, 72);
  CSelectMenu* b = MakeMenu(3, 0, {1}, 400, 100, 200, 72);
  a->Activate();
  events_.clear();
  pointer_ = POINT{150, 100 + 48 + 3};  // a, line 2
  CSelectMenu::OnWindowMessage(WM_MOUSEMOVE);
  EXPECT_EQ(a->current, 2);
  pointer_ = POINT{450, 100 + 24 + 3};  // b, disabled line 1: the focus stays
  CSelectMenu::OnWindowMessage(WM_MOUSEMOVE);
  EXPECT_EQ(CSelectMenu::Active(), a);
  pointer_ = POINT{450, 100 + 3};  // b, line 0
  CSelectMenu::OnWindowMessage(WM_MOUSEMOVE);
  EXPECT_EQ(CSelectMenu::Active(), b);
}

TEST_F(SelectMenuInputSteps, TheHelpBalloonAppearsHalfASecondAfterTheCursorMoved) {
  CSelectMenu* menu = MakeMenu(0, 0, {}, 100, 100, 200, 72);
  SelectMenuItem item;
  item.caption = const_cast<char*>("with help");
  item.help = const_cast<char*>("what it does");
  menu->AddItem(item);
  menu->AddItem(item);
  menu->Activate();
  for (int i = 0; i < 29; ++i) Frame({});  // 29 frames of 16 ms
  EXPECT_EQ(SelectMenus().balloon, nullptr);
  for (int i = 0; i < 3; ++i) Frame({});
  ASSERT_NE(SelectMenus().balloon, nullptr);
  Frame({kDownKey});
  EXPECT_EQ(SelectMenus().balloon, nullptr);
  g_Settings.BalloonEnable = 0;
  for (int i = 0; i < 40; ++i) Frame({});
  EXPECT_EQ(SelectMenus().balloon, nullptr);
}

TEST_F(SelectMenuModel, GoldenMenuWithADisabledLineAndTheScrollBar) {
  // The menus test depth: a back buffer with its depth buffer, cleared.
  D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
  params.BackBufferWidth = 320;
  params.BackBufferHeight = 224;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(g_d3dApp->Reset(&params), S_OK);
  Set2DStates();
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  CSelectMenu* menu = CSelectMenu::Create(40, 48, 200, 96, 24, &Record, 0, 0);
  const char* captions[] = {"New game", "Continue", "Extras", "Settings", "Credits", "Quit"};
  for (int i = 0; i < 6; ++i) {
    SelectMenuItem item;
    item.caption = const_cast<char*>(captions[i]);
    if (i == 2) {
      item.flags = kItemDisabled;
      item.colour = 0xFF808080u;
    }
    menu->AddItem(item);
  }
  menu->Activate();
  menu->MoveCursor(4);  // line 4: the view scrolls one line down
  SelectMenus().pulseTime = 0;
  EXPECT_EQ(menu->scroll, 24);
  CSelectMenu::DrawAll();
  // Both arrows show: the view left the top and the bottom is not reached yet.
  EXPECT_NE(menu->upArrowRect.right, 0);
  EXPECT_NE(menu->downArrowRect.right, 0);
  EXPECT_NE(menu->thumbRect.right, 0);
  // The cursor bar over line 4, the last row of the view: blue 0xA0 added to the background.
  EXPECT_GE(Pixel(40 + 150, 48 + 3 * 24 + 1) & 0x0000FFu, 0xA0u);
  ExpectGolden("select_menu_disabled_line_scroll_bar");
}

TEST_F(SelectMenuModel, DrawingLeavesTheDeviceStatesAsTheyWere) {
  CSelectMenu* menu = MakeMenu(8, 0, {}, 10, 10, 100, 48);
  Open(menu);
  DWORD before[5], after[5];
  const D3DRENDERSTATETYPE states[5] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_DESTBLEND,
                                        D3DRS_CULLMODE};
  for (int i = 0; i < 5; ++i) device->GetRenderState(states[i], &before[i]);
  const float depth = g_screenQuadDepth;
  CSelectMenu::DrawAll();
  for (int i = 0; i < 5; ++i) device->GetRenderState(states[i], &after[i]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(g_screenQuadDepth, depth);
  // A hidden menu stays active and keeps taking keys, but is not drawn.
  menu->flags |= kMenuHidden;
  Frame({});
  events_.clear();
  CSelectMenu::DrawAll();
  EXPECT_FALSE(menu->flags & kMenuDrawn);
  Frame({kDownKey});
  EXPECT_EQ(events_.front().event, kEventDown);
}

}  // namespace
