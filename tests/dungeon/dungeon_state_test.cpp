// The dungeon state's save block (versions 1 to 3, damaged blocks), its flags, the encounter
// threshold and group draw on fixed generator words, and the DUN_ functions that need no floor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../script/script_fixture.h"
#include "core/random.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_field.h"
#include "dungeon/dungeon_state.h"

namespace {

// Builds the bytes a test expects or feeds in: each 32-bit word goes out low byte first, so 3
// becomes 03 00 00 00 and -1 becomes four FF bytes. The cast to unsigned before the shift keeps
// negative words well defined.
std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::int32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i)));
  return out;
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

void AppendDouble(std::vector<std::uint8_t>& out, double v) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, &v, 8);  // the test machine is little-endian, as the block is
  out.insert(out.end(), bytes, bytes + 8);
}

// The dungeon state and the time speed are shared by the whole process, so both are reset before
// and after each test; otherwise a flag or a slowed clock from one test would change the next
// one's result.
class DungeonStateTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    ClearDungeonState(true);
    // Set on its own because clearing the state leaves the time speed as it was.
    GlobalTimeSpeed() = 1.0;
  }
  void TearDown() override {
    // The state is put back while the script host is still up; the base class takes that down
    // last.
    ClearDungeonState(true);
    GlobalTimeSpeed() = 1.0;
    LuaHostTest::TearDown();
  }
};

TEST_F(DungeonStateTest, TheBlockRoundTripsInVersionThree) {
  DungeonState& s = DunState();
  s.leaderX = 4, s.leaderY = 2, s.leaderDirection = 6;
  // -7 and 7 are the same flag, since flags are kept by absolute value. The block below therefore
  // holds two boxes, 7 and 9, although three were added.
  AddBoxFlag(-7);
  AddBoxFlag(7);
  AddBoxFlag(9);
  AddDoorFlag(12);
  GlobalTimeSpeed() = 0.25;
  s.MoverTable = {{5, 1, 3}, {8, 2, 2}};
  std::vector<std::uint8_t> block;
  ASSERT_TRUE(SaveDungeonState(block));
  // Layout of version 3: version, leader x, y and direction, box count and boxes, door count and
  // doors, the speed as a double, then the mover count and an (event, x, y) triple per mover. Here
  // that is 36 + 8 + 28 = 72 bytes.
  std::vector<std::uint8_t> expected = Words({3, 4, 2, 6, 2, 7, 9, 1, 12});
  AppendDouble(expected, 0.25);
  Append(expected, Words({2, 5, 1, 3, 8, 2, 2}));
  EXPECT_EQ(block, expected);

  // State and speed are wiped first, so the values found after the load can have come from the
  // block alone.
  ClearDungeonState(true);
  GlobalTimeSpeed() = 1.0;
  const std::uint8_t* end = block.data() + block.size();
  // Both the check and the load return the position after the last byte they used. Comparing it
  // with the end shows that the whole block was consumed.
  EXPECT_EQ(CheckDungeonState(block.data(), end), end);
  EXPECT_EQ(s.leaderDirection, -1);  // a check changes nothing
  EXPECT_EQ(GlobalTimeSpeed(), 1.0);
  EXPECT_EQ(LoadDungeonState(block.data(), end), end);
  EXPECT_EQ(s.leaderX, 4);
  EXPECT_EQ(s.leaderY, 2);
  EXPECT_EQ(s.leaderDirection, 6);
  EXPECT_EQ(s.BoxFlags, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(s.DoorFlags, (std::vector<std::int32_t>{12}));
  EXPECT_DOUBLE_EQ(GlobalTimeSpeed(), 0.25);
  ASSERT_EQ(s.MoverTable.size(), 2u);
  EXPECT_EQ(s.MoverTable[1].event, 8);
  std::int32_t x = 0, y = 0;
  // The mover was stored as event 5; the lookup with -5 finds it because the sign of the event
  // number is ignored.
  EXPECT_TRUE(FindMoverPosition(-5, &x, &y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 3);
}

TEST_F(DungeonStateTest, ASaveBeforeAnyFloorWritesNoPlace) {
  std::vector<std::uint8_t> block;
  SaveDungeonState(block);
  ASSERT_GE(block.size(), 16u);
  // The first 16 bytes are the version, x, y and direction. The direction of -1 is what a cleared
  // state holds, as opposed to 0, which is a real facing.
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 16), Words({3, 0, 0, -1}));
}

