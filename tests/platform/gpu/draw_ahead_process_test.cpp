// The game's side of the processes drawing ahead: started for the states of a journal not
// drawn yet (and not again once they were), watched until they end, ended at once when the
// device ends. The processes here are shells standing in for the game's program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/scratch_folder.h"
#include "platform/gpu/draw_ahead_process.h"
#include "platform/gpu/gl_program_cache.h"
#include "platform/gpu/private_cache_and_log.h"

namespace {

namespace gpu = platform::gpu;

class DrawAheadProcessesTest : public ::testing::Test {
 protected:
  void TearDown() override { gpu::SetDrawAheadCommand({}); }
  // Polls as the game does until none runs (false if they still run after a minute).
  static bool WaitForEnd(gpu::DrawAheadProcesses& processes) {
    for (int i = 0; i < 6000; ++i) {
      if (!processes.Poll()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The states drawn so for the driver, as the file beside the program cache holds them.
  static std::unordered_set<std::uint64_t> Drawn() {
    std::vector<char> bytes;
    return gpu::ReadCacheFile(gpu::DrawnAheadPath(), &bytes) ? gpu::ReadDrawnAhead(bytes, kDriver)
                                                             : std::unordered_set<std::uint64_t>{};
  }
  // A file holding what the processes are to be handed.
  std::string Expected(const gpu::DrawStateList& list) const {
    const std::vector<char> bytes = gpu::EncodeDrawStates(kDriver, list);
    const std::string path = home_.File("expected");
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static constexpr const char* kDriver = "a vendor\na renderer\n3.3 a driver";
  std::string LogText() const { return home_.LogText(); }

 private:
  PrivateCacheAndLog home_;
};

// A shell running `script` stands in for the game's program (the game's process id and the
// share come after it as the script's arguments).
std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script, "sh"}; }

// Three states of a journal, as words (no effect).
const gpu::DrawStateWords kA = {0, 0, 0, 0, 20, 22, 0, 1, 0, 0x00030000, 0, 0, 0, 0, 0},
                          kB = {0, 0, 0, 0, 24, 22, 0, 1, 0, 0x00030000, 0, 0, 0, 0, 0},
                          kC = {0, 0, 0, 0, 28, 22, 0, 1, 0, 0x00030000, 0, 0, 0, 0, 0};

TEST_F(DrawAheadProcessesTest, OnlyStatesNotDrawnYetStartProcesses) {
  const std::uint64_t a = gpu::DrawStateWordsHash{}(kA), b = gpu::DrawStateWordsHash{}(kB),
                      c = gpu::DrawStateWordsHash{}(kC);
  // Each process is handed the states on its descriptor 3 (read from its start by each), the
  // game's process id and its share.
  auto handed = [&](const gpu::DrawStateList& list) {
    return Shell("cmp -s /proc/self/fd/3 " + Expected(list) + " && test \"$1\" = " + std::to_string(::getpid()) +
                 " && test \"$2\" -lt \"$3\"");
  };
  gpu::DrawAheadProcesses processes;
  gpu::SetDrawAheadCommand(handed({{kA, kB}, {}}));
  ASSERT_GE(processes.Start({{kA, kB}, {}}, kDriver), 1);
  EXPECT_EQ(processes.StateCount(), 2u);
  ASSERT_TRUE(WaitForEnd(processes));
  EXPECT_EQ(Drawn(), (std::unordered_set<std::uint64_t>{a, b})) << LogText();
  EXPECT_EQ(processes.Start({{kA, kB}, {}}, kDriver), 0) << "drawn already";

  // A run met a new state, which the journal holds between the two: only it is drawn.
  gpu::SetDrawAheadCommand(handed({{kC}, {}}));
  ASSERT_GE(processes.Start({{kA, kC, kB}, {}}, kDriver), 1);
  EXPECT_EQ(processes.StateCount(), 1u);
  ASSERT_TRUE(WaitForEnd(processes));
  EXPECT_EQ(Drawn(), (std::unordered_set<std::uint64_t>{a, b, c})) << LogText();

  // Another driver builds its own code: it draws every state.
  gpu::SetDrawAheadCommand(Shell("exit 0"));
  ASSERT_GE(processes.Start({{kA, kC, kB}, {}}, "another driver"), 1);
  EXPECT_EQ(processes.StateCount(), 3u);
  ASSERT_TRUE(WaitForEnd(processes));
  EXPECT_TRUE(Drawn().empty()) << "the file is the other driver's now";
  // A damaged file counts as none.
  std::ofstream(gpu::DrawnAheadPath()) << "driver 12\nzz\n";
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(DrawAheadProcessesTest, ProcessesThatFailOrAreEndedMarkNothing) {
  const gpu::DrawStateList journal = {{kA}, {}};
  {
    gpu::SetDrawAheadCommand(Shell("exit 3"));
    gpu::DrawAheadProcesses processes;
    ASSERT_GE(processes.Start(journal, kDriver), 1);
    ASSERT_TRUE(WaitForEnd(processes));
    EXPECT_NE(LogText().find("ended (status 3)"), std::string::npos) << LogText();
    EXPECT_NE(LogText().find("not all"), std::string::npos) << LogText();
    EXPECT_TRUE(Drawn().empty());
  }
  {
    // The device ends while they still draw: they are ended at once.
    gpu::SetDrawAheadCommand(Shell("sleep 600"));
    gpu::DrawAheadProcesses processes;
    ASSERT_GE(processes.Start(journal, kDriver), 1);
    const auto start = std::chrono::steady_clock::now();
    processes.End();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_FALSE(processes.Poll()) << "none runs";
    EXPECT_TRUE(Drawn().empty());
  }
  {
    // No program to start (a device other than the game's), or one that cannot start.
    gpu::DrawAheadProcesses processes;
    gpu::SetDrawAheadCommand({});
    EXPECT_EQ(processes.Start(journal, kDriver), 0);
    gpu::SetDrawAheadCommand({"/no/such/program"});
    EXPECT_EQ(processes.Start(journal, kDriver), 0);
    EXPECT_FALSE(processes.Poll());
  }
}

}  // namespace
