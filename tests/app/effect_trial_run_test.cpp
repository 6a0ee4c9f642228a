// The developer's test mode in the demo's field scene ("testmode", then a typed number and
// Enter) launches effects that no demo skill uses yet: the cut-in, whose speed-line bands and
// picture show in a capture taken while it crosses the screen, and the wind, fire, ice,
// glaciation and healing spells, each of which reaches the effect library and finds its
// pictures and cues among the demo's files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

GameRun DeveloperRun(const std::filesystem::path& home, const std::string& more_settings = "") {
  return DemoRun(home, "\"DeveloperOverlay\"=dword:00000001\n" + more_settings);
}

// Test mode on from frame 150 (the scene opened at 142), then each number and Enter, four
// frames apart; `*frame` ends past the last Enter.
std::filesystem::path WriteLaunches(const std::filesystem::path& path, const std::vector<std::string>& numbers,
                                    int* frame) {
  std::vector<std::string> lines;
  *frame = 150;
  TypeKeys(&lines, frame, "testmode");
  for (const std::string& number : numbers) {
    TypeKeys(&lines, frame, number + "\n");
    *frame += 4;
  }
  return WriteOpeningInScene(path, lines);
}

// The log from the first launch on names no stand-in and no missing file.
void ExpectEveryLaunchServed(const GameRun& run, const std::vector<std::string>& numbers) {
  const std::string log = run.Log();
  const auto first = log.find("EffTest: effect ");
  ASSERT_NE(first, std::string::npos) << run.Report();
  for (const std::string& number : numbers) {
    EXPECT_NE(log.find("EffTest: effect " + number + "\r\n"), std::string::npos) << number << run.Report();
    EXPECT_EQ(log.find("MakeEffect" + number + " is not built yet"), std::string::npos) << number;
  }
  const auto missing = log.find(" is not found", first);
  EXPECT_EQ(missing, std::string::npos) << log.substr(log.rfind('\n', missing) + 1, 200);
  EXPECT_EQ(log.find("is not built yet", first), std::string::npos) << run.Report();
}

TEST(EffectTrialRun, TheCutInCrossesTheCapturedFieldWithItsSpeedLines) {
  ScratchFolder scratch;
  // The same road twice: one run launches the cut-in, the other types a number that launches
  // nothing. Half a second after Enter the picture has slid in and drifts at the middle.
  const GameRun cut = DeveloperRun(scratch.path() / "cut");
  const GameRun plain = DeveloperRun(scratch.path() / "plain");
  int frame = 0;
  const auto cut_input = WriteLaunches(scratch.path() / "cut.txt", {"2508"}, &frame);
  const auto plain_input = WriteLaunches(scratch.path() / "plain.txt", {"0000"}, &frame);
  const int enter = frame - 6;  // the Return of the number went down here
  const auto cut_png = scratch.path() / "cut.png", plain_png = scratch.path() / "plain.png";
  const std::string frames = "--frames " + std::to_string(enter + 30);
  RunAll({{cut, frames + " --input " + cut_input.string() + " --capture " + cut_png.string()},
          {plain, frames + " --input " + plain_input.string() + " --capture " + plain_png.string()}});
  ASSERT_EQ(cut.Status(), 0) << cut.Report();
  ASSERT_EQ(plain.Status(), 0) << plain.Report();
  ExpectEveryLaunchServed(cut, {"2508"});
  EXPECT_EQ(plain.Log().find("EffTest: effect"), std::string::npos) << plain.Report();

  int w = 0, h = 0, pw = 0, ph = 0;
  std::vector<std::uint32_t> with, without;
  ASSERT_TRUE(platform::ReadPngFile(cut_png.string(), &w, &h, &with));
  ASSERT_TRUE(platform::ReadPngFile(plain_png.string(), &pw, &ph, &without));
  ASSERT_EQ(w, pw);
  ASSERT_EQ(h, ph);
  // The bands are added to the scene over the whole screen: the corners, far from the
  // picture, turn brighter in every channel along their lines.
  auto brighter = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        bool all = true;
        for (int shift : {16, 8, 0})
          all = all && static_cast<int>((with[i] >> shift) & 0xFF) >= static_cast<int>((without[i] >> shift) & 0xFF) + 24;
        n += all;
      }
    return n;
  };
  const int cw = w / 8, ch = h / 8;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - cw, 0}, std::pair{0, h - ch}, std::pair{w - cw, h - ch}}) {
    SCOPED_TRACE(testing::Message() << "corner " << x << "," << y);
    EXPECT_GT(brighter(x, y, x + cw, y + ch), cw * ch / 20);
  }
  // The picture covers a good part of the middle.
  int changed = 0;
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      changed += (with[i] & 0xFFFFFF) != (without[i] & 0xFFFFFF);
    }
  EXPECT_GT(changed, w * h / 8);
}

TEST(EffectTrialRun, TheWindFireIceAndHealingSpellsReachTheLibrary) {
  const std::vector<std::string> wind_and_fire = {
      "1300",  "1301",  "1302",  "13717", "13743", "13766", "13716", "13765", "13812", "13816", "13734", "13813", "13782",
      "13730", "13731", "13732", "13733", "13735", "13736", "13737", "13738", "13739", "13740", "13741", "13742"};
  const std::vector<std::string> ice_and_heal = {"13719", "13769", "13773", "13720", "1200", "1201", "1202", "13770",
                                                 "13721", "13771", "2000",  "2001",  "507",  "508",  "30010"};
  ScratchFolder scratch;
  // Only the logs are read.
  const GameRun hot = DeveloperRun(scratch.path() / "hot", kFieldPassesOff);
  const GameRun cold = DeveloperRun(scratch.path() / "cold", kFieldPassesOff);
  int hot_end = 0, cold_end = 0;
  const auto hot_input = WriteLaunches(scratch.path() / "hot.txt", wind_and_fire, &hot_end);
  const auto cold_input = WriteLaunches(scratch.path() / "cold.txt", ice_and_heal, &cold_end);
  // A second after the last launch, while the last effects still run.
  RunAll({{hot, "--frames " + std::to_string(hot_end + 60) + " --input " + hot_input.string()},
          {cold, "--frames " + std::to_string(cold_end + 60) + " --input " + cold_input.string()}});
  ASSERT_EQ(hot.Status(), 0) << hot.Report();
  ASSERT_EQ(cold.Status(), 0) << cold.Report();
  {
    SCOPED_TRACE("wind and fire");
    ExpectEveryLaunchServed(hot, wind_and_fire);
  }
  {
    SCOPED_TRACE("ice, glaciation and healing");
    ExpectEveryLaunchServed(cold, ice_and_heal);
  }
}

}  // namespace
