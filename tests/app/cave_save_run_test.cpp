// The real program saves the demo's trial cave from the system menu (F6, the save menu's 002)
// while a page stands over the floor and loads it back from the system menu: the box's word,
// the second floor's name and the tablet's words stand again over the cave as it was saved, a
// save made on the walk after a word loads back to the walk; and a save whose page came of a
// dungeon event with no save point before it (as the cave's box made them before) loads the
// cave as its save point left it, as a load and not a failure, with no flood of the script's
// lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"
#include "save_menu_input.h"
#include "screenshots.h"

namespace {

// The party of the battles with zod and Clare on the second floor's landing, no monsters left;
// `named` is the floor whose name was shown last (2: the landing's name is not shown again).
std::string SecondFloorStart(int named) {
  return R"(define_labels("start", { top = function()
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    local party = user_data()
    for _, id in ipairs({1, 2, 10, 20}) do party:set_exist_player(id, true) end
    DUN_Init()
    SetVar("CaveFloor", 2)
    SetVar("CavePoint", 1)
    SetVar("CaveResume", 0)
    SetVar("CaveFought", 1)
    SetVar("CaveNamed", )" +
         std::to_string(named) + R"()
    exec("cave", "explore")
  end })
)";
}

// A floor walked by a script of the probe's own, which shows a page when the box is opened,
// after its event and with no save point between them: a save made while that page stands
// counts a page that no replay from the save point reaches.
constexpr const char* kBoxPageAfterTheEvent = R"(define_labels("start", {
  top = function()
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    local party = user_data()
    party:set_exist_player(1, true)
    party:set_exist_player(2, true)
    DUN_Init()
    jump("walk")
  end,
  walk = function()
    local resume = GetVar("ProbeResume") == 1
    SetVar("ProbeResume", 1)
    _save("probe", "", false)
    print("probe: floor", tostring(DUN_Load("cave1", 1, resume)), tostring(resume))
    DUN_CheckBox("OPEN")
    while true do
      DUN_Begin()
      wait()
      local result, record, event = DUN_GetResult(), DUN_GetParam(1), DUN_GetParam(2)
      print("probe: result", result, string.format("0x%08X", record))
      if result == 1 and record == 0x2000012D and not DUN_IsBoxFlag(event) then
        DUN_SetBoxFlag(event)
        DUN_CheckBox("OPEN")
        _save("probe", "", false)
        _name("*")
        _text("the box is open")
        page(-1)
      end
    end
  end,
})
)";

// Keys that open the box on the first floor (the floor's name read at 10): right to (3, 2), up
// faces the box, whose page stands from about frame 150.
constexpr const char* kToTheBox = "10 key RETURN down\n11 key RETURN up\n100 key RIGHT down\n101 key RIGHT up\n"
                                  "140 key UP down\n150 key UP up\n";
// The same for the probe's floor, which shows no name.
constexpr const char* kProbeToTheBox = "100 key RIGHT down\n101 key RIGHT up\n140 key UP down\n150 key UP up\n";
// From the second floor's landing to the tablet, whose camera show ends and whose words are
// typed from about frame 615 (see the cave's events run).
constexpr const char* kToTheTablet = "40 key DOWN down\n41 key DOWN up\n80 key DOWN down\n81 key DOWN up\n"
                                     "140 key DOWN down\n141 key DOWN up\n200 key RIGHT down\n201 key RIGHT up\n"
                                     "330 key UP down\n331 key UP up\n";

// White text in the lower message window's lines.
int WindowText(const RunPicture& p) {
  int n = 0;
  for (int y = 476; y < 560; ++y)
    for (int x = 200; x < 700; ++x) n += p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
  return n;
}

// The open box's dark inside, in front of the leader on (3, 2).
int BoxInside(const RunPicture& p) {
  int n = 0;
  for (int y = 150; y < 220; ++y)
    for (int x = 470; x < 560; ++x) n += p.r(x, y) < 60 && p.g(x, y) < 45 && p.b(x, y) < 40;
  return n;
}

