// The skill-effect frame: emission counting, the clock rules the skill effects rely on (a
// negative start time, a frozen group), the markers' numbers, setters and output, the
// dispatcher's fallback with its log line, and the twinkle bomb's waves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "effects/effect_harness.h"
#include "effects/markers.h"
#include "effects/twinkle_bomb.h"
#include "framework/effect/effect.h"
#include "platform/debug_output.h"

namespace {

using namespace efEffect;

int CountPiecesOnLayer(const EffectHarness& h, const std::string& texture, int layer) {
  int n = 0;
  for (const RecordedPiece& p : h.Pieces()) n += p.texture == texture && p.layer == layer;
  return n;
}

// The log of a test in a scratch file.
class ScratchLog {
 public:
  ScratchLog() {
    platform::SetDebugOutputEnabled(false);
    path_ = folder_.File("Vostrel.log");
    SetLogPath(path_.c_str());
    ResetLogFirstWrite();
    ScratchFolder::Write(path_, "");
  }
  ~ScratchLog() {
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }
  std::string Text() const { return ScratchFolder::Read(path_); }
  int Count(const std::string& needle) const {
    const std::string text = Text();
    int n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

 private:
  ScratchFolder folder_;
  std::string path_;
};

TEST(SkillFrame, CountTicksCases) {
  struct Case {
    double period, t, step;
    int ticks;
  } cases[] = {
      {0.0, 1.0, 1.0, 0},      // no period: nothing
      {0.1, 0.1, 0.1, 1},      // one period reached exactly
      {0.1, 0.35, 0.3, 3},     // a step over several periods counts each
      {0.15, 1.0, 1.0, 6},     // from 0 to a whole duration
      {0.1, 0.05, 0.04, 0},    // within one period
      {0.1, -0.05, 0.1, 1},    // negative clock: -0.1 passed, truncated towards zero
      {0.1, 0.05, 0.1, 0},     // across 0: both quotients truncate to 0
      {0.06, 0.6, 0.6, 10},    // the smoke marker's ten puffs in 0.6 s
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountTicks(c.period, c.t, c.step), c.ticks) << c.period << " " << c.t << " " << c.step;
  // Frame steps summed into a clock count one tick per period, none lost or doubled.
  double t = 0;
  int total = 0;
  for (int frame = 0; frame < 600; ++frame) {
    t += 1.0 / 60.0;
    total += CountTicks(0.1, t, 1.0 / 60.0);
  }
  EXPECT_EQ(total, 100);
}

TEST(SkillFrame, EmitTicksIsZeroWhileTheGroupIsFrozen) {
  EffectHarness h;
  CTwinkle twinkle({0, 0, 0}, 1);
  twinkle.time = 0.5;
  EXPECT_EQ(EmitTicks(twinkle, 0.1, 0.3), 3);
  twinkle.updateMask = CEffect::kUpdateGroup2;
  g_effectUpdateMask = CEffect::kUpdateNormal;
  EXPECT_EQ(EmitTicks(twinkle, 0.1, 0.3), 0);
}

TEST(SkillFrame, DirectionsCountsAndModels) {
  EXPECT_EQ(DirectionSign(-1), -1);
  EXPECT_EQ(DirectionSign(1), 1);
  EXPECT_EQ(DirectionSign(0), 1);
  const D3DXVECTOR3 d = DirectionVector(D3DX_PI / 2);
  EXPECT_NEAR(d.x, 1, 1e-6);
  EXPECT_NEAR(d.z, 0, 1e-6);

  ScratchLog log;
  struct Case {
    double count;
    int held;
    bool logged;
  } cases[] = {{5, 5, false}, {0, 1, true}, {40, 32, true}, {32, 32, false}, {-3, 1, true}, {NAN, 1, true}};
  for (const Case& c : cases) {
    const int before = log.Count("stabs count");
    EXPECT_EQ(ClampCount("stabs", c.count, 1, 32), c.held) << c.count;
    EXPECT_EQ(log.Count("stabs count") - before, c.logged ? 1 : 0) << c.count;
  }

  // Without a device no geometry can be built: the model leaves the table at once.
  EffectHarness h;
  auto* model = new CEffectModel(SEffectModelParam{}, 5, 1.0);
  EXPECT_EQ(h.LiveEffects(), 1);
  EXPECT_EQ(KeepModel(model, model->model.CreateCylinder(16, 1, 1)), nullptr);
  EXPECT_EQ(h.LiveEffects(), 0);
}

// Numbers 10000 to 10007 and any other: the marker each makes, handed back and kept out of
// the effect table; the trap's colour and the layer of its pieces.
TEST(SkillMarkers, EachNumberGivesItsMarker) {
  struct Case {
    int number;
    const char* kind;
    D3DCOLOR colour;
    bool twinkles;
    int pieceLayer;
  } cases[] = {
      {10000, "CTrap", 0xB4F01414u, false, 5}, {10001, "CTrap", 0x6400FF00u, false, 5},
      {10002, "CTrap", 0x64FFFF00u, false, 5}, {10003, "CTrap", 0x78FFFFFFu, false, 6},
      {10004, "CTrap", 0xF01414F0u, true, 5},  {10005, "CTrap", 0x64FFFFFFu, false, 5},
      {10006, "CTwinkle", 0xFFFFFFFFu, false, 5}, {10007, "CTrap", 0x64FFFFFFu, false, 5},
      {9999, "CSmokeTest", 0x80808080u, false, 5}, {0, "CSmokeTest", 0x80808080u, false, 5},
      {13768 + 100000, "CSmokeTest", 0x80808080u, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    CEffect* made = h.Create(EffectHarness::Request(c.number, {1, 2, 3}, 1.5f));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(h.Effects().back().kind, c.kind);
    EXPECT_EQ(made->flags & CEffect::kEntered, 0u);
    EXPECT_EQ(made->layer, EffectLayerLogic);
    auto* marker = dynamic_cast<CMarker*>(made);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(marker->size, 1.5f);
    EXPECT_EQ(marker->colour, c.colour);
    EXPECT_EQ(marker->strength, 255);
    if (auto* trap = dynamic_cast<CTrap*>(made)) {
      EXPECT_EQ(trap->twinkles, c.twinkles);
      EXPECT_EQ(trap->pieceLayer, c.pieceLayer);
    }
    if (auto* smoke = dynamic_cast<CSmokeTest*>(made)) { EXPECT_EQ(smoke->rate, 1.0); }
  }
  // The names the dungeon uses.
  EffectHarness h;
  EffectRequest byName = EffectHarness::Request(0);
  CEffect* warp = CreateEffectByName("warppoint", byName);
  EXPECT_NE(dynamic_cast<CTrap*>(warp), nullptr);
  delete warp;
  CEffect* twinkle = CreateEffectByName("TWINKLE", byName);
  EXPECT_NE(dynamic_cast<CTwinkle*>(twinkle), nullptr);
  delete twinkle;
}

TEST(SkillMarkers, AnUnknownNumberIsLoggedOnce) {
  ScratchLog log;
  ForgetUnknownEffectNumbers();
  EffectHarness h;
  for (int i = 0; i < 3; ++i) h.Create(EffectHarness::Request(31337));
  h.Create(EffectHarness::Request(31338));
  h.Create(EffectHarness::Request(10004));  // a marker's own number is known
  EXPECT_EQ(h.CountEffects("CSmokeTest"), 4);
  EXPECT_EQ(log.Count("no effect has the number 31337"), 1) << log.Text();
  EXPECT_EQ(log.Count("no effect has the number 31338"), 1) << log.Text();
  EXPECT_EQ(log.Count("no effect has the number"), 2) << log.Text();
}

// The setters of the three markers: point, size, colour and strength (0 stops, clamped at
// 255); a trap keeps the layer its construction colour chose.
TEST(SkillMarkers, SettersTable) {
  struct Case {
    int number;
    const char* texture;  // a piece every marker of the kind emits
  } cases[] = {{10000, "s_ring0"}, {10003, "s_ring0"}, {10006, "cross_00"}, {4242, "smoke_00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    auto* marker = dynamic_cast<CMarker*>(h.Create(EffectHarness::Request(c.number)));
    ASSERT_NE(marker, nullptr);
    const int layerBefore = dynamic_cast<CTrap*>(marker) ? dynamic_cast<CTrap*>(marker)->pieceLayer : 0;
    marker->SetPosition({4, 0, -2});
    marker->SetScale(2.5f);
    marker->SetColor(0x40102030u);
    EXPECT_EQ(marker->position, D3DXVECTOR3(4, 0, -2));
    EXPECT_EQ(marker->size, 2.5f);
    EXPECT_EQ(marker->colour, 0x40102030u);
    if (auto* trap = dynamic_cast<CTrap*>(marker)) { EXPECT_EQ(trap->pieceLayer, layerBefore); }
    marker->SetAlpha(300);
    EXPECT_EQ(marker->strength, 255);
    marker->SetAlpha(128);
    EXPECT_EQ(marker->EffectiveAlpha(), 0x40 * 128 / 255);

    h.Step(0);
    h.Run(1.0, 60);
    const int running = h.CountPieces(c.texture);
    EXPECT_GT(running, 0);
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "cross_00") continue;  // the crosses rise from the point's ground
      EXPECT_NEAR(p.start.position.x, 4, 8) << p.texture;
    }
    marker->SetAlpha(0);  // stopped: the clock runs on, nothing is emitted
    h.Run(1.0, 60);
    EXPECT_EQ(h.CountPieces(c.texture), running);
    marker->SetAlpha(255);  // resumed at the next tick of its clock
    h.Run(0.3, 60);
    EXPECT_GT(h.CountPieces(c.texture), running);
  }
}

// A trap's output per second and its pieces' values.
TEST(SkillMarkers, TrapPieces) {
  EffectHarness h;
  auto* trap = dynamic_cast<CTrap*>(h.Create(EffectHarness::Request(10000, {0, 0, 0}, 2.0f)));
  ASSERT_NE(trap, nullptr);
  h.Step(0);
  h.Step(1.2);  // one step over twelve tenths and two circle periods
  EXPECT_EQ(h.Trace(), "s_ring0*12 circle_04*2 ball_02*12 |");
  const int a = 0xB4;
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.layer, 5);
    EXPECT_TRUE(p.depthTest);
    if (p.texture == "s_ring0") {
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_EQ(p.start.colour, (static_cast<D3DCOLOR>(static_cast<int>(0.6 * a)) << 24) | 0xF01414u);
      EXPECT_FLOAT_EQ(p.start.halfSize.x, 1.8f);
      EXPECT_FLOAT_EQ(p.start.angle, 1.2f);
      EXPECT_FLOAT_EQ(p.At(0.5).angle, 1.4f);
      EXPECT_DOUBLE_EQ(p.life, 0.5);
    } else if (p.texture == "circle_04") {
      EXPECT_EQ(p.start.colour >> 24, static_cast<D3DCOLOR>(0.7 * a));
      EXPECT_FLOAT_EQ(p.At(1.6).halfSize.x, 2.8f);
      EXPECT_DOUBLE_EQ(p.life, 1.6);
    } else {
      EXPECT_EQ(p.kind, "CBillboard");
      EXPECT_FLOAT_EQ(p.start.halfSize.y, 2 * p.start.halfSize.x);
      EXPECT_GE(p.start.halfSize.x, 0.4f);
      EXPECT_LE(p.start.halfSize.x, 0.8f);
      EXPECT_LE(std::hypot(p.start.position.x, p.start.position.z), 2.0f + 1e-5f);
      const float rise = p.At(1.4).position.y - p.start.position.y;
      EXPECT_GE(rise, 4.0f - 1e-4f);
      EXPECT_LE(rise, 5.0f + 1e-4f);
    }
  }
  // The twinkling trap adds four crosses a second on layer 5; the black trap draws on
  // layer 6 with "ball_03" balls.
  EffectHarness twinkling;
  twinkling.Create(EffectHarness::Request(10004));
  twinkling.Step(0);
  twinkling.Run(1.0, 60);
  EXPECT_EQ(CountPiecesOnLayer(twinkling, "cross_00", 5), 4);
  EffectHarness black;
  black.Create(EffectHarness::Request(10003));
  black.Step(0);
  black.Run(1.0, 60);
  EXPECT_EQ(CountPiecesOnLayer(black, "s_ring0", 6), 10);
  EXPECT_EQ(CountPiecesOnLayer(black, "ball_03", 6), 10);
  EXPECT_EQ(black.CountPieces("ball_02"), 0);
  for (const RecordedPiece& p : black.Pieces()) EXPECT_EQ(p.start.colour & 0xFFFFFFu, 0xFFFFFFu);
}

