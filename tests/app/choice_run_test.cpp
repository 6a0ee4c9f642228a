// The real program plays the demo's choice: after the first page a menu of two answers
// stands under the question; the keys pick the second answer, the old master's next line
// follows it, and F5 then shows the backlog with every message so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// Text speed 12 shows each page at once.
constexpr const char* kPagesAtOnce = "\"TextSpeed\"=dword:0000000c\n";

TEST(ChoiceRun, TheSecondAnswerChangesTheNextLineAndF5ShowsTheBacklog) {
  ScratchFolder scratch;
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "5 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                          "34 key DOWN down\n35 key DOWN up\n44 key RETURN down\n45 key RETURN up\n"
                          "70 key F5 down\n71 key F5 up\n";
  const auto capture = scratch.path() / "frame.png";
  const GameRun run{scratch.path()};
  run.WriteSettings(kPagesAtOnce);
  const std::string log = run.RunForLog("--frames 100 --input " + input.string() + " --capture " + capture.string());
  EXPECT_NE(log.find("start: page 1 read\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("choice 1: answer 1 (code 1)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: choice\t1\t1\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("start: page 2 read"), std::string::npos) << log;
  // Page one, the question, the answer and page two.
  EXPECT_NE(log.find("backlog: open at the newest, 4 entries\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  // One row, the one under the pointer, is highlighted in blue; all four rows hold text.
  auto count = [&](int y0, int y1, auto test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 800; ++x) n += test(pixels[static_cast<std::size_t>(y) * w + x]);
    return n;
  };
  auto blue = [](std::uint32_t p) { return (p & 0xFF) > 0x40 && (p & 0xFF) > ((p >> 16) & 0xFF) + 0x30; };
  auto white = [](std::uint32_t p) {
    return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
  };
  // The blue of the night sky lies under every row; the highlight adds far more to its row.
  int lit[4], most = 0;
  for (int row = 0; row < 4; ++row) {
    lit[row] = count(row * 144 + 8, row * 144 + 136, blue);
    if (lit[row] > lit[most]) most = row;
    EXPECT_GT(count(row * 144, row * 144 + 144, white), 100) << row;
  }
  EXPECT_GT(lit[most], 60000);
  for (int row = 0; row < 4; ++row)
    if (row != most) { EXPECT_LT(lit[row] * 2, lit[most]) << row << ": " << lit[row] << " " << lit[most]; }
}

// After the third page the message box stands until a click on it; then the blinking star
// waits to be picked: the pointer moved onto it hovers it and Return picks it.
TEST(ChoiceRun, TheMessageBoxClosesOnAClickAndTheStarIsPicked) {
  ScratchFolder scratch;
  const auto input = scratch.path() / "input.txt";
  std::ofstream(input) << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                          "40 key RETURN down\n41 key RETURN up\n60 mouse left down\n61 mouse left up\n"
                          "80 mouse left down\n81 mouse left up\n100 mouse left down\n101 mouse left up\n"
                          "120 mouse move 470 -33\n140 key RETURN down\n141 key RETURN up\n";
  const GameRun run{scratch.path()};
  run.WriteSettings(kPagesAtOnce);
  const std::string log = run.RunForLog("--frames 160 --input " + input.string());
  EXPECT_NE(log.find("start: page 3 read\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: message box closed\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("click selection: 1 targets\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("click selection: target 0 (code 1)\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: link\t1\r\n"), std::string::npos) << log;
}

// The box after the third page opens with its heading ("星詠の塔"); Return and the pad's
// first button close it as a click does.
TEST(ChoiceRun, TheMessageBoxClosesOnReturnOrThePadsFirstButton) {
  const struct {
    const char* way;
    const char* input;
  } ways[] = {
      {"return", "100 key RETURN down\n101 key RETURN up\n"},
      {"pad", "100 pad button 0 down\n101 pad button 0 up\n"},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const auto& w : ways) {
    const GameRun run{scratch.path() / w.way};
    run.WriteSettings(kPagesAtOnce);
    const auto input = run.home / "input.txt";
    std::filesystem::create_directories(run.home);
    // The pages up to the third are read by clicks, the choice answered by Return.
    std::ofstream(input) << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                            "40 key RETURN down\n41 key RETURN up\n60 mouse left down\n61 mouse left up\n"
                            "80 mouse left down\n81 mouse left up\n"
                         << w.input;
    runs.emplace_back(run, "--frames 130 --input " + input.string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(ways[i].way);
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    EXPECT_EQ(FirstMissing(run.Log(), {"start: page 3 read\r\n", "start: message box closed\r\n"}), "") << run.Log();
  }
}

// The star's mark hangs above its own position: the arrow keys and the pad's stick move the
// pointer onto the mark itself (the pointer resting elsewhere), and Return or the pad's
// button picks it.
TEST(ChoiceRun, TheStarIsPickedByAnArrowKeyOrThePadWithThePointerElsewhere) {
  const struct {
    const char* way;
    const char* input;
  } ways[] = {
      {"keys", "120 key RIGHT down\n121 key RIGHT up\n140 key RETURN down\n141 key RETURN up\n"},
      {"pad", "120 pad axis x 1000\n121 pad axis x 0\n140 pad button 0 down\n141 pad button 0 up\n"},
  };
  ScratchFolder scratch;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const GameRun run{scratch.path() / w.way};
    run.WriteSettings(kPagesAtOnce);
    const auto input = run.home / "input.txt";
    std::ofstream(input) << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                            "40 key RETURN down\n41 key RETURN up\n60 mouse left down\n61 mouse left up\n"
                            "80 mouse left down\n81 mouse left up\n100 mouse left down\n101 mouse left up\n"
                         << w.input;
    const std::string log = run.RunForLog("--frames 160 --input " + input.string());
    EXPECT_NE(log.find("click selection: 1 targets\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("click selection: target 0 (code 1)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("start: link\t1\r\n"), std::string::npos) << log;
  }
}

// While the choice waits, F5 and the LOG button (whose enabling does not wait for a page's
// end) open the backlog over it: the choice's menu is hidden while the backlog is open and
// comes back with it, and Return then answers the choice.
TEST(ChoiceRun, F5AndTheLogButtonOpenTheBacklogOverTheChoice) {
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const char* way : {"f5", "button"}) {
    const GameRun run{scratch.path() / way};
    run.WriteSettings(std::string(kPagesAtOnce) + "\"MsgBtnAutoHide\"=dword:00000000\n");
    const auto input = run.home / "input.txt";
    std::filesystem::create_directories(run.home);
    std::ofstream out(input);
    out << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n";
    if (std::string(way) == "f5")
      out << "40 key F5 down\n41 key F5 up\n";
    else  // the LOG button at (556, 428)
      out << "30 mouse move 156 228\n40 mouse left down\n41 mouse left up\n";
    out << "55 key ESCAPE down\n56 key ESCAPE up\n70 key RETURN down\n71 key RETURN up\n";
    runs.push_back({run, "--frames 90 --input " + input.string()});
  }
  RunAll(runs);
  for (const auto& [run, args] : runs) {
    ASSERT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    EXPECT_EQ(FirstMissing(log, {"start: page 1 read\r\n", "backlog: open at the newest, 2 entries\r\n",
                                 "choice 1: answer 0 (code 0)\r\n", "start: choice\t0\t0\r\n"}),
              "")
        << log;
    EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  }
}

}  // namespace