TEST_F(DungeonStateTest, OlderVersionsKeepTheSpeedAndVersionOneDropsTheMovers) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
    double speed;
    std::size_t movers;
  };
  // A version 2 block goes straight from the doors to the movers, with no speed between them: no
  // boxes, one door 3, then one mover of event 9 at (2, 2).
  std::vector<std::uint8_t> v2 = Words({2, 1, 1, 0, 0, 1, 3});
  Append(v2, Words({1, 9, 2, 2}));
  const Case cases[] = {
      {"v1", Words({1, 1, 1, 0, 1, 5, 0}), 0.5, 0},
      {"v2", v2, 0.5, 1},
  };
  for (const Case& c : cases) {
    GlobalTimeSpeed() = 0.5;
    // Two movers are planted before each load, so a count of 0 (version 1) or 1 (version 2) proves
    // that the old list was dropped or replaced, not added to.
    DunState().MoverTable = {{1, 1, 1}, {2, 2, 2}};
    const std::uint8_t* end = c.block.data() + c.block.size();
    EXPECT_EQ(LoadDungeonState(c.block.data(), end), end) << c.name;
    EXPECT_DOUBLE_EQ(GlobalTimeSpeed(), c.speed) << c.name;
    EXPECT_EQ(DunState().MoverTable.size(), c.movers) << c.name;
  }
  // Depends on the order of the cases: the version 1 block set box 5, and the version 2 block with
  // its empty box list must remove it again.
  EXPECT_FALSE(IsBoxFlag(5));  // the second block's lists replaced the first's
  EXPECT_TRUE(IsDoorFlag(3));
}

TEST_F(DungeonStateTest, DamagedBlocksAreRefusedWithoutReadingPastTheirEnd) {
  // A sound block with one box, no doors, speed 1.0 and no movers. The last two cases are cut from
  // it, and it is loaded itself at the end.
  std::vector<std::uint8_t> full = Words({3, 1, 1, 2, 1, 4, 0});
  AppendDouble(full, 1.0);
  Append(full, Words({0}));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
  };
  // The lists are complete but one byte follows where the speed needs eight.
  std::vector<std::uint8_t> noSpeed = Words({3, 1, 1, 2, 0, 0});
  noSpeed.push_back(0);
  const Case cases[] = {
      {"empty", {}},
      {"cut in the header", Words({3, 1, 1})},
      {"box count past the end", Words({3, 1, 1, 2, 1000, 4})},
      {"negative door count", Words({3, 1, 1, 2, 0, -1})},
      {"speed cut short", noSpeed},
      {"mover count past the end", std::vector<std::uint8_t>(full.begin(), full.end() - 4)},
      {"mover count too large", [&] {
         // A mover takes 12 bytes, and 12 x 0x15555556 is 2^32 + 8. A size worked out in 32 bits
         // would wrap to 8 and seem to fit into the 12 bytes that follow, so the count must be
         // refused without that wrap.
         std::vector<std::uint8_t> b(full.begin(), full.end() - 4);
         Append(b, Words({0x15555556}));
         Append(b, Words({1, 2, 3}));
         return b;
       }()},
  };
  for (const Case& c : cases) {
    // The block lies in a buffer of its own size so a read past it is caught by the sanitizers.
    std::vector<std::uint8_t> copy = c.block;
    // Planted so that the checks below can tell a cleared state from an untouched one: a refused
    // load leaves no boxes and a direction of -1, not the values from before.
    AddBoxFlag(3);
    DunState().leaderDirection = 2;
    ClearLog();
    const std::uint8_t* end = copy.data() + copy.size();
    EXPECT_EQ(CheckDungeonState(copy.data(), end), nullptr) << c.name;
    EXPECT_EQ(LoadDungeonState(copy.data(), end), nullptr) << c.name;
    EXPECT_TRUE(DunState().BoxFlags.empty()) << c.name;
    EXPECT_EQ(DunState().leaderDirection, -1) << c.name;
    EXPECT_NE(LogText().find("dungeon state in the save is refused"), std::string::npos) << c.name;
  }
  // The uncut block still loads, so the refusals above come from the damage and not from its basic
  // layout.
  const std::uint8_t* end = full.data() + full.size();
  EXPECT_EQ(LoadDungeonState(full.data(), end), end);
}

