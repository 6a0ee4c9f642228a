/*
 * Drives the main window through messages and direct calls, then compares its rectangle, style,
 * menu, present parameters and stored registry position. A typical path is OpenFramedWindow, a
 * move, then kCmdScreenMode or ChangeScreenMode, where 0 is the framed window, 1 full screen and 2
 * a window of desktop size. Device resets show up as calls on host_, which can be told to fail
 * them. The window, present parameters and desktop size are globals, so a step starts from what
 * the one before it left.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/menu_resources.h"
#include "core/registry.h"
#include "core/window_placement.h"
#include "platform/menu/menu.h"
#include "platform/video/window_frame.h"
#include "window_fixture.h"

namespace {

using MainWindowTest = WindowFixture;

// While the window fits, both clamps agree; they part when it is larger than the monitor. A 1024 x
// 700 window on 800 x 600 goes to -224, -100 with the far edges kept (800 - 1024, 600 - 700) and
// to 0, 0 with the near ones.
TEST(WindowPlacement, ClampsKeepTheFarOrTheNearEdgesOnTheMonitor) {
  const RECT monitor{0, 0, 800, 600};
  struct Case {
    POINT at;
    LONG w, h;
    POINT far_edges, near_edges;
  } cases[] = {
      {{100, 50}, 400, 300, {100, 50}, {100, 50}},         // inside: unchanged
      {{700, 500}, 400, 300, {400, 300}, {400, 300}},      // past the right and bottom
      {{-50, -20}, 400, 300, {0, 0}, {0, 0}},              // past the left and top
      {{100, 100}, 1024, 700, {-224, -100}, {0, 0}},       // larger than the monitor
  };
  for (const Case& c : cases) {
    POINT f = ClampFarEdgesInside(c.at, c.w, c.h, monitor);
    POINT n = ClampNearEdgesInside(c.at, c.w, c.h, monitor);
    EXPECT_EQ(f.x, c.far_edges.x) << c.at.x;
    EXPECT_EQ(f.y, c.far_edges.y) << c.at.y;
    EXPECT_EQ(n.x, c.near_edges.x) << c.at.x;
    EXPECT_EQ(n.y, c.near_edges.y) << c.at.y;
  }
  RECT centred = CentredIn(RECT{0, 0, 1920, 1080}, 1024, 596);
  EXPECT_EQ(centred.left, 448);
  EXPECT_EQ(centred.top, 242);
}

TEST_F(MainWindowTest, FramedWindowIsCentredWithItsMenuBarAboveTheClientArea) {
  HWND w = OpenFramedWindow();
  EXPECT_TRUE(g_framed);
  EXPECT_EQ(GetMenu(w), g_mainMenu);
  RECT client{}, window = WindowRect();
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 576);
  // The window is exactly as wide as its client area and taller by the menu bar alone, so its
  // rectangle counts no border or caption.
  EXPECT_EQ(window.right - window.left, 1024);
  EXPECT_EQ(window.bottom - window.top, 576 + GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(window.left, (1920 - 1024) / 2);
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), static_cast<LONG>(0x00CA0000));
}

TEST_F(MainWindowTest, StoredRectangleOffEveryMonitorLandsInsideTheNearestOne) {
  platform::SetDisplayRectsForTesting({RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3840, 1200}});
  struct Case {
    RECT stored;
    RECT monitor;
  } cases[] = {
      {{5000, 2000, 6024, 2596}, {1920, 0, 3840, 1200}},    // far right and below: the second display
      {{-3000, -2000, -1976, -1404}, {0, 0, 1920, 1080}},   // far up-left: the first
      {{1800, 1150, 2824, 1746}, {1920, 0, 3840, 1200}},    // mostly on the second
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteRegistryValue("main", "WindowRect", REG_BINARY, &c.stored, sizeof(RECT)));
    OpenFramedWindow();
    RECT r = WindowRect();
    EXPECT_GE(r.left, c.monitor.left) << c.stored;
    EXPECT_GE(r.top, c.monitor.top) << c.stored;
    EXPECT_LE(r.right, c.monitor.right) << c.stored;
    EXPECT_LE(r.bottom, c.monitor.bottom) << c.stored;
    // Clears the window state, so that the next round opens a window placed from the next stored
    // rectangle.
    ResetMainWindowState();
  }
}

TEST_F(MainWindowTest, SwitchingToFullScreenAndBackRestoresTheSavedPosition) {
  HWND w = OpenFramedWindow();
  // SWP_NOSIZE makes the two zero sizes ignored, so this moves the window without resizing it.
  SetWindowPos(w, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageA(w, WM_COMMAND, kCmdScreenMode, 0);
  EXPECT_FALSE(g_framed);
  EXPECT_FALSE(g_presentParams.Windowed);
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), static_cast<LONG>(0x91000000));
  EXPECT_TRUE(host_.Called("reset fullscreen"));

  // The same command toggles back, and the window returns to 300, 200, not to its centred start
  // position.
  SendMessageA(w, WM_COMMAND, kCmdScreenMode, 0);
  EXPECT_TRUE(g_framed);
  EXPECT_TRUE(g_presentParams.Windowed);
  EXPECT_TRUE(host_.Called("reset windowed"));
  RECT r = WindowRect();
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom - r.top, 576 + GetSystemMetrics(SM_CYMENU));
  RECT stored{};
  ASSERT_TRUE(ReadRegistryValue("main", "WindowRect", &stored, sizeof stored));
  EXPECT_EQ(stored, r);
}

// The offscreen display is a 1024 x 768 desktop without a 1024 x 576 mode: in full screen the
// window covers it, the picture shown across its width with bars of 96 pixels above and below
// and the pointer counting the picture's pixels; back in the window, the window is as it was.
TEST_F(MainWindowTest, FullScreenWithoutThePicturesModeCoversTheScreenAndFitsThePicture) {
  HWND w = OpenFramedWindow();
  platform::SetPresentedPicture(w, 1024, 576);  // as the device does
  SetWindowPos(w, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT framed = WindowRect();
  SendMessageA(w, WM_COMMAND, kCmdScreenMode, 0);
  ASSERT_FALSE(g_presentParams.Windowed);
  EXPECT_EQ(WindowRect(), (RECT{0, 0, 1024, 768}));
  const RECT shown = platform::ShownClientAreaOf(w);
  EXPECT_EQ(shown, (RECT{0, 0, 1024, 768}));
  // The bar is (768 - 576) / 2 = 96 rows, so client y is screen y minus 96. Rows 95 and 672 lie
  // just outside the picture and map to -1 and 576; they are not clamped to its edge.
  const struct {
    POINT screen, client;
  } points[] = {{{0, 96}, {0, 0}}, {{512, 384}, {512, 288}}, {{1023, 671}, {1023, 575}}, {{512, 95}, {512, -1}},
                {{512, 672}, {512, 576}}};
  for (const auto& p : points) {
    POINT at = p.screen;
    ASSERT_TRUE(ScreenToClient(w, &at));
    EXPECT_EQ(at.x, p.client.x) << p.screen.y;
    EXPECT_EQ(at.y, p.client.y) << p.screen.y;
  }
  EXPECT_NE(LogText().find("SetWindowFullscreen: no display mode of 1024x576; the desktop keeps its mode and shows the "
                           "picture at 1024x576"),
            std::string::npos)
      << LogText();

  SendMessageA(w, WM_COMMAND, kCmdScreenMode, 0);
  ASSERT_TRUE(g_presentParams.Windowed);
  EXPECT_EQ(WindowRect(), framed);
  // The first client pixel lies right below the menu bar; mapping it to 0, 0 shows that the
  // full-screen offset is gone.
  POINT corner{framed.left, framed.top + GetSystemMetrics(SM_CYMENU)};
  ASSERT_TRUE(ScreenToClient(w, &corner));
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
}

TEST_F(MainWindowTest, DesktopModeNeedsAFullScreenDeviceAndAFailedResetKeepsTheWindowedFlag) {
  OpenFramedWindow();
  // Starts as true, so the false expected below must have been written by the call.
  bool changed = true;
  EXPECT_TRUE(ChangeScreenMode(2, &changed));  // windowed device: mode 0 instead
  EXPECT_TRUE(g_framed);
  EXPECT_FALSE(changed);

  ASSERT_TRUE(ChangeScreenMode(1));
  g_desktopWidth = 1920;
  g_desktopHeight = 1080;
  EXPECT_TRUE(ChangeScreenMode(2, &changed));  // from full screen: the desktop-size window
  EXPECT_TRUE(changed);
  EXPECT_FALSE(g_framed);
  EXPECT_TRUE(g_presentParams.Windowed);
  EXPECT_EQ(g_presentParams.BackBufferWidth, 1920u);
  EXPECT_EQ(WindowRect(), (RECT{0, 0, 1920, 1080}));
  g_desktopWidth = 1024;
  g_desktopHeight = 576;

  ASSERT_TRUE(ChangeScreenMode(0));
  // A failed reset has to leave the windowed flag as it was and a new reset requested, so the
  // state still describes the windowed device.
  host_.reset_result = E_FAIL;
  EXPECT_FALSE(ChangeScreenMode(1));
  EXPECT_TRUE(g_presentParams.Windowed);
  EXPECT_TRUE(FrameState().reset_requested);
}

TEST_F(MainWindowTest, ASecondInstanceGetsNoWindow) {
  std::string lock = folder_.File("Vostrel.lock");
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // flock locks belong to the open file description, so this separate open conflicts with the
  // game's own even within one process.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // another game holds it
  EXPECT_EQ(CreateMainWindow(), nullptr);
  ::close(fd);
  // Closing fd released the lock; the file left behind does not block a start.
  EXPECT_NE(CreateMainWindow(), nullptr);
  // Held now: a later start would be the second one.
  int other = ::open(lock.c_str(), O_RDWR);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(MainWindowTest, QuittingSavesTheFramedPositionOnlyOnceSetUp) {
  HWND w = OpenFramedWindow();
  // With the flag clear, SaveWindowRect writes nothing, so the position of a window not yet set up
  // is not stored.
  g_windowSetUp = false;
  SetWindowPos(w, nullptr, 123, 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SaveWindowRect();
  EXPECT_FALSE(HasRegistryValue("main", "WindowRect"));
  g_windowSetUp = true;
  // SendMessageA returns after the close has been handled, so the window, the quit flag and the
  // stored position can be checked at once.
  SendMessageA(w, WM_APP_CLOSE_NOW, 0, 0);
  EXPECT_EQ(g_mainWindow, nullptr);
  EXPECT_TRUE(g_quitting);
  RECT stored{};
  ASSERT_TRUE(ReadRegistryValue("main", "WindowRect", &stored, sizeof stored));
  EXPECT_EQ(stored.left, 123);
  EXPECT_EQ(stored.top, 45);
}

}  // namespace
