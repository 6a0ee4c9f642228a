// The spells on the road: the trial cave's box holds the five spell stones, which are set
// into the party's weapons (Mina's staff takes fire and ice, Clare's thunder and the healing
// light, zod's long sword the arrow), and in the dragon's battle on the second floor the
// player casts each of them by keyboard, and zod his special, the falling star: its cut-in sweeps across the screen, a
// magic circle turns under him until the turn ends, stars rain on the dragon (the field
// fades meanwhile); then his blow puts it to sleep in a pink cloud, smoke rises and the popups
// count above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace cave_spells_run_test {

// One unit's command, a key every 16 frames from `*frame`; nullptr waits a key's time (for
// the target camera). `*frame` ends 6 frames past the last key.
void Command(std::vector<std::string>* lines, int* frame, const std::vector<const char*>& keys) {
  for (const char* key : keys) {
    if (key) {
      lines->push_back(std::to_string(*frame) + " key " + key + " down");
      lines->push_back(std::to_string(*frame + 1) + " key " + key + " up");
    }
    *frame += 16;
  }
  *frame += 6;
}

// Guard: Return on the unit under the pointer, three rows down, Return.
const std::vector<const char*> kGuard = {"RETURN", "DOWN", "DOWN", "DOWN", "RETURN"};

// The skill `downs` rows below the first of the unit's list ("すきる" is the second verb);
// then the pointer's keys once the target camera has come down, and Return.
std::vector<const char*> Skill(int downs, const std::vector<const char*>& pointer) {
  std::vector<const char*> keys = {"RETURN", "DOWN", "RETURN"};
  for (int i = 0; i < downs; ++i) keys.push_back("DOWN");
  keys.push_back("RETURN");
  keys.push_back(nullptr);
  keys.insert(keys.end(), pointer.begin(), pointer.end());
  keys.push_back("RETURN");
  return keys;
}

// The frames taken by PrintScreen.
constexpr int kPanelsFrame = 1060;      // turn 1: Ari's verbs open over the battle
constexpr int kTargetViewFrame = 1350;  // zod aims the falling star: the pointer has glided on
constexpr int kDearRiseFrame = 1578;    // Ari's guard has just raised the dear gauge to 10
constexpr int kCutInFrame = 1591;       // the cut-in's picture drifts through the middle
constexpr int kSleepFrame = 1826;       // the sleep cloud swirls at the dragon
constexpr int kBeforeIceFrame = 2570;   // turn 2: Ari's guard presented, nothing cast yet
constexpr int kIceFrame = 2590;         // the ice shards burst at the dragon
constexpr int kVictoryFrame = 2640;
// In the order taken.
constexpr int kShotFrames[] = {kPanelsFrame, kTargetViewFrame, kDearRiseFrame, kCutInFrame,
                               kSleepFrame,  kBeforeIceFrame,  kIceFrame};

// The units take their commands in the order Ari, Mina, zod, Clare. Mina's list: her shear
// hit, fire, ice; zod's: the cure of his stone, the arrow, the falling star; Clare's: the
// cure, thunder, the healing light. The dragon stands two cells right of where the pointer
// comes onto the enemies' grid; the healing light's pointer starts on zod, and one step right
// is Clare, hurt since the woods. The party's turns open at frames 933 and 1946.
//   turn 1 (from 1010): Ari guards, Mina fire, zod the falling star (its blow at 1791 puts the
//   dragon to sleep), Clare the healing light on herself;
//   turn 2 (from 2010): Ari guards, Mina ice (it wakes the dragon), zod the arrow, Clare
//   thunder, which fells the dragon (victory at about frame 2613).
std::filesystem::path WriteInput(const std::filesystem::path& path) {
  const std::vector<const char*> dragon = {"RIGHT", "RIGHT"};
  std::vector<std::string> lines;
  int frame = kCaveFirstCommandFrame;
  for (const auto& keys : {kGuard, Skill(1, dragon), Skill(2, dragon), Skill(2, {"RIGHT"})}) Command(&lines, &frame, keys);
  frame = 2010;
  for (const auto& keys : {kGuard, Skill(2, dragon), Skill(1, dragon), Skill(1, dragon)}) Command(&lines, &frame, keys);
  // PrintScreen at each frame to be checked (the run's "ss" folder).
  for (int shot : kShotFrames) {
    lines.push_back(std::to_string(shot) + " key SYSRQ down");
    lines.push_back(std::to_string(shot + 1) + " key SYSRQ up");
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& x, const std::string& y) { return std::atoi(x.c_str()) < std::atoi(y.c_str()); });
  std::ofstream out(path);
  out << kCaveWalkToBattle;
  for (const std::string& line : lines) out << line << "\n";
  return path;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  // Pixels of the box that pass `test` (r, g, b).
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        n += test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
      }
    return n;
  }
};

