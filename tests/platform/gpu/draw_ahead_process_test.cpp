// The game's side of the processes drawing ahead: started for a journal not drawn to its end
// yet (and not again once one was), watched until they end, ended at once when the device
// ends. The processes here are shells standing in for the game's program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "platform/gpu/draw_ahead_process.h"
#include "platform/gpu/gl_program_cache.h"

namespace {

namespace gpu = platform::gpu;

class DrawAheadProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    setenv("XDG_CACHE_HOME", folder_.File("cache").c_str(), 1);
    log_path_ = folder_.File("Vostrel.log");
    SetLogPath(log_path_.c_str());
    CreateLogFile();
    g_LogEnabled = 1;
  }
  void TearDown() override {
    gpu::SetDrawAheadCommand({});
    SetLogPath("");
    ResetLogFirstWrite();
    if (saved_)
      setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  // Polls as the game does until none runs (false if they still run after a minute).
  static bool WaitForEnd(gpu::DrawAheadProcesses& processes) {
    for (int i = 0; i < 6000; ++i) {
      if (!processes.Poll()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static std::string Marker() { return ScratchFolder::Read(gpu::DrawnAheadMarkerPath()); }
  std::string LogText() const { return ScratchFolder::Read(log_path_); }

 private:
  ScratchFolder folder_;
  std::string log_path_;
  std::optional<std::string> saved_;
};

// A shell running `script` stands in for the game's program (the game's process id and the
// share come after it as the script's arguments).
std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script, "sh"}; }

TEST_F(DrawAheadProcessesTest, AJournalDrawnToItsEndIsMarkedAndStartsNoProcessAgain) {
  const std::vector<char> journal = {'a', 'b', 'c'}, other = {'d', 'e'};
  // Each process is handed the journal on its descriptor 3 (read from its start by each) and
  // the game's process id.
  gpu::SetDrawAheadCommand(Shell("test \"$(cat /proc/self/fd/3)\" = abc && test \"$1\" = " + std::to_string(::getpid()) +
                                 " && test \"$2\" -lt \"$3\""));
  gpu::DrawAheadProcesses processes;
  ASSERT_GE(processes.Start(journal), 1);
  ASSERT_TRUE(WaitForEnd(processes));
  EXPECT_EQ(Marker(), gpu::DrawnAheadMarker(journal)) << LogText();
  EXPECT_EQ(processes.Start(journal), 0) << "drawn to its end already";
  EXPECT_NE(gpu::DrawnAheadMarker(other), gpu::DrawnAheadMarker(journal));

  // A journal of its own (a run met new states) is drawn again.
  gpu::SetDrawAheadCommand(Shell("exit 0"));
  ASSERT_GE(processes.Start(other), 1);
  ASSERT_TRUE(WaitForEnd(processes));
  EXPECT_EQ(Marker(), gpu::DrawnAheadMarker(other));
}

TEST_F(DrawAheadProcessesTest, ProcessesThatFailOrAreEndedMarkNothing) {
  const std::vector<char> journal = {'x'};
  {
    gpu::SetDrawAheadCommand(Shell("exit 3"));
    gpu::DrawAheadProcesses processes;
    ASSERT_GE(processes.Start(journal), 1);
    ASSERT_TRUE(WaitForEnd(processes));
    EXPECT_NE(LogText().find("ended (status 3)"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("not all"), std::string::npos) << LogText();
    EXPECT_FALSE(std::filesystem::exists(gpu::DrawnAheadMarkerPath()));
  }
  {
    // The device ends while they still draw: they are ended at once.
    gpu::SetDrawAheadCommand(Shell("sleep 600"));
    gpu::DrawAheadProcesses processes;
    ASSERT_GE(processes.Start(journal), 1);
    const auto start = std::chrono::steady_clock::now();
    processes.End();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_FALSE(processes.Poll()) << "none runs";
    EXPECT_FALSE(std::filesystem::exists(gpu::DrawnAheadMarkerPath()));
  }
  {
    // No program to start (a device other than the game's), or one that cannot start.
    gpu::DrawAheadProcesses processes;
    gpu::SetDrawAheadCommand({});
    EXPECT_EQ(processes.Start(journal), 0);
    gpu::SetDrawAheadCommand({"/no/such/program"});
    EXPECT_EQ(processes.Start(journal), 0);
    EXPECT_FALSE(processes.Poll());
  }
}

}  // namespace
