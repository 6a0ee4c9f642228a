// The real program and the demo's battles: after the opening a battle placed at random is
// built and ended at once, then the first battle runs as the top screen, the party
// takes its commands on the command screens (keyboard, mouse and pad), and the battle ends
// by the party's escape or, in auto battle, by the party's victory; after a lost first
// battle a second one is won. The ending has the script's "show_result" run, and the
// scenario goes on.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_convert.h"
#include "demo_opening.h"
#include "demo_road.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

// The scripted input, one line per event, starts with the demo's opening.
constexpr const auto& kOpening = kDemoOpening;

constexpr int kFramesToTheEscape = 878 + kFieldSceneFrames;
constexpr int kVerbMenuFrame = 250 + kFieldSceneFrames;  // the verb menu stands over the battle

constexpr int kFramesToTheVictory = 1640 + kFieldSceneFrames;  // the victory stands from about frame 1540

// With the pad switched on (the battle's widgets read it only then).
GameRun MakePadRun(const std::filesystem::path& home) {
  return DemoRun(home, "\"PadEnable\"=dword:00000001\n");
}

TEST(BattleRun, CommandsByKeyboardMouseAndPadReachTheActionsAndEscapingEndsTheBattle) {
  ScratchFolder scratch;
  const auto escape_input = WriteInput(scratch.path() / "escape.txt", kGuardsThenEscape);
  const auto auto_input = WriteInput(scratch.path() / "auto.txt", kAutoBattle);
  const GameRun escape = MakePadRun(scratch.path() / "escape");
  const GameRun menu = MakePadRun(scratch.path() / "menu");
  const GameRun automatic = DemoRun(scratch.path() / "auto");
  const auto capture = scratch.path() / "verbs.png";
  RunAll({{escape, "--frames " + std::to_string(kFramesToTheEscape) + " --input " + escape_input.string()},
          {menu, "--frames " + std::to_string(kVerbMenuFrame) + " --input " + escape_input.string() + " --capture " +
                     capture.string()},
          {automatic, "--frames " + std::to_string(kFramesToTheVictory) + " --input " + auto_input.string()}});
  ASSERT_EQ(escape.Status(), 0) << escape.Report();
  ASSERT_EQ(menu.Status(), 0) << menu.Report();
  ASSERT_EQ(automatic.Status(), 0) << automatic.Report();

  // Before the first battle the start script builds a random one and ends it at once (the
  // group files hold nothing to warn about). Two guards, given by keyboard and by mouse,
  // reach the first turn's actions; the pad's escape (one unit runs, the other follows) is
  // judged by the script as the party's phase ends, and ends the battle.
  const std::string log = escape.Log();
  EXPECT_EQ(log.find("btMain"), std::string::npos) << log;
  EXPECT_EQ(log.find("btPortImpl"), std::string::npos) << log;
  EXPECT_EQ(FirstMissing(log, {"start: link\t1\r\n", "battle: before\t-3\r\n", "battle: random\ttrue\r\n",
                               "battle: terminated\t-3\r\n", "battle: party\t", "battle: run\ttrue\r\n",
                               "battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "pc_command: 2 commands 5:0x6200001 5:0x6200001\r\n",
                               "battle log: " + Cp932(u"敵ターン 1") + "\r\n",
                               "battle log: " + Cp932(u"味方ターン 2") + "\r\n",
                               "battle: escape\t12\t", "pc_command: 2 commands 7:0x6200002 -1:0x6200003\r\n",
                               "battle: result\t0\r\n", "battle: over\t0\r\n", "start: after the battle\t0\r\n",
                               "start: page 4 read\r\n"}),
            "")
      << log;
  // Each guard takes effect on its unit: no "no effect" line follows it, and the slimes'
  // fireballs of the enemies' first turn deal each guarding unit half the 18 that they deal
  // the party in auto battle below.
  const std::string guards = "battle log: " + Cp932(u"味方ターン 1") + "\r\n";
  const std::string enemies = "battle log: " + Cp932(u"敵ターン 1") + "\r\n";
  ASSERT_NE(log.find(enemies), std::string::npos) << log;
  const std::string first_turn = log.substr(log.find(guards), log.find(enemies) - log.find(guards));
  EXPECT_EQ(FirstMissing(first_turn, {"battle log: [8eabff]" + Cp932(u"アルト[]は防御を使った") + "\r\n",
                                      "battle log: [8eabff]" + Cp932(u"ミラ[]は防御を使った") + "\r\n"}),
            "")
      << first_turn;
  EXPECT_EQ(first_turn.find(Cp932(u"効果がなかった")), std::string::npos) << first_turn;
  EXPECT_EQ(FirstMissing(log, {enemies, "battle pop: 110 9\r\n", "battle log: [8eabff]" + Cp932(u"アルト[]に9のダメージ"),
                               "battle pop: 110 9\r\n", "battle log: [8eabff]" + Cp932(u"ミラ[]に9のダメージ"),
                               "battle log: " + Cp932(u"味方ターン 2") + "\r\n"}),
            "")
      << log;
  // The units' moves begin from their job queues: party unit 1 steps a quarter cell (1.5
  // units) out of its line as its command is chosen and hops to the queue in front once the
  // command is given, then unit 2; each jumps back onto its cell once its guard is shown,
  // and the escape runs them off with a slide and a jump.
  EXPECT_EQ(FirstMissing(log, {"battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "battle move: unit 1 walk to (9.50,0.00,6.00) in 0.10 s\r\n",
                               "battle move: unit 1 slide to (1.20,0.00,-3.00) in 0.20 s\r\n",
                               "battle move: unit 1 jump 2.00 to height 0.00 in 0.20 s\r\n",
                               "battle move: unit 2 walk to (12.50,0.00,0.00) in 0.10 s\r\n",
                               "battle move: unit 2 slide to (1.20,0.00,3.00) in 0.20 s\r\n",
                               "battle move: unit 1 slide to (11.00,0.00,6.00) in 0.15 s\r\n",
                               "battle move: unit 1 jump 5.00 to height 0.00 in 0.15 s\r\n",
                               "battle move: unit 2 slide to (14.00,0.00,0.00) in 0.15 s\r\n",
                               "battle log: " + Cp932(u"味方ターン 2") + "\r\n", "battle: escape\t12\t",
                               "battle move: unit 2 slide to (", "battle move: unit 2 jump ", "battle: result\t0\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("battle log: " + Cp932(u"敵ターン 2")), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("btPortImpl"), std::string::npos) << log;

  // Auto battle: every turn's commands are automatic, given without a screen, and aimed as
  // the turn is resolved: Mina's weapon (10 by the physical formula) and Ari's sword (12,
  // fixed) fell the first slime in the first turn, each hit's damage reaction before its
  // number. In the second Mina's weapon pushes the other slime one column back; the dragon
  // then takes a stance for itself and the slime (condition 29), so in the third the dragon
  // strikes back at Ari right after his hit and Mina's weapon pushes it back; in the fourth
  // Mina's weapon pushes the dragon back once more and it strikes back at her; the party
  // wins in its fifth turn.
  const std::string autolog = automatic.Log();
  const std::string automatic_turn = "pc_command: 2 commands -1:0x";
  const auto turn = [](const char16_t* side, int n) {
    return "battle log: " + Cp932(side) + " " + std::to_string(n) + "\r\n";
  };
  EXPECT_EQ(FirstMissing(autolog, {"battle: run\ttrue\r\n", turn(u"味方ターン", 1),
                                   // The first turn's order follows the draws of the demo's
                                   // effects, which the field scene before the battle resets.
                                   "pc_command: 2 commands -1:0x12113001 -1:0x12101001\r\n",
                                   "battle damage: unit 257 ", "battle pop: 110 10\r\n", "battle damage: unit 257 ",
                                   "battle pop: 110 12\r\n", turn(u"敵ターン", 1), "battle pop: 110 18\r\n",
                                   // An enemy's think in charge mode announces its charge.
                                   "battle log: [ff8e8e]" + Cp932(u"スライム[]は力を溜めている") + "\r\n",
                                   turn(u"味方ターン", 2), automatic_turn,
                                   "battle knock-back: unit 257 from (10001,2) to (10002,2)\r\n", turn(u"敵ターン", 2),
                                   "battle condition: unit 257 gets 29 for 3 turns\r\n",
                                   "battle condition: unit 259 gets 29 for 3 turns\r\n", turn(u"味方ターン", 3),
                                   "battle counter: unit 259 counters unit 1\r\n",
                                   "battle knock-back: unit 259 from (10002,0) to (10003,0)\r\n",
                                   turn(u"敵ターン", 3), turn(u"味方ターン", 4),
                                   "battle knock-back: unit 259 from (10003,0) to (10004,0)\r\n",
                                   "battle counter: unit 259 counters unit 2\r\n", turn(u"敵ターン", 4),
                                   turn(u"味方ターン", 5), "battle log: " + Cp932(u"勝利した！") + "\r\n"}),
            "")
      << autolog;
  // A fallen slime leaves by its death job, spinning away.
  EXPECT_NE(autolog.find("battle departure: unit 257 spins away\r\n"), std::string::npos) << autolog;
  EXPECT_EQ(autolog.find("battle: result\t-1"), std::string::npos) << autolog;
  EXPECT_EQ(autolog.find(turn(u"味方ターン", 6)), std::string::npos) << autolog;
  EXPECT_EQ(autolog.find("error"), std::string::npos) << autolog;

  // The verb menu over the battle: its dark blue frame and white labels in the middle of
  // the upper half; the chosen unit's cell lit on the grid beside it; the scenario's night
  // picture is gone (the battle's start cleared it).
  const std::string mid = menu.Log();
  EXPECT_NE(mid.find("battle: run\ttrue\r\n"), std::string::npos) << mid;
  EXPECT_EQ(mid.find("pc_command:"), std::string::npos) << mid;
  // The frame goes to GL in few draws: the 2D layers batch across their pictures of one
  // kind (the status panels, gauges, numbers, icons, texts and the menu make a draw for each
  // run of one format and sampling among them, each picture on a texture unit of its own:
  // the driver builds a batch's code for the kinds of picture on its units; a mip filter on a
  // picture of one level, and the filters of a picture drawn texel for pixel, make no other
  // kind), and the field's subsets join under their own world transforms; each piece was a
  // draw of its own, 74 in all; 10 with any pictures in one batch, 12 now: the field, the
  // grid, the shadows, the figures, the panels and the banner, the edged texts (glyph pages of
  // another format), the grey picture under its own program, the gauge and the log's frame,
  // the log's text, the menu's frame, its cursor (no picture) and its labels.
  const std::string sent = "draws: the last picture presented took ";
  const std::size_t sent_at = mid.rfind(sent);
  ASSERT_NE(sent_at, std::string::npos) << mid;
  EXPECT_LE(std::atoi(mid.c_str() + sent_at + sent.size()), 12) << mid.substr(sent_at, 40);
  // Its picture is cleared once: the field's background is a colour clear of the view, so the
  // frame clears only the depth before it, and the window is cleared only around the picture
  // (three screens' worth were cleared a frame).
  const std::string cleared = "draws: the last picture presented cleared ";
  const std::size_t cleared_at = mid.rfind(cleared);
  ASSERT_NE(cleared_at, std::string::npos) << mid;
  EXPECT_GE(std::atol(mid.c_str() + cleared_at + cleared.size()), 1024L * 576) << mid.substr(cleared_at, 60);
  EXPECT_LT(std::atol(mid.c_str() + cleared_at + cleared.size()), 1024L * 576 * 11 / 10)
      << mid.substr(cleared_at, 60);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  int menu_blue = 0, menu_white = 0, other_blue = 0, lit = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const bool in_menu = x >= 440 && x < 580 && y >= 95 && y < 280;
      const bool in_panels = y >= h - 90;
      const bool in_wheel = x < 130 && y < 130;  // the element wheel's panel at the top left
      const bool blue = b > 0x40 && b > r + 0x30;
      if (!in_panels && !in_wheel) (in_menu ? menu_blue : other_blue) += blue;
      menu_white += in_menu && r > 0xC0 && g > 0xC0 && b > 0xC0;
      lit += !in_menu && r > 0x40 && g > 0x40;
    }
  EXPECT_GT(menu_blue, 1500);
  EXPECT_GT(menu_white, 1000);
  EXPECT_LT(other_blue, 12000);  // the grid's lit party cells only, not the night sky
  EXPECT_GT(lit, 200);
  // The battle's own texts over it: the verb's caption slid in at the top centre (its pale
  // frame and white text) and the dear gauge slid in at the top right (its pink frame). The
  // log is hidden while the party chooses.
  int caption = 0, gauge_edge = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (x >= 312 && x < 712 && y < 30) caption += r > 0xA0 && g > 0xA0 && b > 0xA0;
      if (x >= w - 160) gauge_edge += r > 0xE0 && g > 0x70 && g < 0xB0 && b > 0xB0;
    }
  EXPECT_GT(caption, 900);
  EXPECT_GT(gauge_edge, 1000);
  // The party's status panels along the bottom edge, side by side: each its border (golden
  // for the unit being commanded, the first; pale for the other), its green HP gauge and
  // its blue MP gauge (under the log's dark backing).
  int pale[2] = {0, 0}, gold[2] = {0, 0}, hp_green[2] = {0, 0}, mp_blue[2] = {0, 0};
  for (int y = h - 90; y < h; ++y)
    for (int x = 0; x < 360; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const int panel = x < 180 ? 0 : 1;
      pale[panel] += r > 0xB0 && g > 0xB0 && b > 0xC8 && r < 0xF0;
      gold[panel] += r > 0xE0 && g > 0xC0 && b > 0x60 && b < 0x90;
      hp_green[panel] += y >= h - 10 && g > r + 0x30 && g > b + 0x20;
      mp_blue[panel] += y >= h - 10 && b > r + 0x40 && b > g + 0x30;
    }
  EXPECT_GT(gold[0], 300);
  EXPECT_LT(gold[1], 50);
  EXPECT_GT(pale[1], 300);
  for (int panel = 0; panel < 2; ++panel) {
    EXPECT_GT(hp_green[panel], 150) << panel;
    EXPECT_GT(mp_blue[panel], 150) << panel;
  }
}

// The first unit attacks by keyboard: Return on the unit under the glided pointer opens the
// verb menu on attack, Return opens the attack list (its one row, the unit's weapon attack),
// Return on it opens the target screen, whose pointer glides onto the nearest enemy within
// reach, and Return gives the attack there. The second unit uses an item: two rows down to
// the item verb, Return opens the item list, Return on its first item (a potion) opens the
// target screen on the party's side, the down key puts the pointer on a party unit,
// and Return gives it.
constexpr const char* kAttackThroughTheList[] = {
    "240 key RETURN down", "241 key RETURN up",
    "252 key RETURN down", "253 key RETURN up",
    "264 key RETURN down", "265 key RETURN up",
    "300 key RETURN down", "301 key RETURN up",
    "330 key RETURN down", "331 key RETURN up",
    "340 key DOWN down", "341 key DOWN up", "346 key DOWN down", "347 key DOWN up",
    "354 key RETURN down", "355 key RETURN up",
    "366 key RETURN down", "367 key RETURN up",
    "385 key DOWN down", "386 key DOWN up",
    "400 key RETURN down", "401 key RETURN up",
};
constexpr int kFramesToTheEnemyTurn = 560 + kFieldSceneFrames;  // the enemies' turn opens at about frame 541
constexpr int kAttackListFrame = 262 + kFieldSceneFrames;  // the attack list stands over the battle

TEST(BattleRun, AnAttackAndAnItemGoThroughTheirListsAndTheTargetToTheActions) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "attack.txt", kAttackThroughTheList);
  const GameRun turn = DemoRun(scratch.path() / "turn");
  const GameRun list = DemoRun(scratch.path() / "list");
  const auto capture = scratch.path() / "list.png";
  RunAll({{turn, "--frames " + std::to_string(kFramesToTheEnemyTurn) + " --input " + input.string()},
          {list, "--frames " + std::to_string(kAttackListFrame) + " --input " + input.string() + " --capture " +
                     capture.string()}});
  ASSERT_EQ(turn.Status(), 0) << turn.Report();
  ASSERT_EQ(list.Status(), 0) << list.Report();

  // The attack (verb 1, the weapon's attack skill) and the potion (verb 4, the item's own
  // effect row) reach the turn's actions.
  const std::string log = turn.Log();
  EXPECT_EQ(FirstMissing(log, {"battle: run\ttrue\r\n", "battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "pc_command: 2 commands 1:0x12", " 4:0x5000001\r\n",
                               "battle log: " + Cp932(u"敵ターン 1") + "\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;

  // The attack list over the battle: its highlighted row in the upper middle, and on the
  // left the sliding area preview (a dark blue panel with the red origin cell).
  const std::string mid = list.Log();
  EXPECT_EQ(mid.find("pc_command:"), std::string::npos) << mid;
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  int row_white = 0, row_blue = 0, panel_blue = 0, panel_red = 0, right_blue = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const bool in_list = x >= 380 && x < 650 && y >= 95 && y < 160;
      const bool in_panel = x < 280 && y >= 120 && y < 380;
      row_white += in_list && r > 0xC0 && g > 0xC0 && b > 0xC0;
      row_blue += in_list && b > r + 0x60;
      panel_blue += in_panel && b > 0x30 && b > r + 0x18;
      panel_red += in_panel && r > 0xC0 && g < 0x40 && b < 0x40;
      right_blue += x >= 650 && b > 0x40 && b > r + 0x30;
    }
  EXPECT_GT(row_blue, 2000);  // the cursor's blue under the row
  EXPECT_GT(row_white, 300);  // its caption: the weapon attack's name and cost
  EXPECT_GT(panel_blue, 20000);
  EXPECT_GT(panel_red, 300);
  EXPECT_LT(right_blue, 2000);
}

// Two attacks in one turn, by keyboard. The first unit's weapon reaches one column: its
// target screen frames the near columns and the pointer glides onto the nearest enemy. The
// second unit's weapon reaches three: its framing puts the reach's last column on the
// left edge, the whole enemy block still in view, and the pointer glides onto the first
// row's nearest enemy; the down key twice puts it on the enemy in the first column's last
// row, and Return gives the attack there. Both attacks hurt their enemy.
constexpr const char* kTwoAttacks[] = {
    "240 key RETURN down", "241 key RETURN up",
    "252 key RETURN down", "253 key RETURN up",
    "264 key RETURN down", "265 key RETURN up",
    "300 key RETURN down", "301 key RETURN up",
    "330 key RETURN down", "331 key RETURN up",
    "342 key RETURN down", "343 key RETURN up",
    "354 key RETURN down", "355 key RETURN up",
    "375 key DOWN down", "376 key DOWN up",
    "385 key DOWN down", "386 key DOWN up",
    "400 key RETURN down", "401 key RETURN up",
};

TEST(BattleRun, TwoAttacksInOneTurnTheSecondAimedWithTheKeys) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "attacks.txt", kTwoAttacks);
  const GameRun turn = DemoRun(scratch.path() / "turn");
  RunAll({{turn, "--frames " + std::to_string(kFramesToTheEnemyTurn) + " --input " + input.string()}});
  ASSERT_EQ(turn.Status(), 0) << turn.Report();
  const std::string log = turn.Log();
  EXPECT_EQ(FirstMissing(log, {"battle: run\ttrue\r\n", "battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "pc_command: 2 commands 1:0x12101001 1:0x12113001\r\n",
                               // Ari's sword (12) on the first enemy, Mina's weapon attack (10) on the
                               // third, which it pushes one column back.
                               "battle knock-back: unit 257 from (10001,2) to (10002,2)\r\n",
                               // Each hit's damage reaction, then the outcome's number.
                               "battle damage: unit 257 ", "battle pop: 110 12\r\n", "battle damage: unit 257 ",
                               "battle pop: 110 10\r\n", "battle log: " + Cp932(u"敵ターン 1") + "\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The tester's "win": with the Applications key held, w, i, n typed while the party waits on
// its first command screen. The battle is released at once as won (no ending phase, so no
// result pages and no "show_result"), and Return reads the scenario's last page.
constexpr const char* kTypedWin[] = {
    "240 key APPS down",
    "244 key W down", "245 key W up", "248 key I down", "249 key I up", "252 key N down", "253 key N up",
    "258 key APPS up",
    "300 key RETURN down", "301 key RETURN up",
};
constexpr int kFramesAfterTheWin = 340 + kFieldSceneFrames;

// A run with the developer setting on (read for the run from the settings file).
GameRun MakeDeveloperRun(const std::filesystem::path& home) {
  GameRun run = DemoRun(home);
  std::ofstream(home / "config/PellumorWorks/Vostrel/settings.cfg", std::ios::app)
      << "\"DeveloperOverlay\"=dword:00000001\n";
  return run;
}

TEST(BattleRun, TheTypedWinEndsTheBattleWonOnlyWithTheDeveloperSetting) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "win.txt", kTypedWin);
  const GameRun developer = MakeDeveloperRun(scratch.path() / "developer");
  const GameRun player = DemoRun(scratch.path() / "player");
  const std::string args = "--frames " + std::to_string(kFramesAfterTheWin) + " --input " + input.string();
  RunAll({{developer, args}, {player, args}});
  ASSERT_EQ(developer.Status(), 0) << developer.Report();
  ASSERT_EQ(player.Status(), 0) << player.Report();

  // Released with 1 during the party's first turn: the port's result and the scenario's
  // "btl_result_" answer 1, and the scenario goes on to its last page.
  const std::string log = developer.Log();
  EXPECT_EQ(FirstMissing(log, {"battle: run\ttrue\r\n", "battle log: " + Cp932(u"味方ターン 1") + "\r\n",
                               "battle: over\t1\r\n", "start: after the battle\t1\r\n", "start: page 4 read\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("pc_command:"), std::string::npos) << log;
  EXPECT_EQ(log.find("battle: result"), std::string::npos) << log;  // the ending never ran
  EXPECT_EQ(log.find("battle log: " + Cp932(u"敵ターン 1")), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;

  // Without the setting the typed word is only typing: the party still waits on its turn.
  const std::string plain = player.Log();
  EXPECT_NE(plain.find("battle log: " + Cp932(u"味方ターン 1")), std::string::npos) << plain;
  EXPECT_EQ(plain.find("battle: over"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("start: after the battle"), std::string::npos) << plain;
}

// The second battle (kSecondBattleWon) after the fourth page: here the first battle is lost
// while the party only guards (kGuardUntilDefeat, Return reads page 4 at kDefeatPageRead).
// A line of the road after the defeat's last page, whose frame counts from kDefeatPageRead.
std::string AfterDefeat(const char* line) { return MovedBy(line, kDefeatPageRead + kFieldSceneFrames); }
// The result pages are dismissed at kPageDismissals, and Return at kPageFiveRead reads the
// fifth page.
constexpr int kFramesToPageFive = kDefeatPageRead + 549 + kFieldSceneFrames;
constexpr int kPageShownFrame = kDefeatPageRead + 399 + kFieldSceneFrames;  // the first page stands

TEST(BattleRun, ASecondBattleIsWonAndItsResultPagesAreDismissedByKeyMouseOrPad) {
  struct Case {
    const char* name;
    const char* press;    // the dismissing event, "%d" for the frame
    const char* release;
    bool pad;
    bool closes;
  };
  const Case cases[] = {
      {"key", "%d key RETURN down", "%d key RETURN up", false, true},
      {"mouse", "%d mouse left down", "%d mouse left up", false, true},
      {"pad", "%d pad button 0 down", "%d pad button 0 up", true, true},
      {"other-key", "%d key Z down", "%d key Z up", false, false},  // not a decide key
  };
  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    const std::filesystem::path home = scratch.path() / c.name;
    const GameRun run = c.pad ? MakePadRun(home) : DemoRun(home);
    const auto input = WriteInput(scratch.path() / (std::string(c.name) + ".txt"), kGuardUntilDefeat);
    std::ofstream out(input, std::ios::app);
    for (const char* line : kSecondBattleWon) out << AfterDefeat(line) << "\n";
    // The pointer rests over the middle of the screen, where the pages stand.
    for (const char* line : kResultPagesPointer) out << AfterDefeat(line) << "\n";
    for (int frame : kPageDismissals) {
      char line[64];
      std::snprintf(line, sizeof line, c.press, frame);
      out << AfterDefeat(line) << "\n";
      std::snprintf(line, sizeof line, c.release, frame + 1);
      out << AfterDefeat(line) << "\n";
    }
    if (c.closes)
      out << MovedBy("0 key RETURN down", kDefeatPageRead + kFieldSceneFrames + kPageFiveRead) << "\n"
          << MovedBy("1 key RETURN up", kDefeatPageRead + kFieldSceneFrames + kPageFiveRead) << "\n";
    out.close();
    runs.push_back({run, "--frames " + std::to_string(kFramesToPageFive) + " --input " + input.string()});
  }
  // One more run stops while the first page stands, and its last frame is captured.
  const GameRun shown = DemoRun(scratch.path() / "shown");
  const auto shown_input = WriteInput(scratch.path() / "shown.txt", kGuardUntilDefeat);
  {
    std::ofstream out(shown_input, std::ios::app);
    for (const char* line : kSecondBattleWon) out << AfterDefeat(line) << "\n";
  }
  const auto capture = scratch.path() / "page.png";
  runs.push_back({shown, "--frames " + std::to_string(kPageShownFrame) + " --input " + shown_input.string() +
                             " --capture " + capture.string()});
  RunAll(runs);
  runs.pop_back();

  // The growth page in the middle of the screen: its frame's blue edges and the white text of
  // both rows inside the page's box (312x48 at 356,264 with its edges), and nothing of it in
  // a band around the box. Its lines are no choices: no cursor bar lies on the first row,
  // whose pulse would stand near its white peak at this frame, so both rows are white text
  // on the page's dark ground.
  ASSERT_EQ(shown.Status(), 0) << shown.Report();
  ASSERT_NE(shown.Log().find("battle result: " + Cp932(u"ミラは経験値4を得た")), std::string::npos) << shown.Log();
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture.string(), &w, &h, &pixels));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576);
  int frame_blue = 0, outside = 0, row_white[2] = {0, 0}, row_dark[2] = {0, 0};
  for (int y = 214; y < 364; ++y)
    for (int x = 306; x < 720; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      const bool blue = b > 0x40 && b > r + 0x30;
      const bool white = r > 0xC0 && g > 0xC0 && b > 0xC0;
      const bool in_page = x >= 346 && x < 680 && y >= 254 && y < 324;
      const int row = x < 356 || x >= 668 ? -1 : y >= 266 && y < 288 ? 0 : y >= 290 && y < 314 ? 1 : -1;
      if (in_page) {
        frame_blue += blue && row < 0;
        if (row >= 0) {
          row_white[row] += white;
          row_dark[row] += std::max({r, g, b}) < 0x60;
        }
      } else {
        outside += blue || white;
      }
    }
  EXPECT_GT(frame_blue, 1500);
  for (int row = 0; row < 2; ++row) {
    EXPECT_GT(row_white[row], 300) << row;   // the text
    EXPECT_LT(row_white[row], 2500) << row;  // and no white bar
    EXPECT_GT(row_dark[row], 4000) << row;   // on the dark ground
  }
  EXPECT_LT(outside, 100);

  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    // Healed, Ari one point short of his next level; the two hits; the victory line; the
    // settle asks the special-item hook with the battle's figures (group 14, party level
    // 2 from levels 1 and 4, the slime's level 1, two party units, one enemy); the first
    // page: the growth (Ari's level-up, Mina's experience).
    EXPECT_EQ(FirstMissing(log, {"start: page 4 read\r\n", "battle: healed\t30\t32\t1\t1\r\n",
                                 "battle: second run\ttrue\r\n",
                                 "pc_command: 2 commands 1:0x12101001 2:0x6000003\r\n", "battle pop: 110 12\r\n",
                                 "battle pop: 110 35\r\n", "battle log: " + Cp932(u"勝利した！") + "\r\n",
                                 "battle: lapis\t14\t2\t1\t2\t1\r\n",
                                 "battle result: " + Cp932(u"アルトは経験値4を得た　Lv1→Lv2") + "\r\n",
                                 "battle result: " + Cp932(u"ミラは経験値4を得た") + "\r\n"}),
              "")
        << log;
    EXPECT_EQ(log.find("battle log: " + Cp932(u"敵ターン 1"), log.find("battle: second run")), std::string::npos)
        << log;
    // Mina's skill strikes with the shear hit.
    EXPECT_NE(log.find("battle hit effect: 13790 from unit 2 on unit 257"), std::string::npos) << log;
    // The beaten slime leaves by its death job.
    EXPECT_EQ(FirstMissing(log, {"battle: second run\ttrue\r\n", "battle pop: 110 35\r\n", "battle departure: unit "}),
              "")
        << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    if (c.closes) {
      // Each dismissal opens the next page: the money, then the dropped items. After the
      // third, "show_result" runs with the victory, the battle closes with it, Ari has
      // reached level 2, the scenario reads its fifth page and the party enters the cave.
      EXPECT_EQ(FirstMissing(log, {"battle result: " + Cp932(u"ミラは経験値4を得た") + "\r\n",
                                   "battle result: " + Cp932(u"5ゴールドを手に入れた") + "\r\n",
                                   "battle result: " + Cp932(u"鉄くずを手に入れた") + "\r\n",
                                   "battle result: " + Cp932(u"傷薬を2個手に入れた") + "\r\n",
                                   "battle result: " + Cp932(u"毒消しを手に入れた") + "\r\n",
                                   "battle: result\t1\r\n", "battle: second over\t1\t2\t",
                                   "start: after the second battle\t1\r\n", "start: page 5 read\r\n",
                                   // the road goes on into the trial cave
                                   "cave: floor\tcave1\ttrue\tfalse\r\n"}),
                "")
          << log;
    } else {
      // The first page waits for the player: no second page, and the ending has not gone on.
      EXPECT_EQ(log.find("battle result: " + Cp932(u"5ゴールド")), std::string::npos) << log;
      EXPECT_EQ(log.find("battle: result\t1"), std::string::npos) << log;
      EXPECT_EQ(log.find("start: page 5 read"), std::string::npos) << log;
    }
  }
}

}  // namespace

