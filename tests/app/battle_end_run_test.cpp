// What stays on screen after a battle: the battle leaves its last frame (its log with it) as
// the scenario's picture "battle", and the demo's script puts its own picture in its place:
// the tower's night after an escape, a dark screen telling of the party's defeat after a lost
// battle. Neither the battle ground nor the battle log is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "platform/text_encoding.h"

namespace {

GameRun MakeRun(const std::filesystem::path& home, bool pad) {
  return DemoRun(home, pad ? "\"PadEnable\"=dword:00000001\n" : "");
}

struct Counts {
  int text = 0;    // grey-white strokes of the battle log's lines (bottom left, beside the window)
  int ground = 0;  // the battle ground's green above the window
  int lit = 0;     // anything brighter than the dark screen above the window
};

Counts Count(const std::string& png) {
  Counts c;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(png, &w, &h, &pixels) || w != 1024 || h != 576) return {-1, -1, -1};
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 1024; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
      if (x < 170 && y >= 505 && lo > 0x90 && hi - lo < 0x20) ++c.text;
      if (y < 400 && g > r + 20 && g > b + 20) ++c.ground;
      if (y < 400 && hi > 0x30) ++c.lit;
    }
  return c;
}

TEST(BattleEndRun, NoBattlePictureOrLogStaysAndADefeatIsToldOnADarkScreen) {
  ScratchFolder scratch;
  const GameRun escape = MakeRun(scratch.path() / "escape", true);
  const GameRun defeat = MakeRun(scratch.path() / "defeat", false);
  const auto escape_input = WriteInput(scratch.path() / "escape.txt", kGuardsThenEscape);
  const auto defeat_input = WriteInput(scratch.path() / "defeat.txt", kGuardUntilDefeat);
  // A third run pages the defeat's log while its ending stands (from about 124 frames before
  // its last page is read, kDefeatPageRead, to 82 before): a line older, the oldest page, a line
  // newer, back to the newest. The cycle runs from before the ending to some frames before its
  // end (once the scenario waits on its page again, the page keys would open its backlog), so
  // a full one falls inside it.
  const GameRun paging = MakeRun(scratch.path() / "paging", false);
  const auto paging_input = WriteInput(scratch.path() / "paging.txt", kGuardUntilDefeat);
  {
    std::ofstream out(paging_input, std::ios::app);
    const char* const keys[] = {"PRIOR", "HOME", "NEXT", "END"};
    for (int frame = kDefeatPageRead - 132 + kFieldSceneFrames, i = 0; frame <= kDefeatPageRead - 90 + kFieldSceneFrames;
         frame += 3, ++i)
      out << frame << " key " << keys[i % 4] << " down\n" << frame + 1 << " key " << keys[i % 4] << " up\n";
  }
  RunAll({{escape, "--frames " + std::to_string(830 + kFieldSceneFrames) + " --input " + escape_input.string() + " --capture " +
                       (escape.home / "last.png").string()},
          {defeat, "--frames " + std::to_string(kDefeatPageRead - 15 + kFieldSceneFrames) + " --input " +
                       defeat_input.string() + " --capture " + (defeat.home / "last.png").string()},
          {paging, "--frames " + std::to_string(kDefeatPageRead - 64 + kFieldSceneFrames) + " --input " +
                       paging_input.string()}});
  ASSERT_EQ(escape.Status(), 0) << escape.Err();
  ASSERT_EQ(defeat.Status(), 0) << defeat.Err();
  ASSERT_EQ(paging.Status(), 0) << paging.Err();
  // The ending's log of 66 lines pages with the keys in the seven-line view: the oldest page,
  // a line newer, the newest page, a line older.
  const std::string paged = paging.Log();
  EXPECT_EQ(FirstMissing(paged, {"battle log: " + Cp932(u"全滅した……") + "\r\n", "battle log view: lines 1-7 of 66\r\n",
                                 "battle log view: lines 2-8 of 66\r\n", "battle log view: lines 60-66 of 66\r\n",
                                 "battle log view: lines 59-65 of 66\r\n", "battle: result\t-1\r\n"}),
            "")
      << paged;
  EXPECT_EQ(paged.find("battle: result", paged.find("battle: result") + 1), std::string::npos) << paged;
  ASSERT_NE(escape.Log().find("start: after the battle\t0\r\n"), std::string::npos) << escape.Log();
  ASSERT_NE(defeat.Log().find("start: after the battle\t-1\r\n"), std::string::npos) << defeat.Log();

  const Counts after_escape = Count((escape.home / "last.png").string());
  EXPECT_EQ(after_escape.text, 0);
  EXPECT_LT(after_escape.ground, 500);
  // The page after a lost battle stands on a dark screen and tells of the defeat.
  const Counts after_defeat = Count((defeat.home / "last.png").string());
  EXPECT_EQ(after_defeat.text, 0);
  EXPECT_EQ(after_defeat.ground, 0);
  EXPECT_LT(after_defeat.lit, 500);
  EXPECT_NE(defeat.Log().find("start: after the battle\t-1\r\n"), std::string::npos);
}

}  // namespace