Picture Read(const std::filesystem::path& png) {
  Picture p;
  EXPECT_TRUE(platform::ReadPngFile(png.string(), &p.w, &p.h, &p.pixels)) << png;
  if (p.w != 1024 || p.h != 576) ADD_FAILURE() << png << " is " << p.w << "x" << p.h;
  return p;
}

// zod's cut-in picture: his face (250, 215, 185) and the violet cape (120, 50, 160) round his
// armour, darkening downwards.
bool Face(int r, int g, int b) { return r > 225 && g > 195 && g < 235 && b > 160 && b < 210 && r - b > 30; }
bool Cape(int r, int g, int b) { return b > 80 && b - g > 50 && r > g + 20 && b > r; }
// The faces on the party's panels: Ari's orange, Mina's light blue, zod's slate blue and
// Clare's pink discs.
bool AriFace(int r, int g, int b) { return r > 200 && g > 100 && g < 210 && b < 150 && r - b > 90; }
bool MinaFace(int r, int g, int b) { return b > 200 && b - r > 90 && g > 130; }
bool ZodFace(int r, int g, int b) { return b > r + 30 && b - r < 90 && g > r && g < b - 20 && b > 140; }
bool ClareFace(int r, int g, int b) { return r > 200 && b > 150 && g < b - 30 && g < r - 50; }
// The dragon's pale teal belly (150, 200, 190), which nothing else in the battle wears.
bool Belly(int r, int g, int b) { return g > 170 && r > 120 && r < 175 && b > 160 && b < 215 && g - r > 35; }
// The dear gauge's frame (a pink border round a dark plate) and its digits (white).
bool White(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }
// The ice shards: pale blue-white.
bool Ice(int r, int g, int b) { return b > 200 && g > 190 && r > 150 && b >= r; }
// The sleep cloud's pink (200, 100, 150) over the grass; not the dragon's red flash.
bool Pink(int r, int g, int b) { return r > 130 && r > g + 25 && b > g - 15 && b > 80; }

