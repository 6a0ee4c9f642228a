// The menu bar of the framed window driven as a player would: clicks and keys reach the
// menu loop through the message queue, popups are prepared by the window procedure
// before they open, and a chosen item arrives as WM_COMMAND after the loop.
#include "core/menu_resources.h"
#include "core/process.h"
#include "platform/menu/menu_layout.h"
#include "platform/menu/menu_loop.h"
#include "scenario/system_flags.h"
#include "window_fixture.h"

namespace {

constexpr LPARAM kAlt = LPARAM{1} << 29;

// Notes the pause state whenever a popup is about to open.
struct PauseProbe : CProcess {
  PauseProbe() : CProcess("Script") {}
  LRESULT OnWindowMessage(HWND, UINT m, WPARAM wParam, LPARAM) override {
    if (m == WM_INITMENUPOPUP) {
      paused_when_open.push_back(FrameState().paused);
      popups.push_back(reinterpret_cast<HMENU>(wParam));
    }
    if (m == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return 1;
  }
  std::vector<bool> paused_when_open;
  std::vector<HMENU> popups;
  std::vector<int> commands;
};

class MenuLoopTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    window_ = OpenFramedWindow();
    Drain();
    probe_ = new PauseProbe;
  }
  void TearDown() override {
    probe_->Release();
    WindowFixture::TearDown();
  }
  RECT BarItem(int i) { return platform::menu::LayoutBar(g_mainMenu)[static_cast<size_t>(i)]; }
  // The popup of bar item i as the loop lays it out (window coordinates).
  platform::OpenPopup PopupOf(int i) {
    RECT bar = BarItem(i);
    RECT window = WindowRect();
    RECT bounds{0, 0, window.right - window.left, window.bottom - window.top};
    return platform::menu::LayoutPopup(GetSubMenu(g_mainMenu, i), POINT{bar.left, GetSystemMetrics(SM_CYMENU)},
                                       bar.right, bounds);
  }
  // A click on the bar comes as a non-client message in desktop coordinates.
  void PostBarClick(int i) {
    RECT r = WindowRect(), item = BarItem(i);
    PostMessageA(window_, WM_NCLBUTTONDOWN, HTMENU,
                 MAKELPARAM(r.left + (item.left + item.right) / 2, r.top + item.bottom / 2));
  }
  // A button release over a popup item comes in client coordinates.
  void PostRelease(const RECT& item) {
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2 - GetSystemMetrics(SM_CYMENU)};
    PostMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PostMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  void PostKey(UINT vk, bool alt = false) {
    PostMessageA(window_, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, alt ? kAlt : 0);
    PostMessageA(window_, alt ? WM_SYSKEYUP : WM_KEYUP, vk, 0);
  }

  HWND window_ = nullptr;
  PauseProbe* probe_ = nullptr;
};

TEST_F(MenuLoopTest, ClickingABarItemAndThenAnItemSendsItsCommand) {
  PostBarClick(1);  // 表示(&V)
  PostRelease(PopupOf(1).items[2]);  // 画像を保存する
  Drain();
  EXPECT_EQ(probe_->popups, std::vector<HMENU>{GetSubMenu(g_mainMenu, 1)});
  EXPECT_EQ(probe_->paused_when_open, std::vector<bool>{true});
  EXPECT_EQ(probe_->commands, std::vector<int>{kCmdScreenshot});
  std::vector<std::string> tail(host_.calls.end() - std::min<size_t>(host_.calls.size(), 5), host_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"unacquire", "slot-menu", "poll", "se005", "screenshot"}));
  EXPECT_FALSE(FrameState().paused);
  EXPECT_TRUE(platform::FrameOf(window_)->view.popups.empty());
}

