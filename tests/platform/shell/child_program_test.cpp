// A program the game starts (a mail program, a browser, a tool) gets its signals as from a
// shell, whatever the game holds back or ignores for itself: nothing blocked, SIGPIPE at its
// default action. A hang-up ignored on purpose (nohup) stays ignored for it too.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/quit_signals.h"
#include "core/scratch_folder.h"
#include "platform/shell/child_program.h"

namespace {

// The hexadecimal mask of a "/proc/PID/status" line ("SigBlk:", "SigIgn:").
unsigned long long Mask(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name);
  return at == std::string::npos ? ~0ull : std::strtoull(status.c_str() + at + 1 + name.size(), nullptr, 16);
}

TEST(ChildProgram, AProgramStartsWithTheSignalsOfAShellsChild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the game's signals in a program of their own
  for (const bool nohup : {false, true}) {
    ScratchFolder scratch;
    const std::string status = scratch.File("status");
    EXPECT_EXIT(
        {
          if (nohup) ::signal(SIGHUP, SIG_IGN);
          BlockQuitSignals();  // as the game's start leaves them
          const int id = platform::StartProgram("/bin/sh", {"-c", "cat /proc/self/status >" + status});
          while (id > 0 && !platform::ProgramEnded(id)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          std::_Exit(id > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string text = ScratchFolder::Read(status);
    // (No ASSERT in the loop: a death test's child runs the cases before its own again.)
    EXPECT_NE(text.find("SigBlk:"), std::string::npos) << text;
    EXPECT_EQ(Mask(text, "SigBlk:"), 0u) << text;
    const unsigned long long ignored = Mask(text, "SigIgn:");
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << text;
    EXPECT_EQ((ignored & (1ull << (SIGHUP - 1))) != 0, nohup) << text;
  }
}

}  // namespace