TEST(CaveSaveRun, ASaveMadeWhileAPageStandsOverTheCaveLoadsBackWithThePageStanding) {
  struct Case {
    const char* name;
    std::string start;
    std::string walk;
    int save_at;    // F6
    int picture;    // frames after the load
    std::vector<std::string> after_save;  // in the log after the save, the load's replay among them
    int text_min, text_max;               // the window's text in the picture after the load
    bool box_open;
  };
  const std::vector<Case> cases = {
      {"the box's word", kCaveProbeStart, kToTheBox, 170, 60,
       {"cave: floor\tcave1\ttrue\ttrue\r\n", "cave: leader\t3\t2\t0\tbox\ttrue\r\n", "LoadAndNotify: slot 1: 0\r\n"},
       2000, 1 << 30, true},
      {"the walk after the box's word", kCaveProbeStart, std::string(kToTheBox) + "175 key RETURN down\n176 key RETURN up\n",
       200, 60,
       {"LoadAndNotify: slot 1: 0\r\n", "cave: floor\tcave1\ttrue\ttrue\r\n", "cave: leader\t3\t2\t0\tbox\ttrue\r\n"},
       0, 0, true},
      {"the second floor's name", SecondFloorStart(1), "", 20, 60,
       {"cave: floor\tcave2\ttrue\tfalse\r\n", "cave: leader\t1\t1\t", "LoadAndNotify: slot 1: 0\r\n"}, 300, 1 << 30,
       false},
      {"the tablet's words", SecondFloorStart(2), kToTheTablet, 650, 120,
       {"cave: floor\tcave2\ttrue\ttrue\r\n", "cave: leader\t4\t4\t", "LoadAndNotify: slot 1: 0\r\n"}, 600, 1 << 30,
       false},
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    GameRun run{scratch.path() / std::to_string(i)};
    std::filesystem::create_directories(run.home);
    const auto input = run.home / "input.txt";
    std::ofstream(input) << c.walk << SaveAndLoad(c.save_at);
    const int frames = c.save_at + 142 + c.picture;
    runs.emplace_back(run, MakeProbeGame(run.home / "game", c.start) + " --frames " + std::to_string(frames) +
                               " --input " + input.string() + " --capture " + (run.home / "loaded.png").string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const GameRun& run = runs[i].first;
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    const std::size_t saved = log.find("SaveAndNotify: slot 1: 0\r\n");
    ASSERT_NE(saved, std::string::npos) << log;
    const std::string after = log.substr(saved);
    EXPECT_EQ(FirstMissing(after, c.after_save), "") << log;
    // The page is the replay's to reach: it stands again by the save point before it.
    EXPECT_EQ(after.find("ReplayToSavedPage"), std::string::npos) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    const RunPicture loaded = ReadRunPicture(run.home / "loaded.png");
    const int text = WindowText(loaded);
    EXPECT_GE(text, c.text_min);
    EXPECT_LE(text, c.text_max);
    if (c.box_open) {
      EXPECT_GT(BoxInside(loaded), 150);
    }
  }
}

// The save of a page shown by a dungeon event with no save point before it: its load ends the
// replay where the script gives the game to the dungeon, and that is a load (no failure
// notice); the cave stands as its save point left it (the box open, no page) and plays on:
// two steps left reach the way out. The script's loop, stepped no more by the replay, logs
// nothing of it.
TEST(CaveSaveRun, APageOfADungeonEventWithNoSavePointBeforeItLoadsTheCaveAsItsSavePointLeftIt) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  std::filesystem::create_directories(run.home);
  const auto input = run.home / "input.txt";
  constexpr int kSaveAt = 170, kLoaded = kSaveAt + 142;
  std::ofstream(input) << kProbeToTheBox << SaveAndLoad(kSaveAt) << kLoaded + 20 << " key SYSRQ down\n"
                       << kLoaded + 21 << " key SYSRQ up\n"
                       << kLoaded + 40 << " key LEFT down\n"
                       << kLoaded + 41 << " key LEFT up\n"
                       << kLoaded + 80 << " key LEFT down\n"
                       << kLoaded + 81 << " key LEFT up\n";
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kBoxPageAfterTheEvent) + " --frames " +
                    std::to_string(kLoaded + 130) + " --input " + input.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  const std::size_t saved = log.find("SaveAndNotify: slot 1: 0\r\n");
  ASSERT_NE(saved, std::string::npos) << log;
  EXPECT_EQ(FirstMissing(log.substr(saved),
                         {"probe: floor\ttrue\ttrue\r\n",
                          "saveload:ReplayToSavedPage: the script gave the game to \"Dungeon\" at page 0 of 1; the "
                          "load goes on from there\r\n",
                          "LoadAndNotify: slot 1: 0\r\n", "probe: result\t1\t0x20000065\r\n"}),
            "")
      << log;
  const std::size_t loaded = log.find("LoadAndNotify");
  EXPECT_EQ(log.substr(saved, loaded - saved).find("probe: result"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(WindowText(pictures[0]), 0);
  EXPECT_GT(BoxInside(pictures[0]), 150);
}

}  // namespace
