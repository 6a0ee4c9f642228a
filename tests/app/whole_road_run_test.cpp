// The demo's whole road in one run of the real program, as a player plays it from the title:
// a new game, the opening and its two field scenes, the first battle left by escape, the
// second won and its result pages read, the trial cave walked to its way out by the old tablet
// (the leader seen through the rock wall as its camera passes low behind him), the market
// street (an item used in the shop, Escape in the square, a quick save and its load), the road's
// end with the staff roll (a picture of its credits), the title again, the gallery's viewer
// (unlocked by the opening played in this run), and a second new game left through the system
// menu's return to title.
// PrintScreen takes the pictures checked on the way (the run's "ss" folder, in PNG).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "battle_view.h"
#include "cave_leader_view.h"
#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "demo_road.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "screenshots.h"

namespace whole_road_run {

// The frames of the road, each part counted from the event that opens it.
constexpr int kOpeningAt = 14;                                             // the title's click at 7
constexpr int kPageFourRead = kOpeningAt + kFieldSceneFrames + 838;        // kGuardsThenEscape's last Return
constexpr int kCaveAt = kPageFourRead + kPageFiveRead + 2;                 // the floor's first frame
constexpr int kStreetAt = kCaveAt + kCaveWalkByTheTabletToTheMarket;       // the street's choice open
constexpr int kSquareAt = kStreetAt + 240;                                 // after the shop
constexpr int kQuickSaveAt = kStreetAt + 370;                              // after the square
constexpr int kDepartureAt = kQuickSaveAt + kQuickSaveLoadFrames + 10;     // the loaded street
constexpr int kRollShownAt = kDepartureAt + 530;                           // the roll's credits rising
constexpr int kTitleAgainAt = kDepartureAt + 1290;                         // the staff roll over
constexpr int kSecondGameAt = kTitleAgainAt + 90;                          // the title's first button
constexpr int kSystemMenuAt = kSecondGameAt + 50;                          // on the opening's page 1
constexpr int kFrames = kSystemMenuAt + 110;

// The title's buttons are 240 x 40 at x 392, one every 52 pixels from y 190.
constexpr int kButtonLeft = 392, kButtonTop = 190, kButtonStep = 52, kButtonHeight = 40;
int ButtonMiddle(int n) { return kButtonTop + kButtonStep * (n - 1) + kButtonHeight / 2; }

void Add(std::vector<std::string>* lines, int frame, const char* key) {
  lines->push_back(std::to_string(frame) + " key " + key + " down");
  lines->push_back(std::to_string(frame + 1) + " key " + key + " up");
}
void Add(std::vector<std::string>* lines, int at, const std::vector<std::pair<int, const char*>>& keys) {
  for (const auto& [frame, key] : keys) Add(lines, at + frame, key);
}
template <std::size_t N>
void Add(std::vector<std::string>* lines, int at, const char* const (&events)[N]) {
  for (const char* line : events) lines->push_back(MovedBy(line, at));
}
// The pointer onto a title button (from the top left corner) and a click there.
void ClickButton(std::vector<std::string>* lines, int frame, int button) {
  lines->push_back(std::to_string(frame) + " mouse move -2000 -2000");
  lines->push_back(std::to_string(frame + 1) + " mouse move 512 " + std::to_string(ButtonMiddle(button)));
  lines->push_back(std::to_string(frame + 2) + " mouse left down");
  lines->push_back(std::to_string(frame + 3) + " mouse left up");
}

std::vector<std::string> RoadInput() {
  std::vector<std::string> lines;
  // The title as it opens, no button under the pointer (it stands between the second and
  // the third); then a new game.
  Add(&lines, 3, "SYSRQ");
  ClickButton(&lines, 5, 1);
  Add(&lines, kOpeningAt, kDemoOpening);
  Add(&lines, kOpeningAt + kFieldSceneFrames, kGuardsThenEscape);
  Add(&lines, kPageFourRead, kSecondBattleWon);
  Add(&lines, kPageFourRead, kResultPagesPointer);
  for (int frame : kPageDismissals) Add(&lines, kPageFourRead + frame, "RETURN");
  Add(&lines, kPageFourRead + kPageFiveRead, "RETURN");
  // The cave by the tablet, and a picture in its camera's low view.
  const std::string& walk = kCaveWalkByTheTablet;
  for (std::size_t at = 0, end; (end = walk.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(MovedBy(walk.substr(at, end - at).c_str(), kCaveAt));
  Add(&lines, kCaveAt + kCaveLowView, "SYSRQ");
  Add(&lines, kStreetAt, kShopPotionUsed);
  Add(&lines, kSquareAt, kSquareLeftByEscape);
  Add(&lines, kQuickSaveAt, kQuickSaveLoad);
  Add(&lines, kDepartureAt, kStreetDeparture);
  // The staff roll, its credits on the screen (the music has played since the morning: the
  // roll keeps to its own).
  Add(&lines, kRollShownAt, "SYSRQ");
  // The title again: the gallery's first picture shown and closed by a click; the pointer
  // onto the first button (the gallery's button left behind) and a picture of the title; a
  // new game.
  ClickButton(&lines, kTitleAgainAt, 4);
  Add(&lines, kTitleAgainAt + 20, "RETURN");
  lines.push_back(std::to_string(kTitleAgainAt + 50) + " mouse left down");
  lines.push_back(std::to_string(kTitleAgainAt + 51) + " mouse left up");
  lines.push_back(std::to_string(kTitleAgainAt + 70) + " mouse move -2000 -2000");
  lines.push_back(std::to_string(kTitleAgainAt + 71) + " mouse move 512 " + std::to_string(ButtonMiddle(1)));
  Add(&lines, kTitleAgainAt + 80, "SYSRQ");
  lines.push_back(std::to_string(kSecondGameAt) + " mouse left down");
  lines.push_back(std::to_string(kSecondGameAt + 1) + " mouse left up");
  // On the first page: a picture, the system menu and a picture of it; its fifth row (return
  // to title), answered yes.
  Add(&lines, kSystemMenuAt, "SYSRQ");
  Add(&lines, kSystemMenuAt + 2, "F6");
  Add(&lines, kSystemMenuAt + 20, "SYSRQ");
  for (int n = 0; n < 4; ++n) Add(&lines, kSystemMenuAt + 26 + 6 * n, "DOWN");
  Add(&lines, kSystemMenuAt + 52, "RETURN");
  Add(&lines, kSystemMenuAt + 62, "RETURN");
  std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::atol(a.c_str()) < std::atol(b.c_str());
  });
  return lines;
}

using Picture = RunPicture;
int Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
int Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
int Blue(std::uint32_t p) { return p & 0xFF; }
int Sum(std::uint32_t p) { return Red(p) + Green(p) + Blue(p); }

TEST(WholeRoadRun, TheRoadHoldsFromTheTitleToTheStaffRollAndBackToTheTitle) {
  ScratchFolder scratch;
  GameRun run = DemoRun(scratch.path() / "player", "\"CaptureFormat\"=dword:00000003\n");
  run.through_title = true;
  std::filesystem::create_directories(run.home);
  const auto input = run.home / "road.txt";
  {
    std::ofstream out(input);
    for (const std::string& line : RoadInput()) out << line << "\n";
  }
  const auto last = run.home / "last.png";
  // The whole road is long for one run: it may take longer than the shorter runs' limit.
  const int status = std::system((GameRun::TimeLimit(900) + run.Command("--frames " + std::to_string(kFrames) +
                                                                        " --input " + input.string() +
                                                                        " --capture " + last.string()))
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Report();
  const std::string log = run.Log();

  EXPECT_EQ(FirstMissing(log, {
                                  // the title and a new game
                                  "title: main\r\n", "title: select\t1\r\n", "title: left\t1\r\n",
                                  // the opening and its field scenes
                                  "start: page 1 read\r\n", "start: page 3 read\r\n", "start: link\t1\r\n",
                                  "field: left\t1\t", "field: model left\t1\t",
                                  // the first battle, left by escape; the second, won
                                  "battle: run\ttrue\r\n", "battle: over\t0\r\n", "start: page 4 read\r\n",
                                  "battle: second run\ttrue\r\n", "battle: second over\t1\t",
                                  "start: page 5 read\r\n",
                                  // the cave: both floors, its battle and the way out
                                  "cave: floor\tcave1\ttrue\tfalse\r\n", "cave: box opened\t20\r\n",
                                  "cave: switch\ttrue\r\n", "cave: fell\r\n", "cave: floor\tcave2\ttrue\tfalse\r\n",
                                  "cave: encounter\t14\r\n", "battle: cave over\t1\r\n",
                                  // the detour by the tablet: the swamp, the tablet's camera and page,
                                  // the warp beside the way out
                                  "cave: swamp\ttrue\t", "cave: tablet camera\t", "cave: tablet read\r\n",
                                  "cave: warp\r\n", "cave: floor\tcave2\ttrue\tfalse\r\n", "cave: leader\t3\t2\t",
                                  "cave: leave?\t0\r\n", "cave: left\r\n",
                                  // the street: the shop's potion, the square left by Escape
                                  "market: gate\t", "market: street\t", "market: shop\ttrue\r\n",
                                  "party: item\t0x05000001\t", "market: shop left\t", "market: street\t",
                                  "town: command\ttrue\r\n", "town: left the square\r\n", "market: street\t",
                                  // the quick save and its load, back on the street
                                  "ExecuteSlotCommand: save 40400: 0\r\n", "ExecuteSlotCommand: load 40200: 0\r\n",
                                  "market: street\t",
                                  // the road's end: the staff roll, the title
                                  "market: departure\r\n", "title: staff roll\ttrue\r\n", "staffroll: end\r\n",
                                  "title: staff roll over\r\n", "start: top\r\n", "title: main\r\n",
                                  // the gallery's viewer
                                  "title: select\t4\r\n", "title: _mecall\t0\r\n", "gallery: bg01 show\r\n",
                                  "title: back from the picture\r\n",
                                  // a new game left through the system menu
                                  "title: select\t1\r\n", "title: left\t1\r\n", "system menu: opened",
                                  "system menu: item 5", "ReturnToTitle: restarting", "start: restart\r\n",
                                  "start: top\r\n", "title: main\r\n"}),
            "")
      << run.Report(120);
  // The load stood on the street: no cave after it, and the shop's potion was used once.
  const std::size_t loaded = log.find("ExecuteSlotCommand: load 40200: 0");
  ASSERT_NE(loaded, std::string::npos);
  EXPECT_EQ(log.find("cave:", loaded), std::string::npos) << log.substr(loaded);
  EXPECT_NE(log.find("market: street\t", loaded), std::string::npos) << log.substr(loaded);
  // Every sound cue the road plays is there, the party's battle calls too: no cue is logged as missing.
  for (const char* fault : {"error", "SCRIPT", "dunUnit: no record", "sound: the cue "})
    EXPECT_EQ(log.find(fault), std::string::npos) << fault << run.Report(60);
  // The programs of the states the road draws: a scene keeps those it draws while it stays on
  // top, and one coming back (the title after the staff roll, a battle after the cave's walk)
  // finds those of its first picture and gets the others it drew before built again early in
  // its first picture. Only a state drawn again in a later stay of its scene, past that
  // scene's first picture, is built in the middle of a scene (two on this road).
  const std::string programs = "programs: ";
  const std::size_t line = log.find(programs);
  ASSERT_NE(line, std::string::npos) << run.Report(20);
  unsigned long long built = 0, again = 0, in_scene = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + line + programs.size(),
                        "%llu built, %llu let go when idle and built again, %llu of those in the middle of a scene",
                        &built, &again, &in_scene),
            3)
      << log.substr(line, 120);
  EXPECT_GT(built, 50u);
  EXPECT_LE(in_scene, 3u) << log.substr(line, 120);
  // At the scene changes the new scene's pictures, screen copies and depth buffers take the
  // storage of those the old scene let go of, instead of the driver making (and clearing)
  // storage anew for each.
  const std::string storage = "storage: ";
  const std::size_t storage_line = log.find(storage);
  ASSERT_NE(storage_line, std::string::npos) << run.Report(20);
  unsigned long long made = 0, reused = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + storage_line + storage.size(),
                        "%llu textures and depth buffers made, %llu took the storage of one let go of lately", &made,
                        &reused),
            2)
      << log.substr(storage_line, 120);
  EXPECT_GT(reused, made / 2) << log.substr(storage_line, 120);

  // In the road's three battles the camera shows the target of every effect launched.
  int launched = 0;
  const std::vector<std::string> unseen = EffectsOutOfView(log, &launched);
  EXPECT_GT(launched, 10);
  EXPECT_TRUE(unseen.empty()) << JoinedLines(unseen);

  // The pictures: the title as it opened, the cave's low view by the tablet, the staff roll,
  // the title after the gallery with the pointer on the first button, the opening's first
  // page, the system menu over it.
  const std::vector<Picture> shots = ScreenshotPictures(run);
  ASSERT_EQ(shots.size(), 6u);
  const Picture &opened = shots[0], &cave = shots[1], &roll = shots[2], &title = shots[3], &page = shots[4],
                &menu = shots[5];
  for (const Picture* p : {&opened, &cave, &roll, &title, &page, &menu}) {
    ASSERT_EQ(p->w, 1024);
    ASSERT_EQ(p->h, 576);
  }
  // The roll's white lines rise over its black screen.
  int roll_black = 0, roll_white = 0;
  for (std::uint32_t p : roll.pixels) {
    roll_black += (p & 0xFFFFFFu) == 0;
    roll_white += Red(p) > 200 && Green(p) > 200 && Blue(p) > 200;
  }
  EXPECT_GT(roll_black, 1024 * 576 * 8 / 10);
  EXPECT_GT(roll_white, 1500) << "no credits on the screen";
  // In the cave the rock wall between the low camera and the leader hides him, and his coat
  // shows through it.
  EXPECT_TRUE(LeaderCoatBlendedWithTheRock(cave));
  // Back from the gallery only the button under the pointer is lit: the first is lighter than
  // as the title opened, every other button (the gallery's among them) as it was.
  const int x = kButtonLeft + 28;
  const std::uint32_t normal = opened.At(x, kButtonTop + 10), lit = title.At(x, kButtonTop + 10);
  EXPECT_GT(Red(lit), Red(normal) + 30) << std::hex << lit << " " << normal;
  for (int button = 2; button <= 6; ++button) {
    const int y = kButtonTop + kButtonStep * (button - 1) + 10;
    EXPECT_EQ(title.At(x, y), opened.At(x, y)) << "button " << button;
  }

  // The system menu's backdrop is the page in place, darkened: outside the menu's box, each
  // pixel is the page's pixel scaled by one factor below 1 (the page's lower part, its
  // message window, included), not the page stretched.
  constexpr int kMenuLeft = 415, kMenuTop = 209, kMenuRight = 610, kMenuBottom = 368;
  long page_sum = 0, menu_sum = 0;
  std::vector<std::pair<int, int>> outside;
  for (int y = 0; y < 576; y += 3)
    for (int x2 = 0; x2 < 1024; x2 += 3)
      if (x2 < kMenuLeft - 20 || x2 >= kMenuRight + 20 || y < kMenuTop - 20 || y >= kMenuBottom + 20) {
        outside.push_back({x2, y});
        page_sum += Sum(page.At(x2, y));
        menu_sum += Sum(menu.At(x2, y));
      }
  ASSERT_GT(page_sum, 0);
  const double factor = static_cast<double>(menu_sum) / static_cast<double>(page_sum);
  EXPECT_GT(factor, 0.2);
  EXPECT_LT(factor, 0.9);
  int off = 0;
  for (const auto& [px, py] : outside) {
    const std::uint32_t p = page.At(px, py), m = menu.At(px, py);
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>(((m >> shift) & 0xFF) - factor * ((p >> shift) & 0xFF))) > 24) {
        ++off;
        break;
      }
  }
  // (The fireflies behind the page move on in the two frames between the pictures.)
  EXPECT_LT(off * 20, static_cast<int>(outside.size())) << off << " of " << outside.size() << ", factor " << factor;
  // The message window's text (bright on the page) stays brighter than its ground under the menu.
  int text = 0, ground = 0;
  long text_sum = 0, ground_sum = 0;
  for (int y = 440; y < 560; ++y)
    for (int x2 = 100; x2 < 920; ++x2) {
      const int p = Sum(page.At(x2, y));
      if (p > 600) {
        ++text;
        text_sum += Sum(menu.At(x2, y));
      } else if (p < 300) {
        ++ground;
        ground_sum += Sum(menu.At(x2, y));
      }
    }
  ASSERT_GT(text, 200);
  ASSERT_GT(ground, 200);
  EXPECT_GT(text_sum / text, ground_sum / ground + 100);

  // The run ends on the title again.
  Picture end;
  ASSERT_TRUE(platform::ReadPngFile(last.string(), &end.w, &end.h, &end.pixels));
  EXPECT_EQ(end.At(x, kButtonTop + kButtonStep * 3 + 10), opened.At(x, kButtonTop + kButtonStep * 3 + 10));
}

// The build plays this road (its input in a file of the source tree) to make the journal of
// draw states a player's first run draws ahead from: the file holds the road as this test
// plays it, and the frames it lasts. VOSTREL_UPDATE_GOLDEN=1 writes it anew.
TEST(WholeRoadRun, TheBuildPlaysThisRoadForTheFirstRunsJournalOfDrawStates) {
  std::string text =
      "# The demo's whole road, as its whole-road run test plays it (the test checks that this file\n"
      "# holds its input): the build plays it to make the journal of draw states that a player's\n"
      "# first run draws ahead from. Written by the test with VOSTREL_UPDATE_GOLDEN=1.\n"
      "# frames " + std::to_string(kFrames) + "\n";
  for (const std::string& line : RoadInput()) text += line + "\n";
  const std::string path = std::string(VOSTREL_SOURCE_DIR) + "/cmake/demo_road_input.txt";
  if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') std::ofstream(path) << text;
  EXPECT_EQ(ScratchFolder::Read(path), text) << path << " is not the road this test plays (VOSTREL_UPDATE_GOLDEN=1 writes it)";
}

}  // namespace whole_road_run
