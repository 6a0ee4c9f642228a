// Probe scripts played by the real program in place of the demo's start script: each prints
// what the scenario commands answered, and the test reads the log.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <filesystem>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"
#include "scenario/save/save_image.h"

namespace {

struct Probe {
  const char* name;
  const char* script;
  const char* args;  // further program arguments
  std::vector<const char*> expected;  // log lines, each ending in "\r\n"
  std::vector<const char*> absent = {};  // texts the log must not hold
};

void RunProbes(const std::vector<Probe>& probes) {
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Probe& p : probes) {
    GameRun run{scratch.path() / p.name};
    runs.emplace_back(run, MakeProbeGame(run.home / "game", p.script) + " " + p.args);
  }
  RunAll(runs);
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const GameRun& run = runs[i].first;
    EXPECT_EQ(run.Status(), 0) << probes[i].name << "\n" << run.Err();
    const std::string log = run.Log();
    for (const char* line : probes[i].expected)
      EXPECT_NE(log.find(std::string(line) + "\r\n"), std::string::npos) << probes[i].name << ": " << line << "\n"
                                                                          << log;
    for (const char* text : probes[i].absent)
      EXPECT_EQ(log.find(text), std::string::npos) << probes[i].name << ": " << text << "\n" << log;
  }
}

// `_wait` with an item name waits for nothing: it tells whether the item's transitions still
// run (2), have ended (1) or whether there is no such item (0), and scripts poll it.
// `_page` holds the script only while the reader can end the page and has a line to read.
TEST(ScenarioProbeRun, ItemWaitsAnswerTheItemsStateAndPagesWithoutReaderGoOn) {
  RunProbes({
      {"wait",
       R"(define_labels("start", { top = function()
            _layer("bg01", "BG", 255, 255, 255, 255, -1, 1, 1)
            _effect(4, 0, 0, 0, 0, 0, 0, "", 0.25, 1000)
            _effect(0, 0, 0, 0, 0, 0, 0, "BG", 0, 0)
            print("probe: wait", _wait("BG", 0, false), _wait("bg", 0, false), _wait("nothing", 0, false))
            local frames = 0
            while _wait("BG", 0, false) == 2 and frames < 200 do wait() frames = frames + 1 end
            print("probe: faded", _wait("BG", 0, false), tostring(frames > 1 and frames < 200))
          end })
       )",
       "--frames 40",
       {"probe: wait\t2\t2\t0", "probe: faded\t1\ttrue"}},
      {"pages",
       R"(define_labels("start", { top = function()
            page(1)
            print("probe: a page without lines goes on")
            _SetSystemFlag(8, true)
            _name("Mira")
            _text("The reader cannot answer this page.")
            page(2)
            print("probe: a page with input off goes on")
            _SetSystemFlag(8, false)
            _name("Mira")
            _text("This page waits for the reader.")
            page(3)
            print("probe: a page with a line went on")
          end })
       )",
       "--frames 30",
       {"probe: a page without lines goes on", "probe: a page with input off goes on"},
       {"probe: a page with a line went on"}},
  });
}


// A save needs a save point: before one, `_SaveGameFile` refuses (false, a log line) and the
// slot keeps what it held; a title too long for the header loses whole characters only.
TEST(ScenarioProbeRun, SavesNeedASavePointAndTitlesAreCutAtAWholeCharacter) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  // 62 letters and a double-byte character: 64 bytes, one more than a title holds.
  const std::string title = std::string(62, 'a') + "\x82\xa0";
  const std::string args = MakeProbeGame(run.home / "game", R"(define_labels("start", { top = function()
      print("probe: before the save point", tostring(_SaveGameFile(0, 0)))
      _SetSystemFlag(0, true)
      _SetSystemFlag(1, true)
      _save(")" + title + R"(", "", false)
      print("probe: after the save point", tostring(_SaveGameFile(2, 0)))
      wait(3)
      print("probe: saved")
    end })
  )");
  ASSERT_EQ(run.Run(args + " --frames 20"), 0) << run.Err();
  const std::string log = run.Log();
  EXPECT_NE(log.find("probe: before the save point\tfalse\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("_SaveGameFile: warning. no save point: slot 0 is not saved\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("probe: after the save point\ttrue\r\n"), std::string::npos) << log;
  const auto saves = run.home / "data/PellumorWorks/Vostrel/save";
  EXPECT_FALSE(std::filesystem::exists(saves / "save001.dat"));
  std::string path = (saves / "save003.dat").string();  // in the engine's form, with backslashes
  std::replace(path.begin(), path.end(), '/', '\\');
  save::SaveImage image;
  ASSERT_EQ(save::ReadSaveImage(path.c_str(), image), save::SaveReadResult::ok) << log;
  EXPECT_EQ(std::string(image.header.title), std::string(62, 'a'));
}

// A load enters the saved script again at its save point's label and the script goes on from
// there, also in a game whose scripts leave out the "load_init" hook (the missing hook is
// logged and stops nothing).
TEST(ScenarioProbeRun, ALoadResumesTheSavedLabelWithOrWithoutTheLoadHook) {
  const std::string labels = R"(define_labels("start", {
      top = function()
        _SetSystemFlag(0, true)
        _SetSystemFlag(1, true)
        jump("saved")
      end,
      saved = function()
        _save("probe", "", false)
        local loads = _getregistry("ProbeLoads")
        print("probe: at the save point", loads)
        if loads == 0 then
          _setregistry("ProbeLoads", 1)
          _SaveGameFile(1, -1)
          wait(3)
          _LoadGameData(1, false)
          wait(3)
          print("probe: not loaded")
        else
          print("probe: resumed after the load")
        end
      end })
  )";
  const std::string withoutHook = "load_init = nil\n" + labels;
  RunProbes({{"hooks", labels.c_str(), "--frames 20", {"_global: load_init", "probe: resumed after the load"},
              {"probe: not loaded"}},
             {"without-hook", withoutHook.c_str(), "--frames 20",
              {"script\\LuaScript : calling function<load_init> : the function not found.",
               "probe: at the save point\t1", "probe: resumed after the load"},
              {"probe: not loaded"}}});
}

// The lottery's negative values stand for the entry's position; a map test may leave the map's
// name out.
TEST(ScenarioProbeRun, LotsAndTheMapTestTakeTheirDefaults) {
  RunProbes({{"gamedata",
              R"(define_labels("start", { top = function()
                   BTL_InitLots()
                   _BTL_AddLots(0, 5)
                   _BTL_AddLots(3, -7)
                   print("probe: lots", BTL_GetTotalLots(), BTL_GetLots(), BTL_GetLots())
                   print("probe: map test", tostring(btl_initialize_for_maptest_()))
                 end })
              )",
              "--frames 8",
              {"probe: lots\t3\t1\t1", "probe: map test\tfalse"},
              {"error in function 'btl_initialize_for_maptest_'"}}});
}

}  // namespace