namespace {

// The first processor this test may run on (the runs may be held to a few).
int FirstAllowedCpu() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set)) return cpu;
  return 0;
}

// How one of the runs side by side draws and how hard it is pressed.
struct RunKind {
  bool tile_threads;  // the software rasteriser's tile threads on, as for a player
  // Held to one core, threads and all, so that it falls behind the others. (A lowest
  // priority did the same on an idle machine, but on a busy one the run was starved until the
  // hang guard killed it.)
  bool one_core;
};

// Runs the demo to frame 160 once for each kind, all side by side, and expects every
// capture to equal the first run's. Frame 160 is in the battle's opening camera move, where a
// picture of another frame (or a badly drawn one) shows at once.
void ExpectTheSameCaptures(const std::vector<RunKind>& kinds) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "start.txt", kGuardsThenEscape);
  std::vector<std::pair<GameRun, std::string>> runs;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    GameRun run = DemoRun(scratch.path() / ("run" + std::to_string(i)));
    run.tile_threads = kinds[i].tile_threads;
    // `env` runs taskset, which runs the game.
    if (kinds[i].one_core) run.env = "taskset -c " + std::to_string(FirstAllowedCpu()) + " ";
    const auto capture = run.home / "frame.png";
    runs.push_back({run, "--frames " + std::to_string(160 + kFieldSceneFrames) + " --input " + input.string() + " --capture " + capture.string()});
  }
  RunAll(runs);
  std::vector<std::uint32_t> first;
  for (const auto& [run, args] : runs) {
    ASSERT_EQ(run.Status(), 0) << run.Report();
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPngFile((run.home / "frame.png").string(), &w, &h, &pixels)) << run.home;
    if (first.empty()) {
      first = pixels;
      continue;
    }
    EXPECT_TRUE(pixels == first) << run.home << " captured another picture than " << runs.front().first.home;
  }
}

}  // namespace

