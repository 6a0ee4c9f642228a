// The party's own skills on the road: each member of the trial cave's party knows three more
// skills (Ari: a thrust, a glare that lowers attack, a smoke screen; Mina: a slash, a
// confusing wind, a sealing smoke; zod: a rising cone burst, a trap and a ground fire laid at
// the foe's feet; Clare: a prayer that raises attack, a binding thunder ball, a cleansing
// light). In three runs of the dragon's battle on the second floor the player picks four of
// them in the party's first turn, and the pictures PrintScreen takes show each effect inside
// the view; the trap and the ground fire stand at the dragon until the party's turn is over
// and are gone in the next. A member felled by the dragon is raised by Clare's light of
// revival in a later turn, and the dragon's own skills show theirs turn by turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle_view.h"
#include "cave_walk.h"
#include "core/scratch_folder.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "probe_game.h"
#include "screenshots.h"

namespace skill_spread_run_test {

// One unit's command: a key every 16 frames from `*frame` (nullptr waits a key's time), which
// ends 6 frames past the last key.
void Keys(std::vector<std::pair<int, std::string>>* lines, int* frame, const std::vector<const char*>& keys) {
  for (const char* key : keys) {
    if (key) {
      lines->push_back({*frame, std::to_string(*frame) + " key " + key + " down"});
      lines->push_back({*frame + 1, std::to_string(*frame + 1) + " key " + key + " up"});
    }
    *frame += 16;
  }
  *frame += 6;
}

// A unit's skill `downs` rows below the first of its list ("すきる" is the second verb), the
// target camera's wait, the pointer's keys and Return.
void Skill(std::vector<std::pair<int, std::string>>* lines, int* frame, int downs,
           const std::vector<const char*>& pointer) {
  std::vector<const char*> keys = {"RETURN", "DOWN", "RETURN"};
  keys.insert(keys.end(), static_cast<std::size_t>(downs), "DOWN");
  keys.push_back("RETURN");
  keys.push_back(nullptr);
  keys.insert(keys.end(), pointer.begin(), pointer.end());
  keys.push_back("RETURN");
  Keys(lines, frame, keys);
}

// PrintScreen at `frame`.
void Shot(std::vector<std::pair<int, std::string>>* lines, int frame) {
  lines->push_back({frame, std::to_string(frame) + " key SYSRQ down"});
  lines->push_back({frame + 1, std::to_string(frame + 1) + " key SYSRQ up"});
}

// One colour test over a picture.
using Colour = std::function<bool(int r, int g, int b)>;
bool Green(int r, int g, int b) { return g > 190 && g - r > 60 && g - b > 60; }
bool Flame(int r, int g, int b) { return r > 200 && g > 120 && b < 110 && r - g > 40; }
bool White(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }
bool Smoke(int r, int g, int b) {
  return r > 120 && r < 220 && std::abs(r - g) < 14 && std::abs(g - b) < 14 && std::abs(r - b) < 14;
}
bool Yellow(int r, int g, int b) { return r > 200 && g > 190 && b < 160; }
bool Warm(int r, int g, int b) { return r > g + 25 && g > 80 && b < g + 20 && r > 130; }

// What a picture must show: the pixels passing `colour` are more than `above` and fewer than
// `below` (0: no bound).
struct Look {
  const char* what;
  int frame;
  Colour colour;
  int above;
  int below;
};

// A run: the skills' list rows (Ari, Mina, zod, Clare; the dragon is two cells right of where
// the pointer comes onto the enemies' grid, the party's skills aim where the pointer starts),
// the log lines it must write in order and the pictures it must take.
struct Turn {
  const char* name;
  int downs[4];
  bool on_party[4];
  int frames;
  std::vector<std::string> lines;
  std::vector<Look> looks;
};

// The pixels of the view that pass `colour`, the log's lines and the gauge's box left out.
int Count(const std::filesystem::path& png, const Colour& colour) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  EXPECT_TRUE(platform::ReadPngFile(png.string(), &w, &h, &pixels)) << png;
  if (w != 1024 || h != 576) {
    ADD_FAILURE() << png << " is " << w << "x" << h;
    return 0;
  }
  int n = 0;
  for (int y = 0; y < 496; ++y)
    for (int x = 0; x < w; ++x) {
      if (x > 850 && y < 110) continue;
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
      n += colour(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
    }
  return n;
}

// The looks of a run against the pictures it took, one a frame in the order of the frames.
void ExpectLooks(const GameRun& run, const std::vector<Look>& looks) {
  std::vector<int> frames;
  for (const Look& look : looks) frames.push_back(look.frame);
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  const std::vector<std::filesystem::path> shots = Screenshots(run);
  ASSERT_EQ(shots.size(), frames.size());
  for (const Look& look : looks) {
    const auto at = std::find(frames.begin(), frames.end(), look.frame) - frames.begin();
    const int n = Count(shots[static_cast<std::size_t>(at)], look.colour);
    EXPECT_GT(n, look.above) << look.what << " (frame " << look.frame << ")";
    if (look.below > 0) {
      EXPECT_LT(n, look.below) << look.what << " (frame " << look.frame << ")";
    }
  }
}

std::string HitEffect(int number, int from, int on) {
  return "battle hit effect: " + std::to_string(number) + " from unit " + std::to_string(from) + " on unit " +
         std::to_string(on) + "\r\n";
}

TEST(SkillSpreadRun, ThePartysSkillsShowTheirEffectsAndTheTrapAndTheFireEndWithTheTurn) {
  // Every turn's pictures begin with the view before anything is cast. The presented actions
  // hit at (run 1) 1677, 1687, 1696, 1708; (run 2) 1773, 1783, 1813, 1840; (run 3) 1805,
  // 1815, 1845, 1884; the dragon gives the trap back at 1865, the fire at 1909. The
  // dragon's own blow, framed on its target, begins at 1931 (run 2) and 1975 (run 3): until
  // then the view stays on the dragon.
  const std::vector<Turn> turns = {
      {"thrust, slash, cone, status up",
       {1, 3, 3, 3},
       {false, false, false, true},
       1730,
       {"pc_command: 4 commands 2:0x6000060 2:0x6000061 2:0x6000062 2:0x6000063\r\n", HitEffect(13760, 1, 259),
        HitEffect(13803, 2, 259), HitEffect(13784, 10, 259), HitEffect(2100, 20, 2)},
       {{"before anything is cast: no green", 1676, Green, -1, 20},
        {"before anything is cast: no flame", 1676, Flame, -1, 20},
        {"before anything is cast: no white", 1676, White, -1, 20},
        {"the thrust's green spark ring at the dragon", 1682, Green, 80, 0},
        {"the thrust's warm streak and the slash", 1691, Flame, 150, 0},
        {"the cone burst's white cylinder", 1703, White, 350, 0},
        {"the cone burst's grey ring", 1703, Smoke, 600, 0},
        {"the prayer's flames round Mina", 1721, Flame, 800, 0}}},
      {"status down, confusion, the trap, paralysis",
       {2, 4, 4, 4},
       {false, false, false, false},
       1970,
       {"pc_command: 4 commands 2:0x6000064 2:0x6000065 2:0x6000067 2:0x6000066\r\n",
        "battle condition: unit 259 gets 1 for 3 turns\r\n", "battle condition: unit 259 gets 12 for 2 turns\r\n",
        "battle condition: unit 259 gets 13 for 1 turns\r\n", HitEffect(2200, 1, 259), HitEffect(2320, 2, 259),
        "battle effect: 30000 from unit 10 at 1 target(s)\r\n", HitEffect(2330, 20, 259),
        "battle turn effect: unit 259 gives it back"},
       {{"before anything is cast: no yellow", 1770, Yellow, -1, 300},
        {"before anything is cast: no white", 1770, White, -1, 20},
        {"the glare's yellow burst", 1783, Yellow, 2000, 0},
        {"the confusing wind's white spindle", 1798, White, 8000, 0},
        {"the trap's web and ring under the dragon", 1900, White, 900, 0},
        {"the trap has faded to a trace before the dragon's blow", 1929, White, -1, 300}}},
      {"item seal, skill seal, the ground fire, the cure",
       {3, 5, 5, 5},
       {false, false, false, true},
       1970,
       {"pc_command: 4 commands 2:0x6000068 2:0x6000069 2:0x600006a 2:0x600006b\r\n",
        "battle condition: unit 259 gets 14 for 2 turns\r\n", "battle condition: unit 259 gets 15 for 2 turns\r\n",
        HitEffect(2340, 1, 259), HitEffect(2350, 2, 259), "battle effect: 30020 from unit 10 at 1 target(s)\r\n",
        HitEffect(2400, 20, 10), "battle turn effect: unit 259 gives it back"},
       {{"before anything is cast: smoke and fire are few", 1800, Warm, -1, 4000},
        {"before anything is cast: no flame", 1800, Flame, -1, 20},
        {"the orange and grey smoke round the dragon", 1827, Warm, 5000, 0},
        {"the ground fire's puffs", 1850, Warm, 20000, 0},
        {"the ground fire's flames", 1850, Flame, 250, 0},
        {"the cleansing light's green sparks round zod", 1900, Green, 600, 0},
        {"the fire is out before the dragon's blow", 1960, Warm, -1, 2000},
        {"no flame is left", 1960, Flame, -1, 20}}},
  };

  ScratchFolder scratch;
  std::vector<std::pair<GameRun, std::string>> runs;
  for (std::size_t t = 0; t < turns.size(); ++t) {
    const Turn& turn = turns[t];
    const auto home = scratch.path() / ("turn" + std::to_string(t + 1));
    std::vector<std::pair<int, std::string>> lines;
    int frame = kCaveFirstCommandFrame;
    for (int unit = 0; unit < 4; ++unit)
      Skill(&lines, &frame, turn.downs[unit],
            turn.on_party[unit] ? std::vector<const char*>{} : std::vector<const char*>{"RIGHT", "RIGHT"});
    for (const Look& look : turn.looks) Shot(&lines, look.frame);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // Two looks at one frame share one picture.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::filesystem::create_directories(home);
    const auto input = home / "input.txt";
    {
      std::ofstream out(input);
      out << kCaveWalkToBattle;
      for (const auto& line : lines) out << line.second << "\n";
    }
    GameRun run{home / "home", ""};
    run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // screenshots in PNG
    runs.push_back({run, MakeProbeGame(home / "game", kCaveProbeStart) + " --frames " + std::to_string(turn.frames) +
                             " --input " + input.string()});
  }
  RunAll(runs);

  const std::vector<std::u16string> names = {u"突き──",     u"斬り払い──", u"衝天──",     u"に力の祈りを使った",
                                             u"威圧──",     u"惑いの風──", u"罠張り──",   u"雷縛り──",
                                             u"煙幕──",     u"封じの煙──", u"地獄火──",   u"に清めの光を使った"};
  std::string logs;
  for (std::size_t t = 0; t < turns.size(); ++t) {
    SCOPED_TRACE(turns[t].name);
    const GameRun& run = runs[t].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    const std::string log = run.Log();
    logs += log;
    EXPECT_EQ(FirstMissing(log, turns[t].lines), "") << run.Report(80);
    EXPECT_EQ(log.find("is not built yet"), std::string::npos) << log;
    EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
    EXPECT_EQ(log.find("btEffect"), std::string::npos) << log;  // no entry skipped or damaged
    EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
    ExpectLooks(run, turns[t].looks);
  }
  // The battle's log names each skill as it is used.
  for (const std::u16string& name : names)
    EXPECT_NE(logs.find(Cp932(name.c_str())), std::string::npos) << Cp932(name.c_str());
}

// The crosses of the revival falling round the unit: a pale blue.
bool CrossBlue(int r, int g, int b) { return b > 170 && b - r > 25 && b - g > 15; }

// A fallen member brought back: Ari enters the dragon's battle with 1 HP. In the first turn
// everyone guards while the dragon takes its counter stance; in the second Ari strikes the
// dragon, which hits back and fells him; in the third Clare's light of revival (the seventh
// of her skills; the pointer starts on the fallen) raises him with his HP whole. The camera
// frames him as she casts: first lying, then under the falling crosses, then in the white
// flash of the burst.
TEST(SkillSpreadRun, AFallenMemberIsRaisedByTheLightOfRevival) {
  const std::vector<const char*> guard = {"RETURN", "DOWN", "DOWN", "DOWN", "RETURN"};
  const std::vector<const char*> attack = {"RETURN", "RETURN", "RETURN", nullptr, "RETURN"};
  std::vector<std::pair<int, std::string>> lines;
  int frame = kCaveFirstCommandFrame;
  for (int unit = 0; unit < 4; ++unit) Keys(&lines, &frame, guard);
  frame = 1580;  // the party's second turn
  Keys(&lines, &frame, attack);
  for (int unit = 1; unit < 4; ++unit) Keys(&lines, &frame, guard);
  frame = 2260;  // the third: Mina and zod guard, Clare raises Ari
  Keys(&lines, &frame, guard);
  Keys(&lines, &frame, guard);
  Skill(&lines, &frame, 6, {});
  // The light is cast at about frame 2667, its burst at about 2755.
  const std::vector<Look> looks = {
      {"Ari lies fallen, framed as Clare casts: no crosses yet", 2660, CrossBlue, -1, 20},
      {"before the burst, little white (the skill's name, the target's frame)", 2660, White, -1, 2500},
      {"the crosses fall round Ari", 2720, CrossBlue, 600, 0},
      {"the burst's white flash over Ari", 2785, White, 6000, 0},
  };
  for (int shot : {2660, 2720, 2785}) Shot(&lines, shot);
  std::stable_sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

  ScratchFolder scratch;
  const auto input = scratch.path() / "input.txt";
  {
    std::ofstream out(input);
    out << kCaveWalkToBattle;
    for (const auto& line : lines) out << line.second << "\n";
  }
  std::string probe = kCaveProbeStart;
  probe.insert(probe.find("    exec("), "    party:get_player(1):set_hp(1)\n");
  GameRun run{scratch.path() / "home", ""};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // screenshots in PNG
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "game", probe) + " --frames 2800 --input " + input.string()), 0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"battle unit: unit 1 enters with HP 1.00 of ",
                               "pc_command: 4 commands 1:0x12101001 5:0x6200001 5:0x6200001 5:0x6200001\r\n",
                               "battle counter: unit 259 counters unit 1\r\n", HitEffect(13203, 259, 1),
                               Cp932(u"アルト[]は戦闘不能になった\r\n"),
                               "pc_command: 3 commands 5:0x6200001 5:0x6200001 2:0x600006c\r\n",
                               "battle revival: unit 1 stands again with HP 30.49 of 30.49\r\n",
                               Cp932(u"アルト[]に蘇りの光を使った\r\n"), HitEffect(2002, 20, 1),
                               Cp932(u"アルト[]が起き上がった\r\n")}),
            "")
      << run.Report(80);
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
  EXPECT_EQ(log.find("btEffect"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  const std::vector<std::string> outside = EffectsOutOfView(log);
  EXPECT_TRUE(outside.empty()) << JoinedLines(outside);
  ExpectLooks(run, looks);
}

// The reddish streaks of a status lowered, over the sky and the grass.
bool RedStreak(int r, int g, int b) { return r > 120 && g > 70 && b > 70 && r - g > 40 && std::abs(g - b) < 25; }
// The sleeping breath's pink cloud.
bool Pink(int r, int g, int b) { return r > 130 && r > g + 25 && b > g - 15 && b > 80; }

// The dragon's own skills, one list a turn: after its counter stance it thrusts with its tail,
// roars a member's attack down, raises its own attack with a war cry and breathes a member to
// sleep. The party guards through five turns; each enemy skill is framed on its target, and
// a picture before and one while its effect plays show it.
TEST(SkillSpreadRun, TheDragonsOwnSkillsShowTheirEffectsTurnByTurn) {
  const std::vector<const char*> guard = {"RETURN", "DOWN", "DOWN", "DOWN", "RETURN"};
  std::vector<std::pair<int, std::string>> lines;
  // The party's turns open by frames 1010, 1710, 2410, 3110 and 3810; the dragon strikes at
  // 2194, 2894, 3594 and 4294.
  for (int turn = 0; turn < 5; ++turn) {
    int frame = kCaveFirstCommandFrame + 700 * turn;
    for (int unit = 0; unit < 4; ++unit) Keys(&lines, &frame, guard);
  }
  const std::vector<Look> looks = {
      {"before the tail's thrust: no green", 2190, Green, -1, 20},
      {"before the tail's thrust: little white", 2190, White, -1, 400},
      {"the thrust's green spark ring at Clare", 2215, Green, 150, 0},
      {"the thrust's white streaks", 2215, White, 1000, 0},
      {"before the roar: no red streaks", 2890, RedStreak, -1, 40},
      {"the roar's red streaks falling by zod", 2915, RedStreak, 120, 0},
      {"before the war cry: no flame", 3590, Flame, -1, 20},
      {"the war cry's flames round the dragon", 3603, Flame, 500, 0},
      {"before the breath: no pink", 4300, Pink, -1, 100},
      {"the sleeping breath's pink cloud round Ari", 4345, Pink, 3000, 0},
  };
  std::vector<int> frames;
  for (const Look& look : looks) frames.push_back(look.frame);
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  for (int shot : frames) Shot(&lines, shot);
  std::stable_sort(lines.begin(), lines.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

  ScratchFolder scratch;
  const auto input = scratch.path() / "input.txt";
  {
    std::ofstream out(input);
    out << kCaveWalkToBattle;
    for (const auto& line : lines) out << line.second << "\n";
  }
  GameRun run{scratch.path() / "home", ""};
  run.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // screenshots in PNG
  ASSERT_EQ(run.Run(MakeProbeGame(scratch.path() / "game", kCaveProbeStart) + " --frames 4360 --input " +
                    input.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  EXPECT_EQ(FirstMissing(log, {"battle condition: unit 259 gets 29 for 3 turns\r\n",
                               Cp932(u"クレア[]に尾の突きを使った\r\n"), HitEffect(13760, 259, 20),
                               "battle condition: unit 10 gets 1 for 2 turns\r\n",
                               Cp932(u"ゾッド[]に威嚇の咆哮を使った\r\n"), HitEffect(2200, 259, 10),
                               "battle condition: unit 259 gets 17 for 3 turns\r\n", Cp932(u"雄叫び──"),
                               HitEffect(2100, 259, 259), "battle condition: unit 1 gets 11 for 2 turns\r\n",
                               Cp932(u"アルト[]に眠りの息を使った\r\n"), HitEffect(2310, 259, 1)}),
            "")
      << run.Report(80);
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
  EXPECT_EQ(log.find("btEffect"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  int seen = 0;
  const std::vector<std::string> outside = EffectsOutOfView(log, &seen);
  EXPECT_TRUE(outside.empty()) << JoinedLines(outside);
  EXPECT_GE(seen, 5);
  ExpectLooks(run, looks);
}

}  // namespace skill_spread_run_test
