// The real program on the demo's market street, where the road from the trial cave comes
// out: a choice leads to the shop, where a potion is bought, one sold and an antidote had for
// lapis fragments; to the smith, who makes a long sword from a spare staff (while he asks, his
// panel measures it on zod and the total shows its price); and to the quest
// board, where the first quest is taken (and the message window says so). The board's
// confirmation stands where its grid places it. The fifth answer ends the demo's road: the staff roll, then the start script again
// (for a player, the title).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "menu_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"

namespace {

constexpr const char* kMarketStart = kMarketProbeStart;

// The shop (the first answer): "買う", the potion, one; back; "売る", consumables, the
// potion, one; back twice; up twice to "交換", down to the antidote, one; back twice.
const std::vector<std::pair<int, const char*>> kShop = {
    {20, "RETURN"}, {40, "RETURN"}, {50, "RETURN"}, {60, "RETURN"}, {70, "BACK"},   {80, "DOWN"},
    {86, "RETURN"}, {96, "RETURN"}, {106, "RETURN"}, {116, "RETURN"}, {126, "BACK"}, {136, "BACK"},
    {146, "UP"},    {152, "UP"},    {160, "RETURN"}, {170, "DOWN"},   {176, "RETURN"}, {186, "RETURN"},
    {196, "BACK"},  {206, "BACK"},
};
// The smith (the second answer): "合成", the long sword, up to "はい"; the notice is read;
// back twice.
const std::vector<std::pair<int, const char*>> kSmith = {
    {20, "DOWN"}, {26, "RETURN"}, {46, "RETURN"}, {56, "RETURN"}, {66, "UP"},
    {72, "RETURN"}, {82, "RETURN"}, {92, "BACK"}, {102, "BACK"},
};
// The smith's question asked with "はい" chosen: "合成", the long sword, up.
const std::vector<std::pair<int, const char*>> kSmithAsking = {
    {20, "DOWN"}, {26, "RETURN"}, {46, "RETURN"}, {56, "RETURN"}, {66, "UP"}};
// The quest board (the third answer): the first quest, up to "はい".
const std::vector<std::pair<int, const char*>> kBoard = {
    {20, "DOWN"}, {26, "DOWN"}, {32, "RETURN"}, {52, "RETURN"}, {62, "UP"}, {68, "RETURN"},
};

TEST(MarketRun, AShopDealASynthesisAndATakenQuest) {
  ScratchFolder scratch;
  const auto home = [&](const char* name) {
    GameRun run{scratch.path() / name, ""};
    run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
    return run;
  };
  GameRun shop = home("shop"), smith = home("smith"), board = home("board"), asking = home("asking"),
          smithAsking = home("smith-asking");
  const auto args = [&](const GameRun& run, const std::vector<std::pair<int, const char*>>& keys, int frames) {
    return MakeProbeGame(run.home / "game", kMarketStart) + " --input " +
           WriteKeyPresses(run.home / "keys.txt", keys).string() + " --frames " + std::to_string(frames);
  };
  const std::string capture = (scratch.path() / "asking.png").string();
  const std::string taken = (scratch.path() / "taken.png").string();
  const std::string smithCapture = (scratch.path() / "smith-asking.png").string();
  RunAll({{shop, args(shop, kShop, 230)},
          {smith, args(smith, kSmith, 125)},
          {board, args(board, kBoard, 90) + " --capture " + taken},
          {asking, args(asking, {kBoard.begin(), kBoard.begin() + 4}, 60) + " --capture " + capture},
          {smithAsking, args(smithAsking, kSmithAsking, 75) + " --capture " + smithCapture}});

  for (const GameRun* run : {&shop, &smith, &board, &asking, &smithAsking}) {
    ASSERT_EQ(run->Status(), 0) << run->Report();
    const std::string log = run->Log();
    EXPECT_NE(log.find("market: gate\t1000\t0\t0\t5\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
  }
  // Money 1000 - 50 + 25; no potion left; one antidote for 2 of the 5 fragments.
  EXPECT_EQ(FirstMissing(shop.Log(), {"choice 3: answer 0 (code 0)\r\n", "market: shop\ttrue\r\n",
                                      "market: trade voice\r\n", "market: shop left\t975\t0\t1\t3\r\n"}),
            "")
      << shop.Log();
  // 500 for the long sword; the staff and three of the five scraps used.
  EXPECT_EQ(FirstMissing(smith.Log(), {"choice 3: answer 1 (code 1)\r\n", "market: smith\ttrue\r\n",
                                       "market: smith left\t500\t1\t0\t2\r\n"}),
            "")
      << smith.Log();
  EXPECT_EQ(FirstMissing(board.Log(), {"choice 3: answer 2 (code 2)\r\n", "market: board\ttrue\r\n",
                                       "market: quest\t1\t1\r\n"}),
            "")
      << board.Log();
  EXPECT_EQ(asking.Log().find("market: quest"), std::string::npos) << asking.Log();
  // The quest taken is told in the message window (white text on its lines).
  {
    int w = 0, h = 0, lit = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile(taken, &w, &h, &pixels));
    for (int y = 476; y < 560; ++y)
      for (int x = 200; x < 700; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        lit += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
      }
    EXPECT_GT(lit, 300);
  }

  // The smith's question, "はい" chosen: the preview at cell 31, row 12 measures the long
  // sword on zod, whose name stands before "のつよさ" in its caption row and whose maximum HP
  // (two digits) are on its first line; the party status's total line shows the price in
  // blue (0x40b0ff).
  {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile(smithCapture, &w, &h, &pixels));
    const auto count = [&](int x0, int y0, int x1, int y1, auto&& is) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
          n += is(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
        }
      return n;
    };
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const auto blue = [](int r, int g, int b) { return r < 120 && g > 140 && b > 220; };
    EXPECT_GT(GreenPixels(pixels, w, 565, 228, 612, 247), 20);
    EXPECT_GT(count(548, 250, 560, 269, white), 10);
    EXPECT_GT(count(900, 113, 980, 133, blue), 20);
  }

  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  // The board's caption row at cell 28, row 4 (448, 76), 17 cells wide; the confirmation's
  // caption at cell 30, row 7 shifted half a row left and down (470, 142), 13 cells wide.
  EXPECT_GT(GreenPixels(pixels, w, 448, 76, 720, 95), 20);
  EXPECT_GT(GreenPixels(pixels, w, 470, 142, 678, 161), 20);
  EXPECT_EQ(GreenPixels(pixels, w, 0, 0, 440, 576), 0);
}

