// The real program saves the demo's opening from the system menu (F6, the save menu's 002)
// while the page after the first battle stands, and loads it back: the page stands again over
// the tower's night, entered at the save point after the battle, with the battle's outcome as
// it was saved; the battle is not fought again and the load is no failure.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "save_menu_input.h"
#include "screenshots.h"

namespace {

// White text in the lower message window's lines.
int WindowText(const RunPicture& p) {
  int n = 0;
  for (int y = 476; y < 560; ++y)
    for (int x = 200; x < 700; ++x) n += p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
  return n;
}

TEST(OpeningSaveRun, ASaveOnThePageAfterTheFirstBattleLoadsBackWithThePageStanding) {
  // The tester's "win" (the developer setting) ends the first battle on the party's first
  // command screen; its page stands from about frame 270.
  constexpr const char* kWin[] = {"240 key APPS down", "244 key W down", "245 key W up", "248 key I down",
                                  "249 key I up",      "252 key N down", "253 key N up", "258 key APPS up"};
  constexpr int kSaveAt = 290 + kFieldSceneFrames;
  ScratchFolder scratch;
  const GameRun run = DemoRun(scratch.path() / "home", "\"DeveloperOverlay\"=dword:00000001\n");
  const auto input = WriteInput(scratch.path() / "input.txt", kWin);
  std::ofstream(input, std::ios::app) << SaveAndLoad(kSaveAt);
  const auto capture = scratch.path() / "loaded.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(kSaveAt + 142 + 60) + " --input " + input.string() +
                    " --capture " + capture.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  const std::size_t saved = log.find("SaveAndNotify: slot 1: 0\r\n");
  ASSERT_NE(saved, std::string::npos) << log;
  const std::string after = log.substr(saved);
  // The load enters the save point after the battle and shows its page again; no battle is
  // built, and the page is not read.
  EXPECT_EQ(FirstMissing(after, {"start: after the battle\t1\r\n", "LoadAndNotify: slot 1: 0\r\n"}), "") << log;
  EXPECT_EQ(after.find("battle: run"), std::string::npos) << log;
  EXPECT_EQ(after.find("start: page 4 read"), std::string::npos) << log;
  EXPECT_EQ(log.find("ReplayToSavedPage"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_GT(WindowText(ReadRunPicture(capture)), 1000);
}

}  // namespace
