// The save and load menus in the real program, reached by the message window's SAVE and LOAD
// buttons on the demo's third page: a save into slot 3 (shown as 004), a copy of it to slot 4,
// a move to slot 7 and the deletion of slot 4 with the menus' tools, a drag of slot 7 to
// slot 9 and back, then a load of slot 7.
// Everything is done with the mouse; moves are relative, so each goes into the corner first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"
#include "screenshots.h"

namespace {

struct Input {
  std::string text;
  int frame = 0;
  // The pointer to a point of the screen, then a click there: pressed and released on
  // consecutive frames, or `quick`, both between the same two frames (a tap, a click
  // quicker than a frame).
  Input& Click(int x, int y, int gap = 12, bool quick = false) {
    Line("mouse move -2000 -2000");
    Line("mouse move " + std::to_string(x) + " " + std::to_string(y));
    frame += 4;
    Line("mouse left down");
    if (quick) --frame;
    Line("mouse left up");
    frame += gap;
    return *this;
  }
  // A press on one point, a move past the drag distance, then on to another point and a release.
  Input& Drag(int x, int y, int to_x, int to_y) {
    Line("mouse move -2000 -2000");
    Line("mouse move " + std::to_string(x) + " " + std::to_string(y));
    frame += 4;
    Line("mouse left down");
    frame += 3;
    Line("mouse move 0 30");
    frame += 3;
    Line("mouse move " + std::to_string(to_x - x) + " " + std::to_string(to_y - y - 30));
    frame += 4;
    Line("mouse left up");
    frame += 12;
    return *this;
  }
  Input& Key(const char* key, int gap = 10) {
    Line(std::string("key ") + key + " down");
    Line(std::string("key ") + key + " up");
    frame += gap;
    return *this;
  }
  void Line(const std::string& line) { text += std::to_string(frame++) + " " + line + "\n"; }
  std::filesystem::path Write(const std::filesystem::path& home) const {
    std::filesystem::create_directories(home);
    std::ofstream(home / "input.txt") << text;
    return home / "input.txt";
  }
};

// Text shown at once and the window's buttons always shown.
constexpr const char* kSettings = "\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n";

// Pages 1 and 2 end with clicks in the picture, Return takes the first answer of the choice
// between them; the third page waits from about frame 50.
Input ThirdPage() {
  Input in;
  in.text = "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
            "30 key RETURN down\n31 key RETURN up\n40 mouse left down\n41 mouse left up\n";
  in.frame = 60;
  return in;
}

// Screen points of the 1024 x 576 view: the buttons of the lower message window, the cells of
// the first page (two columns of five slots) and the tools.
constexpr int kSaveButton[2] = {660, 428}, kLoadButton[2] = {764, 428};
int CellX(int slot) { return (slot % 10) / 5 == 0 ? 300 : 700; }
int CellY(int slot) { return 92 + 88 * (slot % 5) + 50; }
constexpr int kToolX = 113, kCopyY = 472, kMoveY = 496, kDeleteY = 520;

// A run of the demo with the button bar shown.
GameRun ButtonBarRun(const ScratchFolder& scratch) {
  GameRun run{scratch.path() / "game", ""};
  run.WriteSettings(kSettings);
  return run;
}

TEST(SaveMenuRun, SaveCopyMoveDeleteAndLoadThroughTheWindowButtons) {
  ScratchFolder scratch;
  GameRun run = ButtonBarRun(scratch);
  Input in = ThirdPage();
  in.Click(kSaveButton[0], kSaveButton[1], 20);
  in.Click(CellX(3), CellY(3), 20);  // an empty slot: saved without a question
  in.Key("RETURN", 20);                // the notice
  in.Click(kSaveButton[0], kSaveButton[1], 20);
  in.Click(kToolX, kCopyY).Click(CellX(3), CellY(3)).Click(CellX(4), CellY(4));
  in.Click(kToolX, kMoveY).Click(CellX(3), CellY(3)).Click(CellX(7), CellY(7));
  in.Click(kToolX, kDeleteY).Click(CellX(4), CellY(4), 20);
  in.Key("RETURN", 20);  // yes, delete
  in.Drag(CellX(7), CellY(7), CellX(9), CellY(9)).Drag(CellX(9), CellY(9), CellX(7), CellY(7));
  in.Key("ESCAPE").Key("ESCAPE", 20);  // out of the delete tool, then out of the menu
  in.Click(kLoadButton[0], kLoadButton[1], 20);
  in.Click(CellX(7), CellY(7), 20);
  in.Key("RETURN", 40);  // yes, load
  const int frames = in.frame;
  const std::filesystem::path input = in.Write(run.home);

  const std::string log = run.RunForLog("--frames " + std::to_string(frames) + " --input " + input.string());
  EXPECT_EQ(FirstMissing(log, {"save menu: opened on page 1", "SaveAndNotify: slot 3: 0", "save menu: opened on page 1",
                               "save menu: copy 004 to 005: done", "save menu: move 004 to 008: done",
                               "save menu: delete 005: done", "save menu: drag 008",
                               "save menu: move 008 to 010: done", "save menu: drag 010",
                               "save menu: move 010 to 008: done", "load menu: opened on page 1",
                               "LoadAndNotify: slot 7: 0"}),
            "")
      << log;
  const auto saves = run.home / "data/PellumorWorks/Vostrel/save";
  EXPECT_TRUE(std::filesystem::exists(saves / "save008.dat"));
  EXPECT_TRUE(std::filesystem::exists(saves / "save008.bmp"));
  for (const char* gone : {"save004.dat", "save004.bmp", "save005.dat", "save005.bmp", "save010.dat"})
    EXPECT_FALSE(std::filesystem::exists(saves / gone)) << gone;
  // Nothing of the slot operations' scratch files is left.
  for (const auto& e : std::filesystem::directory_iterator(saves))
    EXPECT_EQ(e.path().filename().string().find("save111"), std::string::npos) << e.path();
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// A click on an empty slot saves and opens the notice; the notice stays until a later click,
// whether the press and release of the click that opened it came between the same two
// frames or a frame apart (a quick click's button messages come after both of its polls,
// after the notice opened, and once closed it again at once). A picture is taken with the
// notice up and one after a later click anywhere: with the notice up the frozen scene is
// drawn darkened under it, after it the scene is lit again; the quick click's first picture
// is the slow click's, pixel for pixel.
TEST(SaveMenuRun, TheNoticeAfterASaveStaysWhateverTheSpeedOfTheClickThatOpenedIt) {
  ScratchFolder scratch;
  struct Variant {
    const char* name;
    bool quick;
  };
  const Variant variants[] = {{"quick", true}, {"slow", false}};
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Variant& v : variants) {
    GameRun run{scratch.path() / v.name, ""};
    run.WriteSettings(std::string(kSettings) + "\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
    Input in = ThirdPage();
    in.Click(kSaveButton[0], kSaveButton[1], 20);
    in.Click(CellX(3), CellY(3), 20, v.quick);  // an empty slot: saved without a question
    in.Key("SYSRQ", 10);
    in.Click(100, 100, 20, v.quick);  // anywhere on the frozen screen
    in.Key("SYSRQ", 10);
    runs.push_back({run, "--frames " + std::to_string(in.frame) + " --input " + in.Write(run.home).string()});
  }
  RunAll(runs);
  // The mean brightness of the scene at the top left, away from the notice.
  auto backdrop = [](const RunPicture& p) {
    long sum = 0;
    for (int y = 10; y < 60; ++y)
      for (int x = 10; x < 200; ++x) sum += p.r(x, y) + p.g(x, y) + p.b(x, y);
    return static_cast<double>(sum) / (50 * 190);
  };
  std::vector<std::vector<RunPicture>> pictures;
  for (const auto& [run, args] : runs) {
    SCOPED_TRACE(run.home.filename().string());
    ASSERT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    EXPECT_EQ(FirstMissing(log, {"save menu: opened on page 1", "SaveAndNotify: slot 3: 0"}), "") << log;
    pictures.push_back(ScreenshotPictures(run));
    ASSERT_EQ(pictures.back().size(), 2u);
    const double up = backdrop(pictures.back()[0]), after = backdrop(pictures.back()[1]);
    EXPECT_LT(up, after * 0.7) << "the notice is not up after the click that saved (backdrop " << up << ", then "
                               << after << ")";
  }
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_TRUE(pictures[0][0].pixels == pictures[1][0].pixels) << "a quick click saves as a slow one does";
}

// The save menu as drawn: the grid lines of the panel in the save menu's colour where the
// layout puts them (the column divider at x 564, the rows every 88 pixels from y 92) and the
// bin picture right of the panel from (960, 512).
TEST(SaveMenuRun, TheSaveMenuIsDrawnWhereItsLayoutSays) {
  ScratchFolder scratch;
  GameRun run = ButtonBarRun(scratch);
  Input in = ThirdPage();
  in.Click(kSaveButton[0], kSaveButton[1], 20);
  in.Line("mouse move -2000 -2000");
  const std::filesystem::path input = in.Write(run.home);
  const std::string png = (run.home / "menu.png").string();
  const std::string log = run.RunForLog("--frames " + std::to_string(in.frame + 10) + " --input " + input.string() +
                                        " --capture " + png);
  ASSERT_NE(log.find("save menu: opened on page 1"), std::string::npos) << log;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(png, &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  auto near = [&](int x, int y, std::uint32_t rgb, int tolerance) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y + dy) * w + x + dx];
        int d = 0;
        for (int shift : {0, 8, 16})
          d = std::max(d, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)));
        if (d <= tolerance) return true;
      }
    return false;
  };
  for (int y : {120, 300, 500}) EXPECT_TRUE(near(564, y, 0x72869e, 12)) << "divider at y " << y;
  for (int r = 1; r < 5; ++r) EXPECT_TRUE(near(300, 92 + 88 * r, 0x72869e, 12)) << "row line " << r;
  EXPECT_TRUE(near(980, 519, 0xbebec8, 12)) << "the bin's lid";
  EXPECT_FALSE(near(980, 500, 0xbebec8, 12)) << "nothing of the bin above it";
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
