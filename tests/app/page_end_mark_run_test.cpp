// The page-end mark goes with its message window: none while a message box stands in place of
// the window, and none on a screen whose data has no message-window pictures before any page
// is shown; it stands under the page that waits for the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

namespace fs = std::filesystem;

// Text shown at once, buttons always shown.
void WriteSettings(const fs::path& home) {
  const auto folder = home / "config/PellumorWorks/Vostrel";
  fs::create_directories(folder);
  std::ofstream(folder / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n"
                                         << "\"MsgBtnAutoHide\"=dword:00000000\n";
}

// Near-white pixels around the lower window's anchor 0 (842, 563), where the mark bobs.
int MarkPixels(const std::string& png) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(png, &w, &h, &pixels) || w != 1024 || h != 576) return -1;
  int n = 0;
  for (int y = 520; y < 576; ++y)
    for (int x = 800; x < 860; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * w + x];
      n += ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0;
    }
  return n;
}

TEST(PageEndMarkRun, TheMarkGoesWithItsWindow) {
  ScratchFolder scratch;
  // Three pages read by clicks and Return (the choice); the third page waits at frame 70 and
  // the message box that follows it has hidden the window by frame 110.
  const std::string clicks =
      "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
      "40 key RETURN down\n41 key RETURN up\n60 mouse left down\n61 mouse left up\n80 mouse left down\n"
      "81 mouse left up\n";
  struct Case {
    const char* what;
    int frames;
    bool mark;
  } cases[] = {{"the third page waits", 70, true}, {"the message box stands", 110, false}};
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(c.frames)};
    WriteSettings(run.home);
    std::ofstream(run.home / "input.txt") << clicks;
    runs.emplace_back(run, "--frames " + std::to_string(c.frames) + " --input " + (run.home / "input.txt").string() +
                               " --capture " + (run.home / "last.png").string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << cases[i].what << run.Err();
    const int mark = MarkPixels((run.home / "last.png").string());
    if (cases[i].mark)
      EXPECT_GT(mark, 10) << cases[i].what;
    else
      EXPECT_EQ(mark, 0) << cases[i].what;
  }
  EXPECT_NE(runs[1].first.Log().find("start: page 3 read"), std::string::npos) << runs[1].first.Log();
}

TEST(PageEndMarkRun, DataWithoutWindowPicturesShowsNoMarkBeforeThePage) {
  ScratchFolder scratch;
  // The demo's data as loose files, less the window's frame, background and button pictures
  // and the mark's own sprite (the glyph "▼" stands in for it).
  const fs::path data = scratch.path() / "game";
  const std::string extract = std::string(VOSTREL_BINARY_DIR) + "/bin/vostrel-pak extract " + VOSTREL_BINARY_DIR +
                              "/bin/data.pak " + data.string() + " >/dev/null";
  ASSERT_EQ(std::system(extract.c_str()), 0);
  for (const char* file : {"message.spr", "MsgBack.png", "msgframe.png", "msgbutton.png", "dibo.spr", "dibo.png"})
    ASSERT_TRUE(fs::remove(data / "sprite" / file)) << file;
  GameRun empty{scratch.path() / "empty"}, page{scratch.path() / "page"};
  WriteSettings(empty.home);
  WriteSettings(page.home);
  const std::string args = "--data " + data.string() + " --capture ";
  RunAll({{empty, "--frames 2 " + args + (empty.home / "last.png").string()},
          {page, "--frames 30 " + args + (page.home / "last.png").string()}});
  ASSERT_EQ(empty.Status(), 0) << empty.Err();
  ASSERT_EQ(page.Status(), 0) << page.Err();
  EXPECT_NE(empty.Log().find("message window: sprite \"message\" is not found"), std::string::npos) << empty.Log();
  EXPECT_EQ(MarkPixels((empty.home / "last.png").string()), 0);
  // The first page's text stands without a window, and its mark with it.
  EXPECT_NE(page.Log().find("start: voice\ttrue"), std::string::npos) << page.Log();
  EXPECT_GT(MarkPixels((page.home / "last.png").string()), 10);
}

}  // namespace
