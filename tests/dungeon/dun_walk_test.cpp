// The walking step on a 5 x 5 floor driven by scripted input: pushing a block (and a push
// that cannot be followed), an event faced, a slide floor, a moving floor stopped by the time
// speed, a diagonal step towards an encounter, a menu request and a poison step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/input/di_application.h"
#include "dun_main_fixture.h"
#include "dungeon/dun_field.h"
#include "dungeon/town/menu_window.h"
#include "graphics/d3d_application.h"
#include "platform/input/key_codes.h"

namespace {

using namespace dun_main_fixture;

constexpr std::int32_t kSlime = 0x20000001;

// x 0..4, y 0..4: the leader enters at 01 (2, 2); a block (event 12) stands on 05 (3, 2);
// a slime with event 20 on 03 (2, 0); a slide floor at (2, 3), a northward moving floor at
// (3, 4).
const char kWalkFloor[] =
    "[map]\n■□03□■\n■□□□■\n■□0105□\n■□◇□■\n■□□∧■\n"
    "[unit]\n5=block → 12\n3=slime ↓ 20 1 2 3 4\n"
    "[data]\nfname=tst\n";

class DunWalkTest : public DunMainTest {
 protected:
  void SetUp() override {
    DunMainTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    Put("data/walk.dat", Sjis(kWalkFloor));
    saved_input_ = g_diApp;
    g_diApp = &input_;
    if (g_d3dApp) D3DXMatrixIdentity(&g_d3dApp->view);
    ASSERT_TRUE(LoadDungeon("walk", 1, false)) << LogText();
    d_ = DunMainInstance;
    SFieldCamera camera = d_->Field()->GetCamera();
    camera.pitch = 0.8f;
    d_->Field()->SetCamera(camera);
    BeginDungeon();
    d_->inputWait = 0;
  }
  void TearDown() override {
    g_diApp = saved_input_;
    GlobalTimeSpeed() = 1.0;
    DunMainTest::TearDown();
  }
  void Hold(int key, bool down = true) { input_.keys[key] = down ? 0x80 : 0; }
  // Frames of 1/60 s; each keeps the previous frame's keys as the last poll would.
  void Frames(int n) {
    for (int i = 0; i < n && DunMainInstance; ++i) {
      d_->Update(1.0 / 60.0);
      std::memcpy(input_.prevKeys, input_.keys, sizeof input_.keys);
    }
  }
  void Tap(int key, int frames) {
    Hold(key);
    Frames(1);
    Hold(key, false);
    Frames(frames);
  }
  static std::pair<int, int> CellOf(const CDunUnit* u) { return {u->cell[0], u->cell[1]}; }

  DIApplication input_;
  DIApplication* saved_input_ = nullptr;
  CDunMain* d_ = nullptr;
};

TEST_F(DunWalkTest, APushMovesTheBlockAndTheLeaderAndIsRemembered) {
  ASSERT_EQ(CellOf(Leader()), std::make_pair(2, 2));
  CDunUnit* block = UnitOf(kBlock);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->pushable);
  Tap(DIK_RIGHT, 90);
  EXPECT_EQ(CellOf(block), std::make_pair(4, 2));
  EXPECT_EQ(CellOf(Leader()), std::make_pair(3, 2));
  ASSERT_EQ(DunState().MoverTable.size(), 1u);
  EXPECT_EQ(DunState().MoverTable[0].event, 12);
  EXPECT_EQ(DunState().MoverTable[0].x, 4);
  EXPECT_EQ(d_->result, 0);

  // The block's way is off the floor: nothing moves and the leader is blocked.
  Tap(DIK_RIGHT, 60);
  EXPECT_EQ(CellOf(block), std::make_pair(4, 2));
  EXPECT_EQ(CellOf(Leader()), std::make_pair(3, 2));
  EXPECT_EQ(d_->blocked, 1);

  // A new floor of the same map puts the block back where it was left.
  ASSERT_TRUE(LoadDungeon("walk", 1, false)) << LogText();
  EXPECT_EQ(CellOf(UnitOf(kBlock)), std::make_pair(3, 2));
  RestoreMovers();
  EXPECT_EQ(CellOf(UnitOf(kBlock)), std::make_pair(4, 2));
}

TEST_F(DunWalkTest, AFacedEventHandsItsUnitToTheScript) {
  Hold(DIK_UP);
  Frames(120);
  Hold(DIK_UP, false);
  EXPECT_EQ(CellOf(Leader()), std::make_pair(2, 1));
  EXPECT_EQ(TopProcessName(), "Script");
  EXPECT_EQ(d_->result, 1);
  const std::int32_t expected[7] = {3, kSlime, 20, 1, 2, 3, 4};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d_->params[i], expected[i]) << i;
  EXPECT_EQ(DunState().leaderX, 2);
  EXPECT_EQ(DunState().leaderY, 1);
  EXPECT_EQ(DunState().leaderDirection, 0);
}

TEST_F(DunWalkTest, ASlideFloorCarriesOnAndAStoppedTimeHoldsAMovingFloor) {
  Tap(DIK_DOWN, 120);
  EXPECT_EQ(CellOf(Leader()), std::make_pair(2, 4));  // slid over (2, 3)

  GlobalTimeSpeed() = 0;
  Leader()->SetCell(3, 4);
  Frames(60);
  EXPECT_EQ(CellOf(Leader()), std::make_pair(3, 4));
  GlobalTimeSpeed() = 1;
  Frames(60);
  EXPECT_EQ(CellOf(Leader()), std::make_pair(3, 3));
}

