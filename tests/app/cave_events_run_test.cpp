// The real program on the second floor of the demo's trial cave, after its monsters: the party
// wades through the poison swamp (every later step hurts and flashes), rides the moving floor
// east to the old tablet, whose reading moves the camera over to the warp while the ground
// shakes and a dust haze closes in, and steps onto the warp, which brings it back beside the
// way out, grown from a line. On its way back the camera sinks low behind the party, where the
// rock wall south of the leader stands between them: the leader, a sprite, shows through the
// wall. The floor map opens by typing "map" and the menu key, without any developer setting.
// Three runs side by side: one stops with the party before the tablet (the map open), one in
// the middle of the camera's move, one walks on through the warp (PrintScreen in the low view).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cave_leader_view.h"
#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"

namespace cave_events_run {

// The party of the battles with zod and Clare, on the second floor's landing after the
// floor's battle was won (no more monsters wait; the floor's name was shown on the way).
constexpr const char* kSecondFloorStart = R"(define_labels("start", { top = function()
    print("probe: second floor")
    local party = user_data()
    for _, id in ipairs({1, 2, 10, 20}) do party:set_exist_player(id, true) end
    DUN_Init()
    SetVar("CaveFloor", 2)
    SetVar("CavePoint", 1)
    SetVar("CaveResume", 0)
    SetVar("CaveFought", 1)
    SetVar("CaveNamed", 2)
    exec("cave", "explore")
  end })
)";

// From the landing (1, 1): down to (1, 2), down onto the swamp (1, 3), down to (1, 4) (a
// poisoned step), right onto the moving floor, which carries the party to (4, 4) by frame
// 290; "map" and the menu key open the floor map.
constexpr const char* kToTheTablet =
    "40 key DOWN down\n41 key DOWN up\n80 key DOWN down\n81 key DOWN up\n"
    "140 key DOWN down\n141 key DOWN up\n200 key RIGHT down\n201 key RIGHT up\n"
    "290 key M down\n291 key M up\n293 key A down\n294 key A up\n296 key P down\n297 key P up\n"
    "300 key APPS down\n301 key APPS up\n";
// Up faces the tablet at 330: the camera glides for 1.2 s, holds 1.2 s, sinks low behind the
// party in 0.8 s and holds 0.5 s (PrintScreen there), and comes back in 1 s.
constexpr const char* kReadTheTablet = "330 key UP down\n331 key UP up\n";
constexpr const char* kLowView = "545 key SYSRQ down\n546 key SYSRQ up\n";
// Return reads the tablet's page; right steps onto the warp at (5, 4).
constexpr const char* kThroughTheWarp = "680 key RETURN down\n681 key RETURN up\n730 key RIGHT down\n731 key RIGHT up\n";

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  int r(int x, int y) const { return (pixels[static_cast<std::size_t>(y) * w + x] >> 16) & 0xFF; }
  int g(int x, int y) const { return (pixels[static_cast<std::size_t>(y) * w + x] >> 8) & 0xFF; }
  int b(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFF; }
  bool InMapCorner(int x, int y) const { return x >= w - 96 && y >= h - 64; }
};

// The warp's glowing disc (cyan; greyer in the haze): its pixels' count and mean column.
void WarpDisc(const Picture& p, int* count, double* column) {
  long sum = 0;
  *count = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (!p.InMapCorner(x, y) && p.g(x, y) > p.r(x, y) + 40 && p.b(x, y) > p.r(x, y) + 60 && p.b(x, y) > 150) {
        ++*count;
        sum += x;
      }
  *column = *count ? static_cast<double>(sum) / *count : -1;
}

// The floor map's open cells: pure blue blocks in the bottom-right corner.
int MapBlue(const Picture& p) {
  int n = 0;
  for (int y = p.h - 64; y < p.h; ++y)
    for (int x = p.w - 96; x < p.w; ++x) n += p.b(x, y) > 240 && p.r(x, y) < 64 && p.g(x, y) < 64;
  return n;
}

// The mean red and blue of the whole picture.
void MeanRedBlue(const Picture& p, double* red, double* blue) {
  double r = 0, b = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) r += p.r(x, y), b += p.b(x, y);
  *red = r / (p.w * p.h);
  *blue = b / (p.w * p.h);
}

