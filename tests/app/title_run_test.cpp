// The real program opens at the demo's title screen: six buttons over the night sky. The
// mouse and the keys pick them; the first starts the opening, the fourth opens the gallery's
// entry menu, the fifth plays the staff roll and comes back to the title.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "screenshots.h"

namespace {

// The buttons are 240 x 40 at x 392, one every 52 pixels from y 190. The pointer enters in
// the middle of the picture (512, 288): "mouse move 0 dy" puts it on a button.
int ToButton(int n) { return 190 + 52 * (n - 1) + 20 - 288; }

GameRun TitleRun(const std::filesystem::path& home, const std::string& settings = "") {
  GameRun run{home, ""};
  run.through_title = true;
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n" + settings);
  return run;
}

std::string WriteInput(const GameRun& run, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(run.home);
  const auto path = run.home / "input.txt";
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << "\n";
  return path.string();
}

std::vector<std::string> Click(int frame, int button) {
  return {std::to_string(frame) + " mouse move 0 " + std::to_string(ToButton(button)),
          std::to_string(frame + 1) + " mouse left down", std::to_string(frame + 2) + " mouse left up"};
}

std::uint32_t Pixel(const std::string& png, int x, int y) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(png, &w, &h, &pixels) || x >= w || y >= h) return 0;
  return pixels[static_cast<std::size_t>(y) * w + x];
}
int Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
int Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(std::uint32_t p) { return p & 0xFF; }

TEST(TitleRun, TheMouseAndTheKeysStartANewGameFromTheTitle) {
  ScratchFolder scratch;
  const GameRun shown = TitleRun(scratch.path() / "shown"), hovered = TitleRun(scratch.path() / "hovered");
  const GameRun mouse = TitleRun(scratch.path() / "mouse"), keys = TitleRun(scratch.path() / "keys");
  const std::string shownPng = (shown.home / "title.png").string(), hoveredPng = (hovered.home / "title.png").string();
  RunAll({{shown, "--frames 4 --capture " + shownPng},
          {hovered, "--frames 6 --input " + WriteInput(hovered, {"2 mouse move 0 " + std::to_string(ToButton(1))}) +
                        " --capture " + hoveredPng},
          {mouse, "--frames 40 --input " + WriteInput(mouse, Click(2, 1))},
          // Down from off every button goes to the nearest one below (the first); Return clicks it.
          {keys, "--frames 40 --input " +
                     WriteInput(keys, {"2 key DOWN down", "3 key DOWN up", "6 key RETURN down", "7 key RETURN up"})}});
  for (const GameRun* run : {&shown, &hovered, &mouse, &keys}) ASSERT_EQ(run->Status(), 0) << run->Report();

  // The first button in its own blue, lighter under the pointer; the night sky above it.
  const std::uint32_t normal = Pixel(shownPng, 420, 200), lit = Pixel(hoveredPng, 420, 200);
  EXPECT_GT(Blue(normal), Red(normal) + 60) << std::hex << normal;
  EXPECT_GT(Red(lit), Red(normal) + 30) << std::hex << lit << " " << normal;
  const std::uint32_t sky = Pixel(shownPng, 100, 100);
  EXPECT_LT(Red(sky) + Green(sky) + Blue(sky), 200) << std::hex << sky;
  EXPECT_EQ(shown.Log().find("start: greeting"), std::string::npos) << shown.Log();

  for (const GameRun* run : {&mouse, &keys}) {
    const std::string log = run->Log();
    EXPECT_EQ(FirstMissing(log, {"start: top\r\n", "title: main\r\n", "title: select\t1\r\n", "title: left\t1\r\n",
                                 "start: greeting"}),
              "")
        << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
  }
}

// White pixels (the roll's lines) in the middle of a picture, and whether the rest is the
// roll's black: the credits stand on the screen.
struct RollPicture {
  int white = 0, black = 0, all = 0;
};
RollPicture ReadRollPicture(const std::filesystem::path& png) {
  RollPicture r;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(png.string(), &w, &h, &pixels)) return r;
  for (std::uint32_t p : pixels) {
    ++r.all;
    r.white += Red(p) > 200 && Green(p) > 200 && Blue(p) > 200;
    r.black += (p & 0xFFFFFFu) == 0;
  }
  return r;
}

