// What a player reads and sees in the demo's battles, from the real program on the road:
// the enemies' name plates carry their names, the over-unit condition icons stand just
// above the heads of the poisoned party, every action line names its skill and every
// condition line the condition it tells, and the second battle starts with the party healed
// to its maxima.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle_view.h"
#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"

namespace {

struct picture_t {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  bool Near(int x, int y, int r, int g, int b, int tolerance) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
    return std::abs(static_cast<int>((p >> 16) & 0xFF) - r) <= tolerance &&
           std::abs(static_cast<int>((p >> 8) & 0xFF) - g) <= tolerance &&
           std::abs(static_cast<int>(p & 0xFF) - b) <= tolerance;
  }
  int Sum(int x, int y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  }
};

picture_t Read(const std::filesystem::path& path) {
  picture_t p;
  EXPECT_TRUE(platform::ReadPngFile(path.string(), &p.w, &p.h, &p.pixels)) << path;
  return p;
}

struct blob_t {
  int count = 0, top = 1 << 30, bottom = -1;
  double x = 0;
};

// The pixels of a colour on the party's (right) half above the status panels, within
// `reach` of the column x0 when x0 is given.
blob_t FindColour(const picture_t& p, int r, int g, int b, int tolerance, double x0 = -1, int reach = 0) {
  blob_t blob;
  for (int y = 0; y < p.h - 100; ++y)
    for (int x = p.w / 2; x < p.w; ++x) {
      if (x0 >= 0 && std::abs(x - x0) > reach) continue;
      if (!p.Near(x, y, r, g, b, tolerance)) continue;
      ++blob.count, blob.x += x;
      blob.top = std::min(blob.top, y);
      blob.bottom = std::max(blob.bottom, y);
    }
  if (blob.count) blob.x /= blob.count;
  return blob;
}

// The slime's name plate on the enemies' (left) half: the box of its plate colour, and the
// lighter pixels of the name set inside it (the plate's rim is left out).
int LettersOnTheSlimePlate(const picture_t& p) {
  int top = -1;
  int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1;
  for (int y = 0; y < p.h - 100 && (top < 0 || y <= top + 12); ++y)
    for (int x = 0; x < p.w / 2; ++x) {
      if (!p.Near(x, y, 150, 120, 60, 15)) continue;
      if (top < 0) top = y;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  if (x1 < 0) return -1;
  int letters = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) letters += p.Sum(x, y) > 450;
  return letters;
}

constexpr int kFirstCommands = 234 + kFieldSceneFrames;   // the party's first command screen
constexpr int kPoisonedCommands = 612 + kFieldSceneFrames;  // its second, both poisoned by the slimes
// The first battle lost, its last page read: the second battle's units have entered.
constexpr int kSecondBattleStarted = kDefeatPageRead + 80 + kFieldSceneFrames;