TEST(CaveEventsRun, SwampMovingFloorTabletCameraWarpAndTheFloorMap) {
  ScratchFolder scratch;
  const GameRun before{scratch.path() / "before"}, during{scratch.path() / "during"}, through{scratch.path() / "through"};
  through.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // PrintScreen in PNG
  const auto game = MakeProbeGame(scratch.path() / "game", kSecondFloorStart);
  const auto input = [&](const char* name, const std::string& text) {
    const auto path = scratch.path() / name;
    std::ofstream(path) << text;
    return path.string();
  };
  const auto before_png = scratch.path() / "before.png", during_png = scratch.path() / "during.png";
  RunAll({{before, game + " --frames 320 --input " + input("before.txt", kToTheTablet) + " --capture " +
                       before_png.string()},
          {during, game + " --frames 420 --input " + input("during.txt", std::string(kToTheTablet) + kReadTheTablet) +
                       " --capture " + during_png.string()},
          {through, game + " --frames 880 --input " +
                        input("through.txt", std::string(kToTheTablet) + kReadTheTablet + kLowView + kThroughTheWarp)}});
  ASSERT_EQ(before.Status(), 0) << before.Report();
  ASSERT_EQ(during.Status(), 0) << during.Report();
  ASSERT_EQ(through.Status(), 0) << through.Report();

  const std::string log = through.Log();
  EXPECT_EQ(FirstMissing(log, {"cave: floor\tcave2\ttrue\tfalse\r\n", "cave: leader\t1\t1\t",
                               "cave: result\t1\t0x20000005\t3\r\n", "cave: swamp\ttrue\t",
                               "cave: result\t1\t0x20000006\t5\r\n", "cave: tablet\t", "cave: tablet camera\t",
                               "cave: tablet read\r\n", "cave: result\t1\t0x20000075\t-6\r\n", "cave: warp\r\n",
                               "cave: floor\tcave2\ttrue\tfalse\r\n", "cave: leader\t3\t2\t"}),
            "")
      << log;
  // The poisoned steps after the swamp hurt zod (the swamp's own step does not).
  const std::size_t swamp = log.find("cave: swamp\ttrue\t"), tablet = log.find("cave: tablet\t");
  ASSERT_NE(swamp, std::string::npos);
  ASSERT_NE(tablet, std::string::npos);
  EXPECT_LT(std::stoi(log.substr(tablet + 13)), std::stoi(log.substr(swamp + 16))) << log;
  // The camera's glide, hold and return took the queue about 3.4 s, and the script waited it out.
  const std::size_t camera = log.find("cave: tablet camera\t");
  ASSERT_NE(camera, std::string::npos);
  EXPECT_GT(std::stoi(log.substr(camera + 20)), 150) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("does not play"), std::string::npos) << log;  // the poison step's cue is there

  Picture first, second;
  ASSERT_TRUE(platform::ReadPngFile(before_png.string(), &first.w, &first.h, &first.pixels));
  ASSERT_TRUE(platform::ReadPngFile(during_png.string(), &second.w, &second.h, &second.pixels));
  // Before the tablet the camera follows the leader at the middle; the warp lies a cell to the
  // right. In the middle of the move the camera looks at the warp from nearer: the disc is
  // bigger and at the middle.
  int before_count = 0, during_count = 0;
  double before_column = 0, during_column = 0;
  WarpDisc(first, &before_count, &before_column);
  WarpDisc(second, &during_count, &during_column);
  EXPECT_GT(before_count, 1000);
  EXPECT_GT(before_column, first.w / 2 + 60);
  EXPECT_GT(during_count, before_count * 3 / 2);
  EXPECT_NEAR(during_column, second.w / 2, 60);
  // The dust haze: the cave's dark blue-grey turns brown.
  double red = 0, blue = 0;
  MeanRedBlue(first, &red, &blue);
  EXPECT_LT(red, blue);
  MeanRedBlue(second, &red, &blue);
  EXPECT_GT(red, blue + 8);
  // The floor map in the corner while the party walks; none while the tablet's script runs.
  EXPECT_GT(MapBlue(first), 200);
  EXPECT_EQ(MapBlue(second), 0);
  // Under the tablet's script the cave is cleared once a frame: its field clears the whole
  // back buffer in the cave's colour, so the scenario's pictures do not clear it before (one
  // screen and the window's margin, where the two clears were two screens).
  const std::string during_log = during.Log(), cleared = "draws: the last picture presented cleared ";
  const std::size_t cleared_at = during_log.find(cleared);
  ASSERT_NE(cleared_at, std::string::npos) << during_log;
  EXPECT_GE(std::atol(during_log.c_str() + cleared_at + cleared.size()), 1024L * 576);
  EXPECT_LT(std::atol(during_log.c_str() + cleared_at + cleared.size()), 1024L * 576 * 11 / 10)
      << during_log.substr(cleared_at, 60);

  // The low view: the wall hides the leader, whose red coat shows through it blended half
  // with the rock.
  const std::vector<std::filesystem::path> low = Screenshots(through);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_TRUE(LeaderCoatBlendedWithTheRock(ReadRunPicture(low[0])));
}

}  // namespace cave_events_run