// At the text speed of a new player the street's question is still being written when the
// board is chosen: the text's end, under the board, shows no page-end mark where the hidden
// message window's corner was.
TEST(MarketRun, TheBoardChosenWhileTheQuestionIsWrittenShowsNoStrayPageEndMark) {
  ScratchFolder scratch;
  GameRun run{scratch.path(), ""};
  run.WriteSettings("");
  const std::string capture = (scratch.path() / "board.png").string();
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kMarketStart) + " --input " +
                    WriteKeyPresses(run.home / "keys.txt", {{60, "DOWN"}, {66, "DOWN"}, {72, "RETURN"}}).string() +
                    " --frames 100 --capture " + capture),
            0)
      << run.Report();
  EXPECT_NE(run.Log().find("market: board\ttrue\r\n"), std::string::npos) << run.Log();
  int w = 0, h = 0, lit = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  for (int y = 540; y < 570; ++y)
    for (int x = 805; x < 845; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      lit += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
    }
  EXPECT_EQ(lit, 0);
}

// The shop sells every remedy of the town, eighteen wares and "-やめる-": one line more than
// its list window shows. The list scrolls to its end by the wheel (over the list) and by its
// thumb, dragged from the top of the bar to its foot: the thumb, drawn at x 448 from y 97 to
// 112 while the list shows its first line, then stands from y 427 to 442.
TEST(MarketRun, TheShopsLongListScrollsByWheelAndThumb) {
  ScratchFolder scratch;
  const auto run_in = [&](const char* name, const std::vector<std::string>& mouse, int frames) {
    GameRun run{scratch.path() / name, ""};
    run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
    const auto keys = WriteKeyPresses(run.home / "keys.txt", {{20, "RETURN"}, {40, "RETURN"}});
    {
      std::ofstream out(keys, std::ios::app);
      for (const std::string& line : mouse) out << line << "\n";
    }
    const std::string args = MakeProbeGame(run.home / "game", kMarketStart) + " --input " + keys.string() +
                             " --frames " + std::to_string(frames) + " --capture " +
                             (scratch.path() / (std::string(name) + ".png")).string();
    return std::make_pair(run, args);
  };
  const auto still = run_in("still", {}, 75);
  const auto wheel = run_in("wheel", {"50 mouse move -2000 -2000", "51 mouse move 300 250", "54 mouse wheel -1",
                                      "57 mouse wheel -1"},
                            75);
  const auto thumb = run_in("thumb", {"50 mouse move -2000 -2000", "51 mouse move 446 105", "54 mouse left down",
                                      "57 mouse move 0 100", "60 mouse move 0 100", "63 mouse move 0 100",
                                      "66 mouse left up"},
                            75);
  RunAll({still, wheel, thumb});
  for (const char* name : {"still", "wheel", "thumb"}) {
    SCOPED_TRACE(name);
    const GameRun& run = (std::string(name) == "still" ? still : std::string(name) == "wheel" ? wheel : thumb).first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    EXPECT_NE(run.Log().find("market: shop\ttrue\r\n"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("error"), std::string::npos) << run.Log();
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile((scratch.path() / (std::string(name) + ".png")).string(), &w, &h, &pixels));
    int top = -1, bottom = -1;
    for (int y = 80; y < 445; ++y)
      if ((pixels[static_cast<std::size_t>(y) * w + 448] & 0xFFFFFF) == 0xA0B8E0) {
        if (top < 0) top = y;
        bottom = y;
      }
    const bool scrolled = std::string(name) != "still";
    EXPECT_EQ(top, scrolled ? 427 : 97);
    EXPECT_EQ(bottom, scrolled ? 442 : 112);
  }
}

