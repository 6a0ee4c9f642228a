// Full screen on a real display without a mode of the picture's size (Xvfb's screens of 1280 x
// 800, 1920 x 1080 and 1024 x 768, under openbox): Alt+Enter shows the town's 1024 x 576
// picture across the screen's width, with black bars above and below where the shapes differ;
// clicks on the command menu's lines where they show pick them; Alt+Enter again brings the
// framed window back where it was.
// A dialog or box over the full screen goes and leaves the game as it was: full screen, its
// picture and the keyboard. Skipped where Xvfb, openbox, xdotool or xwd is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "desktop.h"
#include "game_run.h"
#include "probe_game.h"
#include "screenshots.h"

namespace {

struct Geometry {
  int x = -1, y = -1, w = -1, h = -1;
  bool operator==(const Geometry& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

Geometry GeometryOf(const std::string& xdotool, const std::string& window) {
  Geometry g;
  std::istringstream lines(Output(xdotool + "getwindowgeometry --shell " + window + " 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.w = value;
    if (key == "HEIGHT") g.h = value;
  }
  return g;
}

bool Black(const RunPicture& p, int x, int y) { return p.r(x, y) + p.g(x, y) + p.b(x, y) < 12; }
// The menu bar's and its menus' ground, which nothing of the title is.
bool Light(const RunPicture& p, int x, int y) {
  return x < p.w && y < p.h && p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
}

// The pixels of a row, or of a column from row `from` to row `to`, that are not black.
int LitInRow(const RunPicture& p, int y) {
  int lit = 0;
  for (int x = 0; x < p.w; ++x) lit += !Black(p, x, y);
  return lit;
}
int LitInColumn(const RunPicture& p, int x, int from, int to) {
  int lit = 0;
  for (int y = from; y < to; ++y) lit += !Black(p, x, y);
  return lit;
}

// Clare's status is open: its caption row's blue dot (0x4090FF) stands at (x, y) of the window.
bool ShowsClaresDot(const RunPicture& p, int x, int y) {
  int near = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= p.w || py >= p.h) continue;
      near += std::abs(p.r(px, py) - 0x40) < 12 && std::abs(p.g(px, py) - 0x90) < 12 &&
              std::abs(p.b(px, py) - 0xFF) < 12;
    }
  return near >= 9;
}

// A screen of Xvfb (which has no other mode) and how the 1024 x 576 picture shows on it: its
// scale and the rows of the black bars above and below it.
struct Screen {
  int w, h;
  double scale;
  int bar;
  std::string Size() const { return std::to_string(w) + "x" + std::to_string(h); }
  // The screen's point of a pixel of the picture.
  std::string At(int x, int y) const {
    return std::to_string(static_cast<int>(x * scale)) + " " + std::to_string(bar + static_cast<int>(y * scale));
  }
};

// Enters the town, switches to full screen, opens Clare's status by clicks where its lines show
// and switches back; what the test checks of it.
void PlayTheTownOn(const Screen& on) {
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true, on.Size());
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.draws_pixels = true;  // the window's pictures are read from the X server
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  const std::string xwd = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xwd -silent -id ";
  const std::string frame_times = (run.home / "frame-times.txt").string();
  const std::string shot = (run.home / "window.xwd").string();

