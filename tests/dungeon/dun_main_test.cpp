// The dungeon process on a real device: a floor built from its definition (cells, overrides,
// encounter data, units with their placement defaults), the leader's entry (a point, a restore,
// a fall or a warp), a failed load that keeps the running dungeon, the hand-over to the
// scripts and the poison flash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/process.h"
#include "core/random.h"
#include "dungeon/dun_field.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/map/def_data.h"
#include "dungeon/map/map_messages.h"
#include "dun_main_fixture.h"
#include "floor_build_fixture.h"
#include "gamedata/bt_tables.h"
#include "gamedata/dun_tables.h"
#include "gamedata/user_data_store.h"
#include "platform/text_encoding.h"
#include "platform/video/cursor.h"
#include "script/script_vars.h"

namespace {

using namespace dun_main_fixture;

TEST_F(DunMainTest, BuildsTheFloorFromItsDefinition) {
  ASSERT_TRUE(LoadDungeon("floor", 3, false)) << LogText();
  CDunMain* d = DunMainInstance;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TopProcessName(), "Script");  // the script goes on; the dungeon waits under it
  EXPECT_EQ(d->title, Sjis("洞窟"));
  EXPECT_EQ(d->fname, "tst");
  EXPECT_EQ(d->fname2, "");
  EXPECT_TRUE(d->encountEnable);
  EXPECT_EQ(d->encountMin, 10);
  EXPECT_EQ(d->encountMax, 30);
  EXPECT_EQ(d->groups.total, 2000);

  ASSERT_NE(DunMapLayer, nullptr);
  EXPECT_EQ(DunMapLayer->width, 5);
  EXPECT_EQ(DunMapLayer->height, 3);
  const FieldCell& slide = DunMapLayer->cells[2 * 5 + 2];
  EXPECT_EQ(slide.kind, 5);
  EXPECT_EQ(slide.flags, 3);
  EXPECT_EQ(slide.point, 7);
  EXPECT_EQ(DunMapLayer->cells[1 * 5 + 3].kind, 4);  // a point without an override keeps its floor

  CDunUnit* block = UnitOf(kBlock);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->cell[0], 3);
  EXPECT_EQ(block->cell[1], 1);
  EXPECT_EQ(block->GetDirection(), 0);
  EXPECT_EQ(block->footprintWidth, 2);
  EXPECT_EQ(block->footprintDepth, 1);
  EXPECT_TRUE(block->pushable && block->pushableDiagonal && !block->passable && block->flag5);
  EXPECT_EQ(block->eventNo, 12);
  EXPECT_TRUE(block->eventActive);
  EXPECT_EQ(std::vector<std::int32_t>(block->params, block->params + 4), (std::vector<std::int32_t>{1, 2, 3, 4}));

  CDunUnit* gate = UnitOf(kGate);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->eventNo, -7);  // exits keep their event negated
  EXPECT_TRUE(gate->passable);
  EXPECT_FALSE(gate->visible);
  EXPECT_EQ(UnitOf(0x20000001), nullptr);  // no cell carries point 9

  ASSERT_NE(Leader(), nullptr);
  EXPECT_EQ(CameraTargetUnit, DunLeader);
  EXPECT_EQ(Leader()->cell[0], 1);  // in front of the exit on point 03
  EXPECT_EQ(Leader()->cell[1], 2);
  EXPECT_EQ(Leader()->GetDirection(), 4);
}