TEST_F(DunWalkTest, ADiagonalStepCountsRootTwoTowardsAnEncounter) {
  struct Case {
    double threshold;
    int result;
  };
  for (const Case c : {Case{1.5, 0}, Case{1.4, 2}}) {
    SCOPED_TRACE(c.threshold);
    Leader()->SetCell(2, 2);
    d_->result = 0;
    d_->wait = 0;
    d_->encountEnable = 1;
    d_->encountRatio = 1.0;
    d_->encountSteps = 0;
    d_->encountThreshold = c.threshold;
    d_->encountMin = d_->encountMax = 9;
    Hold(DIK_NUMPAD1);
    Frames(1);
    Hold(DIK_NUMPAD1, false);
    EXPECT_EQ(CellOf(Leader()), std::make_pair(1, 3));
    EXPECT_EQ(d_->result, c.result);
    if (c.result == 0) {
      EXPECT_NEAR(d_->encountSteps, std::sqrt(2.0), 1e-6);
    } else {
      EXPECT_NEAR(d_->wait, std::sqrt(2.0) * 5 / 10.0, 1e-6);
      EXPECT_EQ(d_->encountThreshold, 9);
      EXPECT_EQ(d_->params[0], -1);  // the floor has no groups
    }
    Frames(90);
    BeginDungeon();
    d_->inputWait = 0;
    d_->skipFrames = 0;
  }
}

TEST_F(DunWalkTest, AMenuRequestWaitsForTheStepThenGivesResultSix) {
  Hold(DIK_LEFT);
  Frames(1);
  Hold(DIK_LEFT, false);
  Tap(DIK_ESCAPE, 0);
  EXPECT_TRUE(d_->menuPending);
  EXPECT_GT(d_->menuDelay, 0.4);  // the rest of the step
  Frames(20);
  EXPECT_EQ(d_->result, 0);
  // An open town menu window holds the countdown.
  auto* window = new CMenuWindow(nullptr);
  ASSERT_EQ(MenuWindowCount(), 1);
  const double held = d_->menuDelay;
  Frames(60);
  EXPECT_EQ(d_->menuDelay, held);
  EXPECT_EQ(d_->result, 0);
  CloseMenuWindow(window);
  Frames(20);
  EXPECT_EQ(d_->result, 6);
  EXPECT_EQ(TopProcessName(), "Script");
}

TEST_F(DunWalkTest, APoisonedPartyQueuesAStepUnlessAnEventComesFirst) {
  velmora::get_user_data()->find_player(kHero)->administer_poison();
  Tap(DIK_LEFT, 0);
  ASSERT_EQ(d_->poisonSteps.size(), 1u);
  EXPECT_NEAR(d_->poisonSteps[0], 0.5, 1e-9);
  Frames(60);
  d_->poisonSteps.clear();
  // A step onto an event cell: the event wins and no poison step is queued.
  UnitOf(kSlime)->SetCell(1, 1);
  UnitOf(kSlime)->passable = 1;
  Tap(DIK_UP, 0);
  EXPECT_EQ(CellOf(Leader()), std::make_pair(1, 1));
  EXPECT_EQ(d_->result, 1);
  EXPECT_TRUE(d_->poisonSteps.empty());
}

TEST_F(DunWalkTest, NewUnitsGoOnACellOrOnEveryCellOfAPoint) {
  const std::size_t before = DunUnitList.size();
  AddDungeonUnits(kSlime, 99, -1, 4, 7, false);  // no cell carries point 99
  EXPECT_EQ(DunUnitList.size(), before);
  AddDungeonUnits(kSlime, 3, -1, 6, 7, true);  // one cell; the slime has no model and stays
  ASSERT_EQ(DunUnitList.size(), before + 1);
  auto* onPoint = dynamic_cast<CDunUnit*>(DunUnitList.back());
  EXPECT_EQ(CellOf(onPoint), std::make_pair(2, 0));
  EXPECT_EQ(onPoint->GetDirection(), 6);
  EXPECT_TRUE(onPoint->passable && onPoint->eventActive);
  EXPECT_EQ(onPoint->eventNo, 7);
  AddDungeonUnits(kSlime, 1, 1, 2, 0, false);  // on a cell, a unit without a model is not kept
  EXPECT_EQ(DunUnitList.size(), before + 1);
  AddDungeonUnits(static_cast<std::int32_t>(kHero), 1, 1, -1, 0, false);  // −1 keeps its facing
  ASSERT_EQ(DunUnitList.size(), before + 2);
  auto* onCell = dynamic_cast<CDunUnit*>(DunUnitList.back());
  EXPECT_EQ(CellOf(onCell), std::make_pair(1, 1));
  EXPECT_EQ(onCell->GetDirection(), 0);
  EXPECT_FALSE(onCell->eventActive);
  // Both units of the slime's record move three cells east; a zero move queues nothing.
  EXPECT_EQ(SetUnitPoint(-kSlime, 1, 3), 2);
  MoveUnitPoint(-kSlime, 0, 0);
  EXPECT_EQ(UnitOf(kSlime)->GetRemainingTime(kUnitPosition), 0);
  MoveUnitPoint(-kSlime, 3, -1);
  EXPECT_EQ(CellOf(UnitOf(kSlime)), std::make_pair(4, 0));
}

}  // namespace