// The staff roll of the fifth button always ends: on its first showing Escape does nothing and
// it runs to its end; from the second showing on Escape cuts it short. Either way the title
// comes back. The roll plays with its own music, whose clock its lines follow: started after
// the title has been up for a while (half a minute here), its credits still rise over the
// black screen (PrintScreen seven seconds into it), and it ends and brings the title back.
TEST(TitleRun, TheStaffRollShowsItsCreditsEndsAndTheTitleComesBack) {
  ScratchFolder scratch;
  // (PrintScreen writes PNG pictures.)
  const GameRun whole = TitleRun(scratch.path() / "whole", "\"CaptureFormat\"=dword:00000003\n");
  const GameRun first = TitleRun(scratch.path() / "first");
  const GameRun second = TitleRun(scratch.path() / "second", "\"StaffSkip\"=dword:00000001\n");
  std::vector<std::string> escape = Click(2, 5);
  for (const char* line : {"60 key ESCAPE down", "70 key ESCAPE up"}) escape.push_back(line);
  std::vector<std::string> late = Click(1800, 5);
  for (const char* line : {"2222 key SYSRQ down", "2223 key SYSRQ up"}) late.push_back(line);
  RunAll({{whole, "--frames 3150 --input " + WriteInput(whole, late)},
          {first, "--frames 330 --input " + WriteInput(first, escape)},
          {second, "--frames 330 --input " + WriteInput(second, escape)}});
  for (const GameRun* run : {&whole, &first, &second}) ASSERT_EQ(run->Status(), 0) << run->Report();

  const std::vector<std::string> ended = {"title: select\t5\r\n", "title: staff roll\ttrue\r\n", "staffroll: end\r\n",
                                          "title: staff roll over\r\n"};
  EXPECT_EQ(FirstMissing(whole.Log(), ended), "") << whole.Log();
  EXPECT_EQ(FirstMissing(second.Log(), ended), "") << second.Log();
  EXPECT_EQ(first.Log().find("staffroll: end"), std::string::npos) << first.Log();
  // The first showing allows skipping from then on.
  const std::string settings = ScratchFolder::Read(whole.SettingsPath());
  EXPECT_NE(settings.find("\"StaffSkip\"=dword:00000001"), std::string::npos) << settings;
  for (const GameRun* run : {&whole, &second}) EXPECT_EQ(run->Log().find("SSRData"), std::string::npos) << run->Log();

  // Seven seconds into the roll its lines stand over the black screen.
  const std::vector<std::filesystem::path> shots = Screenshots(whole);
  ASSERT_EQ(shots.size(), 1u) << whole.Log();
  const RollPicture roll = ReadRollPicture(shots[0]);
  EXPECT_GT(roll.black, roll.all * 8 / 10);
  EXPECT_GT(roll.white, 1500) << "no credits on the screen";
}