  bool in_town = false, full = false, painted = false, status = false, back = false;
  Geometry framed, full_geometry, after;
  RunPicture screen, restored;
  {
    BackgroundGame game(run, MakeProbeGame(run.home / "probe", kTownProbeStart) + " --frame-times " + frame_times);
    const std::string window = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                                       WaitForText(run.LogPath(), "town: told", 120)
                                   ? ActivateGameWindow(desktop.Display())
                                   : std::string();
    const auto picture = [&](RunPicture* into) {
      std::system((xwd + window + " >" + shot + " 2>/dev/null").c_str());
      return ReadXwd(ScratchFolder::Read(shot), into);
    };
    if (!window.empty()) {
      // Return reads the page of Clare's return (once it waits) and the command menu opens.
      WaitForFrames(frame_times, 5);
      std::system((xdotool + "key Return >/dev/null 2>&1").c_str());
      in_town = WaitForText(run.LogPath(), "town: command\ttrue", 60) && WaitForFrames(frame_times, 2);
      framed = GeometryOf(xdotool, window);
    }
    if (in_town) {
      std::system((xdotool + "key alt+Return >/dev/null 2>&1").c_str());
      full = WaitForText(run.LogPath(), "Changed fullscreen mode", 60);
      // Painted once the window covers the screen and the picture's top row has come.
      const auto covers = [&] {
        return picture(&screen) && screen.w == on.w && LitInRow(screen, on.bar) > on.w * 3 / 4;
      };
      painted = full && WaitForFrames(frame_times, 2) && WaitUntil(covers, 60);
      full_geometry = GeometryOf(xdotool, window);
    }
    if (painted) {
      // "ステータス" at (88, 160) of the picture, then "クレア", the member list's second line,
      // at (136, 180).
      std::system((xdotool + "mousemove " + on.At(88, 160) + " click 1 >/dev/null 2>&1").c_str());
      WaitForFrames(frame_times, 15);
      std::system((xdotool + "mousemove " + on.At(136, 180) + " click 1 >/dev/null 2>&1").c_str());
      // The dot at (184, 104) of the picture.
      const int dot_x = static_cast<int>(184 * on.scale), dot_y = on.bar + static_cast<int>(104 * on.scale);
      RunPicture now;
      status = WaitUntil([&] { return picture(&now) && now.w == on.w && ShowsClaresDot(now, dot_x, dot_y); }, 60);
      std::system((xdotool + "key alt+Return >/dev/null 2>&1").c_str());
      back = WaitUntil([&] { return Occurrences(run.Log(), "Changed windowed mode: 1024x576") >= 2; }, 60) &&
             WaitUntil([&] { return GeometryOf(xdotool, window) == framed; }, 60) && WaitForFrames(frame_times, 2) &&
             picture(&restored);
      after = GeometryOf(xdotool, window);
    }
    game.Stop();
  }
  ASSERT_TRUE(in_town) << run.Report();
  ASSERT_TRUE(full) << run.Report();
  // The log says once what is in effect: the display's mode (the desktop's, whose size differs
  // from the back buffer's) and how large the picture shows on it.
  const std::string log = run.Log();
  const int shown_h = on.h - 2 * on.bar;
  const auto fit = log.find("SetWindowFullscreen: no display mode of 1024x576; the desktop keeps its mode and shows "
                            "the picture at " + std::to_string(on.w) + "x" + std::to_string(shown_h));
  EXPECT_NE(fit, std::string::npos) << log;
  EXPECT_NE(log.find("Changed fullscreen mode: " + on.Size() + "x32:", fit), std::string::npos) << log;
  EXPECT_EQ(Occurrences(log, "Changed fullscreen mode"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "SetWindowFullscreen"), 1u) << log;
  ASSERT_TRUE(painted) << "full screen showed a picture of " << screen.w << "x" << screen.h
                       << (screen.w == on.w ? " without its first row" : "") << run.Report();
  EXPECT_EQ(full_geometry, (Geometry{0, 0, on.w, on.h}));
  // Black bars above and below, the picture between them across the whole width: its rows at
  // the bars' edges and its columns next to the screen's edges are lit but for the few
  // near-black pixels of the town itself (the mortar between the paving stones).
  if (on.bar > 0) {
    for (int y : {0, on.bar / 2, on.bar - 1, on.h - on.bar, on.h - on.bar / 2, on.h - 1})
      EXPECT_EQ(LitInRow(screen, y), 0) << y;
  }
  for (int y : {on.bar, on.h / 2, on.h - on.bar - 1}) EXPECT_GT(LitInRow(screen, y), on.w / 2) << y;
  EXPECT_GT(LitInColumn(screen, 1, on.bar, on.h - on.bar), shown_h * 9 / 10);
  EXPECT_GT(LitInColumn(screen, on.w - 3, on.bar, on.h - on.bar), shown_h * 9 / 10);
  EXPECT_TRUE(status) << "the clicks on the command menu's lines did not open Clare's status" << run.Report();
  ASSERT_TRUE(back) << "the framed window did not come back: " << after.x << "," << after.y << " " << after.w << "x"
                    << after.h << " (before " << framed.x << "," << framed.y << " " << framed.w << "x" << framed.h
                    << ")" << run.Report();
  // The window as it was: the menu bar above the picture, Clare's status where it was shown.
  ASSERT_EQ(restored.w, 1024);
  ASSERT_EQ(restored.h, 596);
  EXPECT_TRUE(ShowsClaresDot(restored, 184, 20 + 104));
}

// The screens of the players' usual shapes, none with a 1024 x 576 mode: wider than the
// picture's shape (bars above and below), of its shape (no bars), 4:3 and no larger than it (the
// picture at its size, bars of 96 rows).
TEST(FullScreenDesktopRun, TheTownFillsAScreenWithoutItsModeAndAClickPicksTheLineWhereItShows) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwd"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwd is not installed";
  for (const Screen& on : {Screen{1280, 800, 1.25, 40}, Screen{1920, 1080, 1.875, 0}, Screen{1024, 768, 1.0, 96}}) {
    SCOPED_TRACE(on.Size());
    PlayTheTownOn(on);
  }
}

}  // namespace

