// The real program reaches the effect library in the demo's first battle: the charge of the
// slime that outlives the party's first turn launches effect 1001 of the battle's effect
// table on it, which the dispatcher's table hands to the library's aria (no stand-in marker
// any more), whose cue "ef805" is found among the demo's sounds. The units' hits name the
// basic hit numbers, and none of those falls to the dispatcher's stand-in marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

// The demo's opening and its field scenes, then auto battle on the party's command screens
// (the verb menu's fifth row, then yes). The party's first turn fells one slime; the enemies'
// turn opens at about frame 449 of the road without the field scenes, and the other thinks
// its charge in it.
constexpr int kFramesPastTheCharge = 570 + kFieldSceneFrames;

TEST(EffectRun, TheEnemiesChargeReachesTheEffectLibrary) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "home", ""};
  const auto settings = run.home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n";
  const auto input = WriteInput(scratch.path() / "input.txt", kAutoBattle);
  ASSERT_EQ(run.Run("--frames " + std::to_string(kFramesPastTheCharge) + " --input " + input.string()), 0)
      << run.Report();
  const std::string log = run.Log();
  const std::string turn = "battle log: " + WStringToMultiByte(u"敵ターン 1") + "\r\n";
  const std::string charge = WStringToMultiByte(u"スライム[]は力を溜めている");
  const std::size_t enemies = log.find(turn);
  ASSERT_NE(enemies, std::string::npos) << log;
  // The slime's charge is announced; its aria is the library's, not the stand-in's.
  ASSERT_NE(log.find(charge, enemies), std::string::npos) << log;
  EXPECT_EQ(log.find("MakeEffect1001"), std::string::npos) << log;
  EXPECT_EQ(log.find("ef805"), std::string::npos) << log;  // a missing cue would be named
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;  // no number unknown
  // The stand-ins' names (110 shares 99's, 13210 shares 2501's).
  for (int number : {99, 100, 101, 102, 111, 112, 120, 121, 122, 130, 131, 132, 2501, 2508, 13203, 13204, 13220,
                     13300, 13400, 13500, 13600, 13778}) {
    const std::string marker = "effect: MakeEffect" + std::to_string(number) + " is not built yet";
    EXPECT_EQ(log.find(marker), std::string::npos) << marker;
  }
}

}  // namespace
