// The toplevel menus on the test device: the message box's buttons, cancel answers, default
// button and key shortcuts by type word; the scene frozen under the menus and restored
// exactly; the toplevel process living as long as any menu.
#include <gtest/gtest.h>

#include <optional>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/process.h"
#include "platform/dialogs/message_box.h"
#include "core/text_literal.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/system_menu_t.h"
#include "frontend/system_menu.h"
#include "graphics/sprite/sprite.h"
#include "menu2/select_menu_fixture.h"
#include "platform/messages.h"

namespace {

class ToplevelTest : public SelectMenuTest {
 protected:
  void TearDown() override {
    CloseAllToplevelMenus();
    SelectMenuTest::TearDown();
  }

  // Pushes a box of this type; its answer lands in result_.
  std::shared_ptr<messagebox_t> Box(UINT type, const char* text = "question") {
    auto box = std::make_shared<messagebox_t>(false, text, nullptr, type, [this](int r) { result_ = r; });
    PushToplevelMenu(box);
    return box;
  }

  // One frame update through the toplevel process with these keys held.
  bool Update(std::vector<int> keys) {
    std::memcpy(input_.prevKeys, input_.keys, sizeof input_.keys);
    std::memset(input_.keys, 0, sizeof input_.keys);
    for (int k : keys) input_.keys[k] = 0x80;
    toplevel_t* top = CurrentToplevel();
    return top ? top->Update(1.0 / 60) : true;
  }

  std::vector<std::string> Captions(messagebox_t& box) {
    std::vector<std::string> out;
    for (const menu2::CMenu2Item& c : *box.menu_widget->GetCurrentCells())
      if (c.value != 0) out.push_back(c.caption);
    return out;
  }

  std::optional<int> result_;
};

TEST_F(ToplevelTest, TypeWordGivesButtonsCancelAnswerAndDefault) {
  struct Case {
    UINT type;
    std::vector<const char*> buttons;
    std::optional<int> cancel;
    int cursor_id;  // the id under the cursor at opening
  };
  const Case cases[] = {
      {0x1, {"ＯＫ", "キャンセル"}, IDCANCEL, IDOK},
      {0x2, {"中止", "再試行", "無視"}, std::nullopt, IDABORT},
      {0x3, {"はい", "いいえ", "キャンセル"}, IDNO, IDYES},
      {0x4, {"はい", "いいえ"}, IDNO, IDYES},
      {0x104, {"はい", "いいえ"}, IDNO, IDNO},
      {0x5, {"再試行", "キャンセル"}, IDCANCEL, IDRETRY},
      {0x206, {"キャンセル", "再実行", "続行"}, IDCANCEL, 11},
      {0x7, {"ＯＫ"}, std::nullopt, IDOK},
      {0x30F, {"ＯＫ"}, std::nullopt, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    result_.reset();
    auto box = Box(c.type);
    std::vector<std::string> want;
    for (const char* b : c.buttons) want.push_back(Sjis(b));
    EXPECT_EQ(Captions(*box), want);
    const menu2::CMenu2Item* under = CursorCell(*box->menu_widget);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(static_cast<int>(under->value), c.cursor_id);
    box->on_select(*box->menu_widget, false, nullptr);
    EXPECT_EQ(result_, c.cancel);
    EXPECT_EQ(IsMessageBoxOpen(), !c.cancel.has_value());
    CloseAllToplevelMenus();
  }
}

TEST_F(ToplevelTest, OkBoxAnswersOkToEverythingAndTextLinesAreNotButtons) {
  auto box = Box(MB_OK, "first\r\n\r\nsecond");
  EXPECT_EQ(box->menu_widget->GetCurrentCells()->size(), 2u);  // the empty line makes no cell
  box->on_select(*box->menu_widget, false, nullptr);
  EXPECT_EQ(result_, IDOK);

  result_.reset();
  auto yesno = Box(MB_YESNO, "a\nb");
  const menu2::GridT text{0, 0}, yes{0, 2};
  yesno->on_select(*yesno->menu_widget, true, &text);  // a text line: id 0
  EXPECT_FALSE(result_.has_value());
  yesno->on_select(*yesno->menu_widget, true, &yes);
  EXPECT_EQ(result_, IDYES);
}

// A notice (OK only) leaves the pointer where it is, and a click anywhere on the frozen
// screen closes it: a press and its release, both after it opened; the older menus never see
// either. A yes/no question keeps its buttons to itself.
TEST_F(ToplevelTest, ANoticeKeepsThePointerAndAnyClickClosesIt) {
  auto question = Box(MB_YESNO, "question");
  EXPECT_NE(question->menu_widget->placementRequest, 0);
  auto notice = Box(MB_OK, "saved");
  EXPECT_EQ(notice->menu_widget->placementRequest, 0);
  toplevel_t* top = CurrentToplevel();
  ASSERT_NE(top, nullptr);
  // A release whose press came before the notice does nothing.
  EXPECT_FALSE(top->dispatch(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)));
  EXPECT_FALSE(result_.has_value());
  EXPECT_FALSE(top->dispatch(nullptr, WM_LBUTTONDOWN, 1, MAKELPARAM(10, 10)));
  EXPECT_FALSE(top->dispatch(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)));
  EXPECT_EQ(result_, IDOK);
  EXPECT_EQ(ToplevelMenus().front(), question);
  // Answered once: a second release finds it closed.
  notice->on_select(*notice->menu_widget, true, nullptr);
  EXPECT_EQ(ToplevelMenus().front(), question);
  result_.reset();
  EXPECT_TRUE(top->dispatch(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)));
  EXPECT_FALSE(result_.has_value());
}