// The twinkle's crosses: five a second, rising, turning and blinking up to the scaled alpha.
TEST(SkillMarkers, TwinkleCrosses) {
  EffectHarness h;
  h.Create(EffectHarness::Request(10006, {0, 1, 0}, 1.0f));
  h.Step(0);
  h.Run(2.0, 60);
  EXPECT_EQ(h.CountPieces("cross_00"), 10);
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.start.colour, 0x00505050u);
    EXPECT_GE(p.life, 1.1 - 1e-9);
    EXPECT_LE(p.life, 1.76 + 1e-9);
    EXPECT_FLOAT_EQ(p.start.position.y, 1);
    // |sin 10 pi x|: dark at tenths of the life, at the top (the alpha factor, 180 to 254,
    // of the full alpha) halfway between.
    EXPECT_LE(p.At(p.life * 0.1).colour >> 24, 1u);
    const D3DCOLOR top = p.At(p.life * 0.05).colour >> 24;
    EXPECT_GE(top, 179u);
    EXPECT_LE(top, 254u);
    const D3DXVECTOR3 rise = p.At(p.life).position - p.start.position;
    EXPECT_GE(rise.y, 2.0f - 1e-4f);
    EXPECT_LE(rise.y, 2.5f + 1e-4f);
  }
}

// The smoke marker: every 0.06 / rate seconds a burst of three puffs living (0.8 to 1.2) / rate.
TEST(SkillMarkers, SmokeMarkerRate) {
  for (double rate : {1.0, 2.0}) {
    SCOPED_TRACE(rate);
    EffectHarness h;
    auto* smoke = new CSmokeTest({0, 0, 0}, rate, 1.0f);
    h.Own(smoke);
    h.Step(0);
    h.Run(0.6, 100);
    EXPECT_EQ(h.CountPieces("smoke_00"), static_cast<int>(std::lround(30 * rate)));
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.layer, 2);
      EXPECT_GE(p.life, 0.8 / rate - 1e-9);
      EXPECT_LE(p.life, 1.2 / rate + 1e-9);
      EXPECT_EQ(p.start.colour, 0x80808080u);
    }
  }
}