namespace {

// The title in full screen on the 1280 x 800 screen, its picture 1.25 times as large from
// (0, 40): the settings dialog opened by F7, by the title's "設定" and by the system menu's
// "環境設定", and the box of the menu bar's "画像フォルダを開く" (which asks first whether to
// leave full screen: no) each close where the player closes them, and the game is back as it
// was each time: in full screen, its picture painted, the keyboard and the pointer its own
// (the next key or click of each reaches it). Alt+Enter then brings the window back.
TEST(FullScreenDesktopRun, TheGameComesBackInFullScreenFromEachDialogAndBoxOverIt) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwd"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwd is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true, "1280x800");
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.through_title = true;
  run.draws_pixels = true;  // the window's pictures are read from the X server
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  const std::string xwd = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xwd -silent -id ";
  const std::string frame_times = (run.home / "frame-times.txt").string();
  const std::string shot = (run.home / "window.xwd").string();
  const auto send = [&](const std::string& what) { std::system((xdotool + what + " >/dev/null 2>&1").c_str()); };

  std::string window, failed;
  Geometry framed, after, failed_at;
  RunPicture screen;
  bool windowed_again = false;
  {
    BackgroundGame game(run, "--frame-times " + frame_times);
    if (PressStartOnStartupDialog(run.LogPath(), desktop.Display()) && WaitForText(run.LogPath(), "title: open", 60))
      window = ActivateGameWindow(desktop.Display());
    const auto picture = [&](RunPicture* into) {
      std::system((xwd + window + " >" + shot + " 2>/dev/null").c_str());
      return ReadXwd(ScratchFolder::Read(shot), into);
    };
    // The game has the keyboard, draws on and covers the screen with its picture.
    const auto full_screen = [&] {
      return WaitForActiveWindow(desktop.Display(), window) && WaitForFrames(frame_times, 2) &&
             WaitUntil(
                 [&] {
                   return picture(&screen) && screen.w == 1280 && screen.h == 800 && LitInRow(screen, 40) > 1000 &&
                          LitInRow(screen, 759) > 1000 && LitInRow(screen, 780) == 0;
                 },
                 60) &&
             GeometryOf(xdotool, window) == (Geometry{0, 0, 1280, 800});
    };
    // The window of that name (UTF-8) appears and gets the keyboard; `close` closes it; it goes.
    const auto close = [&](const std::string& name, const std::function<void(const std::string&)>& close_it) {
      const std::string dialog = WindowNamed(desktop.Display(), name);
      if (!WaitForActiveWindow(desktop.Display(), dialog)) return false;
      close_it(dialog);
      return WaitForWindowGone(desktop.Display(), dialog);
    };
    const auto escape = [&](const std::string&) { send("key Escape"); };
    // A click held a tenth of a second, as a hand holds it, at a point of the screen.
    const auto click = [&](int x, int y) {
      send("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.1 mouseup 1");
    };
    const auto step = [&](const std::string& what, const std::function<bool()>& done) {
      if (!failed.empty() || (done() && full_screen())) return;
      failed = what;
      failed_at = GeometryOf(xdotool, window);
    };
    if (!window.empty()) {
      framed = GeometryOf(xdotool, window);
      step("Alt+Enter", [&] {
        send("key alt+Return");
        return WaitForText(run.LogPath(), "Changed fullscreen mode", 60);
      });
    }
    step("F7 and Escape", [&] {
      send("key F7");
      return close("環境設定", escape);
    });
    // "設定", the title's third button, at (512, 314) of the picture; the dialog's "閉じる" in
    // its bottom right corner.
    step("the title's 設定 and 閉じる", [&] {
      click(640, 432);
      return close("環境設定", [&](const std::string& dialog) {
        const Geometry at = GeometryOf(xdotool, dialog);
        send("mousemove --window " + dialog + " " + std::to_string(at.w - 60) + " " + std::to_string(at.h - 30) +
             " click 1");
      });
    });
    // The system menu's "環境設定", its fourth line, at (512, 300) of the picture.
    step("F6, 環境設定 and Escape", [&] {
      send("key F6");
      if (!WaitForText(run.LogPath(), "system menu: opened", 60) || !WaitForFrames(frame_times, 5)) return false;
      click(640, 415);
      return close("環境設定", escape);
    });
    // The menu bar comes at the screen's top edge (the game pauses while it shows): "表示",
    // then the last line of its menu. The box's default answer (Enter) is no; the pointer
    // moved off the bar then takes the bar away.
    step("the menu bar's box", [&] {
      RunPicture now;
      const auto shows = [&](int x, int y) { return WaitUntil([&] { return picture(&now) && Light(now, x, y); }, 60); };
      send("mousemove 300 0");
      if (!shows(300, 10)) return false;
      click(108, 9);
      if (!shows(300, 119)) return false;
      click(160, 119);
      if (!close("警告！", [&](const std::string&) { send("key Return"); })) return false;
      send("mousemove 640 600 sleep 0.1 mousemove 650 610");
      return true;
    });
    if (failed.empty()) {
      send("key alt+Return");
      windowed_again = WaitUntil([&] { return Occurrences(run.Log(), "Changed windowed mode") >= 2; }, 60) &&
                       WaitUntil([&] { return GeometryOf(xdotool, window) == framed; }, 60);
      after = GeometryOf(xdotool, window);
    }
    game.Stop();
  }
  ASSERT_FALSE(window.empty()) << run.Report();
  ASSERT_TRUE(failed.empty()) << "after " << failed << " the game showed a picture of " << screen.w << "x"
                              << screen.h << " in a window of " << failed_at.w << "x" << failed_at.h << " at "
                              << failed_at.x << "," << failed_at.y << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(Occurrences(log, "ShowConfigDialog: page 41011"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "ShowConfigDialog: page 41012"), 2u) << log;
  EXPECT_EQ(Occurrences(log, "Changed fullscreen mode"), 1u) << log;
  EXPECT_TRUE(windowed_again) << "the window came back at " << after.x << "," << after.y << " " << after.w << "x"
                              << after.h << " (before " << framed.x << "," << framed.y << " " << framed.w << "x"
                              << framed.h << ")" << run.Report();
}

}  // namespace