// A box that comes or goes takes the click in progress with it: the mouse-button messages
// of the game's window still queued then were sent before the change (a click quicker than a
// frame is polled down and up before they are dispatched), so the box that came, or the one
// uncovered, never takes them. Other messages stay queued, in their order.
TEST_F(ToplevelTest, AMenuThatComesOrGoesDropsTheQueuedClicks) {
  const HWND saved = g_mainWindow;
  g_mainWindow = CreateMessageWindow("main", DefWindowProcA);
  auto queued = [] {
    std::vector<UINT> out;
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE))
      if (msg.hwnd == g_mainWindow) out.push_back(msg.message);
    return out;
  };
  auto click = [] {
    PostMessageA(g_mainWindow, WM_LBUTTONDOWN, 1, MAKELPARAM(10, 10));
    PostMessageA(g_mainWindow, WM_KEYDOWN, 'A', 0);
    PostMessageA(g_mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    PostMessageA(g_mainWindow, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    PostMessageA(g_mainWindow, WM_KEYUP, 'A', 0);
  };
  const std::vector<UINT> keys{WM_KEYDOWN, WM_KEYUP};
  click();
  auto question = Box(MB_YESNO, "question");
  EXPECT_EQ(queued(), keys) << "pushed";
  click();
  auto notice = Box(MB_OK, "saved");
  EXPECT_EQ(queued(), keys) << "pushed over another";
  click();
  notice->on_select(*notice->menu_widget, true, nullptr);
  EXPECT_EQ(result_, IDOK);
  EXPECT_TRUE(queued().empty()) << "answered: an answer drops the queued keys as well";
  click();
  question->close(false);
  EXPECT_FALSE(IsMessageBoxOpen());
  EXPECT_EQ(queued(), keys) << "closed";
  // Nothing changes: the click stays for whoever is on top.
  click();
  EXPECT_EQ(queued(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_KEYDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_KEYUP}));
  DestroyWindow(g_mainWindow);
  g_mainWindow = saved;
}

TEST_F(ToplevelTest, LettersAnswerOnlyWhenPressedAfterTheBoxOpened) {
  constexpr int kY = 0x15, kN = 0x31, kA = 0x1E;
  input_.keys[kY] = 0x80;  // held while the box opens
  Box(MB_YESNO);
  EXPECT_TRUE(Update({kY}));
  EXPECT_FALSE(result_.has_value());
  EXPECT_TRUE(Update({kA}));  // no abort button here
  EXPECT_FALSE(result_.has_value());
  EXPECT_TRUE(Update({}));
  EXPECT_FALSE(Update({kY}));
  EXPECT_EQ(result_, IDYES);
  EXPECT_FALSE(IsMessageBoxOpen());

  result_.reset();
  Box(MB_YESNOCANCEL);
  Update({});
  EXPECT_FALSE(Update({kN}));
  EXPECT_EQ(result_, IDNO);
}