TEST_F(DungeonStateTest, ClearingKeepsBoxesUnlessANewGameAndNeverTouchesTheSpeed) {
  AddBoxFlag(1);
  AddDoorFlag(2);
  RecordMoverPosition(3, 1, 1);
  // 0 differs from the 1.0 the fixture sets, so a reset of the speed during clearing would show.
  GlobalTimeSpeed() = 0;
  DunState().ArriveByFall = 1;
  ClearDungeonState(false);
  EXPECT_TRUE(IsBoxFlag(1));
  EXPECT_FALSE(IsDoorFlag(2));
  EXPECT_TRUE(DunState().MoverTable.empty());
  EXPECT_EQ(DunState().ArriveByFall, 0);
  EXPECT_EQ(GlobalTimeSpeed(), 0);
  ClearDungeonState(true);
  EXPECT_FALSE(IsBoxFlag(1));
}

// The scenario's DUN_ functions over the state: flags by absolute value, visit and area
// starts, the time speed, the user values and indices out of range refused by name.
TEST_F(DungeonStateTest, ScriptFunctionsOverTheState) {
  // Numbers are cut to whole ones, so 7.9 asks for flag 7. The later calls name doors, switches
  // and units while no floor is loaded; they have to return quietly, or the script run fails.
  ASSERT_TRUE(Run("DUN_SetBoxFlag(-7) DUN_SetBoxFlag(7) DUN_SetDoorFlag(12)\n"
                  "assert(DUN_IsBoxFlag(-7) and DUN_IsBoxFlag(7.9) and DUN_IsDoorFlag(-12) and not DUN_IsDoorFlag(3))\n"
                  "DUN_SetGlobalTimeSpeed(0.5) assert(DUN_GetGlobalTimeSpeed() == 0.5)\n"
                  "DUN_SetUserParam(11, 42) assert(DUN_GetUserParam(11) == 42 and DUN_GetUserParam(0) == 0)\n"
                  "DUN_CheckBox(nil) DUN_CheckDoor('OPEN') DUN_CheckMover() DUN_CheckSwitch(5, 'OFF', 'ON')\n"
                  "DUN_SetPoint(3, 1, 1) DUN_MovePoint(3, 1, 0) DUN_SetPassing(3, true) DUN_CloseSpecialDoor()\n"
                  "DUN_SetEncountEnable(true) DUN_ResetEncount() DUN_Capture()"))
      << LogText();
  EXPECT_EQ(DunState().BoxFlags, (std::vector<std::int32_t>{7}));
  // Gives the two starts something to drop. An area change forgets the movers but keeps the doors;
  // DUN_Init drops the doors and the arrival mark too, and keeps the boxes.
  RecordMoverPosition(4, 1, 1);
  DunState().ArriveByWarp = 1;
  ASSERT_TRUE(Run("DUN_AreaChangeInit()"));
  EXPECT_TRUE(DunState().MoverTable.empty());
  EXPECT_TRUE(IsDoorFlag(12));
  ASSERT_TRUE(Run("DUN_Init()"));
  EXPECT_FALSE(IsDoorFlag(12));
  EXPECT_TRUE(IsBoxFlag(7));
  EXPECT_EQ(DunState().ArriveByWarp, 0);

  // Covers the first index past each end: parameters run from 0 to 7 and user values from 0 to 11.
  for (const char* call : {"DUN_GetParam(8)", "DUN_GetParam(-1)", "DUN_SetParam(8, 1)", "DUN_GetUserParam(12)",
                           "DUN_SetUserParam(-1, 1)", "DUN_SetUnit(1, 2, 3, 4, 5)", "DUN_IsBoxFlag('x')"}) {
    ClearLog();
    EXPECT_FALSE(Run(call)) << call;
    // The name is the text before the bracket. It is searched for with its quotes, so a longer
    // function name that merely contains it does not count.
    const std::string name(call, std::strchr(call, '('));
    EXPECT_NE(LogText().find("'" + name + "'"), std::string::npos) << call << ": " << LogText();
  }
}

// A process without a floor is enough for the encounter rules: they read only its fields and
// the game generator.
class EncountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Random;
    g_Random = Xorshift128(1, 2, 3, 4);
  }
  void TearDown() override { g_Random = saved_; }
  // Gives the n-th word of a generator, counted from 1. The generator is passed by value, so a
  // test can look ahead without moving the game's own sequence.
  static std::uint32_t Word(Xorshift128 r, int n) {
    std::uint32_t w = 0;
    for (int i = 0; i < n; ++i) w = r.Next();
    return w;
  }
  Xorshift128 saved_;
};

