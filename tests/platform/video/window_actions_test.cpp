// The window's own menu and its region on a real desktop (Xvfb with openbox): a greyed item
// tells the window manager that the window cannot do it (a greyed close refuses the
// manager's close, Alt+F4), and a one-pixel region leaves one pixel of the window on the
// screen, without its frame. An area the window gains before the game presents into it is
// black, as the margins around the game's picture are.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/screenshots.h"
#include "core/scratch_folder.h"
#include "platform/menu/menu.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace window_actions_test {

int g_closes = 0;

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ++g_closes;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Lets the window manager answer for a while.
void Settle() {
  for (int i = 0; i < 30; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class WindowActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xprop") || !Installed("xwininfo") ||
        !Installed("xdotool"))
      GTEST_SKIP() << "Xvfb, openbox, xprop, xwininfo or xdotool is not installed";
    desktop_ = std::make_unique<Desktop>(scratch_.path() / "desktop", true);
    ASSERT_TRUE(desktop_->Ready()) << "the X server or the window manager did not start";
    for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"}) saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    platform::ShutdownVideo();
    ::setenv("DISPLAY", desktop_->Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(platform::InitVideo());
    window_ = platform::CreateNativeWindow("window-actions-test", 320, 200, CountingProc, false,
                                           WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    ASSERT_NE(window_, nullptr);
    Settle();
    id_ = Output(X("xdotool search --sync --name '^window-actions-test$' | head -1"));
    while (!id_.empty() && (id_.back() == '\n' || id_.back() == '\r')) id_.pop_back();
    ASSERT_FALSE(id_.empty());
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::string X(const std::string& command) const { return "DISPLAY=" + desktop_->Display() + " timeout 20 " + command; }
  std::string AllowedActions() const { return Output(X("xprop -id " + id_ + " _NET_WM_ALLOWED_ACTIONS")); }
  std::string Hints() const { return Output(X("xprop -id " + id_ + " _MOTIF_WM_HINTS")); }

  ScratchFolder scratch_;
  std::unique_ptr<Desktop> desktop_;
  std::vector<std::pair<std::string, std::string>> saved_;
  HWND window_ = nullptr;
  std::string id_;
};

TEST_F(WindowActionsTest, AGreyedItemTakesItsActionAwayUntilItIsEnabledAgain) {
  HMENU menu = GetSystemMenu(window_, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(window_, FALSE), menu);
  // Alt+F4 as the player presses it: the window manager's close, which the window refuses
  // while its menu greys closing.
  auto alt_f4 = [this] {
    std::system(X("xdotool windowactivate --sync " + id_ + " >/dev/null 2>&1").c_str());
    std::system(X("xdotool key alt+F4 >/dev/null 2>&1").c_str());
    Settle();
  };

  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  Settle();
  // The manager is told that the window cannot be closed (functions without close: 0x1e).
  EXPECT_NE(Hints().find("0x3, 0x1e, 0x1"), std::string::npos) << Hints();
  g_closes = 0;
  alt_f4();
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);  // the window menu's own path
  EXPECT_EQ(g_closes, 0);

  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  Settle();
  EXPECT_NE(Hints().find("0x3, 0x3e, 0x1"), std::string::npos) << Hints();
  alt_f4();
  EXPECT_EQ(g_closes, 1);
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(g_closes, 2);

  // A greyed move item: the manager no longer offers to move the window; reverting gives
  // the first menu back, a new one with everything allowed.
  EnableMenuItem(menu, SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
  Settle();
  EXPECT_EQ(AllowedActions().find("_NET_WM_ACTION_MOVE"), std::string::npos) << AllowedActions();
  EXPECT_EQ(GetSystemMenu(window_, TRUE), nullptr);
  Settle();
  EXPECT_NE(AllowedActions().find("_NET_WM_ACTION_MOVE"), std::string::npos) << AllowedActions();
  EXPECT_EQ(GetMenuState(GetSystemMenu(window_, FALSE), SC_MOVE, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(WindowActionsTest, AOnePixelRegionLeavesOnePixelWithoutTheFrame) {
  const std::string before = Output(X("xwininfo -shape -id " + id_));
  EXPECT_NE(before.find("No window shape defined"), std::string::npos) << before;
  HRGN pixel = CreateRectRgn(0, 0, 1, 1);
  ASSERT_NE(SetWindowRgn(window_, pixel, TRUE), 0);
  Settle();
  const std::string shaped = Output(X("xwininfo -shape -id " + id_));
  EXPECT_NE(shaped.find("Window shape extents:  1x1+0+0"), std::string::npos) << shaped;
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(window_, &box), SIMPLEREGION);
  EXPECT_EQ(box.right - box.left, 1);
  // The manager's frame goes with it: no title bar is left around the pixel.
  const std::string frame = Output(X("xprop -id " + id_ + " _NET_FRAME_EXTENTS"));
  EXPECT_NE(frame.find("= 0, 0, 0, 0"), std::string::npos) << frame;

  ASSERT_NE(SetWindowRgn(window_, nullptr, TRUE), 0);
  Settle();
  const std::string whole = Output(X("xwininfo -shape -id " + id_));
  EXPECT_NE(whole.find("No window shape defined"), std::string::npos) << whole;
  EXPECT_EQ(GetWindowRgnBox(window_, &box), 0);
}

TEST_F(WindowActionsTest, AnAreaTheWindowGainsIsBlackUntilSomethingIsDrawnThere) {
  if (!Installed("xwd")) GTEST_SKIP() << "xwd is not installed";
  // Grown by 160 x 120 and never presented into: the server paints the new areas itself.
  RECT before{};
  ASSERT_TRUE(GetWindowRect(window_, &before));
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, before.right - before.left + 160, before.bottom - before.top + 120,
                           SWP_NOMOVE | SWP_NOZORDER));
  Settle();
  const std::string file = (scratch_.path() / "window.xwd").string();
  std::system(X("xwd -silent -id " + id_ + " >" + file + " 2>/dev/null").c_str());
  RunPicture window;
  ASSERT_TRUE(ReadXwd(ScratchFolder::Read(file), &window));
  ASSERT_GE(window.w, 480);
  ASSERT_GE(window.h, 320);
  // The strips along the right and bottom edges that the window gained.
  int lit = 0, seen = 0;
  for (int y = 0; y < window.h; ++y)
    for (int x = 0; x < window.w; ++x) {
      if (x < window.w - 150 && y < window.h - 110) continue;
      ++seen;
      lit += window.r(x, y) + window.g(x, y) + window.b(x, y) > 30;
    }
  EXPECT_EQ(lit, 0) << "of " << seen << " pixels";
}

}  // namespace window_actions_test