// A tap (the pointer's move and the press in one poll, as a touch screen gives them and a
// quick click does) picks the line under it: in the street's choice, whether the button is
// let go at once or held 120 ms, and when the pointer moves on after the press in that poll;
// and in the shop's menus, where a potion's buying is tapped through ("買う", the antidote,
// "1個買う").
TEST(MarketRun, ATapPicksTheLineUnderIt) {
  ScratchFolder scratch;
  // The street's answers stand at x 510 from y 240, one every 24 pixels down.
  const std::vector<std::string> smith = {"choice 3: answer 1 (code 1)\r\n", "market: smith\ttrue\r\n"};
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> input;
    int frames;
    std::vector<std::string> wanted;
  };
  const Case cases[] = {
      {"a quick tap", {Tap(20, 510, 265)}, 40, smith},
      {"held 120 ms", {Tap(20, 510, 265, 7)}, 40, smith},
      // After the press the pointer goes on to "広場" within the same poll.
      {"moved on after the press",
       {{"19 mouse move -2000 -2000", "20 mouse move 510 265", "20 mouse left down", "20 mouse move 0 50",
         "21 mouse left up"}},
       40,
       smith},
      {"the shop",
       {Tap(20, 510, 240), Tap(50, 96, 122), Tap(70, 200, 127), Tap(90, 503, 122),
        {"105 key BACK down", "106 key BACK up", "115 key BACK down", "116 key BACK up"}},
       140,
       {"choice 3: answer 0 (code 0)\r\n", "market: shop\ttrue\r\n", "market: shop left\t970\t0\t1\t5\r\n"}},
  };
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(runs.size()), ""};
    run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
    runs.emplace_back(run, MakeProbeGame(run.home / "game", kMarketStart) + " --input " +
                               WriteInputLines(run.home / "input.txt", c.input).string() + " --frames " +
                               std::to_string(c.frames));
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    EXPECT_EQ(FirstMissing(run.Log(), cases[i].wanted), "") << run.Log();
    EXPECT_EQ(run.Log().find("error"), std::string::npos) << run.Log();
  }
}

TEST(MarketRun, TheRoadEndsWithTheStaffRollAndTheGameStartsAgain) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "end", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  const std::vector<std::pair<int, const char*>> keys = {
      {20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "DOWN"}, {44, "RETURN"}};
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kMarketStart) + " --input " +
                    WriteKeyPresses(run.home / "keys.txt", keys).string() + " --frames 1350"),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"choice 3: answer 4 (code 4)\r\n", "market: departure\r\n",
                               "title: staff roll\ttrue\r\n", "staffroll: end\r\n", "title: staff roll over\r\n",
                               // the start script's top again (here the probe's; the demo's shows the title)
                               "probe: market\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
