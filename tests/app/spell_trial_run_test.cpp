// A developer's run tries the spell effects in the demo's field scene: with the developer
// setting on, "testmode" and then the typed numbers launch the arrows, a shot, the catastrophe and
// the combo at the walker. Each reaches the effect library (no stand-in marker), finds its pictures, cues and
// the arrow model among the demo's files, and the scene is still left by its right click. A
// player's run (the setting off) launches nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

std::filesystem::path WriteTrialInput(const std::filesystem::path& path) {
  // The walker's field scene opens after the star (frame 142); the catastrophe lives 3.2 s.
  std::vector<std::string> lines;
  int frame = 150;
  TypeKeys(&lines, &frame, "testmode");
  for (const char* number : {"703\n", "20472\n", "706\n", "2511\n", "1000\n"}) TypeKeys(&lines, &frame, number);
  lines.insert(lines.end(), {"400 mouse right down", "401 mouse right up"});
  return WriteOpeningInScene(path, lines);
}

TEST(SpellTrialRun, TypedNumbersLaunchTheLibrarysArrowsCatastropheAndCombo) {
  ScratchFolder scratch;
  GameRun developer{scratch.path() / "developer", ""};
  // Only the logs are read.
  developer.WriteSettings(std::string("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n") +
                          kFieldPassesOff);
  GameRun player{scratch.path() / "player", ""};
  player.WriteSettings(std::string("\"TextSpeed\"=dword:0000000c\n") + kFieldPassesOff);
  const auto input = WriteTrialInput(scratch.path() / "input.txt");
  RunAll({{developer, "--frames 410 --input " + input.string()}, {player, "--frames 410 --input " + input.string()}});
  ASSERT_EQ(developer.Status(), 0) << developer.Report();
  ASSERT_EQ(player.Status(), 0) << player.Report();

  const std::string log = developer.Log();
  for (int number : {703, 20472, 706, 2511, 1000}) {
    const std::string launched = "EffTest: effect " + std::to_string(number) + "\r\n";
    EXPECT_NE(log.find(launched), std::string::npos) << launched << developer.Report();
    const std::string marker = "effect: MakeEffect" + std::to_string(number) + " is not built yet";
    EXPECT_EQ(log.find(marker), std::string::npos) << marker;
  }
  // Every cue of these effects is among the demo's sounds.
  for (const char* cue : {"ef037", "ef044", "ef048", "ef933", "ef931", "ef703", "ef082", "sb023", "ef060", "ef803",
                          "ef061", "ef147", "ef148", "ef077b", "ef064", "ef063", "ef802", "ef109"}) {
    const std::string missing = std::string(cue) + ".wav is not found";
    EXPECT_EQ(log.find(missing), std::string::npos) << missing;
  }
  // Every picture and the model the pieces ask for are in the demo's files.
  for (const char* name : {"arrow01", "beam_0", "cross_00", "circle_0", "circle_10", "effect09", "explo_16",
                           "stone_01", "ball_0", "hit1", "shine_00", "smoke"}) {
    const auto at = log.find(name);
    EXPECT_EQ(at, std::string::npos) << name << ": " << (at == std::string::npos ? "" : log.substr(at, 160));
  }
  const auto last = log.rfind("EffTest: effect");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(log.find("EffTest: left\r\n", last), std::string::npos) << developer.Report();

  const std::string player_log = player.Log();
  EXPECT_EQ(player_log.find("EffTest: effect"), std::string::npos) << player.Report();
  EXPECT_NE(player_log.find("EffTest: left\r\n"), std::string::npos) << player.Report();
}

}  // namespace