// Runs side by side, some of them held to one core so that they fall behind the others,
// capture the same picture at the same frame.
TEST(BattleRun, FrameBasedRunsCaptureTheSamePictureHoweverBusy) {
  ExpectTheSameCaptures({{false, false}, {false, true}, {false, false}, {false, true}});
}

// With the rasteriser's tile threads on, the threads fall frames behind the game when the
// machine is busy, and the driver does not order a read of the back buffer after the draws
// still queued for it: the capture showed the picture of one of the ten frames before (the
// battle ground from an earlier camera), a different one in each run, though every run
// stepped and drew the same. Threaded runs, two held to one core, capture the picture
// of a run that draws on the game's own thread.
TEST(BattleRun, FrameBasedRunsWithTileThreadsCaptureTheLastFrame) {
  ExpectTheSameCaptures({{false, false}, {true, false}, {true, true}, {true, false}, {true, true}});
}

// The acting units' camera and the dear turn's hyper blur. The tester's "dear" (the
// Applications key held, d, e, a, r typed on the first command screen) fills the gauge; the
// dear button at the top right, hovered and clicked between the two commands, asks for the
// dear turn; the pointer goes back onto the second unit. The two attacks are those above. When the two attacks are given, dear
// mode comes on: the camera frames each attacking unit as it runs in (nearer in dear mode)
// and the blur starts at full strength around it. The first attack begins 0.3 s after the
// commands, and 5/6 s later in the dear turn: the captures are taken 20 frames after it
// begins.
constexpr const char* kDearTurn[] = {
    "224 key APPS down",
    "226 key D down", "227 key D up", "229 key E down", "230 key E up",
    "232 key A down", "233 key A up", "235 key R down", "236 key R up",
    "238 key APPS up",
    "316 mouse move -2000 -2000", "317 mouse move 824 32",
    "323 mouse left down", "324 mouse left up",
    "326 mouse move -2000 -2000", "327 mouse move 789 288",
};
constexpr int kBlurFrame = 496;
constexpr int kSharpFrame = 446;
constexpr int kFramesToTheEnemyAttacks = 645;

