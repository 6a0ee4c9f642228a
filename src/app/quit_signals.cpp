#include "app/quit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/messages.h"
#include "script/script_watchdog.h"

namespace {

std::atomic<int> g_signal{0};
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_received{false};
std::thread g_watcher;

sigset_t QuitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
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
  }
}

}  // namespace

void StartQuitSignalWatcher() {
  if (g_watcher.joinable()) return;
  const sigset_t set = QuitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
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

bool QuitSignalPending() { return g_signal.load() != 0; }
