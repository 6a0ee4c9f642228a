// The real program plays the demo's first page: it waits for the reader, a click shows
// the rest of the text, the next click ends the page, and the enter cursor marks the wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The settings file of a run with the given "TextSpeed" (and further lines of key "main").
void SetTextSpeed(const ScratchFolder& scratch, int speed, const std::string& more = "") {
  char value[16];
  std::snprintf(value, sizeof value, "%08x", speed);
  GameRun{scratch.path()}.WriteSettings(std::string("\"TextSpeed\"=dword:") + value + "\n" + more);
}

TEST(ScenarioPageRun, TheFirstPageWaitsForTheReaderAndAClickMovesOn) {
  {
    ScratchFolder scratch;
    const std::string log = GameRun{scratch.path()}.RunForLog("--frames 40");
    EXPECT_NE(log.find("start: back at top\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("start: page 1 read"), std::string::npos) << log;
    // The opening's voice was loaded and played; its speaker's first setting and last voice
    // were stored under "voice".
    EXPECT_NE(log.find("start: voice\ttrue\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("start: music\t1\ttrue\r\n"), std::string::npos) << log;  // the opening's track
    const std::string settings =
        ScratchFolder::Read((scratch.path() / "config/PellumorWorks/Vostrel/settings.cfg").string());
    EXPECT_NE(settings.find("\"VoiceMira\"=dword:00000064"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"S_VoiceMira\"=\"mi_0001\""), std::string::npos) << settings;
  }
  {
    // Typed slowly, a click shows the rest of the page and the page still waits.
    ScratchFolder scratch;
    SetTextSpeed(scratch, 0);
    const auto input = scratch.path() / "click.txt";
    std::ofstream(input) << "2 mouse move 400 200\n8 mouse left down\n9 mouse left up\n";
    const std::string log = GameRun{scratch.path()}.RunForLog("--frames 20 --input " + input.string());
    EXPECT_EQ(log.find("start: page 1 read"), std::string::npos) << log;
  }
  // Shown at once, the click ends the page and the script goes on to the next one.
  ScratchFolder scratch;
  SetTextSpeed(scratch, 12);
  const auto input = scratch.path() / "click.txt";
  std::ofstream(input) << "5 mouse move 400 200\n20 mouse left down\n21 mouse left up\n";
  const std::string log = GameRun{scratch.path()}.RunForLog("--frames 30 --input " + input.string());
  EXPECT_NE(log.find("start: page 1 read\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("start: page 2 read"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The opening's scripts set up for two frames before its first page: those frames are not
// presented, so the window's first picture is the page's background (the dusk sky), never black.
TEST(ScenarioPageRun, TheFirstPresentedFrameShowsTheOpeningsBackground) {
  {
    ScratchFolder scratch;
    const std::string log = GameRun{scratch.path()}.RunForLog("--frames 2");
    EXPECT_NE(log.find("start: greeting"), std::string::npos) << log;
    EXPECT_NE(log.find("draws: no picture was presented\r\n"), std::string::npos) << log;
  }
  ScratchFolder scratch;
  const auto capture = scratch.path() / "frame.png";
  const std::string log = GameRun{scratch.path()}.RunForLog("--frames 3 --capture " + capture.string());
  const std::size_t line = log.find("draws: the last picture presented took ");
  ASSERT_NE(line, std::string::npos) << log;
  EXPECT_GT(std::atoi(log.c_str() + line + 39), 0) << log.substr(line);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  // The dusk sky: blue at the top, warm above the hills.
  std::size_t blue = 0, warm = 0;
  for (int x = 0; x < w; x += 4) {
    const std::uint32_t top = pixels[static_cast<std::size_t>(10) * w + x];
    const std::uint32_t low = pixels[static_cast<std::size_t>(250) * w + x];
    blue += (top & 0xFF) > ((top >> 16) & 0xFF) + 40;
    warm += ((low >> 16) & 0xFF) > (low & 0xFF) + 20;
  }
  EXPECT_GT(blue, static_cast<std::size_t>(w / 4 * 9 / 10));
  EXPECT_GT(warm, static_cast<std::size_t>(w / 4 / 2));
}

// A page's frame clears its picture once: the scenario's pictures clear the whole back
// buffer to the background colour (the script's process clears only the depth before them),
// and at Present the window is cleared only where the picture's copy does not reach (its
// margin below the menu bar). Cleared twice over and the window's whole area again, the frame
// cleared three screens.
TEST(ScenarioPageRun, APagesFrameClearsItsPictureOnce) {
  ScratchFolder scratch;
  const std::string log = GameRun{scratch.path()}.RunForLog("--frames 40");
  const std::string line = "draws: the last picture presented cleared ";
  const std::size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  const long cleared = std::atol(log.c_str() + at + line.size());
  EXPECT_GE(cleared, 1024L * 576) << log.substr(at, 60);
  EXPECT_LT(cleared, 1024L * 576 * 11 / 10) << log.substr(at, 60);
}

// F4 (the window's auto-mode command) makes the page end by itself, with no click.
TEST(ScenarioPageRun, F4SwitchesAutoModeOnAndThePageEndsByItself) {
  ScratchFolder scratch;
  // The speaker's voice is switched off: auto mode would otherwise wait for it to end.
  SetTextSpeed(scratch, 12,
               "\"MsgAutoInterval\"=dword:00000064\n\"MsgAutoUnit\"=dword:00000000\n\n[voice]\n"
               "\"VoiceMira\"=dword:00010064\n");
  const auto input = scratch.path() / "f4.txt";
  std::ofstream(input) << "10 key F4 down\n11 key F4 up\n";
  const std::string log = GameRun{scratch.path()}.RunForLog("--frames 60 --input " + input.string());
  EXPECT_NE(log.find("start: page 1 read\r\n"), std::string::npos) << log;
}

}  // namespace

namespace {

// The capture of a run shows the opening line in the lower message window: its text lies
// between the name line (y 452) and the window's bottom, and nothing is drawn above the bar.
TEST(ScenarioPageRun, TheCaptureShowsTheOpeningLineInTheMessageWindow) {
  ScratchFolder scratch;
  const auto capture = scratch.path() / "frame.png";
  const std::string log = GameRun{scratch.path()}.RunForLog("--frames 90 --capture " + capture.string());
  EXPECT_EQ(log.find("warning"), std::string::npos) << log;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  auto lit = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        n += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0;
      }
    return n;
  };
  EXPECT_GT(lit(182, 476, 700, 540), 100);  // the two lines of the opening page
  EXPECT_EQ(lit(340, 0, 680, 300), 0);  // the sky between the two stands
}

}  // namespace

namespace {

// The share of a capture's rectangle whose pixels pass the test.
template <class Test>
double Share(const std::vector<std::uint32_t>& pixels, int w, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      n += test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
    }
  return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
}

TEST(ScenarioPageRun, TheOpeningShowsItsPicturesAndWipesToNight) {
  const auto blue = [](int r, int, int b) { return b > r + 40; };
  const auto pink = [](int r, int, int b) { return r > b + 20; };
  {
    // Ari stands on the left, Mira on the right (each from the picture of that side), Mira's
    // face sits in the lower left corner, the dusk sky above.
    ScratchFolder scratch;
    const auto capture = scratch.path() / "frame.png";
    const std::string log = GameRun{scratch.path()}.RunForLog("--frames 60 --capture " + capture.string());
    EXPECT_NE(log.find("start: pictures\ttrue\ttrue\ttrue\r\n"), std::string::npos) << log;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
    ASSERT_EQ(w, 1024);
    EXPECT_GT(Share(pixels, w, 235, 260, 285, 380, blue), 0.8);
    EXPECT_GT(Share(pixels, w, 745, 260, 795, 380, pink), 0.8);
    EXPECT_GT(Share(pixels, w, 30, 480, 100, 520, [](int r, int g, int) { return r > 220 && g > 190; }), 0.7);
    EXPECT_GT(Share(pixels, w, 380, 0, 640, 30, [](int r, int, int b) { return b > r; }), 0.8);
  }
  {
    // After page 1 the night room has wiped over the whole view; after page 2 the stands
    // have left, a capture of the scene and a sprite stay.
    ScratchFolder scratch;
    const auto capture = scratch.path() / "frame.png";
    const auto input = scratch.path() / "click.txt";
    // Shown at once, each click ends a page: page 1 at frame 20, Return takes the first
    // answer of the choice that follows it, and page 2 ends at frame 40.
    SetTextSpeed(scratch, 12);
    std::ofstream(input) << "5 mouse move 400 200\n20 mouse left down\n21 mouse left up\n30 key RETURN down\n"
                            "31 key RETURN up\n40 mouse left down\n41 mouse left up\n";
    const std::string log = GameRun{scratch.path()}.RunForLog("--frames 150 --input " + input.string() + " --capture " +
                                                 capture.string());
    ASSERT_NE(log.find("start: page 1 read"), std::string::npos) << log;
    EXPECT_NE(log.find("start: ending\ttrue\ttrue\tfalse\r\n"), std::string::npos) << log;
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
    ASSERT_EQ(w, 1024);
    const auto night = [](int r, int, int b) { return b > r && r < 90; };
    EXPECT_GT(Share(pixels, w, 20, 400, 160, 560, night), 0.7);
    EXPECT_GT(Share(pixels, w, 880, 400, 1010, 560, night), 0.7);
  }
}

}  // namespace
