// An X server of the test's own (Xvfb), with openbox managing it when asked, for the runs
// that need a real display: the framed window, the GTK dialogs.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "game_run.h"

inline bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command prints on its standard output.
inline std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// Polls `done` until it holds, for at most `seconds`; whether it came to hold.
inline bool WaitUntil(const std::function<bool()>& done, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// Polls until the file exists and holds `text`, for at most `seconds`.
inline bool WaitForText(const std::filesystem::path& file, const std::string& text, int seconds) {
  return WaitUntil(
      [&] { return std::filesystem::exists(file) && ScratchFolder::Read(file.string()).find(text) != std::string::npos; },
      seconds);
}

// Waits until the game has ended `frames` more frame ticks, as its frame-times file (a line a
// tick, `--frame-times FILE`) counts them, for at most a minute. Two: a frame begun after the
// call is drawn and on the screen.
inline bool WaitForFrames(const std::string& frame_times, std::size_t frames) {
  const auto ended = [&] { return Occurrences(ScratchFolder::Read(frame_times), "\n"); };
  const std::size_t before = ended();
  return WaitUntil([&] { return ended() >= before + frames; }, 60);
}

// The X server, the window manager and the X tools start without the libraries a sanitizer
// build preloads into the test program (the software GL driver among them, kept for the test
// program and the game): each helper that loads them starts up to half a second later on a
// busy machine, which moved the tests' pointer checks and their waits.
inline constexpr const char* kXTool = "env -u LD_PRELOAD ";

// On a display the start-up dialog comes first. Once the log says that its start button can
// be pressed (the button then has the keyboard), Enter in the dialog starts the game. False
// when the dialog never got there.
inline bool PressStartOnStartupDialog(const std::filesystem::path& log, const std::string& display) {
  if (!WaitForText(log, "StartupDialog: the game can start", 60)) return false;
  // The key goes through the X server's test extension as a player's would (keys sent to a
  // window directly are ignored by GTK).
  const std::string xdotool = "DISPLAY=" + display + " timeout 60 " + kXTool + "xdotool ";
  std::system((xdotool + "search --sync --onlyvisible --name '^Vostrel$' windowactivate --sync >/dev/null 2>&1").c_str());
  std::system((xdotool + "key Return >/dev/null 2>&1").c_str());
  return true;
}

// The game's window once it is the only one shown of the program's name (the start-up dialog,
// of the same name, gone: a key sent before may reach the dialog's window on a busy machine),
// made the active one so that the keys go to it; "" when none came within a minute.
inline std::string ActivateGameWindow(const std::string& display) {
  const std::string xdotool = "DISPLAY=" + display + " timeout 60 " + kXTool + "xdotool ";
  std::string window;
  WaitUntil(
      [&] {
        const std::string shown = Output(xdotool + "search --onlyvisible --name '^Vostrel$' 2>/dev/null");
        if (shown.empty() || shown.find('\n') != shown.size() - 1) return false;
        window = shown.substr(0, shown.size() - 1);
        return true;
      },
      60);
  if (!window.empty()) std::system((xdotool + "windowactivate --sync " + window + " >/dev/null 2>&1").c_str());
  return window;
}

// A visible window of exactly this name (UTF-8) once there is one, for at most a minute; ""
// when none came. (xdotool's own search by name does not match names beyond ASCII.)
inline std::string WindowNamed(const std::string& display, const std::string& name) {
  const std::string xdotool = "DISPLAY=" + display + " timeout 60 " + kXTool + "xdotool ";
  std::string found;
  WaitUntil(
      [&] {
        const std::string shown = Output(xdotool + "search --onlyvisible --class . 2>/dev/null");
        for (std::size_t at = 0, end; found.empty() && (end = shown.find('\n', at)) != std::string::npos; at = end + 1) {
          const std::string id = shown.substr(at, end - at);
          if (Output(xdotool + "getwindowname " + id + " 2>/dev/null") == name + "\n") found = id;
        }
        return !found.empty();
      },
      60);
  return found;
}

// Whether the window is the active one (it has the keyboard), waiting for at most a minute.
inline bool WaitForActiveWindow(const std::string& display, const std::string& window) {
  const std::string xdotool = "DISPLAY=" + display + " timeout 60 " + kXTool + "xdotool ";
  return !window.empty() && WaitUntil([&] { return Output(xdotool + "getactivewindow 2>/dev/null") == window + "\n"; }, 60);
}

// Whether the window has left the screen (closed or hidden), waiting for at most a minute.
inline bool WaitForWindowGone(const std::string& display, const std::string& window) {
  const std::string xwininfo = "DISPLAY=" + display + " timeout 60 " + kXTool + "xwininfo -id " + window + " 2>&1";
  return WaitUntil([&] { return Output(xwininfo).find("IsViewable") == std::string::npos; }, 60);
}

// An X server of its own, with openbox managing it when asked; both end with the object. Its
// one screen is 1600 x 1000 unless named ("1280x800"); Xvfb's screen has no other mode.
class Desktop {
 public:
  Desktop(const std::filesystem::path& home, bool window_manager, const std::string& screen = "1600x1000")
      : home_(home) {
    std::filesystem::create_directories(home / "wm");
    const std::string display_file = (home / "display.txt").string();
    std::system((kXTool + std::string("Xvfb -displayfd 3 -screen 0 ") + screen + "x24 -nolisten tcp 3>" + display_file +
                 " >/dev/null 2>" + (home / "xvfb.err").string() + " </dev/null & echo $! >" +
                 (home / "xvfb.pid").string())
                    .c_str());
    if (!WaitForText(display_file, "\n", 60)) {
      Tell("the X server gave no display within 60 s", "xvfb.err");
      return;
    }
    display_ = ":" + std::to_string(std::atoi(ScratchFolder::Read(display_file).c_str()));
    if (!window_manager) {
      ready_ = true;
      return;
    }
    const std::string ready = (home / "wm-ready").string();
    std::system(("HOME=" + (home / "wm").string() + " XDG_CONFIG_HOME=" + (home / "wm").string() +
                 " XDG_CACHE_HOME=" + (home / "wm").string() + " DISPLAY=" + display_ +
                 " " + kXTool + "openbox --startup 'touch " + ready + "' >/dev/null 2>" + (home / "wm.err").string() +
                 " </dev/null & echo $! >" + (home / "wm.pid").string())
                    .c_str());
    ready_ = WaitForText(ready, "", 60);
    if (!ready_) Tell("the window manager was not ready within 60 s on display " + display_, "wm.err");
  }
  ~Desktop() {
    for (const char* pid : {"wm.pid", "xvfb.pid"}) {
      std::string text = ScratchFolder::Read((home_ / pid).string());
      if (std::atoi(text.c_str()) > 0) std::system(("kill " + std::to_string(std::atoi(text.c_str()))).c_str());
    }
  }
  bool Ready() const { return ready_; }
  const std::string& Display() const { return display_; }

 private:
  // Why the desktop is not ready, with what the program that failed printed, on the test's
  // error output.
  void Tell(const std::string& what, const char* errors) const {
    std::fprintf(stderr, "desktop: %s (%s said: %s)\n", what.c_str(), errors,
                 ScratchFolder::Read((home_ / errors).string()).c_str());
  }

  std::filesystem::path home_;
  std::string display_;
  bool ready_ = false;
};

// A player's run on the desktop: the first-run network question answered already (no
// network), as a player would have.
inline GameRun PlayerRunOn(const Desktop& desktop, const std::filesystem::path& home) {
  GameRun run{home, "SDL_VIDEODRIVER=x11 DISPLAY=" + desktop.Display() + " "};
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n");
  return run;
}

// The program started in the background (stopped for good after two minutes); Stop quits it
// as Ctrl+C does and waits for its end.
class BackgroundGame {
 public:
  BackgroundGame(const GameRun& run, const std::string& args) : pid_file_((run.home / "game.pid").string()) {
    std::system(("timeout -s KILL 120 env " + run.Command(args) + " & echo $! >" + pid_file_).c_str());
  }
  ~BackgroundGame() { Stop(); }
  // What each of the game's threads is doing (for a run that stopped answering), when gdb is
  // installed and may attach.
  std::string Stacks() const {
    const std::string pid = std::to_string(std::atoi(ScratchFolder::Read(pid_file_).c_str()));
    return Output("game=$(pgrep -P " + pid + " | head -n 1); [ -n \"$game\" ] && command -v gdb >/dev/null && " +
                  "timeout 60 gdb -q -batch -p \"$game\" -ex 'thread apply all bt 8' 2>&1 | grep -E '^(Thread|#)' | cut -c1-160");
  }
  void Stop() {
    const int pid = std::atoi(ScratchFolder::Read(pid_file_).c_str());
    if (pid <= 0 || stopped_) return;
    stopped_ = true;
    // The recorded process is `timeout`; the game is its child. Its end is awaited however long
    // a busy machine makes its shut-down (the kill after two minutes bounds it): a game started
    // after it would otherwise find the single-instance lock still held.
    const std::string game = std::to_string(pid);
    std::system(("pkill -TERM -P " + game).c_str());
    for (int i = 0; i < 2600 && std::system(("kill -0 " + game + " 2>/dev/null").c_str()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

 private:
  std::string pid_file_;
  bool stopped_ = false;
};
