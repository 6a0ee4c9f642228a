// The save and load menus in the real program, reached by the message window's SAVE and LOAD
// buttons on the demo's third page: a save into slot 3 (shown as 004), a copy of it to slot 4,
// a move to slot 7 and the deletion of slot 4 with the menus' tools, then a load of slot 7.
// Everything is done with the mouse; moves are relative, so each goes into the corner first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

struct Input {
  std::string text;
  int frame = 0;
  // The pointer to a point of the screen, then a click there.
  Input& Click(int x, int y, int gap = 12) {
    Line("mouse move -2000 -2000");
    Line("mouse move " + std::to_string(x) + " " + std::to_string(y));
    frame += 4;
    Line("mouse left down");
    Line("mouse left up");
    frame += gap;
    return *this;
  }
  Input& Key(const char* key, int gap = 10) {
    Line(std::string("key ") + key + " down");
    Line(std::string("key ") + key + " up");
    frame += gap;
    return *this;
  }
  void Line(const std::string& line) { text += std::to_string(frame++) + " " + line + "\n"; }
};

// Screen points of the 1024 x 576 view: the buttons of the lower message window, the cells of
// the first page (two columns of five slots) and the tools.
constexpr int kSaveButton[2] = {660, 428}, kLoadButton[2] = {764, 428};
int CellX(int slot) { return (slot % 10) / 5 == 0 ? 300 : 700; }
int CellY(int slot) { return 92 + 88 * (slot % 5) + 50; }
constexpr int kToolX = 113, kCopyY = 472, kMoveY = 496, kDeleteY = 520;

TEST(SaveMenuRun, SaveCopyMoveDeleteAndLoadThroughTheWindowButtons) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  // Text shown at once and the window's buttons always shown.
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n");
  Input in;
  // Pages 1 and 2 end with clicks in the picture, Return takes the first answer of the choice
  // between them; the third page waits from about frame 50.
  in.text = "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
            "30 key RETURN down\n31 key RETURN up\n40 mouse left down\n41 mouse left up\n";
  in.frame = 60;
  in.Click(kSaveButton[0], kSaveButton[1], 20);
  in.Click(CellX(3), CellY(3), 20);  // an empty slot: saved without a question
  in.Key("RETURN", 20);                // the notice
  in.Click(kSaveButton[0], kSaveButton[1], 20);
  in.Click(kToolX, kCopyY).Click(CellX(3), CellY(3)).Click(CellX(4), CellY(4));
  in.Click(kToolX, kMoveY).Click(CellX(3), CellY(3)).Click(CellX(7), CellY(7));
  in.Click(kToolX, kDeleteY).Click(CellX(4), CellY(4), 20);
  in.Key("RETURN", 20);  // yes, delete
  in.Key("ESCAPE").Key("ESCAPE", 20);  // out of the delete tool, then out of the menu
  in.Click(kLoadButton[0], kLoadButton[1], 20);
  in.Click(CellX(7), CellY(7), 20);
  in.Key("RETURN", 40);  // yes, load
  const int frames = in.frame;
  const auto input = run.home / "input.txt";
  std::filesystem::create_directories(run.home);
  std::ofstream(input) << in.text;

  const std::string log = run.RunForLog("--frames " + std::to_string(frames) + " --input " + input.string());
  EXPECT_EQ(FirstMissing(log, {"save menu: opened on page 1", "SaveAndNotify: slot 3: 0", "save menu: opened on page 1",
                               "save menu: copy 004 to 005: done", "save menu: move 004 to 008: done",
                               "save menu: delete 005: done", "load menu: opened on page 1",
                               "LoadAndNotify: slot 7: 0"}),
            "")
      << log;
  const auto saves = run.home / "data/PellumorWorks/Vostrel/save";
  EXPECT_TRUE(std::filesystem::exists(saves / "save008.dat"));
  EXPECT_TRUE(std::filesystem::exists(saves / "save008.bmp"));
  for (const char* gone : {"save004.dat", "save004.bmp", "save005.dat", "save005.bmp"})
    EXPECT_FALSE(std::filesystem::exists(saves / gone)) << gone;
  // Nothing of the slot operations' scratch files is left.
  for (const auto& e : std::filesystem::directory_iterator(saves))
    EXPECT_EQ(e.path().filename().string().find("save111"), std::string::npos) << e.path();
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The scripts open the menus as their own: a second open while one is there is refused, and
// Escape closes each.
TEST(SaveMenuRun, TheScriptFunctionsOpenTheMenus) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  std::filesystem::create_directories(run.home);
  const std::string start = R"(define_labels("start", { top = function()
    print("probe: menus", _SaveMenu(), _SaveMenu(), _LoadMenu())
    for i = 1, 60 do wait() end
    print("probe: load menu", _LoadMenu())
    while true do wait() end
  end })
)";
  const auto input = run.home / "keys.txt";
  std::ofstream(input) << "20 key ESCAPE down\n21 key ESCAPE up\n150 key ESCAPE down\n151 key ESCAPE up\n";
  const std::string log =
      run.RunForLog(MakeProbeGame(run.home / "probe", start) + " --frames 170 --input " + input.string());
  EXPECT_EQ(FirstMissing(log, {"save menu: opened on page 1", "probe: menus\ttrue\tfalse\tfalse",
                               "load menu: opened on page 1", "probe: load menu\ttrue"}),
            "")
      << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
