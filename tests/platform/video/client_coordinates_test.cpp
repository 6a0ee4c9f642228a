// Client coordinates are the pixels of the presented picture: below a framed window's menu bar,
// and scaled and centred where the window or the screen is of another size than the picture.
// The pointer's messages, ScreenToClient, ClientToScreen and GetClientRect agree on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/input/input_injection.h"
#include "platform/menu/menu.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"

namespace {

class ClientCoordinates : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    saved_driver_ = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platform::InitVideo());
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    if (menu_) DestroyMenu(menu_);
    window_ = nullptr;
    menu_ = nullptr;
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
    setenv("SDL_VIDEODRIVER", saved_driver_.c_str(), 1);
  }
  // A window of window_width x window_height (the menu bar included when `menu_bar`) showing
  // a picture of picture_width x picture_height.
  void Open(int window_width, int window_height, bool menu_bar, int picture_width, int picture_height) {
    window_ = platform::CreateNativeWindow("client coordinates test", window_width, window_height, DefWindowProcA,
                                           true, menu_bar ? WS_CAPTION : WS_POPUP);
    ASSERT_NE(window_, nullptr);
    if (menu_bar) {
      menu_ = CreateMenu();
      AppendMenuA(menu_, MF_STRING, 1, "File");
      SetMenu(window_, menu_);
    }
    platform::SetPresentedPicture(window_, picture_width, picture_height);
  }
  // The client point of the pointer message a move of the pointer by (dx, dy) turns into.
  bool Moved(int dx, int dy, POINT* client) {
    platform::input::InjectMouseMove(window_, dx, dy);
    MSG msg;
    bool moved = false;
    while (PeekMessageA(&msg, PM_REMOVE))
      if (msg.message == WM_MOUSEMOVE) {
        *client = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        moved = true;
      }
    return moved;
  }

  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  std::string saved_driver_;
};

TEST_F(ClientCoordinates, ThePointerCountsThePicturesPixelsWhereverThePictureShows) {
  struct Case {
    const char* what;
    int window_width, window_height;
    bool menu_bar;
    int picture_width, picture_height;
    POINT window;    // a point of the window, from its corner (the menu bar included)
    POINT client;    // the picture's pixel there
  };
  const Case cases[] = {
      // The game's framed window: the picture right under the 20-pixel menu bar.
      {"framed, the star's mark", 1024, 596, true, 1024, 576, {870, 188}, {870, 168}},
      {"framed, the picture's first row", 1024, 596, true, 1024, 576, {0, 20}, {0, 0}},
      {"framed, the last pixel", 1024, 596, true, 1024, 576, {1023, 595}, {1023, 575}},
      // A window wider than the picture: margins beside it, no scaling.
      {"wide, the picture's corner", 100, 40, false, 40, 40, {30, 0}, {0, 0}},
      {"wide, the left margin", 100, 40, false, 40, 40, {29, 5}, {-1, 5}},
      {"wide, the picture's last pixel", 100, 40, false, 40, 40, {69, 39}, {39, 39}},
      // A window two and a half times the picture (100 x 100 of it at x 50).
      {"enlarged, the corner", 200, 100, false, 40, 40, {50, 0}, {0, 0}},
      {"enlarged, inside the first pixel", 200, 100, false, 40, 40, {52, 2}, {0, 0}},
      {"enlarged, the second pixel", 200, 100, false, 40, 40, {53, 3}, {1, 1}},
      {"enlarged, the last pixel", 200, 100, false, 40, 40, {149, 99}, {39, 39}},
      {"enlarged, the left margin", 200, 100, false, 40, 40, {49, 50}, {-1, 20}},
      // A screen smaller than the picture, wider in aspect: 1280 x 720 of it at y 40.
      {"reduced, the corner", 1280, 800, false, 1600, 900, {0, 40}, {0, 0}},
      {"reduced, the middle", 1280, 800, false, 1600, 900, {640, 400}, {800, 450}},
      {"reduced, the last pixel", 1280, 800, false, 1600, 900, {1279, 759}, {1598, 898}},
      {"reduced, the top margin", 1280, 800, false, 1600, 900, {640, 39}, {800, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.window_width, c.window_height, c.menu_bar, c.picture_width, c.picture_height);
    RECT client_rect{};
    ASSERT_TRUE(GetClientRect(window_, &client_rect));
    EXPECT_EQ(client_rect.right, c.picture_width);
    EXPECT_EQ(client_rect.bottom, c.picture_height);

    const POINT mapped = platform::WindowToClient(window_, c.window);
    EXPECT_EQ(mapped.x, c.client.x);
    EXPECT_EQ(mapped.y, c.client.y);
    // The desktop's point of the window's pointer, and back.
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(window_, &frame));
    POINT screen{frame.left + c.window.x, frame.top + c.window.y};
    ASSERT_TRUE(ScreenToClient(window_, &screen));
    EXPECT_EQ(screen.x, c.client.x);
    EXPECT_EQ(screen.y, c.client.y);
    // A client point goes onto its pixel on the window: putting the pointer there and reading
    // it again gives the same point, for every pixel of three rows of a picture shown at its
    // size or larger (a reduced picture has fewer pixels on the screen than its own).
    const bool reduced = c.picture_width > c.window_width || c.picture_height > c.window_height;
    for (int x = 0; x < (reduced ? 0 : c.picture_width); ++x)
      for (int y : {0, c.picture_height / 2, c.picture_height - 1}) {
        POINT p{x, y};
        ASSERT_TRUE(ClientToScreen(window_, &p));
        ASSERT_TRUE(ScreenToClient(window_, &p));
        ASSERT_EQ(p.x, x) << y;
        ASSERT_EQ(p.y, y) << x;
      }
    DestroyWindow(window_);
    window_ = nullptr;
    if (menu_) DestroyMenu(menu_);
    menu_ = nullptr;
  }
}

// The pointer's messages carry client points: a scripted pointer, which walks the client area
// and goes through the window as a device's pointer does, is read back where it was put, to
// the picture's corners, in a framed window and in one the picture is enlarged in.
TEST_F(ClientCoordinates, ThePointersMessagesCarryClientPoints) {
  const struct {
    int window_width, window_height;
    bool menu_bar;
    int picture_width, picture_height;
  } windows[] = {{1024, 596, true, 1024, 576}, {200, 100, false, 40, 40}};
  for (const auto& c : windows) {
    SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height);
    Open(c.window_width, c.window_height, c.menu_bar, c.picture_width, c.picture_height);
    POINT at{};
    ASSERT_TRUE(Moved(-4000, -4000, &at));  // the top left corner
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    ASSERT_TRUE(Moved(3, 2, &at));
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 2);
    ASSERT_TRUE(Moved(4000, 4000, &at));  // the bottom right corner
    EXPECT_EQ(at.x, c.picture_width - 1);
    EXPECT_EQ(at.y, c.picture_height - 1);
    DestroyWindow(window_);
    window_ = nullptr;
    if (menu_) DestroyMenu(menu_);
    menu_ = nullptr;
  }
}

// Before any device presented in it, a window's client area is its own picture.
TEST_F(ClientCoordinates, WithoutAPictureTheClientAreaIsItsOwn) {
  Open(320, 220, true, 0, 0);
  RECT r{};
  ASSERT_TRUE(GetClientRect(window_, &r));
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 200);
  const POINT p = platform::WindowToClient(window_, POINT{7, 27});
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 7);
}

}  // namespace
