// The real program on the town's part of the demo's road: the square's command menu closed
// with Escape leads back to the market street; a quick save made on the street (after a
// visit to the square) loads back onto the street, its dusk colour and its choice, not into
// the cave; an item used from the shop's "準備する" menu is used while the shop stays open;
// a spell that cannot be cast in the square is told to the player. The town keeps what the
// player did: Clare comes back hurt at the first visit to the square only (told once), and the
// heal and the cure given to her stay through a second visit and a save made in the square;
// a quest taken at the board is not offered again, also after a save made while it is told.
// A quick save whose party data was made to run past its end (its CRC-32 made good again) is
// refused as damaged, and the game goes on as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "core/files/file_buffer.h"
#include "core/scratch_folder.h"
#include "core/value/zf_block.h"
#include "demo_road.h"
#include "game_run.h"
#include "menu_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"
#include "scenario/save/save_image.h"
#include "screenshots.h"

namespace {

// The street entered as the cave's way out enters it, with saving allowed and two potions
// from the cave in the bag.
constexpr const char* kTownRoadStart = R"(define_labels("start", { top = function()
    print("probe: town road")
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    user_data():add_item_count(0x05000001, 2)
    exec("market", "gate")
  end })
)";

GameRun TownRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n");
  return run;
}

// Key presses, then mouse lines, as one input file.
std::string WriteInput(const GameRun& run, const std::vector<std::pair<int, const char*>>& keys,
                       const std::vector<std::string>& mouse = {}) {
  std::filesystem::create_directories(run.home);
  const auto path = WriteKeyPresses(run.home / "keys.txt", keys);
  std::ofstream out(path, std::ios::app);
  for (const std::string& line : mouse) out << line << "\n";
  return path.string();
}

// The street with saving allowed, a potion and an antidote in the bag.
constexpr const char* kTownCareStart = R"(define_labels("start", { top = function()
    print("probe: town care")
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    user_data():add_item_count(0x05000001, 1)
    user_data():add_item_count(0x05000002, 1)
    exec("market", "gate")
  end })
)";

// Pictures taken with PrintScreen are PNG files.
GameRun PictureRun(const std::filesystem::path& home) {
  GameRun run{home, ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"MsgBtnAutoHide\"=dword:00000000\n"
                    "\"CaptureFormat\"=dword:00000003\n");
  return run;
}

// The poison mark (a purple drop) at the head of Clare's second line in the party status.
int ClaresPoisonMark(const RunPicture& p) {
  int n = 0;
  for (int y = 205; y < 230; ++y)
    for (int x = 810; x < 836; ++x)
      n += p.b(x, y) > 150 && p.r(x, y) > 110 && p.g(x, y) < 90 && p.b(x, y) > p.r(x, y) + 20;
  return n;
}

// White text on the lower message window's lines.
int MessageText(const RunPicture& p) {
  int n = 0;
  for (int y = 476; y < 560; ++y)
    for (int x = 200; x < 700; ++x) n += p.r(x, y) > 200 && p.g(x, y) > 200 && p.b(x, y) > 200;
  return n;
}

