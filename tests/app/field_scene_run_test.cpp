// The demo's field scenes after the opening: the effect test process opens on the demo's
// field with the walker, whose scene directions (and the camera's) play while the process is
// on top; a right click without movement leaves it ("Result" 1), and the model scene and then
// the first battle follow. A run that stops inside a scene captures the field. With the
// developer setting, the walker scene's test mode launches effects by typed number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "effect_trial.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

GameRun MakeRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  return run;
}

TEST(FieldSceneRun, TheWalkerRunsInOnTheFieldAndARightClickLeavesForTheBattle) {
  ScratchFolder scratch;
  const GameRun shown = MakeRun(scratch.path() / "shown");
  const GameRun left = MakeRun(scratch.path() / "left");
  const GameRun dragged = MakeRun(scratch.path() / "dragged");
  const auto capture = scratch.path() / "field.png";
  // Stopping in the scene, 90 frames after it opened: the walker's run has ended.
  const auto shown_input = WriteOpeningInScene(scratch.path() / "shown.txt", {});
  // The right click of the demo's road, then the model scene's.
  const auto left_input = WriteOpeningInScene(
      scratch.path() / "left.txt",
      {"150 mouse right down", "151 mouse right up", "152 mouse right down", "153 mouse right up"});
  // A right drag of 40 pixels does not leave; the click after it does.
  const auto dragged_input = WriteOpeningInScene(
      scratch.path() / "dragged.txt",
      {"150 mouse right down", "152 mouse move 40 0", "154 mouse right up", "160 mouse right down", "161 mouse right up"});
  RunAll({{shown, "--frames 231 --input " + shown_input.string() + " --capture " + capture.string()},
          {left, "--frames 162 --input " + left_input.string()},
          {dragged, "--frames 170 --input " + dragged_input.string()}});
  ASSERT_EQ(shown.Status(), 0) << shown.Report();
  ASSERT_EQ(left.Status(), 0) << left.Report();
  ASSERT_EQ(dragged.Status(), 0) << dragged.Report();

  const std::string shown_log = shown.Log();
  EXPECT_NE(shown_log.find("field: walker\t-40\t4\r\n"), std::string::npos) << shown.Report();
  EXPECT_NE(shown_log.find("field: begin\ttrue\r\n"), std::string::npos) << shown.Report();
  EXPECT_EQ(shown_log.find("field: left"), std::string::npos) << shown.Report();
  EXPECT_EQ(shown_log.find("error: is not 3d-data"), std::string::npos) << shown.Report();

  // Left nine frames in: "Result" is 1 and the walker is on its way from x = -40.
  const std::string left_log = left.Log();
  const auto at = left_log.find("EffTest: left\r\n");
  ASSERT_NE(at, std::string::npos) << left.Report();
  const auto line = left_log.find("field: left\t1\t", at);
  ASSERT_NE(line, std::string::npos) << left.Report();
  const double x = std::stod(left_log.substr(line + 14));
  EXPECT_GT(x, -40.0);
  EXPECT_LT(x, 0.0);
  EXPECT_NE(left_log.find("battle: party", at), std::string::npos) << left.Report();

  // The drag did not leave; the click did, once.
  const std::string dragged_log = dragged.Log();
  const auto first = dragged_log.find("EffTest: left\r\n");
  ASSERT_NE(first, std::string::npos) << dragged.Report();
  EXPECT_EQ(dragged_log.find("EffTest: left\r\n", first + 1), std::string::npos) << dragged.Report();

  // The capture shows the tower's field: its grass fills the lower half, under the evening
  // sky of its background picture (tower01_bg.png, deep blue at the top), and the walker, a
  // figure in a red coat, stands at the middle.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  int grass = 0, sky = 0, coat = 0, coat_in_middle = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (y >= h / 2) grass += g > r + 8 && g > b + 8 && g > 0x50;
      if (y < h / 4) sky += b > r + 60 && b > 0x70 && g < b;
      const bool red = r > 0x90 && r > 3 * g && r > 3 * b;
      coat += red;
      coat_in_middle += red && x >= w * 3 / 8 && x < w * 5 / 8;
    }
  EXPECT_GT(grass, w * h / 8);
  EXPECT_GT(sky, w * h / 16);
  EXPECT_GT(coat, 400);
  EXPECT_GT(coat_in_middle, coat * 9 / 10);
}