TEST(BattleReadingRun, PlatesIconsAndLogLinesNameWhatTheyShow) {
  ScratchFolder scratch;
  const auto guard = WriteInput(scratch.path() / "guard.txt", kGuardUntilDefeat);
  const GameRun first = DemoRun(scratch.path() / "first");
  const GameRun poisoned = DemoRun(scratch.path() / "poisoned");
  const GameRun second = DemoRun(scratch.path() / "second");
  const auto frame = [&](int n, const char* name) {
    return "--frames " + std::to_string(n) + " --input " + guard.string() + " --capture " +
           (scratch.path() / name).string();
  };
  RunAll({{first, frame(kFirstCommands, "first.png")},
          {poisoned, frame(kPoisonedCommands, "poisoned.png")},
          {second, frame(kSecondBattleStarted, "second.png")}});
  ASSERT_EQ(first.Status(), 0) << first.Report();
  ASSERT_EQ(poisoned.Status(), 0) << poisoned.Report();
  ASSERT_EQ(second.Status(), 0) << second.Report();

  // The first battle is lost with both poisoned; the old master heals them before the
  // second: both enter it at their maxima and without the poison.
  const std::string second_log = second.Log();
  const std::size_t healed = second_log.find("battle: healed");
  ASSERT_NE(healed, std::string::npos) << second.Report();
  EXPECT_EQ(FirstMissing(second_log.substr(healed),
                         {"battle unit: unit 1 enters with HP 30.49 of 30.49, MP 10.49 of 10.49\r\n",
                          "battle unit: unit 2 enters with HP 32.49 of 32.49, MP 39.49 of 39.49\r\n"}),
            "")
      << second_log.substr(healed);

  // The slime's plate carries its name: light letters on the plate's brown.
  const picture_t opening = Read(scratch.path() / "first.png");
  EXPECT_GT(LettersOnTheSlimePlate(opening), 15);

  // The slimes' first blows poisoned both; on the next command screen each one's poison
  // icon (display kind 20, light green) stands just above the top of the head: above Ari's
  // brown hair and Mira's fair hair, less than a head's height away.
  const picture_t later = Read(scratch.path() / "poisoned.png");
  struct member_t {
    const char* name;
    int r, g, b;
  } members[] = {{"Ari", 90, 50, 30}, {"Mira", 200, 170, 80}};
  for (const member_t& m : members) {
    SCOPED_TRACE(m.name);
    const blob_t hair = FindColour(later, m.r, m.g, m.b, 10);
    ASSERT_GT(hair.count, 50);
    const blob_t icon = FindColour(later, 180, 230, 90, 25, hair.x, 30);
    ASSERT_GT(icon.count, 20);
    EXPECT_LT(icon.bottom, hair.top);
    EXPECT_LT(hair.top - icon.bottom, 30);
  }

  // The log names every skill used and the condition it gave.
  const std::string log = poisoned.Log();
  EXPECT_NE(log.find(Cp932(u"[8eabff]アルト[]は毒になった")), std::string::npos) << log;
  EXPECT_NE(log.find(Cp932(u"[8eabff]ミラ[]は毒になった")), std::string::npos) << log;
  EXPECT_EQ(log.find(Cp932(u"攻撃力低下")), std::string::npos) << log;
  EXPECT_EQ(log.find(Cp932(u"にを使った")), std::string::npos) << log;
  EXPECT_EQ(log.find(Cp932(u"[]はを使った")), std::string::npos) << log;

  // Every effect of the battle, the slimes' blows and fireballs on the party and the party's
  // guards, is launched where the camera shows its target whole, feet and head.
  int launched = 0;
  const std::vector<std::string> unseen = EffectsOutOfView(second_log.substr(0, healed), &launched);
  EXPECT_GT(launched, 10);
  EXPECT_TRUE(unseen.empty()) << JoinedLines(unseen);
}

// The forest path (the opening's second answer) fights the slimes and the golem: each enemy
// skill the log tells is named.
TEST(BattleReadingRun, TheForestsEnemiesNameTheirSkills) {
  ScratchFolder scratch;
  const auto path = WriteForestPath(scratch.path() / "forest.txt");
  const GameRun forest = DemoRun(scratch.path() / "forest");
  ASSERT_EQ(forest.Run("--frames " + std::to_string(2360 + kFieldSceneFrames) + " --input " + path.string()), 0)
      << forest.Report();
  const std::string log = forest.Log();
  EXPECT_EQ(FirstMissing(log, {"battle log: [ff8e8e]" + Cp932(u"スライム[]は[8eabff]ミラ[]に火の玉を使った"),
                               "battle log: [8eabff]" + Cp932(u"ミラ[]は毒になった"),
                               "battle log: [ff8e8e]" + Cp932(u"スライム[]は[8eabff]アルト[]に溶解液を使った"),
                               "battle log: [ff8e8e]" + Cp932(u"ゴーレム[]は[8eabff]アルト[]に地割れを使った"),
                               "battle log: [8eabff]" + Cp932(u"アルト[]は毒になった")}),
            "")
      << log;
  EXPECT_EQ(log.find(Cp932(u"にを使った")), std::string::npos) << log;
  EXPECT_EQ(log.find(Cp932(u"[]はを使った")), std::string::npos) << log;
  EXPECT_EQ(log.find(Cp932(u"攻撃力低下")), std::string::npos) << log;
  // The camera shows the target of every effect launched: the golem's ground burst and the
  // slimes' blows on the party as much as the party's blows.
  int launched = 0;
  const std::vector<std::string> unseen = EffectsOutOfView(log, &launched);
  EXPECT_GT(launched, 10);
  EXPECT_TRUE(unseen.empty()) << JoinedLines(unseen);
  EXPECT_NE(log.find("battle view: effect 2510 on unit "), std::string::npos) << log;
}

}  // namespace