// The share of pixels in a strip 40 pixels wide left of the red tunic (the first unit's
// figure) whose red is at least their green: the ground is green, a figure's ghost is brown;
// -1 without the tunic.
double GhostShare(const std::filesystem::path& capture) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::ReadPngFile(capture.string(), &w, &h, &pixels) || w != 1024 || h != 576) return -1;
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x]; };
  int left = w, top = h, bottom = 0;
  for (int y = 60; y < 480; ++y)
    for (int x = 0; x < 800; ++x) {
      const std::uint32_t p = at(x, y);
      if (((p >> 16) & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) {
        left = std::min(left, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  if (left < 20 || bottom <= top) return -1;
  int brown = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = std::max(0, left - 48); x < left - 8; ++x, ++all) {
      const std::uint32_t p = at(x, y);
      brown += static_cast<int>((p >> 16) & 0xFF) + 12 >= static_cast<int>((p >> 8) & 0xFF);
    }
  return all ? static_cast<double>(brown) / all : -1;
}

TEST(BattleRun, EachAttackerIsFramedAndTheDearTurnBlursAroundIt) {
  ScratchFolder scratch;
  const std::filesystem::path dir = scratch.path();
  // The same two attacks with the dear turn, without it, and on into the enemies' attacks.
  const GameRun dear = MakeDeveloperRun(dir / "dear"), plain = MakeDeveloperRun(dir / "plain"), turns = DemoRun(dir / "turns");
  const auto plain_input = WriteInput(dir / "plain.txt", kTwoAttacks), dear_input = WriteInput(dir / "dear.txt", kTwoAttacks);
  {
    std::ofstream out(dear_input, std::ios::app);  // the program orders the events by frame
    for (const char* line : kDearTurn) out << line << "\n";
  }
  const auto blurred = dir / "blurred.png", sharp = dir / "sharp.png";
  RunAll({{dear, "--frames " + std::to_string(kBlurFrame) + " --input " + dear_input.string() + " --capture " +
                     blurred.string()},
          {plain, "--frames " + std::to_string(kSharpFrame) + " --input " + plain_input.string() + " --capture " +
                      sharp.string()},
          {turns, "--frames " + std::to_string(kFramesToTheEnemyAttacks) + " --input " + plain_input.string()}});
  for (const GameRun* run : {&dear, &plain, &turns}) ASSERT_EQ(run->Status(), 0) << run->Report();
  // Each attacker is framed as its attack begins and the hits follow; then the enemies act.
  const std::string turns_log = turns.Log();
  // The frame an attacker's action begins in, as its start line tells; empty without one.
  const auto begin_frame = [&](int unit) {
    const std::string line = "battle action: unit " + std::to_string(unit) + " begins at 0.30 s, frame ";
    const std::size_t at = turns_log.find(line);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + line.size();
    return turns_log.substr(from, turns_log.find('\r', from) - from);
  };
  ASSERT_NE(begin_frame(1), "") << turns_log;
  // The second runs in once the first has run in and struck: its cells are free 0.2 s before
  // the first's motion ends.
  EXPECT_NE(turns_log.find("battle action: unit 2 begins at 0.70 s, frame "), std::string::npos) << turns_log;
  EXPECT_EQ(FirstMissing(turns_log, {"pc_command: 2 commands 1:0x12101001 1:0x12113001\r\n",
                                     "battle camera: unit 1\r\n", "battle camera: unit 2\r\n", "battle pop: 110 12\r\n",
                                     "battle log: " + Cp932(u"敵ターン 1") + "\r\n", "battle action: unit 25",
                                     "battle pop: 110 18\r\n"}),
            "")
      << turns_log;
  const std::string log = dear.Log();
  EXPECT_EQ(FirstMissing(log, {"battle: run\ttrue\r\n", "pc_command: 2 commands 1:0x12101001 1:0x12113001\r\n",
                               "battle camera: unit 1\r\n", "battle blur: unit 1 strength 1.00\r\n"}),
            "")
      << log;
  EXPECT_EQ(plain.Log().find("battle blur"), std::string::npos) << plain.Log();
  // The frame copies, enlarged around the framed point, leave brown ghosts of the figures over
  // the green ground just left of them; without the blur the ground stays green.
  const double ghosts = GhostShare(blurred), ground = GhostShare(sharp);
  EXPECT_GT(ghosts, 0.7);  // the blur follows the running attacker
  EXPECT_GE(ground, 0.0);
  EXPECT_LT(ground, 0.2);
}