TEST_F(EncountTest, TheThresholdIsDrawnFromRawWordsOnlyForARange) {
  // The process is made on the heap and ended through Release, not by delete.
  CDunMain& d = *new CDunMain;
  d.encountMin = 10, d.encountMax = 30;
  d.encountSteps = 5;
  d.ResetEncount();
  EXPECT_EQ(d.encountSteps, 0);
  // With 10 and 30 the remainder is 0 to 19, so thresholds run from 10 to 29 and the maximum
  // itself is not drawn. The shift by one keeps the word within 31 bits.
  EXPECT_EQ(d.encountThreshold, 10 + (Word(Xorshift128(1, 2, 3, 4), 1) >> 1) % 20);
  const Xorshift128 before = g_Random;
  d.encountMin = d.encountMax = 12;
  d.ResetEncount();
  EXPECT_EQ(d.encountThreshold, 12);
  EXPECT_EQ(g_Random.w, before.w);  // nothing drawn
  d.Release();
}

TEST_F(EncountTest, EncountersStartAtTheThresholdOverTheRatio) {
  struct Case {
    const char* name;
    double ratio, steps, threshold;
    bool enabled, starts;
    double stepsAfter;
  };
  // The limit is threshold / ratio: at ratio 2 a threshold of 10 is reached after 5 steps. A ratio
  // of 0 or less starts nothing and sets the steps to 0, while a missing threshold or a disabled
  // encounter leaves them standing.
  const Case cases[] = {
      {"below", 1.0, 9.9, 10, true, false, 9.9},
      {"at", 1.0, 10, 10, true, true, 0},
      {"ratio halves the steps", 2.0, 5, 10, true, true, 0},
      {"ratio 0", 0.0, 50, 10, true, false, 0},
      {"negative ratio", -1.0, 50, 10, true, false, 0},
      {"no threshold", 1.0, 50, 0, true, false, 50},
      {"disabled", 1.0, 50, 10, false, false, 50},
  };
  for (const Case& c : cases) {
    CDunMain& d = *new CDunMain;
    d.encountRatio = c.ratio, d.encountSteps = c.steps, d.encountThreshold = c.threshold;
    d.encountEnable = c.enabled;
    // Equal bounds make the new threshold 7 without a draw, so the first generator word belongs to
    // the group pick whichever of the two is done first.
    d.encountMin = d.encountMax = 7;
    d.groups.ids = {3, 4};
    d.groups.weights = {500, 1500};
    d.groups.total = 2000;
    g_Random = Xorshift128(1, 2, 3, 4);
    EXPECT_EQ(d.CheckEncount(), c.starts) << c.name;
    EXPECT_EQ(d.encountSteps, c.stepsAfter) << c.name;
    if (c.starts) {
      EXPECT_EQ(d.encountThreshold, 7) << c.name;
      // r lies in 0 to 1999, so group 3 with weight 500 takes a quarter of the range and group 4
      // the rest.
      const std::uint32_t r = (Word(Xorshift128(1, 2, 3, 4), 1) >> 1) % 2000;
      EXPECT_EQ(d.params[0], r < 500 ? 3 : 4) << c.name;
    }
    d.Release();
  }
}

TEST_F(EncountTest, GroupsArePickedByWeightAndAZeroTotalDrawsNothing) {
  EncountTable t;
  t.ids = {3, 4, 5};
  // Group 3 has weight 0 and can never be picked: r = 0 already falls to index 1. The total is set
  // by hand and has to match the sum of the weights.
  t.weights = {0, 1000, 1000};
  t.total = 2000;
  for (int n = 1; n <= 6; ++n) {
    g_Random = Xorshift128(1, 2, 3, 4);
    // Skips n - 1 words so that each round picks with a different one. Word below reads from a
    // copy, which leaves that same word for Pick.
    for (int i = 1; i < n; ++i) g_Random.Next();
    const std::uint32_t r = (Word(g_Random, 1) >> 1) % 2000;
    std::int32_t id = 0;
    EXPECT_EQ(t.Pick(&id), r < 1000 ? 1 : 2);
    EXPECT_EQ(id, r < 1000 ? 4 : 5);
  }
  t.total = 0;
  const Xorshift128 before = g_Random;
  std::int32_t id = 99;
  // -1 means no group; the caller's id and the generator stay as they were.
  EXPECT_EQ(t.Pick(&id), -1);
  EXPECT_EQ(id, 99);
  EXPECT_EQ(g_Random.w, before.w);
}

}  // namespace