TEST_F(ToplevelTest, SpaceAnswersOnlyWhenReleasedOnTheSameButton) {
  constexpr int kSpace = 0x39;
  auto box = Box(MB_YESNO);
  Update({});
  Update({kSpace});
  box->menu_widget->SetCursorRow(box->menu_widget->GetCursor().row + 1, false);
  EXPECT_TRUE(Update({}));
  EXPECT_FALSE(result_.has_value());
  Update({kSpace});
  EXPECT_FALSE(Update({}));
  EXPECT_EQ(result_, IDNO);
}

TEST_F(ToplevelTest, TheProcessLivesWhileAnyMenuDoesAndHooksRunNewestFirst) {
  EXPECT_EQ(FindProcess("SystemMenu"), nullptr);
  auto older = Box(MB_YESNO, "older");
  auto newer = Box(MB_YESNO, "newer");
  EXPECT_TRUE(IsTopProcess("SystemMenu"));
  EXPECT_EQ(ToplevelMenus().front(), newer);
  older->close(false);
  older.reset();
  EXPECT_NE(FindProcess("SystemMenu"), nullptr);
  EXPECT_FALSE(RemoveToplevelMenu(nullptr));
  newer->close(false);
  newer->close(false);  // twice is harmless
  newer.reset();
  EXPECT_EQ(FindProcess("SystemMenu"), nullptr);
}

TEST_F(ToplevelTest, TheSceneComesBackExactlyAfterTheLastMenu) {
  CSelectMenu* blocked = MakeMenu(2, kMenuDisabled);
  CSelectMenu* open = MakeMenu(2);
  blocked->GetItem(0)->colour = 0xFF336699u;
  open->GetItem(1)->colour = 0x80FF0101u;
  Open(open);
  ISprite shown, hidden;
  shown.flags = kSpriteVisible | kSpritePlaying | kSpriteLoop;
  hidden.flags = kSpriteLoop;
  CTextBalloon* visible = CTextBalloon::CreateWithText(100, 100, "a", nullptr);
  CTextBalloon* veiled = CTextBalloon::CreateWithText(200, 100, "b", nullptr);
  ASSERT_TRUE(visible && veiled);
  veiled->flags |= kBalloonHidden;

  ASSERT_TRUE(ToggleSystemMenu());
  EXPECT_EQ(blocked->flags & 0x8002u, 0x8002u);
  EXPECT_EQ(open->flags & 0x8002u, 0x8002u);
  EXPECT_EQ(open->GetItem(1)->colour, 0x807F0000u);
  EXPECT_EQ(shown.flags, kSpriteLoop);
  EXPECT_NE(visible->flags & kBalloonHidden, 0u);
  // A second box on the menu: the state is not recorded twice.
  auto box = std::make_shared<messagebox_t>(true, "q", nullptr, MB_YESNO, nullptr);
  PushToplevelMenu(box);
  EXPECT_FALSE(CanOpenSystemMenu());
  box.reset();

  EXPECT_TRUE(ToggleSystemMenu());  // closes every user-opened menu
  EXPECT_EQ(FindProcess("SystemMenu"), nullptr);
  EXPECT_EQ(blocked->flags & 0x8002u, kMenuDisabled);
  EXPECT_EQ(open->flags & 0x8002u, 0u);
  EXPECT_EQ(blocked->GetItem(0)->colour, 0xFF336699u);
  EXPECT_EQ(open->GetItem(1)->colour, 0x80FF0101u);
  EXPECT_EQ(CSelectMenu::Active(), open);
  EXPECT_EQ(shown.flags, kSpriteVisible | kSpritePlaying | kSpriteLoop);
  EXPECT_EQ(hidden.flags, kSpriteLoop);
  EXPECT_EQ(visible->flags & kBalloonHidden, 0u);
  EXPECT_NE(veiled->flags & kBalloonHidden, 0u);
  visible->Close();
  delete visible;
  veiled->Close();
  delete veiled;
}

