// The real program given a script's longest texts and waits: a 20 MB help balloon, a 5 MB
// page and a 1 MB choice each lay out what can show once, so the frames go on at their usual
// pace (none near the watchdog's 10 s) and the script goes on after them; a wait whose end is
// 68 years away holds the script, as any deadline on the timer does, and says nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

constexpr const char* kLongTexts = R"(define_labels("start", { top = function()
    MENU_SetBalloon(string.rep("a", 20 * 1024 * 1024))
    for i = 1, 5 do wait() end
    print("probe: balloon shown")
    MENU_ClearBalloon()
    _text(string.rep("abcdefghij", 500000))
    _page(1, 0, false)
    print("probe: page read")
    local big = string.rep("c", 1024 * 1024)
    _select(2, false, 0, big, "two", "", "", "", "", "", "", "", "", "", "", "", "", "", "")
    wait()
    print("probe: chosen")
    _strict_wait(GetTimer() + 2^31, false)
    wait()
    print("probe: after the wait")
  end })
)";

TEST(LongScriptTextRun, LongTextsLayOutWhatCanShowAndAFarWaitHoldsTheScript) {
  ScratchFolder scratch;
  GameRun run{scratch.path(), ""};
  const std::filesystem::path keys = run.home / "input.txt";
  std::filesystem::create_directories(run.home);
  // The page completed and ended, then the choice's first line taken.
  std::ofstream(keys) << "30 key RETURN down\n31 key RETURN up\n40 key RETURN down\n41 key RETURN up\n"
                         "60 key RETURN down\n61 key RETURN up\n";
  const std::filesystem::path times = run.home / "frame-times.txt";
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kLongTexts) + " --frames 90 --input " + keys.string() +
                    " --frame-times " + times.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("probe: balloon shown"), std::string::npos) << run.Report();
  EXPECT_NE(log.find("probe: page read"), std::string::npos) << run.Report();
  EXPECT_NE(log.find("probe: chosen"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("_strict_wait: "), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("probe: after the wait"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << run.Report();
  // The watchdog's bound, 10 s, with 2 s of slack for a busy core.
  std::ifstream in(times);
  std::string line;
  double slowest = 0.0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    long tick = 0;
    double wall = 0.0;
    fields >> tick >> wall;
    slowest = std::max(slowest, wall);
  }
  EXPECT_LT(slowest, 12000.0);
}

}  // namespace