// The second field scene: the apprentice's model on the same field, run in from the right by
// its scene direction while the camera turns and closes in, then followed by the camera. A
// run that stays in it captures the model standing at the middle; on the demo's road its
// right click leaves it as soon as it is on top, and the battle follows.
TEST(FieldSceneRun, TheModelSceneFollowsTheWalkersAndItsRightClickLeavesForTheBattle) {
  ScratchFolder scratch;
  const GameRun shown = MakeRun(scratch.path() / "shown");
  const GameRun road = MakeRun(scratch.path() / "road");
  const auto capture = scratch.path() / "model.png";
  const auto shown_input = WriteOpeningInModelScene(scratch.path() / "shown.txt", {});
  const auto road_input = WriteOpeningUntil(scratch.path() / "road.txt", 1000, {});
  RunAll({{shown, "--frames " + std::to_string(kModelSceneFrame + 90) + " --input " + shown_input.string() +
                      " --capture " + capture.string()},
          {road, "--frames " + std::to_string(kModelSceneFrame + 40) + " --input " + road_input.string()}});
  ASSERT_EQ(shown.Status(), 0) << shown.Report();
  ASSERT_EQ(road.Status(), 0) << road.Report();

  // The model was loaded as the character (no sprite file has its name), facing left, with
  // its run of two thirds of a second; the scene stays on top.
  const std::string shown_log = shown.Log();
  const auto walker_left = shown_log.find("field: left\t1\t");
  ASSERT_NE(walker_left, std::string::npos) << shown.Report();
  EXPECT_NE(shown_log.find("field: model\t40\t6\t0.666", walker_left), std::string::npos) << shown.Report();
  EXPECT_NE(shown_log.find("field: model begin\ttrue\r\n", walker_left), std::string::npos) << shown.Report();
  EXPECT_EQ(shown_log.find("field: model left"), std::string::npos) << shown.Report();
  EXPECT_EQ(shown_log.find("error: is not 3d-data"), std::string::npos) << shown.Report();

  // On the road both scenes are left by their right clicks; the model had only begun its run.
  const std::string road_log = road.Log();
  const auto first = road_log.find("EffTest: left\r\n");
  ASSERT_NE(first, std::string::npos) << road.Report();
  const auto second = road_log.find("EffTest: left\r\n", first + 1);
  ASSERT_NE(second, std::string::npos) << road.Report();
  const auto line = road_log.find("field: model left\t1\t", second);
  ASSERT_NE(line, std::string::npos) << road.Report();
  const double x = std::stod(road_log.substr(line + 20));
  EXPECT_GT(x, 4.0);
  EXPECT_LE(x, 40.0);
  EXPECT_NE(road_log.find("battle: party", line), std::string::npos) << road.Report();

  // The capture shows the model in its red coat where it stands, at the middle of the screen,
  // over the field's grass.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  int coat = 0, coat_in_middle = 0, grass = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const bool red = r > 0x40 && r > 2 * g && r > 2 * b;
      coat += red;
      coat_in_middle += red && x >= w * 3 / 8 && x < w * 5 / 8;
      if (y >= h / 2) grass += g > r + 8 && g > b + 8 && g > 0x50;
    }
  EXPECT_GT(coat, 200);
  EXPECT_GT(coat_in_middle, coat * 9 / 10);
  EXPECT_GT(grass, w * h / 16);
}

