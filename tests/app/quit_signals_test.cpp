// The quit signal's watcher: a game whose loop takes the signal (SIGINT, SIGTERM or a
// hang-up) quits on its own; one held by something that never returns is ended by the watcher
// two seconds after the signal, and a second signal ends it at once. Either end is still the
// quit that was asked for: status 0, and the run's crash marker cleared.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/quit_signals.h"
#include "core/scratch_folder.h"

namespace {

// Stands for a main loop stuck in something that never returns (it never takes the signal).
[[noreturn]] void HeldForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The crash marker of a test's run: a file the clear writes (in a death test's child, read by
// its parent).
std::string g_markerFile;
void ClearMarker() { ScratchFolder::Write(g_markerFile, "cleared"); }
// A marker whose durable write never ends (a disk that does not answer).
void ClearMarkerNever() { HeldForever(); }

TEST(QuitSignals, AnEndTheWatcherForcesIsStillAQuitWithTheMarkerCleared) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh program run for the child
  struct Case {
    const char* what;
    int signal;
    int second;  // a second signal once the first waits to be taken (0: none)
    void (*clear)();
    bool clear_set_after;  // the run sets its marker after the signal came
    const char* said;      // on stderr
    bool cleared;
  } cases[] = {
      {"a loop that does not take SIGTERM", SIGTERM, 0, ClearMarker, false,
       "the game did not stop within 2 seconds of signal 15; it ends now", true},
      {"a loop that does not take a hang-up", SIGHUP, 0, ClearMarker, false,
       "the game did not stop within 2 seconds of signal 1; it ends now", true},
      {"a second signal, another one", SIGTERM, SIGINT, ClearMarker, false, "signal 2 came again; the game ends now",
       true},
      {"a hang-up after SIGINT", SIGINT, SIGHUP, ClearMarker, false, "signal 1 came again; the game ends now", true},
      {"the marker set after the signal came", SIGTERM, 0, ClearMarker, true, "did not stop within 2 seconds", true},
      {"a marker write that never ends", SIGTERM, 0, ClearMarkerNever, false, "did not stop within 2 seconds", false},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    g_markerFile = scratch.File("marker");
    EXPECT_EXIT(
        {
          if (!c.clear_set_after) SetQuitMarkerClear(c.clear);
          StartQuitSignalWatcher();
          SetQuitSignalInLoop(true);
          ::kill(::getpid(), c.signal);
          while (!QuitSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          if (c.clear_set_after) SetQuitMarkerClear(c.clear);
          if (c.second) ::kill(::getpid(), c.second);
          HeldForever();
        },
        ::testing::ExitedWithCode(0), c.said)
        << c.what;
    EXPECT_EQ(std::filesystem::exists(g_markerFile), c.cleared) << c.what;
  }
}

// A hang-up is taken as the player's quit, as SIGINT and SIGTERM are; one ignored on purpose
// (nohup) stays ignored, and the run goes on to the next signal.
TEST(QuitSignals, AHangUpIsAQuitUnlessIgnoredOnPurpose) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool ignored : {false, true}) {
    EXPECT_EXIT(
        {
          if (ignored) ::signal(SIGHUP, SIG_IGN);
          StartQuitSignalWatcher();
          ::kill(::getpid(), SIGHUP);
          if (ignored) ::kill(::getpid(), SIGTERM);
          while (!QuitSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          const int taken = TakeQuitSignal();
          StopQuitSignalWatcher();
          std::_Exit(taken == (ignored ? SIGTERM : SIGHUP) ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "")
        << (ignored ? "ignored" : "not ignored");
  }
}

TEST(QuitSignals, ATakenSignalLeavesTheGameToQuitByItself) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartQuitSignalWatcher();
        ::kill(::getpid(), SIGINT);
        while (!QuitSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int taken = TakeQuitSignal();
        // Well past the watcher's bound: the game's own shut-down may take its time.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        StopQuitSignalWatcher();
        std::_Exit(taken == SIGINT ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

// A supervisor (timeout) sends its signal to the program and then to its process group: the
// same signal twice at once is one quit, left to the game to take.
TEST(QuitSignals, TheSameSignalTwiceAtOnceIsOneQuit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartQuitSignalWatcher();
        ::kill(::getpid(), SIGTERM);
        while (!QuitSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(::getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int taken = TakeQuitSignal();
        StopQuitSignalWatcher();
        std::_Exit(taken == SIGTERM ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