// Pixels that differ between two pictures where the balloon under the menus stands.
int BalloonDifference(const RunPicture& a, const RunPicture& b) {
  int differing = 0;
  for (int y = 470; y < 570; ++y)
    for (int x = 180; x < 840; ++x) differing += a.At(x, y) != b.At(x, y);
  return differing;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The square (fourth answer), Escape on its command menu: the street's choice again, where a
// click on the quick-save button saves. A second start loads it with the quick-load button and
// Return on the question: the street comes back, in its dusk colour, with no cave floor loaded.
TEST(TownRoadRun, EscapeInTheSquareLeadsBackToTheStreetWhereAQuickSaveLoadsBack) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "road");
  const std::string game = MakeProbeGame(run.home / "game", kTownRoadStart);
  const std::string saving =
      WriteInput(run, kSquareLeftByEscape,
                 {"110 mouse move -2000 -2000", "111 mouse move 712 428", "120 mouse left down", "121 mouse left up"});
  ASSERT_EQ(run.Run(game + " --frames 150 --input " + saving), 0) << run.Report();
  const std::string first = run.Log();
  EXPECT_EQ(FirstMissing(first, {"choice 3: answer 3 (code 3)\r\n", "town: command\ttrue\r\n",
                                 "town: left the square\r\n", "market: street\t",
                                 "ExecuteSlotCommand: save 40400: 0\r\n"}),
            "")
      << first;
  EXPECT_EQ(first.find("error"), std::string::npos) << first;

  std::filesystem::remove(run.LogPath());
  const std::string capture = (run.home / "loaded.png").string();
  const std::string loading = WriteInput(run, {{40, "RETURN"}},
                                         {"5 mouse move -2000 -2000", "6 mouse move 816 428", "30 mouse left down",
                                          "31 mouse left up", "35 mouse move -2000 -2000"});
  ASSERT_EQ(run.Run(game + " --frames 90 --input " + loading + " --capture " + capture), 0) << run.Report();
  const std::string second = run.Log();
  const std::size_t loaded = second.find("ExecuteSlotCommand: load 40200: 0\r\n");
  ASSERT_NE(loaded, std::string::npos) << second;
  EXPECT_NE(second.find("market: street\t", loaded), std::string::npos) << second;
  EXPECT_EQ(second.find("cave:"), std::string::npos) << second;
  EXPECT_EQ(second.find("dunUnit"), std::string::npos) << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;
  // The street's dusk colour (40, 32, 64) behind the choice, not a black screen.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(capture, &w, &h, &pixels));
  EXPECT_EQ(pixels[static_cast<std::size_t>(40) * w + 40] & 0xFFFFFFu, 0x282040u);
}

// The shop's "準備する" (two rows down from "買う") opens the party's menus: "アイテム", "使う",
// the first potion. The potion is used by the party's script and the shop's menus come back;
// backing out of them leaves the shop with one potion less.
TEST(TownRoadRun, AnItemUsedFromTheShopsPartyMenuIsUsedAndTheShopStaysOpen) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "shop");
  const std::string keys = WriteInput(run, kShopPotionUsed);
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownRoadStart) + " --frames 240 --input " + keys), 0)
      << run.Report();
  const std::string log = run.Log();
  const std::size_t used = log.find("party: item\t0x05000001\t");
  ASSERT_NE(used, std::string::npos) << log;
  // Used while the shop was open: the shop is left after it, once, and the street's menus
  // were not drawn over the shop's (no second street choice before the shop was left).
  const std::size_t left = log.find("market: shop left\t1000\t1\t");
  ASSERT_NE(left, std::string::npos) << log;
  EXPECT_LT(used, left) << log;
  EXPECT_EQ(Count(log.substr(0, left), "market: street\t"), 1u) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// What came of an item stands in the balloon under the menus as long as its text takes to read
// at the pace of auto mode (1000 ms and 30 ms a byte by default, and half a second for its
// opening: 166 frames for "ゾッドに傷薬を使ったが、効き目はなかった。"), then goes by itself: the
// potion used in the shop at frame 92 is told unchanged from frame 105 to 250, and by 290 the
// potion's help stands in its place.
TEST(TownRoadRun, TheWordOfAnItemUsedStandsItsReadingTimeAndThenGoesByItself) {
  ScratchFolder scratch;
  GameRun run = PictureRun(scratch.path() / "word");
  std::vector<std::pair<int, const char*>> keys;
  for (const auto& key : kShopPotionUsed)
    if (key.first <= 92) keys.push_back(key);
  for (int frame : {105, 250, 290}) keys.push_back({frame, "SYSRQ"});
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownRoadStart) + " --frames 300 --input " +
                    WriteInput(run, keys)),
            0)
      << run.Report();
  EXPECT_EQ(Count(run.Log(), "party: told\t"), 1u) << run.Log();
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(BalloonDifference(pictures[0], pictures[1]), 0);
  EXPECT_GT(BalloonDifference(pictures[1], pictures[2]), 100);
}

