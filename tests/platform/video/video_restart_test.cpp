// The video system started again right after it was shut down, on a real X server (Xvfb),
// as the tests that open windows one after another do: every start opens the display, also
// after the clipboard had started the video system on another driver and let it go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "core/scratch_folder.h"
#include "platform/messages.h"
#include "platform/shell/clipboard.h"
#include "platform/video/video_start_error.h"
#include "platform/video/window.h"

namespace {

class VideoRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    desktop_.emplace(scratch_.path() / "desktop", false);
    ASSERT_TRUE(desktop_->Ready()) << "the X server did not start";
    for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"})
      saved_.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    platform::ShutdownVideo();
  }
  void TearDown() override {
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  void UseTheDesktop() const {
    ::setenv("DISPLAY", desktop_->Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ScratchFolder scratch_;
  std::optional<Desktop> desktop_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(VideoRestart, EachStartRightAfterAShutDownOpensTheDisplay) {
  UseTheDesktop();
  // Without the second try about one start in four failed ("x11 not available").
  int refused = 0;
  for (int i = 0; i < 24; ++i) {
    if (!platform::InitVideo()) {
      ++refused;
      continue;
    }
    HWND window = platform::CreateNativeWindow("video-restart-test", 64, 64, DefWindowProcA, false, WS_CAPTION);
    EXPECT_NE(window, nullptr) << i;
    if (window) DestroyWindow(window);
    platform::ShutdownVideo();
  }
  EXPECT_EQ(refused, 0) << platform::VideoStartError();
}

// The clipboard of a run without windows starts the video system itself (here on the
// offscreen driver); once it lets go, the window layer opens the display named then.
TEST_F(VideoRestart, AfterTheClipboardLetsGoTheWindowsOpenOnTheNamedDisplay) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_TRUE(platform::SetClipboardText("kept"));
  EXPECT_EQ(platform::GetClipboardText(), "kept");
  platform::ReleaseClipboard();
  UseTheDesktop();
  ASSERT_TRUE(platform::InitVideo()) << platform::VideoStartError();
  // Offscreen (the clipboard's driver) would be no display a player sees.
  EXPECT_TRUE(platform::HasInteractiveDisplay());
}

}  // namespace