// A press that leaves the walker's scene leaves only that one: the model scene that the script
// opens in the same frame does not take the same press as its own (nor a release, nor a key still
// held), and stays on top. Escape pressed for one frame and held for seven, a right click with
// the pointer in the window's corner (where the new scene's unset leave position lies) and the
// pad's third button.
TEST(FieldSceneRun, OnePressLeavesOneSceneAndTheModelSceneIsSeen) {
  struct Case {
    const char* name;
    std::vector<std::string> input;
  };
  const std::vector<Case> cases = {
      {"escape", {"150 key ESCAPE down", "151 key ESCAPE up"}},
      {"escape_held", {"150 key ESCAPE down", "157 key ESCAPE up"}},
      {"right_click", {"148 mouse move -2000 -2000", "150 mouse right down", "151 mouse right up"}},
      {"pad", {"150 pad button 2 down", "151 pad button 2 up"}},
  };
  ScratchFolder scratch;
  std::vector<GameRun> runs;
  std::vector<std::pair<GameRun, std::string>> all;
  for (const Case& c : cases) {
    runs.push_back(DemoRun(scratch.path() / c.name, kFieldPassesOff));
    const auto input = WriteOpeningInScene(scratch.path() / (std::string(c.name) + ".txt"), c.input);
    all.push_back({runs.back(), "--frames 165 --input " + input.string()});
  }
  RunAll(all);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GameRun& run = runs[i];
    ASSERT_EQ(run.Status(), 0) << cases[i].name << run.Report();
    const std::string log = run.Log();
    const auto left = log.find("field: left\t1\t");
    ASSERT_NE(left, std::string::npos) << cases[i].name << run.Report();
    EXPECT_NE(log.find("field: model begin\ttrue\r\n", left), std::string::npos) << cases[i].name << run.Report();
    EXPECT_EQ(log.find("field: model left"), std::string::npos) << cases[i].name << run.Report();
    const auto first = log.find("EffTest: left\r\n");
    EXPECT_EQ(log.find("EffTest: left\r\n", first + 1), std::string::npos) << cases[i].name << run.Report();
  }
}

