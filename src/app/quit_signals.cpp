#include "app/quit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/messages.h"
#include "script/script_watchdog.h"

namespace {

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

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// The same signal again this soon is the first one sent twice (a supervisor such as timeout
// signals the program and then its whole process group), not a player's second request.
constexpr std::chrono::milliseconds kRepeatWithin{500};

// Waits until the loop has taken the quit; a second signal meanwhile ends the program at once,
// and so does a loop that does not take it in time. False when the watcher is being stopped.
bool WaitUntilTaken(const sigset_t& set, int sig) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point received = Clock::now();
  const std::chrono::milliseconds bound = g_outsideLoop ? kTakeWithinOutsideLoop : kTakeWithin;
  const Clock::time_point deadline = received + bound;
  while (g_signal.load() != 0) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      std::fprintf(stderr, "vostrel: the game did not stop within %d seconds of signal %d; it ends now\n",
                   static_cast<int>((bound.count() + 999) / 1000), sig);
      std::_Exit(128 + sig);
    }
    const long step = std::min<long>(left.count(), 50'000'000);
    const timespec wait{0, step};
    siginfo_t info;
    const int again = sigtimedwait(&set, &info, &wait);
    if (again > 0) {
      if (g_stopping) return false;
      if (again == sig && Clock::now() - received < kRepeatWithin) continue;
      std::_Exit(128 + again);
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
    // A second signal while the first is still being handled ends the program at once.
    if (g_received.exchange(true)) std::_Exit(128 + sig);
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
  // An ignored signal is thrown away even while it is blocked: sigwait would never see it.
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      action.sa_handler = SIG_DFL;
      sigaction(sig, &action, nullptr);
    }
  }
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
