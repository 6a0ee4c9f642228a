// The real program builds the demo's first battle from its group file, shows it, releases
// it as won and answers with the last result; a second battle placed at random is ended
// without one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/scratch_folder.h"

namespace {

TEST(BattleRun, TheStartScriptStartsAndReleasesABattle) {
  ScratchFolder scratch;
  const auto& home = scratch.path();
  const std::string cmd = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                          (home / "data").string() + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          VOSTREL_BINARY_DIR + "/bin/vostrel --frames 8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string log = ScratchFolder::Read((home / "data/PellumorWorks/Vostrel/Vostrel.log").string());
  EXPECT_NE(log.find("battle: before\t-3\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle: made\ttrue\tfalse\tfalse\t-3\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle: shown\ttrue\ttrue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle: released\ttrue\t0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle: random\ttrue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("battle: terminated\t-3\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("btMain"), std::string::npos) << log;  // the group files hold nothing to warn about
  EXPECT_EQ(log.find("btPortImpl"), std::string::npos) << log;
  // The scenario goes on after the battle.
  EXPECT_NE(log.find("start: music"), std::string::npos) << log;
}

}  // namespace