// The tower's field draws through the field renderer's extra passes: its environment file
// names a background picture, glare and the shadow map (and the sky for reflections), and the
// field's material extension file gives the grass a normal map, the pond the water that
// mirrors the sky and the standing stones the see-through fade. Captured in the model scene: the glare brightens the background's evening
// blue above the picture's own colour (40, 60, 120 at the top left), and the apprentice and
// the stones throw shadows: grass far darker than the lit grass, under the apprentice among
// other places. Shift+1 there plays the model's first attack ("ATTACK0_%d", which a model
// plays as "ATTACK0_1") without a failed animation.
TEST(FieldSceneRun, TheTowerFieldDrawsItsPictureGlareAndShadowsAndTheModelAttacks) {
  ScratchFolder scratch;
  const GameRun run = MakeRun(scratch.path() / "home");
  const auto capture = scratch.path() / "tower.png";
  const auto input = WriteOpeningInModelScene(
      scratch.path() / "tower.txt",
      {"200 key LSHIFT down", "202 key 1 down", "204 key 1 up", "206 key LSHIFT up"});
  ASSERT_EQ(run.Run("--frames " + std::to_string(kModelSceneFrame + 90) + " --input " + input.string() +
                    " --capture " + capture.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("field: model begin\ttrue\r\n"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("SetAnimation"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("error"), std::string::npos) << run.Report();

  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  auto channel = [&](int x, int y, int shift) { return (pixels[static_cast<std::size_t>(y) * w + x] >> shift) & 0xFF; };
  // Glare over the background picture.
  EXPECT_GT(channel(20, 20, 0), 120 + 12);
  EXPECT_GT(channel(20, 20, 8), 60 + 8);
  EXPECT_GT(channel(20, 20, 0), channel(20, 20, 16) + 60);
  // Shadows: grass below 55 % of the lit grass's median brightness.
  std::vector<int> grass;
  for (int y = h / 3; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = channel(x, y, 16), g = channel(x, y, 8), b = channel(x, y, 0);
      if (g > r + 8 && g > b + 8) grass.push_back(r + g + b);
    }
  ASSERT_GT(grass.size(), static_cast<std::size_t>(w * h / 4));
  std::vector<int> sorted = grass;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const int lit = sorted[sorted.size() / 2];
  int shadow = 0, shadow_under_apprentice = 0;
  for (int y = h / 3; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = channel(x, y, 16), g = channel(x, y, 8), b = channel(x, y, 0);
      if (!(g > r + 8 && g > b + 8) || (r + g + b) * 100 >= lit * 55) continue;
      ++shadow;
      shadow_under_apprentice += x >= 500 && x < 760 && y >= 300 && y < 400;
    }
  EXPECT_GT(shadow, 2000) << "lit grass " << lit;
  EXPECT_GT(shadow_under_apprentice, 500);

  // The pond (about 380-500 x 270-305 from this camera) mirrors the sky through the reflection
  // pass: its water picture lit gives a red of about 55, the sky blue mixed in about 90, and
  // the sky's white clouds come out lighter still; a reflection without the sky would be the
  // clear colour's near-white.
  std::vector<int> reds;
  int clouds = 0;
  for (int y = 270; y < 306; ++y)
    for (int x = 380; x < 500; ++x) {
      const int r = channel(x, y, 16), g = channel(x, y, 8), b = channel(x, y, 0);
      if (b <= r + 40 || b <= g + 15) continue;  // grass or the stone, not water
      reds.push_back(r);
      clouds += r >= 100;
    }
  ASSERT_GT(reds.size(), 2000u);
  std::nth_element(reds.begin(), reds.begin() + reds.size() / 2, reds.end());
  EXPECT_GT(reds[reds.size() / 2], 70);
  EXPECT_LT(reds[reds.size() / 2], 130);
  EXPECT_GT(clouds, 200);
}

// The developer's way onto the spell effects: with the developer setting on, "testmode" typed
// in the scene turns its test mode on, and each number typed then launches that effect at
// the walker with Enter. The thunder, rail gun and black hole numbers reach the effect
// library (no stand-in marker); a second after the planet thunder, launched last, its
// spiralling beams and bolts light the captured field.
TEST(FieldSceneRun, TheTestModeLaunchesTypedEffectNumbers) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "home", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n");
  std::vector<std::string> extra;
  int frame = 150;
  auto type = [&](const std::string& text) { TypeKeys(&extra, &frame, text); };
  type("testmode");
  const int numbers[] = {13722, 13744, 13723, 1400, 1401, 2513, 13745, 13727, 13724, 13725};
  for (int number : numbers) {
    type(std::to_string(number) + "\n");
    frame += 4;
  }
  const auto input = WriteOpeningInScene(scratch.path() / "effects.txt", extra);
  const auto capture = scratch.path() / "effects.png";
  ASSERT_EQ(run.Run("--frames " + std::to_string(frame + 60) + " --input " + input.string() + " --capture " +
                    capture.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  std::size_t at = 0;
  for (int number : numbers) {
    SCOPED_TRACE(number);
    at = log.find("EffTest: effect " + std::to_string(number) + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << run.Report();
  }
  EXPECT_EQ(log.find("is not built yet"), std::string::npos) << run.Report();
  EXPECT_EQ(log.find("EffTest: left"), std::string::npos) << run.Report();
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  int bright = 0;
  for (const std::uint32_t p : pixels) bright += ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) > 0xC0;
  EXPECT_GT(bright, w * h / 100);
}

// The same way onto the skill effects: each typed number plays that skill effect at the walker
// through the effect dispatcher: every one is the library's own, none a stand-in.
TEST(FieldSceneRun, TheTestModePlaysTheSkillEffectsAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {13760, 13761, 13793, 13795, 13796, 13797, 13753, 13754, 13755, 13756, 13757,
                                            13758, 13759, 13775, 13777, 13780, 20042, 20122, 20320, 10004, 10006});
}

}  // namespace
