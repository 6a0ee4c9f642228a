// The real program in the demo's town square: the party's command menu opens beside the
// party status; "ステータス" and the first member show that member's status window with its
// green caption row at the grid's pixels, and "説明" hands the menus to the script, which
// gives them back; cancelling the command window removes every menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_literal.h"
#include "game_run.h"
#include "menu_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"

namespace {

constexpr const char* kTownStart = kTownProbeStart;

std::vector<std::string> Key(int frame, const char* key) {
  return {std::to_string(frame) + " key " + key + " down", std::to_string(frame + 1) + " key " + key + " up"};
}

std::filesystem::path WriteKeys(const std::filesystem::path& path, const std::vector<std::vector<std::string>>& keys) {
  std::ofstream out(path);
  for (const auto& k : keys)
    for (const std::string& line : k) out << line << "\n";
  return path;
}

TEST(TownMenuRun, TheCommandMenuOpensTheFirstMembersStatusAndTheTutorialHandsOver) {
  ScratchFolder scratch;
  GameRun status{scratch.path() / "status"}, tutorial{scratch.path() / "tutorial"};
  // Return reads the page of Clare's return that comes before the menu at the first visit.
  // Three rows down to "ステータス", Return opens the member list, Return the first member.
  const auto statusInput = WriteKeys(scratch.path() / "status.txt",
                                     {Key(10, "RETURN"), Key(20, "DOWN"), Key(26, "DOWN"), Key(32, "DOWN"),
                                      Key(40, "RETURN"), Key(50, "RETURN")});
  // Four rows down to "説明" and Return; after the script gave the menus back, Back cancels
  // the command window.
  const auto tutorialInput = WriteKeys(scratch.path() / "tutorial.txt",
                                       {Key(10, "RETURN"), Key(20, "DOWN"), Key(26, "DOWN"), Key(32, "DOWN"),
                                        Key(38, "DOWN"), Key(46, "RETURN"), Key(80, "BACK")});
  const std::string statusCapture = (scratch.path() / "status.png").string();
  const std::string tutorialCapture = (scratch.path() / "tutorial.png").string();
  RunAll({{status, MakeProbeGame(status.home / "game", kTownStart) + " --input " + statusInput.string() +
                       " --frames 70 --capture " + statusCapture},
          {tutorial, MakeProbeGame(tutorial.home / "game", kTownStart) + " --input " + tutorialInput.string() +
                         " --frames 100 --capture " + tutorialCapture}});

  for (const GameRun* run : {&status, &tutorial}) {
    ASSERT_EQ(run->Status(), 0) << run->Report();
    const std::string log = run->Log();
    EXPECT_NE(log.find(std::string(Sjis("town: square\t2\tゾッド\t")) + Sjis("クレア") + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("town: command\ttrue\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("is not found"), std::string::npos) << log;
  }
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(statusCapture, &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  // zod's status: the caption row of column 0 at cell 11, row 5 (176, 95), 224 x 19, holds
  // the member's name in green; the row above it and the rows of the columns do not.
  EXPECT_GT(GreenPixels(pixels, w, 176, 95, 400, 114), 20);
  EXPECT_EQ(GreenPixels(pixels, w, 176, 76, 400, 94), 0);
  EXPECT_EQ(GreenPixels(pixels, w, 176, 118, 400, 365), 0);

  const std::string log = tutorial.Log();
  const std::size_t handed = log.find("town: tutorial\r\n");
  EXPECT_NE(handed, std::string::npos) << log;
  EXPECT_NE(log.find("town: back to the menu\r\n", handed), std::string::npos) << log;
  ASSERT_TRUE(platform::ReadPngFile(tutorialCapture, &w, &h, &pixels));
  // Cancelled: no caption row is left on the screen.
  EXPECT_EQ(GreenPixels(pixels, w, 0, 0, w, h), 0);
}

// A tap on "ステータス" and one on "クレア", the member list's second line (the cursor stands
// on the first), each the pointer's move and the press in one poll: Clare's status opens, its
// caption row marked with her element's blue dot (zod's is red).
TEST(TownMenuRun, TapsOpenTheStatusOfTheMemberTapped) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  const auto input = WriteInputLines(scratch.path() / "input.txt",
                                     {Key(10, "RETURN"), Tap(30, 88, 160), Tap(45, 136, 180, 7)});
  const std::string capture = (scratch.path() / "status.png").string();
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownStart) + " --input " + input.string() +
                    " --frames 60 --capture " + capture),
            0)
      << run.Report();
  EXPECT_NE(run.Log().find("town: command\ttrue\r\n"), std::string::npos) << run.Log();
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  EXPECT_EQ(pixels[static_cast<std::size_t>(104) * w + 184] & 0xFFFFFFu, 0x4090FFu);
  EXPECT_GT(GreenPixels(pixels, w, 176, 95, 400, 114), 20);
}

}  // namespace