// In the square no member is named as the caster of a spell ("まほう", zod, his first spell,
// after Return read the page of Clare's return): the spell is not cast, and the player reads
// why in the balloon under the menus until the next press. The page of Clare's return waits for
// its Return too: it still stands 150 frames after it opened. The refusal stands unchanged
// from its first frames until the Return at 410, more than two seconds on; the Return closes it
// (and casts nothing again), and the spell's help comes back in its place.
TEST(TownRoadRun, ASpellThatCannotBeCastInTheSquareIsToldToThePlayerUntilTheNextPress) {
  ScratchFolder scratch;
  GameRun run = PictureRun(scratch.path() / "spell");
  const std::string keys =
      WriteInput(run, {{20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "RETURN"}, {190, "SYSRQ"}, {200, "RETURN"},
                       {220, "DOWN"}, {226, "RETURN"}, {236, "RETURN"}, {246, "RETURN"}, {262, "SYSRQ"},
                       {400, "SYSRQ"}, {410, "RETURN"}, {440, "SYSRQ"}});
  ASSERT_EQ(run.Run(MakeProbeGame(run.home / "game", kTownRoadStart) + " --frames 450 --input " + keys), 0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(Count(log, "party: the spell cannot be cast\t0x06000004\t0\r\n"), 1u) << log;
  EXPECT_EQ(Count(log, "party: told\t"), 1u) << log;
  EXPECT_EQ(log.find("party: spell\t"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 4u);
  EXPECT_GT(MessageText(pictures[0]), 300);  // the page of Clare's return
  // The balloon: light cream over the lower part of the screen, with dark text in it.
  const auto balloon = [](const RunPicture& p, int* light, int* dark) {
    *light = *dark = 0;
    for (int y = 480; y < 505; ++y)
      for (int x = 190; x < 440; ++x) {
        *light += p.r(x, y) > 0xE0 && p.g(x, y) > 0xE0 && p.b(x, y) > 0xC0;
        *dark += p.r(x, y) < 0x80 && p.g(x, y) < 0x80 && p.b(x, y) < 0x80;
      }
  };
  int light = 0, dark = 0;
  balloon(pictures[1], &light, &dark);
  EXPECT_GT(light, 2000);
  EXPECT_GT(dark, 100);
  EXPECT_EQ(BalloonDifference(pictures[1], pictures[2]), 0);    // the refusal stood on
  EXPECT_GT(BalloonDifference(pictures[2], pictures[3]), 100);  // the help of the spell in its place
  balloon(pictures[3], &light, &dark);
  EXPECT_GT(dark, 100);
}

// The square's first visit: a page tells that Clare came back hurt and poisoned, and the party
// status shows it. The antidote, then the potion, given to her from the party's menu; out of
// the square with Escape and in again: no second hurt and no second word of it, her hit points
// full and no poison mark. Saved there from the system menu (slot 4), loaded by a second start
// from the street's load button: the game comes back into the square, behind the street's
// dusk, with Clare as she was saved.
TEST(TownRoadRun, TheSquareHurtsClareOnceAndHerHealAndCureStayThroughAVisitAndASaveThere) {
  ScratchFolder scratch;
  GameRun run = PictureRun(scratch.path() / "care");
  const std::string game = MakeProbeGame(run.home / "game", kTownCareStart);
  // The square (fourth answer) and Return on its page; a picture; "アイテム", "使う", down to
  // the antidote, Return, down to Clare, Return; Return reads the balloon; up to the potion,
  // Return, down to Clare, Return; Return reads the balloon; Back out of the targets, the list
  // and "使う"; Escape. The square
  // again from the street, a picture, F6 and Return (the system menu's save), a click on the
  // fourth slot, Return on the notice.
  const std::string saving = WriteInput(
      run,
      {{20, "DOWN"}, {26, "DOWN"}, {32, "DOWN"}, {38, "RETURN"}, {60, "RETURN"}, {75, "SYSRQ"}, {80, "RETURN"},
       {90, "RETURN"}, {100, "DOWN"}, {106, "RETURN"}, {116, "DOWN"}, {122, "RETURN"}, {180, "RETURN"},
       {200, "UP"}, {206, "RETURN"}, {216, "DOWN"}, {222, "RETURN"}, {280, "RETURN"}, {300, "BACK"}, {320, "BACK"},
       {340, "BACK"},
       {365, "ESCAPE"}, {400, "DOWN"}, {406, "DOWN"}, {412, "DOWN"}, {418, "RETURN"}, {445, "SYSRQ"},
       {455, "F6"}, {470, "RETURN"}, {515, "RETURN"}},
      {"490 mouse move -2000 -2000", "491 mouse move 300 406", "500 mouse left down", "501 mouse left up"});
  ASSERT_EQ(run.Run(game + " --frames 530 --input " + saving), 0) << run.Report();
  const std::string first = run.Log();
  EXPECT_EQ(FirstMissing(first, {"town: clare\t12\ttrue\ttrue\r\n", "town: told\r\n", "town: command\ttrue\r\n",
                                 "party: item\t0x05000002\t20\t", "party: cured\t20\r\n",
                                 "party: item\t0x05000001\t20\ttrue\t24\t", "town: left the square\r\n",
                                 "market: street\t", "town: clare\t24\tfalse\tfalse\r\n", "town: command\ttrue\r\n",
                                 "SaveAndNotify: slot 3: 0\r\n"}),
            "")
      << first;
  EXPECT_EQ(Count(first, "town: told"), 1u) << first;
  EXPECT_EQ(first.find("SCRIPT"), std::string::npos) << first;
  EXPECT_EQ(first.find("error"), std::string::npos) << first;
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_GT(ClaresPoisonMark(pictures[0]), 30);
  EXPECT_EQ(ClaresPoisonMark(pictures[1]), 0);

  std::filesystem::remove(run.LogPath());
  const std::string capture = (run.home / "loaded.png").string();
  const std::string loading = WriteInput(run, {{80, "RETURN"}},
                                         {"5 mouse move -2000 -2000", "6 mouse move 764 428", "30 mouse left down",
                                          "31 mouse left up", "50 mouse move -2000 -2000", "51 mouse move 300 406",
                                          "60 mouse left down", "61 mouse left up"});
  ASSERT_EQ(run.Run(game + " --frames 130 --input " + loading + " --capture " + capture), 0) << run.Report();
  const std::string second = run.Log();
  const std::size_t loaded = second.find("LoadAndNotify: slot 3: 0\r\n");
  ASSERT_NE(loaded, std::string::npos) << second;
  EXPECT_EQ(FirstMissing(second.substr(loaded), {"town: clare\t24\tfalse\tfalse\r\n", "town: command\ttrue\r\n"}), "")
      << second;
  EXPECT_EQ(second.find("town: told"), std::string::npos) << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;
  const RunPicture after = ReadRunPicture(capture);
  EXPECT_EQ(ClaresPoisonMark(after), 0);
  EXPECT_EQ(after.At(40, 40) & 0xFFFFFFu, 0x282040u);  // the street's dusk, not a black screen
}

// The board (third answer) with both quests; the first taken ("はい"): the street tells it on
// a page, where a click on the quick-save button saves. The page waits for its Return (it
// still stands 150 frames after it opened); the street's choice again and the board: only the
// second quest is offered. A second start loads the quick save: the page that tells the quest
// comes back (a load replays from the street's save point, which the board's menus lie
// before), and after its Return the board still offers the second quest alone.
TEST(TownRoadRun, ATakenQuestIsNotOfferedAgainAlsoAfterASaveWhileItIsTold) {
  ScratchFolder scratch;
  GameRun run = PictureRun(scratch.path() / "quest");
  const std::string game = MakeProbeGame(run.home / "game", kTownRoadStart);
  const std::string saving =
      WriteInput(run,
                 {{20, "DOWN"}, {26, "DOWN"}, {32, "RETURN"}, {52, "RETURN"}, {62, "UP"}, {68, "RETURN"},
                  {220, "SYSRQ"}, {230, "RETURN"}, {260, "DOWN"}, {266, "DOWN"}, {272, "RETURN"}},
                 {"90 mouse move -2000 -2000", "91 mouse move 712 428", "100 mouse left down", "101 mouse left up",
                  "110 mouse move -2000 -2000"});
  ASSERT_EQ(run.Run(game + " --frames 300 --input " + saving), 0) << run.Report();
  const std::string first = run.Log();
  EXPECT_EQ(FirstMissing(first, {"market: offered\t1,2\r\n", "market: board\ttrue\r\n", "market: quest\t1\t1\r\n",
                                 "ExecuteSlotCommand: save 40400: 0\r\n", "market: street\t",
                                 "market: offered\t2\r\n", "market: board\ttrue\r\n"}),
            "")
      << first;
  EXPECT_EQ(first.find("error"), std::string::npos) << first;
  const std::vector<RunPicture> told = ScreenshotPictures(run);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_GT(MessageText(told[0]), 300);  // the page, well past the two seconds it stood once

  std::filesystem::remove(run.LogPath());
  std::filesystem::remove_all(run.home / "data/PellumorWorks/Vostrel/ss");
  const std::string loading =
      WriteInput(run, {{40, "RETURN"}, {100, "RETURN"}, {230, "DOWN"}, {236, "DOWN"}, {242, "RETURN"}},
                 {"5 mouse move -2000 -2000", "6 mouse move 816 428", "30 mouse left down", "31 mouse left up",
                  "35 mouse move -2000 -2000", "60 key SYSRQ down", "61 key SYSRQ up"});
  ASSERT_EQ(run.Run(game + " --frames 270 --input " + loading), 0) << run.Report();
  const std::string second = run.Log();
  const std::size_t loaded = second.find("ExecuteSlotCommand: load 40200: 0\r\n");
  ASSERT_NE(loaded, std::string::npos) << second;
  EXPECT_EQ(FirstMissing(second.substr(loaded), {"market: street\t", "market: offered\t2\r\n", "market: board\ttrue\r\n"}),
            "")
      << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;
  // The page that tells the quest stands again after the load (white text on its lines).
  const std::vector<RunPicture> pictures = ScreenshotPictures(run);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_GT(MessageText(pictures[0]), 300);
}

// The quick save of the street, made damaged as a crafted file is: the length of the party
// payload's last key ("general", which holds the money) runs past the payload, and the payload's
// CRC-32 is made good again. A second start's quick load refuses it and says why in the log;
// the box tells the player, and the street goes on with the party as it was (the shop visited
// after it still counts the money of the gate).
TEST(TownRoadRun, AQuickSaveWhosePartyDataRunsPastItsEndIsRefusedAndTheGameStaysAsItWas) {
  ScratchFolder scratch;
  GameRun run = TownRun(scratch.path() / "crafted");
  const std::string game = MakeProbeGame(run.home / "game", kTownRoadStart);
  const std::string saving = WriteInput(run, {}, {"20 mouse move -2000 -2000", "21 mouse move 712 428",
                                                  "30 mouse left down", "31 mouse left up"});
  ASSERT_EQ(run.Run(game + " --frames 50 --input " + saving), 0) << run.Report();
  ASSERT_NE(run.Log().find("ExecuteSlotCommand: save 40400: 0\r\n"), std::string::npos) << run.Log();

  const auto file = run.home / "data/PellumorWorks/Vostrel/save/save001.dat";
  {
    const std::string bytes = ScratchFolder::Read(file.string());
    save::SaveImage image;
    ASSERT_TRUE(save::ParseSaveFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image));
    std::vector<std::uint8_t>& body = image.body;
    const auto U32 = [&body](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = v << 8 | body[at + i];
      return v;
    };
    const std::uint8_t magic[] = {0x44, 0x55, 0x44, 0x33};
    const std::size_t blob = static_cast<std::size_t>(std::search(body.begin(), body.end(), magic, magic + 4) - body.begin());
    ASSERT_LT(blob, body.size());
    const std::size_t begin = blob + U32(blob + 8), end = blob + U32(blob + 12);
    const char* key = "general";
    const std::size_t at = static_cast<std::size_t>(
        std::search(body.begin() + begin, body.begin() + end, key, key + std::strlen(key)) - body.begin());
    ASSERT_LT(at, end);
    body[at - 1] = 0xFF;
    const std::uint32_t crc = Crc32(body.data() + begin, end - begin);
    for (int i = 0; i < 4; ++i) body[blob + 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    const std::vector<std::uint8_t> plain = save::SerializeSaveImage(image);
    DWORD size = 0;
    LocalMemoryHolder packed(CompressBlock(plain.data(), -1, static_cast<DWORD>(plain.size()), &size));
    ASSERT_TRUE(packed);
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(packed.get()), size);
  }

  std::filesystem::remove(run.LogPath());
  // The quick load and Return on its question; Return closes the box; the shop (the first
  // answer) and Back out of it.
  const std::string loading = WriteInput(run, {{40, "RETURN"}, {60, "RETURN"}, {80, "RETURN"}, {100, "BACK"}},
                                         {"5 mouse move -2000 -2000", "6 mouse move 816 428", "30 mouse left down",
                                          "31 mouse left up", "35 mouse move -2000 -2000"});
  ASSERT_EQ(run.Run(game + " --frames 120 --input " + loading), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"party data in the save is refused: a key runs past the end\r\n",
                               "save001.dat: the party is damaged\r\n", "LoadAndNotify: slot 0: 3\r\n",
                               "market: shop left\t1000\t2\t0\t5\r\n"}),
            "")
      << log;
  EXPECT_EQ(log.find("_global: load_init"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
