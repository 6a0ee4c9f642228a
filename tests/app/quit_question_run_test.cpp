// The quit question on a real desktop (Xvfb with openbox): while it is open the window tells
// the window manager that it cannot be closed, and after Yes the demo's farewell voice plays
// while the window, shrunk to a single pixel without its frame, waits for it before closing.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "desktop.h"
#include "platform/loader/shared_libraries.h"

// After the project's headers: X11's short macro names (None, Status, True …) must not reach them.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

// The shape changes of one window as the X server tells them: the window stays a single
// pixel only while the farewell voice plays (under a second), too short to be caught by
// looking at it with programs started one after another on a busy machine.
class QuitShapeWatch {
 public:
  QuitShapeWatch(const std::string& display_name, unsigned long window) {
    if (!libraries_.Open({"libX11.so.6", "libXext.so.6"}) || !libraries_.Bind(open_, "XOpenDisplay") ||
        !libraries_.Bind(close_, "XCloseDisplay") || !libraries_.Bind(select_, "XSelectInput") ||
        !libraries_.Bind(sync_, "XSync") || !libraries_.Bind(pending_, "XPending") ||
        !libraries_.Bind(next_, "XNextEvent") || !libraries_.Bind(connection_, "XConnectionNumber") ||
        !libraries_.Bind(query_, "XShapeQueryExtension") || !libraries_.Bind(shape_select_, "XShapeSelectInput")) {
      problem_ = libraries_.problem();
      return;
    }
    display_ = open_(display_name.c_str());
    int error_base = 0;
    if (!display_ || !query_(display_, &event_base_, &error_base)) {
      problem_ = "no display or no shape extension on " + display_name;
      return;
    }
    select_(display_, window, StructureNotifyMask);
    shape_select_(display_, window, ShapeNotifyMask);
    sync_(display_, False);
    ready_ = true;
  }
  ~QuitShapeWatch() {
    if (display_) close_(display_);
  }
  const std::string& problem() const { return problem_; }

  // True once the window's bounding shape is a single pixel at its corner; false when the
  // window goes first or the time passes. `seen` lists the shapes and the end seen.
  bool WaitForOnePixel(int seconds, std::string* seen) {
    if (!ready_) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      while (pending_(display_) > 0) {
        XEvent event;
        next_(display_, &event);
        if (event.type == event_base_ + ShapeNotify) {
          const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
          if (shape.kind != ShapeBounding) continue;
          *seen += "shape " + std::to_string(shape.width) + "x" + std::to_string(shape.height) + "+" +
                   std::to_string(shape.x) + "+" + std::to_string(shape.y) + "\n";
          if (shape.shaped && shape.x == 0 && shape.y == 0 && shape.width == 1 && shape.height == 1) return true;
        } else if (event.type == DestroyNotify) {
          *seen += "destroyed\n";
          return false;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        *seen += "time passed\n";
        return false;
      }
      pollfd fd{connection_(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 200)));
    }
  }

 private:
  platform::SharedLibraries libraries_;
  decltype(&XOpenDisplay) open_ = nullptr;
  decltype(&XCloseDisplay) close_ = nullptr;
  decltype(&XSelectInput) select_ = nullptr;
  decltype(&XSync) sync_ = nullptr;
  decltype(&XPending) pending_ = nullptr;
  decltype(&XNextEvent) next_ = nullptr;
  decltype(&XConnectionNumber) connection_ = nullptr;
  decltype(&XShapeQueryExtension) query_ = nullptr;
  decltype(&XShapeSelectInput) shape_select_ = nullptr;
  Display* display_ = nullptr;
  int event_base_ = 0;
  bool ready_ = false;
  std::string problem_;
};

TEST(QuitQuestionRun, TheOpenQuestionKeepsTheWindowOpenAndTheFarewellShrinksItToAPixel) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xprop"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  BackgroundGame background(run, "");
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60);
  const std::string x = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool;
  // Each key is held for 0.15 s (shorter than the menus' repeat delay): the game reads the
  // keyboard once a frame, and a tap pressed and released between two reads of a busy
  // machine's slow frames would be missed.
  auto keys = [&](const std::string& names) {
    std::istringstream list(names);
    std::string chain, name;
    while (list >> name) chain += " keydown " + name + " sleep 0.15 keyup " + name + " sleep 0.15";
    std::system((x + "xdotool" + chain + " >/dev/null 2>&1").c_str());
  };
  std::string game, hints, shape;
  bool asked = false, shrunk = false;
  // F6 once the opening's first page is up and the game's window has the keyboard.
  if (started && WaitForText(run.LogPath(), "start: voice", 120)) game = ActivateGameWindow(desktop.Display());
  if (!game.empty()) {
    // The system menu's sixth item, quit.
    keys("F6");
    if (WaitForText(run.LogPath(), "system menu: opened", 30)) {
      keys("Down Down Down Down Down Return");
      asked = WaitForText(run.LogPath(), "system menu: item 6", 30);
      // While the question is open the window offers the manager no closing.
      WaitUntil(
          [&] {
            hints = Output(x + "xprop -id " + game + " _MOTIF_WM_HINTS");
            return hints.find("0x3, 0x1e,") != std::string::npos;
          },
          30);
      // The question's cursor starts on Yes; the window is watched from before the answer.
      QuitShapeWatch watch(desktop.Display(), std::strtoul(game.c_str(), nullptr, 10));
      shape = watch.problem();
      keys("Return");
      shrunk = watch.WaitForOnePixel(90, &shape);
    }
  }
  const bool waited = WaitForText(run.LogPath(), "QuitGame: waiting", 30);
  background.Stop();
  ASSERT_TRUE(started) << run.Report();
  ASSERT_TRUE(asked) << run.Report();
  // The functions offered to the manager leave closing out (0x1e: resize, move, minimise, maximise).
  EXPECT_NE(hints.find("0x3, 0x1e,"), std::string::npos) << hints;
  EXPECT_TRUE(waited) << run.Report();
  EXPECT_TRUE(shrunk) << shape << run.Report();
}

}  // namespace
