// The real program and the battle's menus as a player reads and scrolls them: the verb
// menu's highlighted row stays readable at the cursor's brightest, the battle log keeps
// above the party's panels, and the item list of the first battle, longer than its eleven
// rows, scrolls by the wheel and by its arrow button down to its last item, which is then
// given as the unit's command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

GameRun MakeRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  const auto settings = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  return run;
}

std::filesystem::path WriteInput(const std::filesystem::path& path, const std::vector<std::string>& battle) {
  std::ofstream out(path);
  for (const char* line : kDemoOpening) out << line << "\n";
  for (const std::string& line : battle) out << AfterFieldScene(line.c_str()) << "\n";
  return path;
}

std::vector<std::string> Key(int frame, const char* key) {
  return {std::to_string(frame) + " key " + key + " down", std::to_string(frame + 1) + " key " + key + " up"};
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

// The first unit's verb menu opens at 240 and the down key at 250 lights its second row,
// restarting the cursor's pulse at its brightest.
std::vector<std::string> VerbMenu() {
  std::vector<std::string> lines;
  Append(lines, Key(240, "RETURN"));
  Append(lines, Key(250, "DOWN"));
  return lines;
}
constexpr int kVerbCursorFrame = 252 + kFieldSceneFrames;

// The item verb (two rows down) opens the item list at 264: sixteen kinds, eleven rows in
// view. After the scrolling, Return takes the highlighted item, the down key puts the target
// on a party unit and Return gives it; the second unit then guards (the fourth verb).
std::vector<std::string> ItemList() {
  std::vector<std::string> lines;
  Append(lines, Key(240, "RETURN"));
  Append(lines, Key(250, "DOWN"));
  Append(lines, Key(256, "DOWN"));
  Append(lines, Key(264, "RETURN"));
  return lines;
}
std::vector<std::string> GiveAndGuard(int from) {
  std::vector<std::string> lines;
  Append(lines, Key(from, "RETURN"));
  Append(lines, Key(from + 19, "DOWN"));
  Append(lines, Key(from + 34, "RETURN"));
  Append(lines, Key(from + 68, "RETURN"));
  for (int i = 0; i < 3; ++i) Append(lines, Key(from + 78 + 6 * i, "DOWN"));
  Append(lines, Key(from + 98, "RETURN"));
  return lines;
}

std::vector<std::string> ByWheel() {
  std::vector<std::string> lines = ItemList();
  for (int i = 0; i < 15; ++i) lines.push_back(std::to_string(272 + 3 * i) + " mouse wheel -1");
  return lines;
}
constexpr int kWheelShownFrame = 318 + kFieldSceneFrames;

// The pointer rests on the down arrow below the rows once the list has placed it; each click
// moves the cursor one row: fifteen clicks reach the last.
std::vector<std::string> ByArrow() {
  std::vector<std::string> lines = ItemList();
  lines.push_back("296 mouse move -2000 -2000");
  lines.push_back("297 mouse move 513 386");
  for (int i = 0; i < 15; ++i) {
    lines.push_back(std::to_string(300 + 3 * i) + " mouse left down");
    lines.push_back(std::to_string(301 + 3 * i) + " mouse left up");
  }
  return lines;
}
constexpr int kArrowShownFrame = 350 + kFieldSceneFrames;

// The pointer goes onto the scroll bar at the list's right edge once the list has placed it:
// a press on the thumb's left edge as drawn (x 601; the thumb is drawn from x 601 to 607 and
// from y 120 to 296 while the list shows its first rows) drags it 120 pixels down, to the
// bar's end.
std::vector<std::string> ByThumb() {
  std::vector<std::string> lines = ItemList();
  lines.push_back("296 mouse move -2000 -2000");
  lines.push_back("297 mouse move 601 200");
  lines.push_back("300 mouse left down");
  for (int i = 0; i < 4; ++i) lines.push_back(std::to_string(303 + 3 * i) + " mouse move 0 30");
  lines.push_back("315 mouse left up");
  return lines;
}
constexpr int kThumbShownFrame = 323 + kFieldSceneFrames;

// A click on the track below the thumb pages down; with `back`, a click on the track above
// the thumb (moved there) pages up again.
std::vector<std::string> ByTrack(bool back) {
  std::vector<std::string> lines = ItemList();
  lines.push_back("296 mouse move -2000 -2000");
  lines.push_back("297 mouse move 604 340");
  lines.push_back("300 mouse left down");
  lines.push_back("301 mouse left up");
  if (back) {
    lines.push_back("308 mouse move 0 -210");
    lines.push_back("311 mouse left down");
    lines.push_back("312 mouse left up");
  }
  return lines;
}
constexpr int kTrackShownFrame = 310 + kFieldSceneFrames, kTrackBackShownFrame = 320 + kFieldSceneFrames;

struct Capture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

// Relative luminance of a pixel, its sRGB channels made linear first.
double Luminance(std::uint32_t p) {
  auto linear = [](std::uint32_t v) {
    const double c = static_cast<double>(v & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(p >> 16) + 0.7152 * linear(p >> 8) + 0.0722 * linear(p);
}

TEST(MenuRun, TheHighlightedRowStaysReadableAndTheLogKeepsAboveThePanels) {
  ScratchFolder scratch;
  const GameRun run = MakeRun(scratch.path() / "verbs");
  const auto input = WriteInput(scratch.path() / "verbs.txt", VerbMenu());
  const auto capture = scratch.path() / "verbs.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(kVerbCursorFrame) + " --input " + input.string() + " --capture " +
                    capture.string()),
            0)
      << run.Err();
  Capture c;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &c.w, &c.h, &c.pixels));
  ASSERT_EQ(c.w, 1024);
  ASSERT_EQ(c.h, 576);

  // The second row of the verb menu ("すきる"), two frames after the cursor came onto it:
  // the cursor lies under the whole row (its median pixel is its blue), and the caption's
  // brightest pixels stand out from it by a contrast ratio of at least 4.5.
  std::vector<double> band;
  int blue = 0, total = 0;
  for (int y = 142; y < 162; ++y)
    for (int x = 474; x < 550; ++x) {
      const std::uint32_t p = c.at(x, y);
      band.push_back(Luminance(p));
      blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 0x60;
      ++total;
    }
  std::sort(band.begin(), band.end());
  const double ground = band[band.size() / 2], caption = band[band.size() * 97 / 100];
  EXPECT_GT(blue * 2, total);
  EXPECT_GT(caption, 0.85);
  EXPECT_GE((caption + 0.05) / (ground + 0.05), 4.5) << "caption " << caption << " ground " << ground;
  // A row without the cursor keeps the menu's dark ground.
  int first_blue = 0;
  for (int y = 118; y < 138; ++y)
    for (int x = 474; x < 550; ++x) {
      const std::uint32_t p = c.at(x, y);
      first_blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 0x60;
    }
  EXPECT_LT(first_blue * 4, total);

  // The log's newest line ("味方ターン 1", written as the party's turn began) stands above
  // the party's panels, not over their faces: white text in the band above the panels' top
  // edge, on the left.
  int log_white = 0;
  for (int y = 455; y < 494; ++y)
    for (int x = 8; x < 130; ++x) {
      const std::uint32_t p = c.at(x, y);
      log_white += ((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0;
    }
  EXPECT_GT(log_white, 60) << log_white;
  const std::string log = run.Log();
  EXPECT_NE(log.find("battle log: "), std::string::npos) << log;
}

TEST(MenuRun, TheItemListScrollsByWheelAndArrowToItsLastItem) {
  ScratchFolder scratch;
  std::vector<std::string> given = ByWheel();
  Append(given, GiveAndGuard(322));
  const GameRun by_wheel = MakeRun(scratch.path() / "wheel");
  const GameRun wheel_shown = MakeRun(scratch.path() / "wheel-shown");
  const GameRun arrow_shown = MakeRun(scratch.path() / "arrow-shown");
  const auto wheel_capture = scratch.path() / "wheel.png", arrow_capture = scratch.path() / "arrow.png";
  RunAll({{by_wheel, "--frames " + std::to_string(480 + kFieldSceneFrames) + " --input " + WriteInput(scratch.path() / "given.txt", given).string()},
          {wheel_shown, "--frames " + std::to_string(kWheelShownFrame) + " --input " +
                            WriteInput(scratch.path() / "wheel.txt", ByWheel()).string() + " --capture " +
                            wheel_capture.string()},
          {arrow_shown, "--frames " + std::to_string(kArrowShownFrame) + " --input " +
                            WriteInput(scratch.path() / "arrow.txt", ByArrow()).string() + " --capture " +
                            arrow_capture.string()}});
  ASSERT_EQ(by_wheel.Status(), 0) << by_wheel.Err();
  ASSERT_EQ(wheel_shown.Status(), 0) << wheel_shown.Err();
  ASSERT_EQ(arrow_shown.Status(), 0) << arrow_shown.Err();

  // The wheel reaches the last item (fairy dust, 0x5000010), which the first unit then uses;
  // the second unit guards.
  const std::string log = by_wheel.Log();
  EXPECT_NE(log.find("battle: remedies\t1\t1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("pc_command: 2 commands 4:0x5000010 5:0x6200001\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;

  // Scrolled by the wheel and by the arrow: the last visible row (the last item) is
  // highlighted, the first one is not.
  for (const auto& path : {wheel_capture, arrow_capture}) {
    Capture c;
    ASSERT_TRUE(platform::ReadPngFile(path.string(), &c.w, &c.h, &c.pixels));
    auto blue_in = [&](int y0, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 430; x < 595; ++x) {
          const std::uint32_t p = c.at(x, y);
          n += (p & 0xFF) > ((p >> 16) & 0xFF) + 0x60;
        }
      return n;
    };
    EXPECT_GT(blue_in(358, 378), 1500) << path;
    EXPECT_LT(blue_in(118, 138), 500) << path;
  }
}

}  // namespace

namespace {

// The thumb's drawn span down the bar (its light body, 0xA0B8E0, at x 604) and the top of
// the highlighted row (-1 while the cursor's pulse is dark).
struct ListView {
  int thumb_top = -1, thumb_bottom = -1, cursor_top = -1;
};
ListView ReadListView(const std::filesystem::path& path) {
  Capture c;
  ListView v;
  if (!platform::ReadPngFile(path.string(), &c.w, &c.h, &c.pixels)) return v;
  for (int y = 100; y < 400; ++y) {
    const std::uint32_t p = c.at(604, y);
    auto near = [](std::uint32_t v, int want) { return std::abs(static_cast<int>(v & 0xFF) - want) <= 8; };
    if (near(p >> 16, 0xA0) && near(p >> 8, 0xB8) && near(p, 0xE0)) {
      if (v.thumb_top < 0) v.thumb_top = y;
      v.thumb_bottom = y;
    }
  }
  for (int y = 110; y < 390 && v.cursor_top < 0; ++y) {
    const std::uint32_t p = c.at(450, y);
    if ((p & 0xFF) > ((p >> 16) & 0xFF) + 0x60) v.cursor_top = y;
  }
  return v;
}

// The item list's scroll bar by the mouse: its thumb dragged from its drawn edge down to the
// bar's end scrolls the list to its last rows and takes the cursor along (the drag's share of
// the content, in rows: the ninth item, shown fourth); a click on the track below the thumb
// pages down by the eleven rows in view (the twelfth item, shown seventh), one above it pages
// back up to the first.
TEST(MenuRun, TheItemListScrollsByDraggingItsThumbAndClickingItsTrack) {
  ScratchFolder scratch;
  const GameRun by_thumb = MakeRun(scratch.path() / "thumb"), by_track = MakeRun(scratch.path() / "track"),
                back = MakeRun(scratch.path() / "back"), unscrolled = MakeRun(scratch.path() / "unscrolled");
  const auto thumb = scratch.path() / "thumb.png", track = scratch.path() / "track.png",
             back_png = scratch.path() / "back.png", still = scratch.path() / "still.png";
  auto args = [&](int frames, const std::vector<std::string>& lines, const char* name, const std::filesystem::path& png) {
    return "--frames " + std::to_string(frames) + " --input " +
           WriteInput(scratch.path() / name, lines).string() + " --capture " + png.string();
  };
  RunAll({{by_thumb, args(kThumbShownFrame, ByThumb(), "thumb.txt", thumb)},
          {by_track, args(kTrackShownFrame, ByTrack(false), "track.txt", track)},
          {back, args(kTrackBackShownFrame, ByTrack(true), "back.txt", back_png)},
          {unscrolled, args(kTrackShownFrame, ItemList(), "still.txt", still)}});
  for (const GameRun* run : {&by_thumb, &by_track, &back, &unscrolled}) {
    ASSERT_EQ(run->Status(), 0) << run->Err();
    EXPECT_EQ(run->Log().find("error"), std::string::npos) << run->Log();
  }
  constexpr int kRowHeight = 24, kFirstRowTop = 115;
  const ListView at_top = ReadListView(still);
  EXPECT_EQ(at_top.thumb_top, 120);
  EXPECT_EQ(at_top.thumb_bottom, 296);

  // Dragged: the thumb ends at the bar's end, 78 pixels lower (the five rows the list
  // scrolls, at the thumb's pace).
  const ListView dragged = ReadListView(thumb);
  EXPECT_EQ(dragged.thumb_top, 198);
  EXPECT_EQ(dragged.thumb_bottom, 374);
  EXPECT_EQ(dragged.cursor_top, kFirstRowTop + 3 * kRowHeight);

  const ListView paged = ReadListView(track);
  EXPECT_EQ(paged.thumb_top, 198);
  EXPECT_EQ(paged.thumb_bottom, 374);
  EXPECT_EQ(paged.cursor_top, kFirstRowTop + 6 * kRowHeight);

  const ListView paged_back = ReadListView(back_png);
  EXPECT_EQ(paged_back.thumb_top, 120);
  EXPECT_EQ(paged_back.thumb_bottom, 296);
  EXPECT_EQ(paged_back.cursor_top, kFirstRowTop);
}

}  // namespace
