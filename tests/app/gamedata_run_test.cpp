// The real program reads the demo's game-data tables: the start script asks for names and
// comments of units, equipment, items and skills.
#include <gtest/gtest.h>

#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"
#include "core/text_convert.h"

namespace {

TEST(GameDataRun, TheDemoReadsItsTablesThroughTheScripts) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  ASSERT_EQ(run.Run("--frames 12"), 0) << run.Report();
  const std::string log = run.Log();
  const std::string names = "gamedata: names\t" + Cp932(u"アルト") + "\t" + Cp932(u"ミラ") + "\t" +
                            Cp932(u"ミラの杖") + "\t" + Cp932(u"ファイア") + "\r\n";
  EXPECT_NE(log.find(names), std::string::npos) << log;
  const std::string comments = "gamedata: comments\t" + Cp932(u"HPを30回復") + "\t" + Cp932(u"敵に会いにくい") + "\r\n";
  EXPECT_NE(log.find(comments), std::string::npos) << log;
  EXPECT_NE(log.find("gamedata: nothing\t[]\r\n"), std::string::npos) << log;
  // The party record answers the scripts' BTL_ functions.
  EXPECT_NE(log.find("gamedata: money\t1200\t-200\t1000\ttrue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gamedata: items\t3\t3\t" + Cp932(u"傷薬") + "\ttrue\tfalse\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gamedata: members\t0\t1\t38\t24\t" + Cp932(u"ミラ") + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gamedata: skill\t" + Cp932(u"ヒール") + "\t4\ttrue\tfalse\r\n"), std::string::npos) << log;
  // Nobody is present yet: the potion changes nobody's HP.
  EXPECT_NE(log.find("gamedata: use\tfalse\tfalse\t0\r\n"), std::string::npos) << log;
  // Quests and feats from the dungeon tables (the first of two records with one id; nil for none).
  EXPECT_NE(log.find("gamedata: quest\t" + Cp932(u"薬草集め") + "\tquest001\t2\t5\t300\t" + Cp932(u"村長") +
                     "\tnil\t" + Cp932(u"薬師") + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("gamedata: progress\t3\t2\ttrue\tfalse\t40\tgamedata\t2\ttrue\t2\t5\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("gamedata: level cap\t20\t99\t99\t99\r\n"), std::string::npos) << log;
  // The scripts give the party an item and read a member's level back through the objects.
  EXPECT_NE(log.find("gamedata: objects\t2\t2\t2\t1\t3\t4\t4\tnil\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("gamedata: feat\t" + Cp932(u"薬師\n　傷薬を十個作った\n　調合の腕が上がった\n　")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("gamedata: takeover\t0\t1000\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\\data\\bt"), std::string::npos) << log;  // no table is missing
  EXPECT_EQ(log.find("btInfo"), std::string::npos) << log;
  EXPECT_EQ(log.find("vdlFLD"), std::string::npos) << log;
}

}  // namespace
