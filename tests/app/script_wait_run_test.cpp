// The real program's frames and a script's waits: in a --frames run (its clock one 60th of a
// second a frame) a `_wait` of 10 s goes on 600 frames after it began, on the frame that
// reaches it, as a strict wait 2 s away goes on 120 frames after; a wait that is not a number
// waits none and is said in the log, naming the call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

constexpr const char* kWaits = R"(define_labels("start", { top = function()
    local from = GetTimer()
    _wait("", 10, false)
    wait()
    print(string.format("probe: _wait 10 went on after %.0f frames", (GetTimer() - from) * 60))
    from = GetTimer()
    _strict_wait(from + 2, true)
    wait()
    print(string.format("probe: _strict_wait 2 went on after %.0f frames", (GetTimer() - from) * 60))
    from = GetTimer()
    _wait("", 0/0, false)
    wait()
    print(string.format("probe: _wait nan went on after %.0f frames", (GetTimer() - from) * 60))
    while true do wait() end
  end })
)";

TEST(ScriptWaitRun, AWaitGoesOnOnTheFrameThatReachesItsTime) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kWaits) + " --frames 760"), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("probe: _wait 10 went on after 600 frames"), std::string::npos) << run.Report();
  EXPECT_NE(log.find("probe: _strict_wait 2 went on after 120 frames"), std::string::npos) << run.Report();
  EXPECT_NE(log.find("probe: _wait nan went on after 1 frames"), std::string::npos) << run.Report();
  EXPECT_NE(log.find("_wait: the time is not a number; it is taken as 0 seconds"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << run.Report();
}

}  // namespace