// The backdrop is the screen in place, darkened: a screen red above its middle and blue below
// comes back red above and blue below (not stretched: the capture fills only the corner of its
// power-of-two texture that the plane draws).
TEST_F(ToplevelTest, TheBackdropIsTheScreenInPlaceDarkened) {
  ResizeBackBuffer(1024, 576);
  const D3DRECT top{0, 0, 1024, 288}, bottom{0, 288, 1024, 576};
  device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
  device->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  auto box = Box(MB_OK);
  toplevel_t* process = CurrentToplevel();
  ASSERT_NE(process, nullptr);
  ASSERT_NE(process->background_plane, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  process->Draw();
  const std::vector<std::uint32_t> frame = GpuTest::Frame();
  const auto at = [&frame](int x, int y) { return frame[static_cast<std::size_t>(y) * 1024 + x]; };
  const auto red = [](std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); };
  const auto green = [](std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); };
  const auto blue = [](std::uint32_t p) { return static_cast<int>(p & 0xFF); };
  for (int y : {8, 140, 270}) {
    const std::uint32_t p = at(512, y);
    EXPECT_GT(red(p), 60) << y << " " << std::hex << p;
    EXPECT_LT(red(p), 220) << y << " " << std::hex << p;  // darkened
    EXPECT_LT(blue(p) + green(p), 20) << y << " " << std::hex << p;
  }
  // Below the middle down to the last rows: blue, where a stretched capture showed red.
  for (int y : {306, 400, 500, 570}) {
    const std::uint32_t p = at(512, y);
    EXPECT_GT(blue(p), 60) << y << " " << std::hex << p;
    EXPECT_LT(blue(p), 220) << y << " " << std::hex << p;
    EXPECT_LT(red(p) + green(p), 20) << y << " " << std::hex << p;
  }
  box->close(false);
}

TEST_F(ToplevelTest, SystemMenuItemsFollowTheFlags) {
  ASSERT_TRUE(OpenSystemMenu());
  EXPECT_FALSE(OpenSystemMenu());
  auto menu = FindToplevelMenu(IsSystemMenu);
  ASSERT_NE(menu, nullptr);
  const auto& cells = *menu->menu_widget->GetCurrentCells();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[2].caption, ScreenModeCaption());
  EXPECT_EQ(cells[2].value, 3u);
  EXPECT_EQ(cells[3].caption, Sjis("環境設定"));
  EXPECT_EQ(cells[5].value, 6u);
  // A confirm on a row that does not exist changes nothing; cancel closes.
  menu->on_select(*menu->menu_widget, true, nullptr);
  EXPECT_TRUE(FindToplevelMenu(IsSystemMenu));
  menu->on_select(*menu->menu_widget, false, nullptr);
  EXPECT_FALSE(FindToplevelMenu(IsSystemMenu));
}

TEST_F(ToplevelTest, WhileQuittingTheNativeBoxAsksAndAnswersThroughTheRoundTrip) {
  std::vector<MessageBoxRequest> asked;
  auto previous = platform::SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
    asked.push_back(r);
    return IDNO;
  });
  g_quitting = true;
  auto box = Box(MB_YESNO | MB_DEFBUTTON2, "leave?");
  g_quitting = false;
  platform::SetMessageBoxAnswerer(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "leave?");
  EXPECT_EQ(asked[0].caption, Sjis("お知らせ"));
  EXPECT_EQ(asked[0].flags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
  EXPECT_TRUE(box->is_native);
  EXPECT_FALSE(box->menu_widget->visible);
  EXPECT_FALSE(result_.has_value());  // only the round trip answers
  box->on_select(*box->menu_widget, true, nullptr);
  EXPECT_FALSE(result_.has_value());
  ASSERT_NE(CurrentToplevel(), nullptr);
  EXPECT_EQ(CurrentToplevel()->OnWindowMessage(nullptr, kNativeMessageBoxDone, 0, 0), 0);
  EXPECT_EQ(result_, IDNO);
  EXPECT_FALSE(IsMessageBoxOpen());
}

TEST(ToplevelFont, HeightFollowsTheViewButNeverBelowTen) {
  EXPECT_EQ(ToplevelFontHeight(1.0), 20);
  EXPECT_EQ(ToplevelFontHeight(0.4), 10);
  EXPECT_EQ(ToplevelFontHeight(1.025), 21);
  EXPECT_EQ(ToplevelFontHeight(2.0), 40);
}

TEST(MessageBoxKeys, StatesStepAsTheBoxSeesThem) {
  EXPECT_EQ(NextKeyState(4, true), 1);  // held since before the box
  EXPECT_EQ(NextKeyState(3, true), 0);
  EXPECT_EQ(NextKeyState(2, true), 0);
  EXPECT_EQ(NextKeyState(0, true), 1);
  EXPECT_EQ(NextKeyState(0, false), 2);
  EXPECT_EQ(NextKeyState(1, false), 2);
  EXPECT_EQ(NextKeyState(4, false), 3);
}

}  // namespace
