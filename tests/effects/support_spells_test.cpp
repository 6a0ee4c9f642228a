// The catastrophe's schedule of stones, impacts and the closing rumble, decided on the time
// after each step; what its end gives back (the camera hold it took, the field brightness);
// the combo's burst with its colour pairs and cues; and the enchantment's sparks sharing one
// palette. Without a device the cone meshes cannot be built, so pillars and cones are
// counted by the rings that come with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/catastrophe.h"
#include "effects/effect_harness.h"
#include "effects/enchant_combo.h"
#include "framework/effect/effect_tween.h"
#include "graphics/d3d_application.h"

namespace {

using namespace efEffect;

int CountCues(const EffectHarness& h, const std::string& name) {
  return static_cast<int>(
      std::count_if(h.Cues().begin(), h.Cues().end(), [&](const RecordedCue& c) { return c.name == name; }));
}

TEST(Catastrophe, ScheduleIsDecidedOnTheTimeAfterEachStep) {
  struct Case {
    const char* name;
    std::vector<double> steps;  // after the first update (step 0); records cover the last
    int stones, impacts, bigImpacts;
    bool rumble;
  };
  const Case cases[] = {
      {"a first step of 0.02 s", {0.02}, 0, 0, 0, false},
      {"the first 0.03 s", {0.03}, 1, 0, 0, false},
      {"crossing 0.8 s: a small impact", {0.79, 0.02}, 1, 1, 0, false},
      {"crossing 1.0 s: a big impact", {0.79, 0.02, 0.2}, 6, 1, 1, false},
      {"a first step to 0.81 s crosses four marks", {0.81}, 27, 4, 2, false},
      {"1.9 to 2.3 s: the rumble, no impact", {1.9, 0.4}, 0, 0, 0, true},
      {"2.1 to 2.3 s: neither", {2.1, 0.2}, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    h.Create(EffectHarness::Request(2511, {0, 0, 5}, 10));
    h.Step(0);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      if (i + 1 == c.steps.size()) h.ClearRecords();
      h.Step(c.steps[i]);
    }
    EXPECT_EQ(h.CountEffects("CCatasStone"), c.stones);
    EXPECT_EQ(h.CountPieces("ball_05"), c.impacts);  // one dust column each
    EXPECT_EQ(h.CountEffects("CExplode"), c.bigImpacts);
    EXPECT_EQ(h.CountPieces("stone_01"), 16 * c.bigImpacts);
    EXPECT_EQ(h.CountPieces("circle_10"), c.impacts - c.bigImpacts);  // the small impact's ring
    EXPECT_EQ(h.CountPieces("explo_16"), 2 * c.impacts);
    EXPECT_EQ(CountCues(h, "ef061") + CountCues(h, "ef803"), c.impacts);
    EXPECT_EQ(CountCues(h, "ef077b"), c.rumble ? 1 : 0);
  }
}

TEST(Catastrophe, AWholeRunRainsStonesThenHandsBackTheCameraAndTheLight) {
  EffectHarness h;
  D3DApplication app;
  app.lookAt = D3DXVECTOR3(3, 5, 7);
  D3DApplication* const saved = g_d3dApp;
  g_d3dApp = &app;
  AddEffectCameraUser();  // a skill's camera move already running
  h.Create(EffectHarness::Request(13718, {0, 0, 5}, 10));
  g_d3dApp = saved;
  EXPECT_EQ(g_effectCameraTween.users, 2);
  ASSERT_EQ(h.CountEffects("CCatastrophe"), 1);
  const RecordedEffect& made = h.Effects().front();
  EXPECT_EQ(made.layer, 16);
  EXPECT_EQ(made.position, D3DXVECTOR3(3, -1, 4));  // under the look-at point, one unit nearer
  EXPECT_EQ(CountCues(h, "ef147"), 1);
  EXPECT_EQ(CountCues(h, "ef148"), 1);
  while (h.CountEffects("CFieldFade") == 0 && h.Clock() < 5) h.Step(1.0 / 64);
  EXPECT_NEAR(h.Clock(), 3.2, 0.02);
  EXPECT_EQ(h.CountEffects("CCatasStone"), 53);
  EXPECT_EQ(h.CountPieces("ball_05"), 6);
  EXPECT_EQ(h.CountEffects("CExplode"), 3);  // alternating, small first
  EXPECT_EQ(g_effectCameraTween.users, 1);   // the skill's hold is left alone
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CCatasStone") {
      EXPECT_EQ(e.layer, 16);
      EXPECT_NEAR(e.position.y, -1 + 30 * 3 / std::sqrt(10.0f), 1e-3f);  // from above, to the −x side
    }
  EXPECT_TRUE(h.RunToEnd(64, 5));
}