TEST(CaveSpellsRun, TheBoxsStonesAreCastInTheDragonsBattleWithTheFallingStarsCutIn) {
  ScratchFolder scratch;
  const auto input = WriteInput(scratch.path() / "input.txt");
  GameRun whole{scratch.path() / "whole", ""};
  whole.WriteSettings("\"CaptureFormat\"=dword:00000003\n");  // screenshots in PNG
  ASSERT_EQ(whole.Run(MakeProbeGame(scratch.path() / "game", kCaveProbeStart) + " --frames " +
                      std::to_string(kVictoryFrame) + " --input " + input.string()),
            0)
      << whole.Report();
  const std::string log = whole.Log();
  EXPECT_EQ(FirstMissing(log, {// the box: five stones set (the arrow's in place of zod's stone of life)
                               "cave: box opened\t20\r\n", "cave: stone\t2\t2\t0x03000006\ttrue\r\n",
                               "cave: stone\t2\t3\t0x03000007\ttrue\r\n", "cave: stone\t20\t2\t0x03000008\ttrue\r\n",
                               "cave: stone\t20\t3\t0x03000009\ttrue\r\n", "cave: stone\t10\t1\t0x0300000A\ttrue\r\n",
                               "battle: cave made\ttrue\r\n",
                               // turn 1: guard, fire, the falling star, the healing light; the star's
                               // sleep is resolved with the commands
                               "pc_command: 4 commands 5:0x6200001 2:0x6000050 2:0x6000057 2:0x6000053\r\n",
                               "battle condition: unit 259 gets 11 for 1 turns\r\n",
                               "battle effect: 2508 from unit 10 at 1 target(s)\r\n",
                               "battle hit effect: 13730 from unit 2 on unit 259\r\n",
                               "battle effect: 12000 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 2511 from unit 10 at 1 target(s)\r\n",
                               "battle hit effect: 2310 from unit 10 on unit 259\r\n",
                               "battle effect: 13763 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 13762 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 11004 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 11005 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 11006 from unit 10 at 1 target(s)\r\n",
                               "battle effect: 11007 from unit 10 at 1 target(s)\r\n",
                               "battle hit effect: 2000 from unit 20 on unit 20\r\n",
                               // turn 2: guard, ice, the arrow, thunder, which fells the dragon
                               "pc_command: 4 commands 5:0x6200001 2:0x6000051 2:0x6000054 2:0x6000052\r\n",
                               "battle hit effect: 1200 from unit 2 on unit 259\r\n",
                               "battle hit effect: 703 from unit 10 on unit 259\r\n",
                               "battle hit effect: 1400 from unit 20 on unit 259\r\n",
                               "battle log: " + Cp932(u"勝利した！") + "\r\n"}),
            "")
      << whole.Report(120);
  EXPECT_EQ(log.find("is not built yet"), std::string::npos) << log;
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
  EXPECT_EQ(log.find("btEffect"), std::string::npos) << log;  // no entry skipped or damaged
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  // The camera shows the target of every effect launched, the dragon's blows on the party
  // as much as the spells on the dragon.
  int launched = 0;
  const std::vector<std::string> unseen = EffectsOutOfView(log, &launched);
  EXPECT_GT(launched, 10);
  EXPECT_TRUE(unseen.empty()) << JoinedLines(unseen);

  // The pictures PrintScreen took, in the order taken.
  const std::vector<std::filesystem::path> files = Screenshots(whole);
  ASSERT_EQ(files.size(), std::size(kShotFrames));

  // The cut-in: zod's own picture, 1.2 times its size, stands in the middle of the view (the
  // face above, the cape below) over the battle, where in the next turn nothing of the kind is.
  const Picture c = Read(files[3]);
  const Picture b = Read(files[5]);
  EXPECT_GT(c.Count(300, 60, 700, 360, Face), 30000);
  EXPECT_GT(c.Count(300, 360, 720, 576, Cape), 10000);
  EXPECT_LT(b.Count(0, 0, 1024, 576, Face), 3000);
  EXPECT_LT(b.Count(0, 0, 1024, 576, Cape), 3000);

  // Every member of the four has a panel along the bottom edge, side by side, each with its
  // own face (a disc of the member's colour at the panel's left).
  const Picture panels = Read(files[0]);
  const struct {
    const char* name;
    bool (*face)(int, int, int);
  } members[] = {{"Ari", AriFace}, {"Mina", MinaFace}, {"zod", ZodFace}, {"Clare", ClareFace}};
  for (int i = 0; i < 4; ++i) {
    const int x = 28 + 178 * i;  // the face's disc: 26 pixels into a panel 178 pixels wide
    EXPECT_GT(panels.Count(x - 16, 508, x + 16, 540, members[i].face), 600) << members[i].name;
    for (int j = 0; j < 4; ++j) {
      if (j != i) {
        EXPECT_LT(panels.Count(x - 16, 508, x + 16, 540, members[j].face), 100) << members[i].name;
      }
    }
  }

  // The falling star's target view, as the pointer comes onto the enemies' grid, frames the
  // whole dragon: its belly stands inside the view and clear of the right edge.
  const Picture aim = Read(files[1]);
  EXPECT_GT(aim.Count(0, 0, 1024, 576, Belly), 250);
  EXPECT_EQ(aim.Count(960, 0, 1024, 576, Belly), 0);

  // The dear gauge's double-size copy of the new value swells inside the gauge's frame: the
  // copy's white digits and label end left of the view's right edge, which the frame's pink
  // border keeps.
  const Picture dear = Read(files[2]);
  EXPECT_GT(dear.Count(860, 40, 1020, 140, White), 300);
  EXPECT_EQ(dear.Count(1016, 0, 1024, 140, White), 0);

  // The ice: its shards burst around the dragon at the left of the view, where twenty
  // frames before the ground and the dragon show no such colour.
  const Picture i = Read(files[6]);
  EXPECT_GT(i.Count(120, 180, 330, 340, Ice), 1000);
  EXPECT_LT(b.Count(120, 180, 330, 340, Ice), 100);

  // The falling star's blow puts the dragon to sleep: a pink cloud swirls around it at the
  // left of the view, where in the next turn there is none.
  const Picture s = Read(files[4]);
  EXPECT_GT(s.Count(0, 60, 420, 460, Pink), 5000);
  EXPECT_LT(b.Count(0, 60, 420, 460, Pink), 100);
}

}  // namespace cave_spells_run_test