TEST_F(MenuLoopTest, GreyedItemsAndClicksElsewhereChooseNothing) {
  PostBarClick(0);  // ファイル: loading is not allowed, so クイックロード is greyed
  PostRelease(PopupOf(0).items[3]);
  PostMessageA(window_, WM_LBUTTONDOWN, 0, MAKELPARAM(900, 400));  // outside: the menu closes
  PostMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(900, 400));
  Drain();
  EXPECT_EQ(probe_->popups.size(), 1u);
  EXPECT_TRUE(probe_->commands.empty());
  EXPECT_FALSE(host_.Called("slot 40200 1 -1"));
}

TEST_F(MenuLoopTest, AltAloneThenArrowsAndEnterChooseAnItem) {
  PostMessageA(window_, WM_SYSKEYDOWN, VK_MENU, kAlt);
  PostMessageA(window_, WM_SYSKEYUP, VK_MENU, 0);
  PostKey(VK_RIGHT);   // 表示
  PostKey(VK_DOWN);    // opens it on 画面モード切替
  PostKey(VK_DOWN);    // over the separator to 画像を保存する
  PostKey(VK_RETURN);
  Drain();
  EXPECT_EQ(probe_->popups, std::vector<HMENU>{GetSubMenu(g_mainMenu, 1)});
  EXPECT_EQ(probe_->commands, std::vector<int>{kCmdScreenshot});
}

TEST_F(MenuLoopTest, AltWithAMnemonicOpensThatMenuAndALetterChoosesInIt) {
  PostMessageA(window_, WM_SYSKEYDOWN, VK_MENU, kAlt);
  PostMessageA(window_, WM_SYSKEYDOWN, 'C', kAlt);  // 設定(&C)
  PostMessageA(window_, WM_SYSKEYUP, VK_MENU, 0);
  PostKey('S');  // 早送りモード(&S)
  Drain();
  EXPECT_EQ(probe_->popups, std::vector<HMENU>{GetSubMenu(g_mainMenu, 2)});
  EXPECT_EQ(probe_->commands, std::vector<int>{kCmdSkipMode});
  EXPECT_EQ(host_.calls.back(), "skip");
  // The Alt release that followed did not open the menu again.
  EXPECT_EQ(probe_->popups.size(), 1u);
}

TEST_F(MenuLoopTest, SubmenusOpenWithRightAndEscapeLeavesStepByStep) {
  host_.flags[kSystemFlagLoadAllowed] = true;
  PostBarClick(0);
  PostKey(VK_DOWN);   // ロード
  PostKey(VK_RIGHT);  // its slot groups open
  PostKey(VK_RIGHT);  // group 1 opens on "00"
  PostKey(VK_DOWN);   // "01"
  PostKey(VK_RETURN);
  Drain();
  HMENU load = GetSubMenu(GetSubMenu(g_mainMenu, 0), 0);
  ASSERT_EQ(probe_->popups.size(), 3u);
  EXPECT_EQ(probe_->popups[1], load);
  EXPECT_EQ(probe_->popups[2], GetSubMenu(load, 0));
  EXPECT_EQ(probe_->commands, std::vector<int>{kCmdLoadSlotFirst + 1});

  probe_->commands.clear();
  PostBarClick(3);
  PostKey(VK_ESCAPE);  // closes the popup, the bar stays
  PostKey(VK_ESCAPE);  // leaves the menu
  PostKey(VK_F5);      // an ordinary key again
  Drain();
  EXPECT_TRUE(probe_->commands.empty());
  EXPECT_FALSE(FrameState().paused);
}

TEST_F(MenuLoopTest, TrayMenuReturnsTheChosenCommand) {
  HMENU tray = LoadMenuResource(kTrayMenuResource);
  HMENU popup = GetSubMenu(tray, 0);
  RECT r = WindowRect();
  PostKey(VK_DOWN);
  PostKey(VK_DOWN);  // 終了(&X)
  PostKey(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, r.left + 100, r.top + 100, 0, window_, nullptr), kCmdTrayQuit);
  EXPECT_EQ(probe_->popups, std::vector<HMENU>{popup});
  DestroyMenu(tray);
}

}  // namespace
