// Cursor auto-move: the pointer glides a quarter of the way per 1/60 s toward the target,
// snaps the last pixel, stops at the target and gives way to the user's own movement.
#include <gtest/gtest.h>

#include "core/cursor.h"
#include "core/settings.h"
#include "cursor_fixture.h"

namespace {

class CursorAutoMove : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Settings;
    SetCursorPlatform(&platform_);
    MousePointerTarget = POINT{-1, -1};
    platform_.pointer = POINT{0, 0};
    UpdateCursorAutoMove(0.0);  // notes where the pointer is
  }
  void TearDown() override {
    MousePointerTarget = POINT{-1, -1};
    SetCursorPlatform(nullptr);
    g_Settings = saved_;
  }
  FakeCursorPlatform platform_;
  Settings saved_;
};

TEST_F(CursorAutoMove, GlidesInFixedStepsAndSnapsTheLastPixel) {
  g_Settings.CursorSpeed = 4;
  MousePointerTarget = POINT{100, 10};
  // 1/60 s steps: x 25, 43.75, 57.81, 68.36, 76.27 ...; y 2.5, 4.38, 5.78 ...
  UpdateCursorAutoMove(1.0 / 120);  // half a step: nothing yet
  EXPECT_TRUE(platform_.moves.empty());
  UpdateCursorAutoMove(1.0 / 120 + 2.5 / 60);  // now three steps
  ASSERT_EQ(platform_.moves.size(), 3u);
  EXPECT_EQ(platform_.moves[0].x, 25);
  EXPECT_EQ(platform_.moves[0].y, 2);
  EXPECT_EQ(platform_.moves[1].x, 43);
  EXPECT_EQ(platform_.moves[2].x, 57);
  EXPECT_EQ(platform_.moves[2].y, 5);
  EXPECT_NEAR(GetCursorStatus().autoMoveX, 57.8125, 1e-9);

  // It arrives: the remaining distance shrinks by a quarter until less than a pixel is
  // left on each axis, which snaps; the next step sees the target reached and clears it.
  for (int i = 0; i < 200 && MousePointerTarget.x >= 0; ++i) UpdateCursorAutoMove(1.0 / 60 + 1e-9);
  EXPECT_EQ(MousePointerTarget.x, -1);
  EXPECT_EQ(platform_.pointer.x, 100);
  EXPECT_EQ(platform_.pointer.y, 10);
  EXPECT_FALSE(PointerOnGlide(POINT{100, 10}));  // arrived: no glide runs
  for (std::size_t i = 1; i < platform_.moves.size(); ++i) EXPECT_GE(platform_.moves[i].x, platform_.moves[i - 1].x);
}

TEST_F(CursorAutoMove, MovingTheMouseCancelsAndOffOnlyNotesThePointer) {
  g_Settings.CursorSpeed = 2;
  MousePointerTarget = POINT{40, 40};
  UpdateCursorAutoMove(1.0 / 60 + 1e-9);
  ASSERT_EQ(platform_.moves.size(), 1u);
  EXPECT_EQ(platform_.pointer.x, 20);
  // The pointer stands where the glide put it: the program moved it.
  EXPECT_TRUE(PointerOnGlide(POINT{20, 20}));
  EXPECT_FALSE(PointerOnGlide(POINT{5, 7}));
  platform_.pointer = POINT{5, 7};  // the user moves the mouse
  UpdateCursorAutoMove(1.0 / 60 + 1e-9);
  EXPECT_EQ(MousePointerTarget.x, -1);
  EXPECT_FALSE(PointerOnGlide(POINT{5, 7}));  // no glide runs
  EXPECT_EQ(platform_.moves.size(), 1u);

  g_Settings.CursorAutoMove = 0;
  MousePointerTarget = POINT{40, 40};
  platform_.pointer = POINT{8, 9};
  UpdateCursorAutoMove(1.0);
  EXPECT_EQ(platform_.moves.size(), 1u);
  EXPECT_EQ(MousePointerTarget.x, 40);  // kept for when auto-move is on again
  EXPECT_EQ(GetCursorStatus().autoMoveX, 8.0);
  EXPECT_EQ(GetCursorStatus().autoMoveY, 9.0);
}

TEST_F(CursorAutoMove, StoredSpeedBelowOneJumpsToTheTarget) {
  for (int speed : {0, -3}) {
    g_Settings.CursorSpeed = speed;
    platform_.moves.clear();
    platform_.pointer = POINT{0, 0};
    MousePointerTarget = POINT{-1, -1};
    UpdateCursorAutoMove(0.0);
    MousePointerTarget = POINT{30, 12};
    UpdateCursorAutoMove(1.0 / 60 + 1e-9);
    ASSERT_EQ(platform_.moves.size(), 1u) << speed;
    EXPECT_EQ(platform_.pointer.x, 30) << speed;
    EXPECT_EQ(platform_.pointer.y, 12) << speed;
  }
}

}  // namespace
