// One attack of the demo's first battle as the program plays it: Ari runs to the enemy, plays
// his attack motion, hits at the motion's hit time, logs the action's line and the damage,
// and jumps back to his place. The program reports the frames at which the action begins,
// hits and ends its motion; the test reads them and checks their distances on the frame clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

// Ari attacks by keyboard through the attack list (Return on him, on attack, on his weapon
// attack, on the enemy the pointer glides onto); Mina guards (three rows down).
constexpr const char* kAttackAndGuard[] = {
    "240 key RETURN down", "241 key RETURN up",
    "252 key RETURN down", "253 key RETURN up",
    "264 key RETURN down", "265 key RETURN up",
    "300 key RETURN down", "301 key RETURN up",
    "330 key RETURN down", "331 key RETURN up",
    "340 key DOWN down", "341 key DOWN up", "346 key DOWN down", "347 key DOWN up",
    "352 key DOWN down", "353 key DOWN up",
    "360 key RETURN down", "361 key RETURN up",
};
constexpr int kFramesToTheEnemyTurn = 480 + kFieldSceneFrames;

// The frame a log line of the form "<prefix><frame>" reports; -1 when it is missing.
long FrameOf(const std::string& log, const std::string& prefix) {
  const std::size_t at = log.find(prefix);
  if (at == std::string::npos) return -1;
  return std::strtol(log.c_str() + at + prefix.size(), nullptr, 10);
}

TEST(BattlePresentationRun, AnAttackRunsInStrikesHitsAndJumpsBack) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "attack.txt", kAttackAndGuard);
  const GameRun turn = DemoRun(scratch.path() / "turn");
  RunAll({{turn, "--frames " + std::to_string(kFramesToTheEnemyTurn) + " --input " + input.string()}});
  ASSERT_EQ(turn.Status(), 0) << turn.Report();
  const std::string log = turn.Log();
  // The attack: the approach (0.4 s), the attack motion, its log line (at half its first hit
  // time) and the hit with its damage, the end of the motion and the jump back (0.3 s).
  EXPECT_EQ(FirstMissing(log, {"pc_command: 2 commands 1:0x12101001",
                               "battle action: unit 1 begins at 0.30 s, frame ",
                               "battle move: unit 1 walk to (", ") in 0.40 s\r\n",
                               "battle log: " + Cp932(u"武器攻撃──[8eabff]アルト[]が1列1行を狙う") + "\r\n",
                               "battle hit moment: unit 1, frame ", "battle hit effect: 100 from unit 1 on unit 257",
                               "battle pop: 110 ", "battle log: [ff8e8e]",
                               "battle action: unit 1 ends its motion, frame ",
                               "battle move: unit 1 slide to (", ") in 0.30 s\r\n",
                               "battle move: unit 1 jump 5.00 to height 0.00 in 0.30 s\r\n",
                               "battle log: " + Cp932(u"敵ターン 1") + "\r\n"}),
            "")
      << log;
  // On the frame clock (60 a second) the hit comes 0.4 s of approach and 0.2 s of motion
  // after the start, the motion's end 0.6 s after the approach; each strand may take a
  // frame or two more, since a job begins on the pass after the one before it ended.
  const long begins = FrameOf(log, "battle action: unit 1 begins at 0.30 s, frame ");
  const long hit = FrameOf(log, "battle hit moment: unit 1, frame ");
  const long ends = FrameOf(log, "battle action: unit 1 ends its motion, frame ");
  ASSERT_GT(begins, 0) << log;
  EXPECT_GE(hit - begins, 36) << log;
  EXPECT_LE(hit - begins, 39) << log;
  EXPECT_GE(ends - begins, 60) << log;
  EXPECT_LE(ends - begins, 63) << log;
  EXPECT_LT(hit, ends) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