// The burst with duration 1: flashes at once; waves of twenty balls at 0.6, 0.75 and 0.9,
// then the effect ends (its balls play on). At 60 frames a second the last call's clock
// (0.9000000000000011) lies past the single-precision end 0.9f but below six single-precision
// periods (0.15f x 6): that call still makes the last wave.
TEST(TwinkleBomb, WavesFallAtTheirFractionsOfTheDuration) {
  EffectHarness h;
  new CTwinkleBom({0, 0, 0}, 0xFFFFC080u, 2.0f, 1.0, 1.0f);
  h.Step(1.0 / 60);
  EXPECT_EQ(h.Trace(), "explo_00*2 |");
  std::vector<double> waves;
  int lastCount = 0;
  while (h.LiveEffects() > 0 && h.Clock() < 2) {
    h.Step(1.0 / 60);
    const int n = h.CountPieces("ball_02");
    if (n != lastCount) {
      EXPECT_EQ(n - lastCount, 20);
      waves.push_back(h.Clock() - 1.0 / 60);  // the burst's age lags the harness clock by its first step
      lastCount = n;
    }
  }
  ASSERT_EQ(waves.size(), 3u);
  const double at[] = {0.6, 0.75, 0.9};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(waves[i], at[i] - 1e-9) << i;
    EXPECT_LE(waves[i], at[i] + 1.0 / 60 + 1e-9) << i;  // the first frame at or past it
  }
  EXPECT_NEAR(h.Clock() - 1.0 / 60, 0.9, 1.0 / 60);  // ended in the call of the last wave
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_FALSE(p.depthTest);
    EXPECT_EQ(p.start.colour, 0xFFFFC080u);
    if (p.texture == "explo_00") {
      EXPECT_FLOAT_EQ(p.start.halfSize.x, 0.5f);
      EXPECT_FLOAT_EQ(p.At(1.0).halfSize.x, 1.0f);
      EXPECT_DOUBLE_EQ(p.life, 1.0);
    } else {
      EXPECT_DOUBLE_EQ(p.life, 0.6);
      // Halfway out at the start, nine tenths at the end: within 0.9 of the spread.
      const D3DXVECTOR3 end = p.At(0.6).position;
      EXPECT_LE(D3DXVec3Length(&end), 1.8f + 1e-4f);
      EXPECT_NEAR(D3DXVec3Length(&end), 1.8f * D3DXVec3Length(&p.start.position), 1e-4f);
    }
  }
}