// The gallery's entry: two pictures. In a new installation neither is seen, so both lines are
// greyed and refuse Return, and Escape closes the menu. With the dusk sky ("bg01") marked seen
// in the flag file (an unscrambled one: mode 0), Return shows it through its script until a
// click brings the title back.
TEST(TitleRun, TheGalleryEntryMenuGreysUnseenPicturesAndShowsSeenOnes) {
  ScratchFolder scratch;
  const GameRun gallery = TitleRun(scratch.path() / "gallery"), menu = TitleRun(scratch.path() / "menu");
  const GameRun seen = TitleRun(scratch.path() / "seen");
  const auto flags = seen.home / "data/PellumorWorks/Vostrel/save/save990.dat";
  std::filesystem::create_directories(flags.parent_path());
  std::ofstream(flags, std::ios::binary) << std::string(8, '\0') << std::string("bg01", 5);
  std::vector<std::string> lines = Click(2, 4);
  for (const char* line : {"20 key RETURN down", "21 key RETURN up", "30 key ESCAPE down", "31 key ESCAPE up"})
    lines.push_back(line);
  std::vector<std::string> shown = Click(2, 4);
  for (const char* line : {"20 key RETURN down", "21 key RETURN up", "50 mouse left down", "51 mouse left up"})
    shown.push_back(line);
  const std::string menuPng = (menu.home / "menu.png").string();
  RunAll({{gallery, "--frames 60 --input " + WriteInput(gallery, lines)},
          {menu, "--frames 24 --input " + WriteInput(menu, lines) + " --capture " + menuPng},
          {seen, "--frames 70 --input " + WriteInput(seen, shown)}});
  for (const GameRun* run : {&gallery, &menu, &seen}) ASSERT_EQ(run->Status(), 0) << run->Report();
  const std::string log = gallery.Log();
  EXPECT_NE(log.find("title: select\t4\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("_mecall"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  // The menu stands in the middle over the title after the refused Return.
  const std::uint32_t middle = Pixel(menuPng, 512, 288);
  const std::uint32_t before = Pixel(menuPng, 100, 100);
  EXPECT_NE(middle, 0u);
  EXPECT_NE(middle, before);

  EXPECT_EQ(FirstMissing(seen.Log(), {"title: select\t4\r\n", "title: _mecall\t0\r\n", "gallery: bg01 show\r\n",
                                      "title: back from the picture\r\n"}),
            "")
      << seen.Log();
}

// A damaged item file of the title (cut inside its first record) leaves a title without
// buttons; the log names the file and says what is wrong with it.
TEST(TitleRun, ADamagedItemFileIsNamedInTheLog) {
  ScratchFolder scratch;
  const GameRun run = TitleRun(scratch.path() / "damaged");
  const std::filesystem::path game = run.home / "game";
  std::filesystem::create_directories(game / "data");
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VOSTREL_BINARY_DIR) / "bin"))
    if (entry.path().extension() == ".pak") std::filesystem::create_symlink(entry.path(), game / entry.path().filename());
  std::ofstream(game / "data" / "title_main.dat", std::ios::binary) << std::string(100, '\x07');
  ASSERT_EQ(run.Run("--frames 20 --data " + game.string()), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"title: main\r\n",
                               "title_main.dat\": damaged: 100 bytes after the last whole record are left out\r\n"}),
            "")
      << log;
}

