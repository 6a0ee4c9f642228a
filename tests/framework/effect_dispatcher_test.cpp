// The dispatcher reaches, for every number of its table, that number's creator with the
// row's arguments; numbers outside it show the marker.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/effect/effect_dispatch_table.h"

namespace {

std::vector<EffectCall> g_calls;
struct Made : CEffect {
  Made() : CEffect(16) {}
  bool Update(double) override { return false; }
};
CEffect* Record(const EffectCall& call) {
  g_calls.push_back(call);
  return new Made;
}

class EffectDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEffects();
    g_calls.clear();
    g_effectCreator = &Record;
  }
  void TearDown() override {
    g_effectCreator = &MakeMarkerEffect;
    ResetEffects();
  }
  static EffectRequest Request(int number) {
    EffectRequest r;
    r.number = number;
    r.position = D3DXVECTOR3(1, 2, 3);
    r.target = D3DXVECTOR3(5, 2, 7);
    r.direction = -1;
    r.scale = 2;
    r.param1 = 3.7f;
    r.param2 = 4;
    return r;
  }
};

TEST_F(EffectDispatch, EveryNumberReachesItsCreatorWithItsArguments) {
  std::set<int> seen;
  for (std::size_t i = 0; i < kEffectDispatchRowCount; ++i) {
    const EffectDispatchRow& row = kEffectDispatchRows[i];
    EXPECT_TRUE(seen.insert(row.number).second) << "twice: " << row.number;
    if (i) EXPECT_LT(kEffectDispatchRows[i - 1].number, row.number);
    g_calls.clear();
    const EffectRequest r = Request(row.number);
    CEffect* effect = CreateEffect(r);
    if (row.number == 13768) {
      EXPECT_TRUE(g_calls.empty());
      EXPECT_EQ(effect, nullptr);
      continue;
    }
    const std::size_t expected = row.number == 20320 ? 10u : 1u;
    ASSERT_EQ(g_calls.size(), expected) << row.number;
    EXPECT_STREQ(g_calls[0].creator, row.number == 20320 ? FindEffectRow(13793)->creator : row.creator);
    EXPECT_EQ(g_calls[0].number, row.number);
    EXPECT_EQ(g_calls[0].request != nullptr, row.args[0] == 'R') << row.number;
    EXPECT_EQ(effect != nullptr, row.returnsEffect) << row.number;
  }
  EXPECT_GT(kEffectDispatchRowCount, 280u);
}

TEST_F(EffectDispatch, ArgumentsOfSelectedRows) {
  struct Case {
    int number;
    std::vector<double> values;  // the numbers after the points
    int points;
  } cases[] = {
      {401, {-1, 2, 3, 3.7, 1, 0, 1.4}, 1},     // position, direction, scale, scale x 1.5, param1
      {500, {2.0 / 3}, 2},                      // position, target, scale / 3
      {506, {2, 3, 0}, 1},                      // param1 as an integer
      {1501, {5, 0, 0x10, 1}, 1},               // scale x 2.5
      {2200, {3, 3, 0xC8C83232u}, 1},           // scale + 1 and the colour of the table
      {2405, {2, 1, 0xA0FFFFFFu}, 1},
      {10000, {2, 0xB4F01414u, 0}, 1},
      {10004, {2, 0xF01414F0u, 1}, 1},          // the switch
      {11005, {3.7, 1}, 1},                     // param2 as a switch
      {13804, {2, 3, 1, -18, 0, 0, 1.4}, 1},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    CreateEffect(Request(c.number));
    ASSERT_EQ(g_calls.size(), 1u) << c.number;
    std::vector<double> values;
    int points = 0;
    for (const EffectArg& a : g_calls[0].args) {
      if (a.kind == EffectArg::kPoint) ++points;
      else values.push_back(a.value);
    }
    EXPECT_EQ(points, c.points) << c.number;
    ASSERT_EQ(values.size(), c.values.size()) << c.number;
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-6) << c.number << " #" << i;
  }
  // 700: the arc point midway, raised by param2.
  g_calls.clear();
  CreateEffect(Request(700));
  ASSERT_EQ(g_calls[0].args.size(), 5u);
  EXPECT_EQ(g_calls[0].args[4].point, D3DXVECTOR3(3, 6, 5));
  // 20320: ten thrusts with the times 0 to 0.9 round the position.
  g_calls.clear();
  CreateEffect(Request(20320));
  ASSERT_EQ(g_calls.size(), 10u);
  EXPECT_DOUBLE_EQ(g_calls[9].time, 0.9);
  const D3DXVECTOR3 d = g_calls[3].args[0].point - D3DXVECTOR3(1, 2, 3);
  EXPECT_NEAR(D3DXVec3Length(&d), 1.0f, 1e-4);  // a unit direction x scale x 0.5
}

TEST_F(EffectDispatch, NumbersOutsideTheTableAndUnknownNamesShowTheMarker) {
  for (int number : {0, 1, 98, 103, 13900, 99999}) {
    g_calls.clear();
    CEffect* e = CreateEffect(Request(number));
    ASSERT_EQ(g_calls.size(), 1u) << number;
    EXPECT_STREQ(g_calls[0].creator, "efEffect::CSmokeTest::CSmokeTest");
    EXPECT_NE(e, nullptr);
  }
  EffectRequest r = Request(5);
  g_calls.clear();
  CreateEffectByName("WARPPOINT", r);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].number, 10007);
  EXPECT_STREQ(g_calls[0].creator, FindEffectRow(10005)->creator);
}

}  // namespace
