// The real program after its scenario script stopped on an error, on a screen without a page
// (a shop's script failing once the shop has closed): the right button or Escape opens the
// system menu, and loading a game and going back to the title are allowed there although the
// script had allowed neither, so the player is never left without a way on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "menu_run.h"
#include "probe_game.h"

namespace {

// The street, the shop opened and closed, then an error; "restart" is where going back to
// the title enters again.
constexpr const char* kFailingShop = R"(define_labels("start", {
  top = function()
    _layer("bg03", "", 255, 255, 255, 255, -1, 2, 2)
    GM_ClearItemList()
    GM_AddItemList(0x05000001)
    SetVar("Result", -1)
    print("probe: shop", tostring(GM_Store("shop", true)))
    while GetVar("Result") == -1 do wait() end
    error("probe: the shop fails")
  end,
  restart = function()
    print("probe: restarted")
    wait()
  end,
})
)";

TEST(StoppedScriptRun, TheSystemMenuLoadsAndGoesBackToTheTitle) {
  ScratchFolder scratch;
  GameRun load{scratch.path() / "load", ""}, title{scratch.path() / "title", ""};
  // The shop closed (Backspace twice); the system menu opened; its second line (load), or
  // its fifth (back to the title) and the question's "yes".
  const std::filesystem::path loadKeys = load.home / "input.txt";
  std::filesystem::create_directories(load.home);
  {
    std::ofstream out(loadKeys);
    out << "40 key BACK down\n41 key BACK up\n50 key BACK down\n51 key BACK up\n"
           "70 mouse right down\n71 mouse right up\n80 key DOWN down\n81 key DOWN up\n90 key RETURN down\n"
           "91 key RETURN up\n";
  }
  std::filesystem::create_directories(title.home);
  const std::filesystem::path titleKeys =
      WriteKeyPresses(title.home / "input.txt", {{40, "BACK"}, {50, "BACK"}, {70, "ESCAPE"}, {80, "DOWN"}, {86, "DOWN"},
                                                 {92, "DOWN"}, {98, "DOWN"}, {106, "RETURN"}, {120, "RETURN"}});
  RunAll({{load, MakeProbeGame(load.home / "game", kFailingShop) + " --frames 110 --input " + loadKeys.string()},
          {title, MakeProbeGame(title.home / "game", kFailingShop) + " --frames 160 --input " + titleKeys.string()}});
  const std::vector<std::string> stopped = {
      "probe: shop\ttrue\r\n", "SCRIPT RUNTIME ERROR : [string \"start.scb\"]:9: probe: the shop fails",
      "scenario: the script stopped on an error; the system menu (the right button, Escape) loads a game or goes back "
      "to the title\r\n",
      "system menu: opened\r\n"};
  for (GameRun* run : {&load, &title}) {
    ASSERT_EQ(run->Status(), 0) << run->Report();
    EXPECT_EQ(FirstMissing(run->Log(), stopped), "") << run->Log();
  }
  EXPECT_NE(load.Log().find("system menu: item 2\r\n"), std::string::npos) << load.Log();
  EXPECT_EQ(FirstMissing(title.Log(), {"system menu: item 5\r\n", "ReturnToTitle: restarting\r\n", "probe: restarted\r\n"}),
            "")
      << title.Log();
}

}  // namespace