TEST(Catastrophe, ItsEndNeverTakesTheCameraCountBelowZero) {
  for (bool byReset : {false, true}) {
    SCOPED_TRACE(byReset ? "ended by a reset of the effects" : "run out");
    EffectHarness h;
    h.Create(EffectHarness::Request(2511, {0, 0, 0}, 10));
    ResetEffectCameraTween();  // every hold dropped meanwhile
    if (byReset) {
      h.Run(0.5, 64);
      ResetEffects();
    } else {
      EXPECT_TRUE(h.RunToEnd(64, 6));
    }
    EXPECT_EQ(g_effectCameraTween.users, 0);
    EXPECT_EQ(h.CountEffects("CFieldFade"), 1);  // the field still comes back
    EXPECT_EQ(h.LiveEffects(), 0);
  }
}

TEST(Combo, AFirstStepOfNearlyHalfASecondMakesTheWholeBurst) {
  EffectHarness h;
  EXPECT_EQ(h.Create(EffectHarness::Request(1000, {0, 0, 0}, 1, 2)), nullptr);
  h.Step(0);
  h.Step(0.45);
  EXPECT_EQ(h.CountPieces("effect06"), 22);
  EXPECT_EQ(h.CountPieces("circle_18"), 4 + 3);  // a ring wave per pillar, a ground ring per cone
  EXPECT_EQ(h.LiveEffects(), 0);                  // ended with its fourth pillar
  h.ClearRecords();
  h.Run(0.5, 64);
  EXPECT_TRUE(h.Pieces().empty());
}

TEST(Combo, ColourPairsCuesAndTheCutInGroup) {
  struct Case {
    int number;
    float param1;
    D3DCOLOR ring, streakRgb;
    std::vector<std::string> cues;
    bool returned;
  };
  const Case cases[] = {
      {1000, 1, 0xFFC86432u, 0xC83232u, {"ef802", "ef109"}, false},
      {1000, 2, 0xFF6464C8u, 0x3232C8u, {"ef802", "ef109"}, false},
      {1000, 5.7f, 0xFF643296u, 0x28143Cu, {"ef802", "ef109"}, false},
      {1000, 9, 0xFF6464C8u, 0x6464C8u, {"ef802", "ef109"}, false},
      {13752, 0, 0xFFFFFFFFu, 0xFFFFFFu, {"ef802", "ef082", "ef109"}, true},
      {13752, 1, 0xFFFFFFFFu, 0xFFFFFFu, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " " << c.param1);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1, c.param1)) != nullptr, c.returned);
    std::vector<std::string> cues;
    for (const RecordedCue& q : h.Cues()) cues.push_back(q.name);
    EXPECT_EQ(cues, c.cues);
    h.Run(0.1, 64);
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.updateMask, 2u);  // runs with the cut-in
      if (p.texture == "circle_02") { EXPECT_EQ(p.start.colour, c.ring); }
      if (p.texture == "effect06") { EXPECT_EQ(p.start.colour & 0xFFFFFFu, c.streakRgb); }
    }
    EXPECT_EQ(h.CountPieces("circle_02"), 1);
  }
}

TEST(Enchant, SparksRiseEveryTwentiethOfASecondInTurnsOfThePalette) {
  EffectHarness h;
  SparkPalette::index = 0;
  auto* first = new CEffectEnchant(2, {0, 0, 0});
  auto* second = new CEffectEnchant(2, {10, 0, 0});
  h.Own(first);
  h.Own(second);
  h.Run(1.0, 64);  // local time up to 0.984 s
  ASSERT_EQ(h.CountPieces("ball_02"), 2 * 19);
  std::size_t i = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.start.colour, 0x64000000u | SparkPalette::kColours[i % 7]);
    // The two enchantments take the colours in turn.
    EXPECT_NEAR(p.start.position.x, i % 2 == 0 ? 0.0f : 10.0f, 2 * 0.8f);
    EXPECT_GT(p.At(p.life).position.y, p.start.position.y);
    ++i;
  }
  first->SetPosition({0, 0, 20});
  h.ClearRecords();
  h.Run(0.2, 64);
  ASSERT_GT(h.CountPieces("ball_02"), 0);
  EXPECT_NEAR(h.Pieces().front().start.position.z, 20.0f, 2 * 0.8f);
  EXPECT_EQ(h.LiveEffects(), 2);  // never ends by itself
}

}  // namespace
