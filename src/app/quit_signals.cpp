#include "app/quit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "platform/messages.h"
#include "script/script_watchdog.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_signal{0};
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_received{false};
// Never destroyed: a program that ends through exit() with the watcher still running (a
// library giving up) must not have its end turned into std::terminate by a joinable thread.
std::thread& g_watcher = *new std::thread;

// The loop takes a quit at its next turn, and a running script is stopped at its next check;
// a game held by something that never returns ends this long after the signal instead.
constexpr std::chrono::milliseconds kTakeWithin{1900};
// Outside the loop (start-up, shut-down) the step under way ends before the signal is taken:
// loading the graphics driver alone takes seconds on a machine under load.
constexpr std::chrono::milliseconds kTakeWithinOutsideLoop{10000};
std::atomic<bool> g_outsideLoop{true};

// A hang-up ignored when the program started (nohup) is left out of the quit signals: a
// blocked signal is kept for sigwait even while it is ignored.
bool HangUpIgnored() {
  static const bool ignored = [] {
    struct sigaction action {};
    return sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
  }();
  return ignored;
}

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (!HangUpIgnored()) sigaddset(&set, SIGHUP);
  return set;
}

// The run's crash marker is cleared on a thread of its own: its durable write may take a while
// on a busy disk (or wait for a write of the game's), and the watcher must stay free to end
// the game in time.
std::atomic<void (*)()> g_markerClear{nullptr};
std::atomic<bool> g_clearStarted{false};
std::atomic<bool> g_clearDone{false};
// How long an end the watcher forces waits for the marker's write still under way: the write
// started when the signal came, so this is only the last part of it.
constexpr std::chrono::milliseconds kClearGrace{90};

void StartMarkerClear() {
  void (*clear)() = g_markerClear.load();
  if (!clear || g_clearStarted.exchange(true)) return;
  auto run = [clear] {
    clear();
    g_clearDone = true;
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    run();
  }
}

// The quit the player asked for, made without the game's own shut-down: the crash marker
// is stored cleared (or given its moment), then the program ends with the status of a quit.
[[noreturn]] void EndNow() {
  StartMarkerClear();
  const Clock::time_point until = Clock::now() + kClearGrace;
  while (g_clearStarted && !g_clearDone && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::_Exit(0);
}

// The same signal again this soon is the first one sent twice (a supervisor such as timeout
// signals the program and then its whole process group; a closed terminal hangs up the game
// and its shell hangs up its jobs once more), not a player's second request.
constexpr std::chrono::milliseconds kRepeatWithin{500};
std::atomic<int> g_firstSignal{0};
std::atomic<Clock::rep> g_firstSignalAt{0};

bool RepeatOfFirst(int sig) {
  return sig == g_firstSignal && Clock::now().time_since_epoch().count() - g_firstSignalAt <
                                     Clock::duration(kRepeatWithin).count();
}

// A second signal ends the game at once (after the marker's moment).
[[noreturn]] void EndOnSecondSignal(int sig) {
  std::fprintf(stderr, "vostrel: signal %d came again; the game ends now\n", sig);
  EndNow();
}

// Waits until the loop has taken the quit; a second signal meanwhile ends the program at once,
// and so does a loop that does not take it in time. False when the watcher is being stopped.
bool WaitUntilTaken(const sigset_t& set, int sig) {
  const Clock::time_point received = Clock::now();
  const std::chrono::milliseconds bound = g_outsideLoop ? kTakeWithinOutsideLoop : kTakeWithin;
  const Clock::time_point deadline = received + bound;
  while (g_signal.load() != 0) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      std::fprintf(stderr, "vostrel: the game did not stop within %d seconds of signal %d; it ends now\n",
                   static_cast<int>((bound.count() + 999) / 1000), sig);
      EndNow();
    }
    const long step = std::min<long>(left.count(), 50'000'000);
    const timespec wait{0, step};
    siginfo_t info;
    const int again = sigtimedwait(&set, &info, &wait);
    if (again > 0) {
      if (g_stopping) return false;
      if (!RepeatOfFirst(again)) EndOnSecondSignal(again);
    }
  }
  return true;
}

void Watch() {
  const sigset_t set = QuitSignals();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (g_stopping) return;
    // A second signal while the first is still being handled (the game's own shut-down under
    // way) ends the program at once.
    if (g_received.exchange(true)) {
      if (RepeatOfFirst(sig)) continue;
      EndOnSecondSignal(sig);
    }
    g_firstSignalAt = Clock::now().time_since_epoch().count();
    g_firstSignal = sig;
    // The game ends from now on, by its own shut-down or by the watcher: not as a crash.
    StartMarkerClear();
    // A script that never gives control back is stopped, so that the loop sees the quit.
    RequestScriptStop(true);
    g_signal = sig;
    // Wakes the loop when it blocks (the game is paused); the message itself goes nowhere.
    PostMessageA(nullptr, WM_NULL, 0, 0);
    if (!WaitUntilTaken(set, sig)) return;
  }
}

}  // namespace

void BlockQuitSignals() {
  const sigset_t set = QuitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // An ignored signal is taken again as the player's quit. A hang-up ignored on purpose
  // (nohup) is not one and stays ignored (and out of the set above).
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      action.sa_handler = SIG_DFL;
      sigaction(sig, &action, nullptr);
    }
  }
  // The game's output going nowhere (a pager or tee that has gone, as when the terminal closes
  // under a pipe) fails the write instead of ending the game in the middle of its quit.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

void StartQuitSignalWatcher() {
  if (g_watcher.joinable()) return;
  BlockQuitSignals();
  g_stopping = false;
  g_watcher = std::thread(Watch);
}

void StopQuitSignalWatcher() {
  if (!g_watcher.joinable()) return;
  g_stopping = true;
  pthread_kill(g_watcher.native_handle(), SIGTERM);
  g_watcher.join();
}

int TakeQuitSignal() {
  const int sig = g_signal.exchange(0);
  if (sig != 0) RequestScriptStop(false);  // the loop has the quit: scripts of the shut-down run
  return sig;
}

void SetQuitSignalInLoop(bool in_loop) { g_outsideLoop = !in_loop; }

bool QuitSignalPending() { return g_signal.load() != 0; }

void SetQuitMarkerClear(void (*clear)()) {
  g_markerClear = clear;
  // A signal that came before the marker was set: the marker set since is cleared too.
  if (clear && g_received) StartMarkerClear();
}
