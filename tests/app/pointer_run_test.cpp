// The mouse pointer over the game picture in the real program (the software pointer, so that
// the capture shows it): start-up asks for no pointer and none is drawn while the mouse has
// not come over the window; the first move over it makes the scenario ask for the normal
// pointer, drawn where the mouse is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "game_run.h"
#include "probe_game.h"
#include "platform/image/png_file.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

// The demo opens at its title, which the pointer picks from: a probe game that only waits
// keeps the pointer away until the run moves it.
constexpr const char* kWaiting = R"(define_labels("start", { top = function()
  print("probe: waiting")
  while true do wait() end
end }))";

TEST(PointerRun, HiddenUntilTheMouseMovesThenDrawnWhereItIs) {
  ScratchFolder scratch;
  // The first move enters in the middle of the 1024 x 576 picture and goes 400 right and 200
  // down, away from everything that reacts to the pointer.
  const char* scripts[] = {"", "5 mouse move 400 200\n"};
  std::vector<std::pair<GameRun, std::string>> runs;
  for (int i = 0; i < 2; ++i) {
    GameRun run{scratch.path() / ("run" + std::to_string(i)), ""};
    auto& store = platform::SettingsStore::Instance();
    store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
    const DWORD software = 0;
    EXPECT_TRUE(WriteRegistryValue("main", "HWCursor", REG_DWORD, &software, 4));
    store.SetFolder("");
    std::filesystem::create_directories(run.home);
    std::ofstream(run.home / "input.txt") << scripts[i];
    runs.emplace_back(run, MakeProbeGame(run.home / "game", kWaiting) + " --frames 30 --input " +
                               (run.home / "input.txt").string() + " --capture " +
                               (run.home / "out.png").string());
  }
  RunAll(runs);
  std::vector<std::uint32_t> pictures[2];
  for (int i = 0; i < 2; ++i) {
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPngFile((run.home / "out.png").string(), &w, &h, &pictures[i]));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 576);
  }
  // The two frames differ only by the pointer at (912, 488).
  int left = 1024, top = 576, right = -1, bottom = -1;
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 1024; ++x)
      if (pictures[0][y * 1024 + x] != pictures[1][y * 1024 + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no pointer drawn after the move";
  EXPECT_GE(left, 912 - 32);
  EXPECT_LE(right, 912 + 32);
  EXPECT_GE(top, 488 - 32);
  EXPECT_LE(bottom, 488 + 32);
}

}  // namespace