TEST(TwinkleBomb, DelaysJumpsAndAZeroDuration) {
  {  // A negative start time: flashes when the clock reaches 0, the first wave 0.6 D later.
    EffectHarness h;
    auto* bomb = new CTwinkleBom({0, 0, 0}, 0xFFFFFFFFu, 1.0f, 1.0, 1.0f);
    bomb->time = -0.5;
    h.Step(0.25);
    h.Step(0.2);
    EXPECT_EQ(h.Pieces().size(), 0u);
    EXPECT_DOUBLE_EQ(bomb->time, -0.05);
    h.Step(0.1);  // reaches 0: the first update, with step 0 and age 0
    EXPECT_EQ(h.Trace(), "explo_00*2 |");
    EXPECT_DOUBLE_EQ(bomb->time, 0.0);
    h.Step(0.55);
    EXPECT_EQ(h.CountPieces("ball_02"), 0);
    h.Step(0.1);
    EXPECT_EQ(h.CountPieces("ball_02"), 20);
  }
  {  // One step from below 0.6 D past 0.75 D: two waves in that call.
    EffectHarness h;
    new CTwinkleBom({0, 0, 0}, 0xFFFFFFFFu, 1.0f, 2.0, 1.0f);
    h.Step(0);
    h.Step(1.1);
    EXPECT_EQ(h.CountPieces("ball_02"), 0);
    h.Step(0.45);  // 1.1 to 1.55: past 1.2 and 1.5
    EXPECT_EQ(h.CountPieces("ball_02"), 40);
  }
  {  // Duration 0: the flashes, then the end; no balls.
    EffectHarness h;
    new CTwinkleBom({0, 0, 0}, 0xFFFFFFFFu, 1.0f, 0.0, 1.0f);
    h.Step(0.1);
    EXPECT_EQ(h.Trace(), "explo_00*2 |");
    EXPECT_EQ(h.LiveEffects(), 0);
  }
}

// An effect made while a group-2 effect updates is in group 2: it stands still while the
// running mask leaves that group out, and goes on when the group runs again.
TEST(TwinkleBomb, AGroupTwoBurstFreezesWithItsGroup) {
  EffectHarness h;
  g_effectSpawnGroup2 = true;
  auto* bomb = new CTwinkleBom({0, 0, 0}, 0xFFFFFFFFu, 1.0f, 1.0, 1.0f);
  g_effectSpawnGroup2 = false;
  EXPECT_EQ(bomb->updateMask, CEffect::kUpdateGroup2);
  h.Step(0);
  g_effectUpdateMask = CEffect::kUpdateNormal;
  h.Run(2.0, 30);
  EXPECT_EQ(bomb->time, 0.0);
  EXPECT_EQ(h.CountPieces("ball_02"), 0);
  g_effectUpdateMask = 0xFFFFFFFFu;
  h.Run(1.0, 30);
  EXPECT_EQ(h.CountPieces("ball_02"), 60);
  EXPECT_EQ(h.LiveEffects(), 0);
}

}  // namespace