// The gallery unlocks by play: a new game from the title shows the opening's two backgrounds
// (the dusk sky, then the night), which marks both seen and writes the flag file at once.
// At the next start the entry menu's lines are white: Return shows the dusk sky through the
// gallery's viewer, Down and Return the night, each until a click brings the title back.
TEST(TitleRun, PlayingTheOpeningUnlocksTheGalleryAndItsViewerShowsThePictures) {
  ScratchFolder scratch;
  const GameRun run = TitleRun(scratch.path() / "player");
  std::vector<std::string> play = Click(2, 1);
  for (const char* line : {"40 mouse left down", "41 mouse left up", "60 mouse left down", "61 mouse left up"})
    play.push_back(line);
  ASSERT_EQ(run.Run("--frames 80 --input " + WriteInput(run, play)), 0) << run.Report();
  EXPECT_NE(run.Log().find("start: page 1 read\r\n"), std::string::npos) << run.Log();
  const auto flags = run.home / "data/PellumorWorks/Vostrel/save/save990.dat";
  ASSERT_TRUE(std::filesystem::exists(flags));

  std::filesystem::remove(run.LogPath());
  std::vector<std::string> view = Click(2, 4);
  for (const char* line : {"20 key RETURN down", "21 key RETURN up", "50 mouse left down", "51 mouse left up"})
    view.push_back(line);
  // The pointer still stands on the gallery's button.
  for (const char* line : {"70 mouse left down", "71 mouse left up", "90 key DOWN down", "91 key DOWN up", "96 key RETURN down", "97 key RETURN up",
                           "130 mouse left down", "131 mouse left up"})
    view.push_back(line);
  ASSERT_EQ(run.Run("--frames 150 --input " + WriteInput(run, view)), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"title: select\t4\r\n", "title: _mecall\t0\r\n", "gallery: bg01 show\r\n",
                               "title: back from the picture\r\n", "title: select\t4\r\n",
                               "title: _mecall\t1\r\n", "gallery: bg02 show\r\n",
                               "title: back from the picture\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// Back from a sub-menu (the load menu, left with Escape) no button stays pressed, and the
// keys go on from the button that was chosen: Up from the second picks the first.
TEST(TitleRun, AfterASubMenuUpFromTheSecondButtonPicksTheFirst) {
  ScratchFolder scratch;
  const GameRun run = TitleRun(scratch.path() / "keys");
  std::vector<std::string> lines = Click(2, 2);
  for (const char* line : {"30 key ESCAPE down", "31 key ESCAPE up", "50 key UP down", "51 key UP up",
                           "60 key RETURN down", "61 key RETURN up"})
    lines.push_back(line);
  const std::string log = run.RunForLog("--frames 80 --input " + WriteInput(run, lines));
  EXPECT_EQ(FirstMissing(log, {"title: select\t2\r\n", "title: load menu\ttrue\r\n", "title: select\t1\r\n",
                               "title: left\t1\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("title: select\t6"), std::string::npos) << log;

  // Just after the Escape the second button is drawn in its own green, not in its pale
  // pressed picture (the pointer stands where the load menu left it, on no button).
  const GameRun back = TitleRun(scratch.path() / "back");
  const std::string png = (back.home / "back.png").string();
  std::vector<std::string> escape = Click(2, 2);
  for (const char* line : {"30 key ESCAPE down", "31 key ESCAPE up"}) escape.push_back(line);
  back.RunForLog("--frames 45 --input " + WriteInput(back, escape) + " --capture " + png);
  const std::uint32_t second = Pixel(png, 500, 270);
  EXPECT_GT(Green(second), Red(second) + 60) << std::hex << second;
}

}  // namespace

namespace title_popup_run {

// A right click on the title where no item answers it opens the window menu's load list at
// the pointer. A game quick-saved on the opening's third page (slot "00") loads from there:
// Down and Return open the first group, Return takes "00", Return answers the game's
// question with its Yes.
TEST(TitleRun, ARightClickBesideTheButtonsOpensTheLoadListWhoseSlotLoads) {
  ScratchFolder scratch;
  GameRun saving{scratch.path() / "game", ""};
  saving.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n");
  // Pages 1 and 2 end with clicks, Return answers the choice; on page 3 the quick-save button.
  const std::string save = WriteInput(saving, {"5 mouse move -2000 -2000", "6 mouse move 400 200", "20 mouse left down",
                                               "21 mouse left up", "30 key RETURN down", "31 key RETURN up",
                                               "40 mouse left down", "41 mouse left up", "60 mouse move 312 228",
                                               "75 mouse left down", "76 mouse left up"});
  ASSERT_NE(saving.RunForLog("--frames 110 --input " + save).find("ExecuteSlotCommand: save 40400: 0"),
            std::string::npos)
      << saving.Report();

  const GameRun run = TitleRun(scratch.path() / "game");
  const std::vector<std::string> lines = {
      "2 mouse move -2000 -2000", "3 mouse move 120 120", "5 mouse right down", "6 mouse right up",
      "12 key DOWN down",         "13 key DOWN up",       "16 key RETURN down", "17 key RETURN up",
      "20 key RETURN down",       "21 key RETURN up",     "28 key RETURN down", "29 key RETURN up"};
  const std::string log = run.RunForLog("--frames 120 --input " + WriteInput(run, lines));
  const std::size_t title = log.rfind("title: main");
  ASSERT_NE(title, std::string::npos) << run.Report();
  EXPECT_EQ(FirstMissing(log.substr(title), {"start: page 2 read\r\n", "LoadAndNotify: slot 0: 0\r\n",
                                             "ExecuteSlotCommand: load 40200: 0\r\n"}),
            "")
      << run.Report();
  EXPECT_EQ(log.find("title: select", title), std::string::npos) << log;

  // Escape closes the list with nothing chosen, and the keys reach the buttons again.
  const GameRun closed = TitleRun(scratch.path() / "closed");
  const std::vector<std::string> escape = {"2 mouse move -2000 -2000", "3 mouse move 120 120", "5 mouse right down",
                                           "6 mouse right up",         "12 key ESCAPE down",   "13 key ESCAPE up",
                                           "30 key DOWN down",         "31 key DOWN up",       "40 key RETURN down",
                                           "41 key RETURN up"};
  const std::string after = closed.RunForLog("--frames 70 --input " + WriteInput(closed, escape));
  EXPECT_EQ(after.find("LoadAndNotify"), std::string::npos) << after;
  EXPECT_NE(after.find("title: select"), std::string::npos) << closed.Report();
}

}  // namespace title_popup_run
