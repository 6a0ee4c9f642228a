// The quit signal's watcher: a game whose loop takes the signal quits on its own; one held by
// something that never returns is ended by the watcher two seconds after the signal, with the
// status a signal gives, and a second signal ends it at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/quit_signals.h"

namespace {

// Stands for a main loop stuck in something that never returns (it never takes the signal).
[[noreturn]] void HeldForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(QuitSignals, AGameThatDoesNotTakeTheSignalEndsTwoSecondsLater) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh program run for the child
  EXPECT_EXIT(
      {
        StartQuitSignalWatcher();
        SetQuitSignalInLoop(true);
        ::kill(::getpid(), SIGTERM);
        HeldForever();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "the game did not stop within 2 seconds of signal 15; it ends now");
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

TEST(QuitSignals, ASecondSignalEndsTheGameAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartQuitSignalWatcher();
        ::kill(::getpid(), SIGTERM);
        while (!QuitSignalPending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(::getpid(), SIGINT);
        HeldForever();
      },
      ::testing::ExitedWithCode(128 + SIGINT), "");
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