TEST_F(DunMainTest, AFailedLoadKeepsTheRunningDungeon) {
  ASSERT_TRUE(LoadDungeon("floor", 3, false)) << LogText();
  CDunMain* running = DunMainInstance;
  const std::size_t units = DunUnitList.size();
  CBaseUnit* leader = DunLeader;
  Put("data/bad.dat", Sjis("[map]\n□ab\n[unit]\n0=slime\n"));
  Put("data/nounit.dat", Sjis("[map]\n□00\n"));
  ClearLog();
  for (auto [name, point] : {std::pair{"missing", 3}, {"bad", 0}, {"nounit", 0}, {"floor", 42}, {"..\\floor", 3}}) {
    EXPECT_FALSE(LoadDungeon(name, point, false)) << name;
    EXPECT_EQ(DunMainInstance, running) << name;
    EXPECT_EQ(DunUnitList.size(), units) << name;
    EXPECT_EQ(DunLeader, leader) << name;
    EXPECT_EQ(DunLeader->record->id, kHero) << name;  // the unit table was not reloaded under it
  }
  const std::string log = LogText();
  for (const char* text : {map_text::kNoFile, " \x82\xCD\x96\xB3\x8C\xF8", map_text::kNoUnit, map_text::kNoFloor})
    EXPECT_NE(log.find(text), std::string::npos) << log;

  // A drag that starts on the game window keeps the mouse until the button is let go or the
  // dungeon ends.
  HWND window = reinterpret_cast<HWND>(0x10);
  running->OnWindowMessage(window, 513, 0, 0);
  EXPECT_EQ(GetCapture(), window);
  running->OnWindowMessage(window, 514, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  running->OnWindowMessage(window, 513, 0, 0);

  ReleaseDungeon();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(DunMainInstance, nullptr);
  EXPECT_TRUE(DunUnitList.empty());
  EXPECT_EQ(DunMapLayer, nullptr);
  EXPECT_EQ(FindProcess("Dungeon"), nullptr);
}

TEST_F(DunMainTest, ARestoreWithoutASavedPlaceOfTheFloorEntersAtThePoint) {
  DunState().leaderX = 0, DunState().leaderY = 0, DunState().leaderDirection = -1;
  DunState().ArriveByFall = 1;
  ASSERT_TRUE(LoadDungeon("floor", 3, true)) << LogText();
  ASSERT_NE(Leader(), nullptr);
  EXPECT_EQ(Leader()->cell[0], 1);  // not the wall at (0, 0)
  EXPECT_EQ(Leader()->cell[1], 2);
  EXPECT_EQ(DunState().ArriveByFall, 0);  // a restore never arrives by a fall
  EXPECT_EQ(Leader()->offset[1], 0.0f);

  DunState().leaderX = 3, DunState().leaderY = 2, DunState().leaderDirection = 6;
  ASSERT_TRUE(LoadDungeon("floor", 3, true));
  EXPECT_EQ(Leader()->cell[0], 3);
  EXPECT_EQ(Leader()->cell[1], 2);
  EXPECT_EQ(Leader()->GetDirection(), 6);

  // A place this floor has no standing room on (saved on another floor): a wall, a cell
  // outside the grid. The leader stands on the point.
  for (auto [x, y] : {std::pair{4, 0}, {0, 2}, {9, 9}, {-1, 1}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    DunState().leaderX = x, DunState().leaderY = y, DunState().leaderDirection = 2;
    ASSERT_TRUE(LoadDungeon("floor", 3, true));
    EXPECT_EQ(Leader()->cell[0], 1);
    EXPECT_EQ(Leader()->cell[1], 2);
  }
}

TEST_F(DunMainTest, AFallDropsTheLeaderInAndAWarpGrowsHimAfterAHold) {
  DunState().ArriveByFall = 1;
  ASSERT_TRUE(LoadDungeon("floor", 3, false)) << LogText();
  CDunMain* d = DunMainInstance;
  ASSERT_NE(Leader(), nullptr);
  EXPECT_EQ(DunState().ArriveByFall, 0);
  // The load advanced the floor by a second: the hold is over, the drop at most a frame in.
  EXPECT_NEAR(d->wait, 0.5, 1e-6);
  EXPECT_GE(Leader()->offset[1], 48.0f);
  EXPECT_LE(Leader()->offset[1], 50.0f);
  for (int i = 0; i < 31; ++i) d->Update(1.0 / 60.0);
  EXPECT_NEAR(Leader()->offset[1], 0.0f, 1e-3);
  EXPECT_NEAR(d->wait, 0.0, 1e-9);

  DunState().ArriveByWarp = 1;
  ASSERT_TRUE(LoadDungeon("floor", 3, false));
  EXPECT_LE(Leader()->scale[0], 0.04f);  // still a line
  EXPECT_GE(Leader()->scale[1], 9.6f);
  for (int i = 0; i < 31; ++i) DunMainInstance->Update(1.0 / 60.0);
  EXPECT_NEAR(Leader()->scale[0], 1.0f, 1e-4);
  EXPECT_NEAR(Leader()->scale[1], 1.0f, 1e-4);
}

TEST_F(DunMainTest, AResultHandsOverToTheScriptWithThePlaceSaved) {
  ASSERT_TRUE(LoadDungeon("floor", 3, false)) << LogText();
  CDunMain* d = DunMainInstance;
  SetScriptVar("Result", 5);
  d->params[3] = 9;
  BeginDungeon();
  EXPECT_EQ(TopProcessName(), "Dungeon");
  EXPECT_EQ(d->params[3], 0);
  EXPECT_EQ(GetScriptVar("Result"), 0);

  d->Update(1.0 / 60.0);
  EXPECT_EQ(TopProcessName(), "Dungeon");  // nothing met yet
  d->result = 1;
  d->params[1] = 0x2000007A;  // a pit
  d->Update(1.0 / 60.0);
  EXPECT_EQ(TopProcessName(), "Script");
  EXPECT_EQ(DunState().leaderX, 1);
  EXPECT_EQ(DunState().leaderY, 2);
  EXPECT_EQ(DunState().leaderDirection, 4);
  EXPECT_EQ(DunState().ArriveByFall, 1);
  EXPECT_EQ(d->skipFrames, 2);
  EXPECT_TRUE(d->inputWait && d->blocked);
  EXPECT_EQ(d->result, 1);  // kept for the script to read
  // The leader sinks under the floor while the script takes over (the dungeon keeps running).
  for (int i = 0; i < 30; ++i) d->Update(1.0 / 60.0);
  EXPECT_NEAR(Leader()->offset[1], -20.0f, 1e-3);
}

TEST_F(DunMainTest, APoisonStepFlashesTheFieldOnceItsTimeHasPassed) {
  ASSERT_TRUE(LoadDungeon("floor", 3, false)) << LogText();
  CDunMain* d = DunMainInstance;
  d->poisonSteps = {0.1, 0.1};
  d->Update(0.05);
  EXPECT_TRUE(d->poisonSteps.empty());  // nobody is poisoned
  velmora::get_user_data()->find_player(kHero)->administer_poison();
  d->poisonSteps = {0.1, 0.1};
  d->Update(0.05);
  ASSERT_EQ(d->poisonSteps.size(), 2u);
  EXPECT_NEAR(d->poisonSteps[0], 0.05, 1e-9);
  EXPECT_FALSE(d->Field()->IsBusy());
  d->Update(0.1);
  ASSERT_EQ(d->poisonSteps.size(), 1u);
  EXPECT_NEAR(d->poisonSteps[0], 0.05, 1e-9);
  EXPECT_TRUE(d->Field()->IsBusy());  // the blur widens and fades back
}

TEST_F(DunMainTest, AFloorSeedLeavesTheGameGeneratorAsItWas) {
  // Two floors that differ only in their seed: the game's generator ends the same either way,
  // so the floor drew from its own numbers and the game's state was put back.
  Xorshift128 after[2] = {};
  for (int i = 0; i < 2; ++i) {
    Put("data/seeded.dat", Sjis(std::string(kFloor) + (i ? "random_seed=5 6 7 8\n" : "random_seed=9 9 9\n")));
    g_Random = Xorshift128(1, 2, 3, 4);
    ASSERT_TRUE(LoadDungeon("seeded", 3, false)) << LogText();
    after[i] = g_Random;
  }
  EXPECT_EQ(DunMainInstance->seed[2], 7);
  EXPECT_EQ(after[0].x, after[1].x);
  EXPECT_EQ(after[0].w, after[1].w);
}

}  // namespace
