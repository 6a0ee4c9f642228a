// Dungeon units: directions, the picture a unit shows (suffix, mirror, view-angle snapping),
// the tween queue, grid moves, footprints and placing on points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "dun_unit_fixture.h"
#include "dungeon/dungeon_state.h"
#include "dungeon/field_tween.h"
#include "field/field_map_info.h"
#include "graphics/sprite/sprite.h"

namespace {

constexpr float kRad = 0.017453292f;
constexpr std::uint32_t kExit = 0x20000065u;

TEST(DunUnitDirections, AnglesAndDeltasMapToTheEightDirections) {
  for (std::int32_t d = 0; d < 8; ++d) {
    EXPECT_EQ(AngleToDirection(DirectionYaw(d)), d);
    EXPECT_EQ(AngleToDirection(DirectionYaw(d) + 0.3f), d);
    EXPECT_EQ(AngleToDirection(DirectionYaw(d) - 0.3f), d);
    std::int32_t dx, dy;
    DirectionDelta(d, &dx, &dy);
    EXPECT_EQ(DirectionFromDelta(dx * 3, dy * 2), d);
    EXPECT_EQ(IsDiagonalDirection(d), dx != 0 && dy != 0);
  }
  EXPECT_EQ(AngleToDirection(-1.5707964f), 6);
  EXPECT_EQ(AngleToDirection(7 * 6.2831855f + 3.1415927f), 4);
  EXPECT_EQ(DirectionFromDelta(0, 0), -1);
}

TEST(DunUnitMotion, DirectionModeAndPictureAngleGiveSuffixAndMirror) {
  struct Case {
    std::int32_t mode;
    float p;
    std::int32_t suffix;
    bool mirror;
  };
  const Case cases[] = {
      {1, 100, 1, false}, {2, 10, 1, true},   {2, 190, 1, false}, {3, 100, 1, false}, {3, 200, 7, false},
      {4, 10, 3, true},   {4, 100, 1, true},  {4, 200, 1, false}, {4, 300, 3, false}, {5, 10, 5, false},
      {5, 100, 7, false}, {5, 200, 1, false}, {5, 300, 3, false}, {6, 1, 4, false},   {6, 30, 3, true},
      {6, 91, 2, true},   {6, 136, 1, true},  {6, 179, 0, false}, {6, 181, 0, false}, {6, 226, 1, false},
      {6, 269, 2, false}, {6, 316, 3, false}, {6, 359, 4, false}, {7, 1, 4, false},   {7, 91, 6, false},
      {7, 179, 0, false}, {7, 269, 2, false}, {0, 91, 0, false},  {9, 91, 0, false},
  };
  for (const Case& c : cases) {
    const MotionPicture got = ChooseMotionPicture(c.mode, c.p);
    EXPECT_EQ(got.suffix, c.suffix) << "mode " << c.mode << " P " << c.p;
    EXPECT_EQ(got.mirror, c.mirror) << "mode " << c.mode << " P " << c.p;
  }
}

TEST(DunUnitMotion, SnapViewAngleHoldsThePreviousSideNearBoundaries) {
  struct Case {
    float previous, angle, expected;  // degrees
  };
  const Case cases[] = {
      {0, 10, 1},     {200, 10, 359}, {0, 345, 1},    {100, 30, 46},  {10, 30, 44},   {0, 90, 91},
      {140, 120, 136}, {0, 120, 134}, {179, 185, 179}, {181, 175, 181}, {100, 230, 224}, {300, 230, 226},
      {0, 270, 269},  {200, 300, 314}, {0, 300, 316},
      // In the gaps between the ranges the angle passes unchanged.
      {0, 22.5f, 22.5f}, {0, 67.5f, 67.5f}, {0, 202.5f, 202.5f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(SnapViewAngle(c.previous * kRad, c.angle * kRad), c.expected * kRad)
        << c.previous << " -> " << c.angle;
}

TEST(DunUnitMotion, MotionNamesAreNeverUsedAsFormats) {
  EXPECT_EQ(FormatMotionName("RUN%d", 3), "RUN3");
  EXPECT_EQ(FormatMotionName("A%s", 2), "A2");
  EXPECT_EQ(FormatMotionName("%n%d", 7), "%n7");
  EXPECT_EQ(FormatMotionName("STAND", 5), "STAND");
  EXPECT_EQ(FormatMotionName(std::string(40, 'W') + "%d", 1), std::string(31, 'W'));
}

using DunUnitTest = DunUnitFixture;

TEST_F(DunUnitTest, SetMotionChoosesByKindModeAndFixedMotion) {
  struct Case {
    std::int32_t kind, mode;
    const char* fixed;
    const char* name;
    const char* requested;
    bool locked;
  };
  const Case cases[] = {
      {1, 6, "", "STAND", "STAND%d", false}, {1, 6, "", nullptr, "STAND%d", false},
      {2, 4, "", "RUN", "RUN%d", false},     {1, 6, "", "JUMP", "", false},
      {1, 2, "", "JUMP", "JUMP", false},     {1, 2, "", nullptr, "STAND", false},
      {3, 6, "", "RUN", "RUN", false},       {3, 6, "", "JUMP", "", false},
      {4, 6, "", "RUN", "", false},          {0, 6, "", "RUN", "", false},
      {1, 6, "IDLE", "RUN", "IDLE", true},
  };
  for (const Case& c : cases) {
    CDunUnit* unit = Unit(Record(0x20000001u, c.kind, 5.0, c.mode, c.fixed));
    unit->motionLocked = 1;
    unit->SetMotion(c.name);
    EXPECT_EQ(unit->motionRequested, c.requested) << c.kind << "/" << c.mode << " " << (c.name ? c.name : "nil");
    EXPECT_EQ(unit->motionLocked != 0, c.locked);
  }
}

TEST_F(DunUnitTest, MovingUnitsRunAndSlidingOnesStand) {
  CDunUnit* walker = Unit(Record(0x20000001u, 1));
  CDunUnit* slider = Unit(Record(0x20000002u, 1));
  slider->sliding = 1;
  for (CDunUnit* u : {walker, slider}) u->Step(2, 1.0);
  walker->Update(0.1);
  slider->Update(0.1);
  EXPECT_EQ(walker->motionRequested, "RUN%d");
  EXPECT_EQ(slider->motionRequested, "STAND%d");
  EXPECT_FLOAT_EQ(walker->yaw, 1.5707964f);  // a move turns the unit to face it
  EXPECT_EQ(slider->yaw, 0.0f);
  walker->Update(2.0);
  walker->Update(0.1);
  EXPECT_EQ(walker->motionRequested, "STAND%d");
  EXPECT_EQ(walker->cell[0], 1);
  EXPECT_EQ(walker->position[0], 5.0f);
}

// An opened box or door and a switch keep the motion that shows their state through the
// units' updates (the automatic standing motion would replace it before the model played it);
// a closed box and other units stand.
TEST_F(DunUnitTest, StateMotionsOfBoxesDoorsAndSwitchesOutlastTheUpdates) {
  ClearDungeonState(true);
  CDunUnit* opened = Unit(Record(0x2000012Du, 3));
  CDunUnit* closed = Unit(Record(0x2000012Eu, 3));
  CDunUnit* door = Unit(Record(0x200000C9u, 3));
  CDunUnit* lever = Unit(Record(0x20000004u, 3));
  CDunUnit* other = Unit(Record(0x20000003u, 3));
  opened->eventNo = 20, closed->eventNo = 21, door->eventNo = 10;
  AddBoxFlag(20);
  AddDoorFlag(-10);
  CheckBoxUnits("OPEN");
  CheckDoorUnits("OPEN");
  ShowSwitchUnits(0x20000004, "OFF", "ON");
  for (int frame = 0; frame < 3; ++frame)
    for (CBaseUnit* unit : DunUnitList) static_cast<CDunUnit*>(unit)->Update(1.0 / 60);
  EXPECT_EQ(opened->motionRequested, "OPEN");
  EXPECT_EQ(door->motionRequested, "OPEN");
  EXPECT_EQ(lever->motionRequested, "ON");
  EXPECT_EQ(closed->motionRequested, "STAND");
  EXPECT_EQ(other->motionRequested, "STAND");
  EXPECT_EQ(opened->eventActive, 0);
  EXPECT_EQ(door->passable, 1);
  ClearDungeonState(true);
}

TEST_F(DunUnitTest, SpriteUnitShowsTheSuffixAndMirrorOfItsViewAngleAndFades) {
  const float cameraYaw = g_FieldMapInfo.camera.yaw;
  g_FieldMapInfo.camera.yaw = 0;
  CDunUnit* unit = Unit(Record(0x20000001u, CBaseUnit::kModelSprite, 5.0, 6));
  auto* sprite = new ISprite;  // no data: every start fails, so motionBusy clears
  unit->model = sprite;
  unit->SetMotion("STAND");
  unit->TurnToDirection(2, 0);
  unit->motionBusy = 1;
  unit->CBaseUnit::Update(0.1);
  EXPECT_EQ(unit->motionCurrent, "STAND2");
  EXPECT_EQ(unit->motionBusy, 0);
  EXPECT_NE(sprite->flags & kSpriteMirrorX, 0u);
  EXPECT_FLOAT_EQ(unit->viewAngle, 91 * kRad);
  unit->TurnToDirection(0, 0);
  unit->CBaseUnit::Update(0.1);
  EXPECT_EQ(unit->motionCurrent, "STAND4");
  EXPECT_EQ(sprite->flags & kSpriteMirrorX, 0u);
  EXPECT_EQ(sprite->scale[2], 1.0f);  // the eye offset as the camera pull

  // Hidden at once, then shown over a second: half way the drawn alpha is half.
  unit->SetVisible(false, 0);
  unit->SetVisible(true, 1.0);
  unit->CBaseUnit::Update(0.5);
  EXPECT_EQ(sprite->colour, 0x7FFFFFFFu);
  unit->CBaseUnit::Update(0.6);
  EXPECT_EQ(sprite->colour, 0xFFFFFFFFu);
  EXPECT_EQ(unit->fadeTime, 0.0);
  // Hidden over a second from rest it fades out; hidden again it stays hidden.
  unit->SetVisible(false, 1.0);
  unit->CBaseUnit::Update(0.25);
  EXPECT_EQ(sprite->colour >> 24, 191u);
  unit->CBaseUnit::Update(1.0);
  EXPECT_EQ(sprite->colour >> 24, 0u);
  unit->SetVisible(false, 1.0);
  unit->CBaseUnit::Update(0.1);
  EXPECT_EQ(sprite->colour >> 24, 0u);
  g_FieldMapInfo.camera.yaw = cameraYaw;
}

TEST_F(DunUnitTest, TweenScenarios) {
  const auto* row = Record(0x20000001u, 0, 5.0);
  const float east[3] = {10, 0, 0}, northEast[3] = {10, 0, 10}, up[3] = {0, 4, 0};

  // Two moves back to back: the second goes on with what the first left of the frame.
  CDunUnit* a = Unit(row);
  a->QueueMove(east, 1.0, 1);
  a->QueueMove(northEast, 1.0, 1);
  EXPECT_TRUE(a->UpdateTweens(1.5));
  EXPECT_FLOAT_EQ(a->position[0], 10);
  EXPECT_FLOAT_EQ(a->position[2], 5);
  EXPECT_DOUBLE_EQ(a->GetRemainingTime(1), 0.5);

  // A negative duration moves at the walking speed: 10 units at 5 per second.
  CDunUnit* b = Unit(row);
  b->QueueMove(east, -1.0, 1);
  EXPECT_EQ(b->GetRemainingTime(kUnitAllChannels), DBL_MAX);
  b->UpdateTweens(1.0);
  EXPECT_FLOAT_EQ(b->position[0], 5);
  b->UpdateTweens(1.0);
  EXPECT_FLOAT_EQ(b->position[0], 10);
  EXPECT_TRUE(b->tweens.empty());
  b->QueueMove(east, -1.0, 1);  // no way to go: ends in its first frame
  b->UpdateTweens(0.01);
  EXPECT_TRUE(b->tweens.empty());

  // Curve 12 returns to the start.
  CDunUnit* c = Unit(row);
  c->QueueOffset(up, 1.0, 12);
  c->UpdateTweens(0.5);
  EXPECT_FLOAT_EQ(c->offset[1], 4);
  c->UpdateTweens(0.5);
  EXPECT_FLOAT_EQ(c->offset[1], 0);
  EXPECT_TRUE(c->tweens.empty());

  // Curves 8 and 19 jump to the target in the first frame.
  c->QueueOffset(up, 1.0, 8);
  c->UpdateTweens(0.01);
  EXPECT_FLOAT_EQ(c->offset[1], 4);

  // A wait of 0.5 behind a 1 s move starts when the move ends.
  CDunUnit* d = Unit(row);
  d->QueueMove(east, 1.0, 1);
  d->QueueWait(0.5);
  d->QueueOffset(up, 0.5, 1);
  d->UpdateTweens(0.6);
  d->UpdateTweens(0.6);
  EXPECT_EQ(d->tweens.size(), 2u);
  EXPECT_EQ(d->offset[1], 0.0f);
  d->UpdateTweens(0.6);
  EXPECT_TRUE(d->tweens.empty());
  EXPECT_FLOAT_EQ(d->offset[1], 4);

  // A wait of −0.5 holds what follows for half a second from when it was queued.
  CDunUnit* e = Unit(row);
  e->QueueMove(east, 1.0, 1);
  e->QueueWait(-0.5);
  e->QueueOffset(up, 1.0, 1);
  e->UpdateTweens(0.3);
  EXPECT_EQ(e->offset[1], 0.0f);
  e->UpdateTweens(0.3);
  EXPECT_FLOAT_EQ(e->position[0], 6);
  EXPECT_FLOAT_EQ(e->offset[1], 1.2f);

  // A timed motion that holds until its motion ends has no known end.
  CDunUnit* f = Unit(row);
  f->QueueMove(east, 1.0, 1);
  f->QueueOffset(up, 0.5, 1);
  EXPECT_DOUBLE_EQ(f->GetRemainingTime(kUnitAllChannels), 1.5);
  f->PlayMotion("ATTACK", false, 0, -1);
  EXPECT_EQ(f->GetRemainingTime(kUnitAllChannels), DBL_MAX);
  EXPECT_DOUBLE_EQ(f->GetRemainingTime(kUnitPosition), 1.0);
}

TEST_F(DunUnitTest, InstantChangesWithAndWithoutACurve) {
  const auto* row = Record(0x20000001u);
  const float east[3] = {10, 0, 0}, west[3] = {-10, 0, 0};
  // No curve and no time: at once, and the queued moves are dropped.
  CDunUnit* a = Unit(row);
  a->QueueMove(east, 1.0, 1);
  a->QueueMove(west, 0, 0);
  EXPECT_EQ(a->position[0], -10.0f);
  EXPECT_TRUE(a->tweens.empty());
  // A curve and no time behind queued entries: an instant step after them.
  CDunUnit* b = Unit(row);
  b->QueueMove(east, 1.0, 1);
  b->QueueMove(west, 0, 1);
  EXPECT_EQ(b->position[0], 0.0f);
  b->UpdateTweens(1.1);
  EXPECT_EQ(b->position[0], -10.0f);
  // Colours set at once keep every byte; eased ones round each channel.
  b->QueueColor(0x80FF4020u, 0, 0);
  EXPECT_EQ(b->color, 0x80FF4020u);
  b->QueueColor(0xFF000000u, 0, 0);
  b->QueueColor(0xFFFF0000u, 1.0, 1);
  b->UpdateTweens(0.5);
  EXPECT_EQ(b->color, 0xFF800000u);
}

TEST_F(DunUnitTest, TurningTakesTheShortWayAndWalkingSpeedsAreChecked) {
  CDunUnit* unit = Unit(Record(0x20000001u));
  unit->TurnToDirection(6, 1.0);  // a quarter turn to the left: half a second
  EXPECT_NEAR(unit->GetRemainingTime(kUnitYaw), 0.5, 1e-6);
  unit->UpdateTweens(0.25);
  EXPECT_EQ(unit->GetDirection(), 7);
  unit->UpdateTweens(0.25);
  EXPECT_EQ(unit->GetDirection(), 6);

  CDunUnit* diagonal = Unit(Record(0x20000002u, 0, 5.0));
  diagonal->Step(3, 2.0);
  EXPECT_NEAR(diagonal->GetRemainingTime(kUnitPosition), 5.0 / 5.0 * 1.41421356 / 2.0, 1e-9);
  EXPECT_EQ(diagonal->cell[0], 1);
  EXPECT_EQ(diagonal->cell[1], 1);
  // A record without a usable walking speed walks at the default, never divides by zero.
  for (const double speed : {0.0, -3.0, static_cast<double>(NAN)}) {
    CDunUnit* still = Unit(Record(0x20000003u, 0, speed));
    still->Step(2, 1.0);
    EXPECT_DOUBLE_EQ(still->GetRemainingTime(kUnitPosition), 0.5) << speed;
  }
}

TEST(DunUnitGrid, FootprintRunsLeftAndBehindTheFacing) {
  struct Case {
    std::int32_t facing;
    CellRect r;
  };
  const Case cases[] = {
      {0, {4, 5, 5, 7}}, {2, {3, 5, 4, 5}}, {4, {5, 6, 3, 5}}, {6, {5, 7, 5, 6}}, {1, {5, 6, 5, 7}}, {7, {5, 6, 5, 7}},
  };
  for (const Case& c : cases) {
    const CellRect r = UnitFootprint(5, 5, 2, 3, c.facing);
    EXPECT_EQ(r.x0, c.r.x0) << c.facing;
    EXPECT_EQ(r.x1, c.r.x1) << c.facing;
    EXPECT_EQ(r.y0, c.r.y0) << c.facing;
    EXPECT_EQ(r.y1, c.r.y1) << c.facing;
  }
}

TEST_F(DunUnitTest, CellsAreBlockedByWallsEdgesAndUnitsThatDoNotLetPass) {
  Floor({"........", "........", "........", "........", "........", "........", "...#...."});
  CDunUnit* block = Unit(Record(0x20000010u), 5, 5);
  block->footprintWidth = 2;
  block->footprintDepth = 3;
  block->TurnToDirection(2, 0);
  EXPECT_FALSE(IsCellFree(3, 4));
  EXPECT_FALSE(IsCellFree(5, 5));
  EXPECT_TRUE(IsCellFree(2, 4));
  EXPECT_TRUE(IsCellFree(5, 6));
  EXPECT_FALSE(IsCellFree(3, 6));   // a wall
  EXPECT_FALSE(IsCellFree(-1, 0));  // off the grid
  EXPECT_FALSE(IsCellFree(8, 0));
  block->passable = 1;
  EXPECT_TRUE(IsCellFree(3, 4));
  EXPECT_EQ(GetCellKind(3, 6), 2);
  EXPECT_EQ(GetCellKind(9, 9), 2);
  EXPECT_FALSE(IsCellWalkable(9, 9));
}

TEST_F(DunUnitTest, TestMoveSlidesDiagonalStepsAlongWalls) {
  Floor({"..#.", "....", ".#..", "...."});
  struct Case {
    std::int32_t x, y, facing, dx, dy;
    bool allowed;
    std::int32_t d;
  };
  const Case cases[] = {
      {1, 1, 0, 0, -1, true, 0},   // straight and free
      {1, 1, 0, 0, 1, false, -1},  // straight into a wall
      {1, 1, 0, 1, -1, true, 2},   // both neighbours free: facing 0 keeps dx
      {1, 1, 2, 1, -1, true, 0},   // facing 2 keeps dy
      {1, 1, 1, 1, -1, false, -1}, // facing a diagonal: refused
      {1, 1, 0, 1, 1, true, 3},    // the diagonal itself is free
      {1, 1, 0, -1, 1, true, 5},
      {0, 0, 0, -1, 0, false, -1}, // off the grid
      {3, 3, 0, 1, 1, false, -1},
      {3, 1, 0, -1, -1, true, 6},
      {0, 3, 2, 1, -1, true, 0},
  };
  const auto* row = Record(0x20000001u);
  for (const Case& c : cases) {
    CDunUnit* unit = Unit(row, c.x, c.y);
    unit->TurnToDirection(c.facing, 0);
    std::int32_t d = -1;
    EXPECT_EQ(unit->TestMove(c.dx, c.dy, &d), c.allowed) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    if (c.allowed) { EXPECT_EQ(d, c.d) << c.x << "," << c.y << " by " << c.dx << "," << c.dy; }
    delete unit;
  }
  // The corner of the edge cases: only the cell to the right is free.
  Floor({"##.", "..."});
  CDunUnit* corner = Unit(row, 0, 1);
  std::int32_t d = -1;
  EXPECT_TRUE(corner->TestMove(1, -1, &d));
  EXPECT_EQ(d, 2);
  // Only the vertical neighbour free: (0, dy).
  Floor({".#", ".#"});
  CDunUnit* climber = Unit(row, 0, 1);
  EXPECT_TRUE(climber->TestMove(1, -1, &d));
  EXPECT_EQ(d, 0);
  // A unit blocks like a wall: neither neighbour free refuses the diagonal.
  Floor({"..#.", "...."});
  Unit(row, 3, 1);
  CDunUnit* boxed = Unit(row, 3, 0);
  EXPECT_FALSE(boxed->TestMove(-1, 1, &d));
}

TEST_F(DunUnitTest, CanContinueFollowsTheLastStep) {
  Floor({"....", "....", "..#."});
  CDunUnit* unit = Unit(Record(0x20000001u), 0, 0);
  float v[3];
  EXPECT_FALSE(unit->CanContinue(v));
  unit->Step(3, 1.0);
  EXPECT_FALSE(unit->CanContinue(v));  // (2, 2) is a wall
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[2], -1.0f);
  unit->SetCell(0, 1);
  unit->Step(2, 1.0);
  EXPECT_TRUE(unit->CanContinue(v));
}

TEST_F(DunUnitTest, PlaceAtPointTakesTheNthCellOrTheCellInFrontOfAnExit) {
  Floor({".1..", "..1.", "...."});
  EXPECT_EQ(CountPointCells(1), 2);
  EXPECT_EQ(CountPointCells(2), 0);
  const auto* row = Record(0x20000001u);
  CDunUnit* unit = Unit(row, 3, 2);
  unit->PlaceAtPoint(1, 0, 4);
  EXPECT_EQ(unit->cell[0], 1);
  EXPECT_EQ(unit->cell[1], 0);
  EXPECT_EQ(unit->GetDirection(), 4);
  unit->PlaceAtPoint(1, 1, -1);
  EXPECT_EQ(unit->cell[0], 2);
  EXPECT_EQ(unit->cell[1], 1);
  EXPECT_EQ(unit->GetDirection(), 4);
  unit->PlaceAtPoint(2, 0, 0);  // no such point: stays
  unit->PlaceAtPoint(1, 2, 0);
  EXPECT_EQ(unit->cell[0], 2);
  EXPECT_EQ(unit->position[0], 10.0f);
  EXPECT_EQ(unit->position[2], -5.0f);

  CDunUnit* exit = Unit(Record(kExit), 1, 0);
  exit->TurnToDirection(4, 0);
  CDunUnit* arriving = Unit(row);
  arriving->PlaceAtPoint(1, 0, 0);
  EXPECT_EQ(arriving->cell[0], 1);
  EXPECT_EQ(arriving->cell[1], 1);
  EXPECT_EQ(arriving->GetDirection(), 4);
}

TEST_F(DunUnitTest, DestroyingUnitsClearsThePointersAndTheList) {
  CDunUnit* leader = Unit(Record(0x20000001u));
  CDunUnit* other = Unit(Record(0x20000002u));
  other->eventNo = 5;
  DunLeader = CameraTargetUnit = leader;
  EXPECT_EQ(FindCameraTargetUnit(-1), leader);
  EXPECT_EQ(FindCameraTargetUnit(-2), leader);
  EXPECT_EQ(FindCameraTargetUnit(-0x20000002), other);
  EXPECT_EQ(FindCameraTargetUnit(5), other);
  EXPECT_EQ(FindCameraTargetUnit(6), nullptr);
  delete leader;
  EXPECT_EQ(DunLeader, nullptr);
  EXPECT_EQ(CameraTargetUnit, nullptr);
  ASSERT_EQ(DunUnitList.size(), 1u);
  EXPECT_EQ(DunUnitList[0], other);
}

TEST(TweenEase, EntriesEightAndNineteenAreOne) {
  EXPECT_EQ(TweenEaseTable[0], nullptr);
  for (const double t : {0.0, 0.3, 1.0}) {
    EXPECT_EQ(TweenEaseTable[8](t), 1.0f);
    EXPECT_EQ(TweenEaseTable[19](t), 1.0f);
    EXPECT_FLOAT_EQ(TweenEaseTable[9](t), static_cast<float>(t * t));
    EXPECT_FLOAT_EQ(TweenEaseTable[20](t), static_cast<float>(std::pow(2 * std::min(t, 1 - t), 2)));
  }
  EXPECT_EQ(FieldTweenCurve(23), nullptr);
  EXPECT_EQ(FieldTweenCurve(-1), nullptr);
}

}  // namespace
