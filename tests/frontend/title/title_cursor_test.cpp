#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/title/title_cursor.h"

namespace {

RECT R(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

// Records the mouse actions a key turned into instead of posting them.
class RecordingCursor : public CCursor {
 public:
  bool Click(HWND) override { return actions.emplace_back("click"), true; }
  bool Cancel(HWND) override { return actions.emplace_back("cancel"), true; }
  bool MoveTo(HWND, int, const RECT& r) override {
    for (std::size_t i = 0; i < targets.size(); ++i)
      if (targets[i].rect.left == r.left && targets[i].rect.top == r.top) actions.push_back("move " + std::to_string(i));
    return true;
  }
  std::vector<std::string> actions;
};

// Neighbours (left, up, right, down) of every target for a few layouts.
TEST(TitleCursor, NeighbourSearch) {
  struct Case {
    const char* name;
    std::vector<RECT> rects;
    std::vector<std::vector<int>> neighbours;
  } cases[] = {
      // One row: up and down stay on the target itself.
      {"row", {R(0, 0, 100, 40), R(120, 0, 220, 40), R(240, 0, 340, 40)},
       {{0, 0, 1, 0}, {0, 1, 2, 1}, {1, 2, 2, 2}}},
      // Two narrow targets over a wide one: down from either reaches it (overlap counts).
      {"wide below", {R(0, 0, 100, 40), R(300, 0, 400, 40), R(0, 100, 400, 140)},
       {{0, 0, 1, 2}, {0, 1, 1, 2}, {0, 0, 1, 2}}},
      // A column whose lowest target is offset to the right without overlap: the aligned
      // search finds nothing, the free search takes the nearest centre below.
      {"offset", {R(0, 0, 100, 40), R(0, 60, 100, 100), R(200, 200, 300, 240)},
       {{0, 0, 2, 1}, {1, 0, 2, 2}, {1, 1, 2, 2}}},
      // Touching edges overlap.
      {"touching", {R(0, 0, 100, 40), R(100, 40, 200, 80)}, {{0, 0, 1, 1}, {0, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    CCursor cursor;
    for (const RECT& r : c.rects) cursor.AddTarget(r, 0);
    ASSERT_TRUE(cursor.ComputeNeighbours());
    for (std::size_t i = 0; i < c.rects.size(); ++i)
      for (int d = 0; d < 4; ++d)
        EXPECT_EQ(cursor.Neighbour(static_cast<int>(i), d), c.neighbours[i][static_cast<std::size_t>(d)])
            << c.name << " target " << i << " direction " << d;
  }
  CCursor empty;
  EXPECT_FALSE(empty.ComputeNeighbours());
  EXPECT_EQ(empty.Neighbour(0, 0), kNoCursorTarget);
}

TEST(TitleCursor, KeysBecomeMouseActions) {
  RecordingCursor c;
  c.AddTarget(R(0, 0, 100, 40), 0);
  c.AddTarget(R(0, 100, 100, 140), 0);
  c.AddTarget(R(500, 500, 600, 540), VK_NEXT);
  c.ComputeNeighbours();
  struct Case {
    POINT at;
    int key;
    bool used;
    std::vector<std::string> actions;
  } cases[] = {
      {{50, 20}, VK_DOWN, true, {"move 1"}},
      {{50, 120}, VK_UP, true, {"move 0"}},
      {{50, 20}, VK_LEFT, true, {"move 0"}},               // nothing to the left: stays
      {{300, 10}, VK_LEFT, true, {"move 0"}},              // off every target: nearest to the left
      {{50, 300}, VK_DOWN, true, {"move 2"}},              // off every target: nearest below
      {{1000, 1000}, VK_DOWN, true, {"move 2"}},           // nothing below: nearest at all
      {{50, 20}, VK_NEXT, true, {"move 2", "click"}},      // the hot key clicks its target
      {{900, 900}, VK_RETURN, true, {"click"}},            // Enter clicks wherever the pointer is
      {{50, 20}, VK_ESCAPE, true, {"cancel"}},
      {{50, 20}, 'A', false, {}},
  };
  for (const Case& k : cases) {
    c.actions.clear();
    EXPECT_EQ(c.OnKey(nullptr, k.at, k.key), k.used) << k.key;
    EXPECT_EQ(c.actions, k.actions) << "key " << k.key << " at " << k.at.x << "," << k.at.y;
  }
  RecordingCursor none;
  EXPECT_FALSE(none.OnKey(nullptr, POINT{0, 0}, VK_RETURN));
}

}  // namespace
