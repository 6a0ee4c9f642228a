#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frontend/title/title_process.h"
#include "script/script_vars.h"

namespace {

// Items: 0 a backdrop (no results), 1 and 2 buttons, 3 a button overlapping 2 on top of it,
// 4 right-clickable only, 5 and 6 the page items.
TitleItemList MakeList() {
  TitleItemList list;
  struct Spec {
    RECT rect;
    int left, right;
  } specs[] = {
      {{0, 0, 1024, 576}, -1, -1},   {{100, 100, 300, 140}, 1, -1}, {{100, 200, 300, 240}, 2, 9},
      {{250, 220, 400, 260}, 3, -1}, {{600, 100, 700, 140}, -1, 7}, {{10, 500, 60, 540}, 1001, -1},
      {{960, 500, 1010, 540}, 1002, -1},
  };
  for (const Spec& s : specs) {
    auto item = std::make_unique<TitleItem>();
    item->rect = s.rect;
    item->leftResult = s.left;
    item->rightResult = s.right;
    list.items.push_back(std::move(item));
  }
  return list;
}

TEST(TitleHits, TheTopmostItemOfTheKindWins) {
  const TitleItemList list = MakeList();
  struct Case {
    POINT at;
    TitleHit kind;
    int item;
  } cases[] = {
      {{5, 5}, TitleHit::Any, 0},           {{5, 5}, TitleHit::Clickable, -1},
      {{260, 230}, TitleHit::Any, 3},       {{260, 230}, TitleHit::RightClickable, 2},
      {{150, 120}, TitleHit::Clickable, 1}, {{650, 120}, TitleHit::Clickable, -1},
      {{650, 120}, TitleHit::RightClickable, 4}, {{300, 120}, TitleHit::Any, 0},  // right edge is outside
  };
  for (const Case& c : cases) EXPECT_EQ(TitleItemAt(list, c.at, c.kind), c.item) << c.at.x << "," << c.at.y;
}

TEST(TitleClicks, OnlyAPressAndReleaseOnTheSameItemSelects) {
  ClearScriptVars();
  TitleItemList list = MakeList();
  // Pressed on 1, released on 2: nothing selected, 2 becomes the hover.
  list.pressed = 1;
  EXPECT_FALSE(ClickTitleItem(list, POINT{150, 210}));
  EXPECT_EQ(list.hover, 2);
  EXPECT_EQ(list.pressed, -1);
  EXPECT_EQ(list.decided, -1);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  // Pressed and released on 2.
  list.pressed = 2;
  EXPECT_TRUE(ClickTitleItem(list, POINT{150, 210}));
  EXPECT_EQ(list.clicked, 2);
  EXPECT_EQ(list.decided, 2);
  EXPECT_EQ(GetScriptVar("Result"), 2);
  // Released over the backdrop only: no selection, the hover follows the pointer.
  list.pressed = 1;
  EXPECT_FALSE(ClickTitleItem(list, POINT{500, 400}));
  EXPECT_EQ(list.hover, 0);
  EXPECT_EQ(list.pressed, -1);
}

TEST(TitleHover, FollowsThePointerOrStaysOnThePressedItem) {
  TitleItemList list = MakeList();
  list.hoverTime = 3;
  EXPECT_TRUE(UpdateTitleHover(list, POINT{150, 120}));
  EXPECT_EQ(list.hover, 1);
  EXPECT_EQ(list.hoverTime, 0);
  list.hoverTime = 3;
  EXPECT_FALSE(UpdateTitleHover(list, POINT{160, 125}));
  EXPECT_EQ(list.hoverTime, 3);
  list.pressed = 1;
  EXPECT_TRUE(UpdateTitleHover(list, POINT{150, 210}));  // dragged off the pressed item
  EXPECT_EQ(list.hover, -1);
  EXPECT_TRUE(UpdateTitleHover(list, POINT{150, 130}));
  EXPECT_EQ(list.hover, 1);
}

TEST(TitleCursorTargets, ClickableItemsWithPageHotKeys) {
  TitleItemList list = MakeList();
  RebuildTitleCursor(list);
  ASSERT_EQ(list.cursor.targets.size(), 5u);  // items 1, 2, 3, 5, 6
  EXPECT_EQ(list.cursor.targets[3].hotKey, static_cast<std::int32_t>(VK_PRIOR));
  EXPECT_EQ(list.cursor.targets[4].hotKey, static_cast<std::int32_t>(VK_NEXT));
  EXPECT_EQ(list.cursor.targets[0].hotKey, 0);
  EXPECT_EQ(list.cursor.Neighbour(0, 3), 1);  // down from the first button: the second
}

// The stick repeats after the first delay and then at the repeat delay; the wheel steps
// every frame it moves.
TEST(TitlePadRepeat, StickRepeatsWheelNeverWaits) {
  TitlePadRepeat repeat;
  TitlePadInput in;
  in.hasPad = true;
  in.firstDelay = 0.5;
  in.repeatDelay = 0.25;
  in.y = 1000;
  const double dt = 0.125;
  std::vector<int> frames;  // the frames that stepped down
  for (int f = 0; f < 16; ++f)
    if (!repeat.Step(in, dt).empty()) frames.push_back(f);
  // Stepped at 0; the first delay runs out over four frames and the next step comes on the
  // fifth, then every third frame (the repeat delay counted down in two).
  EXPECT_EQ(frames, (std::vector<int>{0, 5, 8, 11, 14}));

  TitlePadRepeat wheel;
  TitlePadInput w;
  w.wheel = 120;
  for (int f = 0; f < 3; ++f) EXPECT_EQ(wheel.Step(w, dt), std::vector<int>{VK_UP}) << f;
  w.wheel = -120;
  EXPECT_EQ(wheel.Step(w, dt), std::vector<int>{VK_DOWN});
  w.wheelEnabled = false;
  EXPECT_TRUE(wheel.Step(w, dt).empty());

  // Both axes beyond the threshold: the larger one keeps its step.
  TitlePadRepeat both;
  TitlePadInput b;
  b.hasPad = true;
  b.x = -950, b.y = 990;
  EXPECT_EQ(both.Step(b, dt), std::vector<int>{VK_DOWN});
  TitlePadRepeat sideways;
  b.x = 990, b.y = 950;
  EXPECT_EQ(sideways.Step(b, dt), std::vector<int>{VK_RIGHT});
  // Inside the threshold (nine tenths of the range) nothing moves.
  TitlePadRepeat small;
  b.x = 899, b.y = -899;
  EXPECT_TRUE(small.Step(b, dt).empty());
}

}  // namespace
