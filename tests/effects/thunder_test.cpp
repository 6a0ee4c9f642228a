// The thunder spells, the rail gun, the thunder beam and the black hole: how long each lives,
// how many arcs, bolts and sparks a thunder bomb makes per step at any frame rate, the planet
// thunder's four beams and single blast however long its steps, the variants' colours and
// textures, the strike's forewarning glow, the burst's fan and the horizontal volt's bolts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "effects/black_hole.h"
#include "effects/effect_harness.h"
#include "effects/planet_thunder.h"
#include "effects/rail_gun.h"
#include "effects/thunder.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/lightning.h"

namespace {

using namespace efEffect;

constexpr double kStep = 1.0 / 60;

int CountCues(const EffectHarness& h, const std::string& name) {
  return static_cast<int>(std::count_if(h.Cues().begin(), h.Cues().end(),
                                        [&](const RecordedCue& c) { return c.name == name; }));
}

// Running bolts recorded in a frame, by segment count (the bomb's arcs have 15, its bolts 20).
std::map<int, int> RunsInFrame(const EffectHarness& h, int frame) {
  std::map<int, int> bySegments;
  for (const RecordedEffect& e : h.Effects())
    if (e.frame == frame && e.kind == "CLightningRun")
      ++bySegments[static_cast<const ::CLightningRun*>(e.effect)->segments];
  return bySegments;
}

std::vector<const RecordedPiece*> PiecesInFrame(const EffectHarness& h, const std::string& texture, int frame) {
  std::vector<const RecordedPiece*> out;
  for (const RecordedPiece& p : h.Pieces())
    if (p.frame == frame && p.texture == texture) out.push_back(&p);
  return out;
}

// When each effect ends, driven as its receiver drives it (returned ones) or by the table.
TEST(ThunderSpells, Lifetimes) {
  struct Case {
    const char* name;
    int number;
    float param1;
    double end;
  };
  const Case kCases[] = {
      {"strike at once lives 1 s", 13722, 0, 1.0},
      {"strike after 0.5 s lives 1.5 s", 13722, 0.5f, 1.5},
      {"blue strike likewise", 13744, 0.25f, 1.25},
      {"burst's volt lives length / 50", 13723, 20, 0.4},
      {"short burst", 13723, 1, 0.02},
      {"rail gun lives its duration", 13724, 1.0f, 1.0},
      {"planet thunder runs 3.2 s", 13725, 0, 3.2},
      {"black hole lives its time", 13727, 2, 2.0},
      {"black hole of no time ends at its first update", 13727, 0, 0.0},
      {"strike in the table", 1400, 0.5f, 1.5},
      {"strike with hit pieces", 1401, 0, 1.0},
      {"rail gun in the table", 2513, 0.6f, 0.6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    const EffectRegistration* entry = FindEffectCreator(c.number);
    ASSERT_NE(entry, nullptr);
    CEffect* e = CreateEffect(EffectHarness::Request(c.number, {0, 1, 0}, 1, c.param1));
    double end = -1;
    if (entry->returned) {
      ASSERT_NE(e, nullptr);
      e->Unregister();
      end = RunOwnedToEnd(h, e, 10, kStep);
    } else {
      EXPECT_EQ(e, nullptr);
      const RecordedEffect* main = nullptr;
      for (const RecordedEffect& r : h.Effects())
        if (r.kind == "CThunderVolt" || r.kind == "CRailgun") main = &r;
      ASSERT_NE(main, nullptr);
      const CEffect* made = main->effect;
      for (double clock = 0; clock < 10; clock += kStep) {
        h.Step(kStep);
        if (!InTable(made)) {
          end = clock;
          break;
        }
      }
    }
    EXPECT_GE(end, c.end - 1e-6);
    EXPECT_LE(end, c.end + 2 * kStep + 1e-6);
  }
}

// Arcs every 0.02 s, bolt chances every 0.01 s, sparks every 0.005 s, the first two of each
// step orange.
TEST(ThunderBomb, PiecesPerStep) {
  struct Case {
    const char* name;
    double step;
    int frames;
    int arcsMin, arcsMax;      // per frame
    int chances;               // bolt chances per frame (upper bound of bolts)
    int sparksMin, sparksMax;  // per frame
  };
  const Case kCases[] = {
      {"60 Hz", kStep, 41, 0, 1, 2, 3, 4},
      {"0.1 s steps", 0.1, 6, 5, 5, 10, 20, 20},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    NoteEffect(new CThunderBomb({0, 0, 0}, 1.0f));
    EXPECT_EQ(h.CountEffects("CEffectModel"), 1);  // the flat ring flash
    h.Step(0);  // the table's first update of a new effect has no step
    int arcFrames = 0, bolts = 0;
    for (int f = 0; f < c.frames; ++f) {
      h.Step(c.step);
      const auto runs = RunsInFrame(h, h.Frame());
      const int arcs = runs.count(15) ? runs.at(15) : 0;
      const int frameBolts = runs.count(20) ? runs.at(20) : 0;
      EXPECT_GE(arcs, c.arcsMin);
      EXPECT_LE(arcs, c.arcsMax);
      EXPECT_LE(frameBolts, c.chances);
      arcFrames += arcs > 0;
      bolts += frameBolts;
      const auto sparks = PiecesInFrame(h, "ball_02", h.Frame());
      EXPECT_GE(static_cast<int>(sparks.size()), c.sparksMin);
      EXPECT_LE(static_cast<int>(sparks.size()), c.sparksMax);
      for (std::size_t i = 0; i < sparks.size(); ++i)
        EXPECT_EQ(sparks[i]->start.colour & 0xFFFFFFu, i < 2 ? 0xC85032u : 0x969632u) << i;
    }
    if (c.step == kStep) {
      EXPECT_NEAR(arcFrames, c.frames * 5 / 6, 1);  // five frames out of six
      EXPECT_GT(bolts, c.frames / 2);                // about 0.8 a frame
      EXPECT_LT(bolts, c.frames * 11 / 10);
    }
    EXPECT_EQ(h.LiveEffects() > 0, true);
  }
}

TEST(ThunderBomb, EndsAfterPoint7Seconds) {
  EffectHarness h;
  auto* bomb = new CThunderBomb({0, 0, 0}, 1.0f);
  h.Step(0);
  double clock = 0;
  while (InTable(bomb) && clock < 2) {
    h.Step(kStep);
    clock += kStep;
  }
  EXPECT_NEAR(clock, 0.7, 1.5 * kStep);
}

// One beam per update, never a fifth; the blast exactly once even when a step jumps over it.
TEST(PlanetThunder, BeamsAndBlastWhateverTheSteps) {
  struct Case {
    const char* name;
    std::vector<double> steps;
    std::vector<int> beamsAfter;  // thunder beams made so far after each step
  };
  const Case kCases[] = {
      {"one long step", {0, 5.0}, {1, 2}},
      {"jumps over the beams and the blast", {0, 0.1, 0.5, 1.0, 0.1}, {1, 1, 2, 3, 3}},
      {"steady 0.1 s", {0, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, {1, 1, 2, 2, 3, 3, 4, 4, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    CEffect* spell = h.Create(EffectHarness::Request(13725, {0, 0, 3}));
    ASSERT_NE(spell, nullptr);
    EXPECT_FALSE(InTable(spell));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      h.Step(c.steps[i]);
      EXPECT_EQ(h.CountEffects("CThunderBeam"), c.beamsAfter[i]) << "step " << i;
    }
    const bool blasted = h.Clock() >= 1.4;
    EXPECT_EQ(h.CountEffects("CThunderBomb"), blasted ? 2 : 0);
    EXPECT_EQ(h.CountEffects("CExplode"), blasted ? 2 : 0);
    EXPECT_EQ(CountCues(h, "ef803"), blasted ? 1 : 0);
    h.Run(4, 10);
    EXPECT_EQ(h.CountEffects("CThunderBomb"), 2);
    EXPECT_EQ(CountCues(h, "ef803"), 1);
    EXPECT_LE(h.CountEffects("CThunderBeam"), 4);
  }
}

TEST(PlanetThunder, StandsAtTheViewsCentreAtTheRequestsDepth) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13725, {50, 60, 5}));
  ASSERT_EQ(h.CountEffects("CThunderBeam"), 1);
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CThunderBeam") {
      EXPECT_EQ(e.position, D3DXVECTOR3(0, 0, 4));  // no view: look-at (0, 0)
    }
  for (const char* cue : {"ef075", "ef077b", "ef940"}) EXPECT_EQ(CountCues(h, cue), 1) << cue;
}

// The spiral adds a trail point every 0.03 s until it reaches its radius, then holds there; it
// stops adding points and crackling at the first tick whose last spark lands on the end, and ends when its
// trails have faded and their glows (1.5 durations) are over.
TEST(ThunderBeam, SpiralsOutStopsAndFades) {
  EffectHarness h;
  auto* beam = new CThunderBeam({0, 0, 0}, 0, 0, false, 1.2, 0.4f, 20);
  h.Step(0);
  h.Run(1.2, 60);
  ASSERT_TRUE(InTable(beam));
  const int points = beam->trails[0]->Count();
  EXPECT_NEAR(points, 40, 2);
  EXPECT_EQ(beam->trails[1]->Count(), points);
  // The newest points stand at the full radius on opposite sides.
  const D3DXVECTOR3 a = beam->trails[0]->points[points - 1], b = beam->trails[1]->points[points - 1];
  EXPECT_NEAR(D3DXVec3Length(&a), 20, 0.01f);
  EXPECT_NEAR((a + b).x, 0, 1e-4f);
  // Past the radius the newest points stay on the end until the crackle stops.
  int atStop = -1;
  for (int f = 0; f < 60 && atStop < 0; ++f) {
    h.Step(kStep);
    if (beam->stopped) atStop = beam->trails[0]->Count();
  }
  ASSERT_GE(atStop, points);
  h.Run(0.2, 60);
  EXPECT_EQ(beam->trails[0]->Count(), atStop);
  const int bolts = h.CountEffects("CLightningVolt");
  EXPECT_EQ(bolts % 4, 0);
  h.Run(1.0, 60);
  EXPECT_EQ(h.CountEffects("CLightningVolt"), bolts);  // nothing after the stop
  EXPECT_FALSE(InTable(beam));
}

// The first bolts: f1 and f2 are below 0, so their middle and end points lie on the far side
// of the origin from the arm's start.
TEST(ThunderBeam, FirstBoltsReachAcrossTheOrigin) {
  EffectHarness h;
  auto* beam = new CThunderBeam({0, 0, 0}, 0, 1, true, 1.2, 0.4f, 20);
  h.Step(0);
  h.Step(0.07);
  int seen = 0;
  for (const RecordedEffect& e : h.Effects()) {
    if (e.kind != "CLightningVolt") continue;
    const auto* bolt = static_cast<const ::CLightningVolt*>(e.effect);
    EXPECT_EQ(bolt->texture, nullptr);  // keeps its own texture, loaded at its first update
    EXPECT_EQ(bolt->life, 0.7);
    EXPECT_EQ(bolt->depthTest, 0);
    EXPECT_GE(bolt->segments, 4);
    EXPECT_LE(bolt->segments, 7);
    // The end (f2 = -0.1) is on the opposite side of the start (f0 = 0: the origin) ... the
    // start itself is the origin, so compare the end with the arm's own direction at f = 0.1.
    const D3DXVECTOR3 arm0 = beam->ArmPoint(0.1f, 0), arm1 = beam->ArmPoint(0.1f, 1);
    const float d0 = D3DXVec3Dot(&bolt->end, &arm0), d1 = D3DXVec3Dot(&bolt->end, &arm1);
    EXPECT_TRUE(d0 < 0 || d1 < 0);
    ++seen;
  }
  EXPECT_EQ(seen, 4);
}

struct VariantCase {
  const char* name;
  int number;
  float param1, param2;
  std::string texture;     // the one piece or bolt texture the variant picks
  D3DCOLOR colour;         // the colour the variant picks (0: not checked)
};

TEST(ThunderSpells, VariantsAndColours) {
  const VariantCase kCases[] = {
      {"flash ring 0 is near-white", 13745, 1, 0, "circle_11", 0xC8FFFFFFu},
      {"flash ring 1", 13745, 1, 1, "circle_11", 0xDCC85032u},
      {"flash ring 2", 13745, 1, 2, "circle_11", 0xFF3232C8u},
      {"flash ring 3", 13745, 1, 3, "circle_11", 0xC864F064u},
      {"flash ring 4", 13745, 1, 4, "circle_11", 0xC8969632u},
      {"flash ring 5.9 truncates", 13745, 1, 5.9f, "circle_11", 0xF0643296u},
      {"flash ring 6", 13745, 1, 6, "circle_11", 0xC8FFFFFFu},
      {"flash ring -1", 13745, 1, -1, "circle_11", 0xC8FFFFFFu},
      {"rail gun 0 orange", 13724, 1, 0, "beam_02", 0},
      {"rail gun 1 violet-blue", 13724, 1, 1, "beam_00", 0},
      {"rail gun -1 violet-blue", 13724, 1, -1, "beam_00", 0},
      {"rail gun 0.5 violet-blue", 13724, 1, 0.5f, "beam_00", 0},
      {"orange strike glow", 13722, 0.5f, 0, "ball_02", 0xFFC86432u},
      {"blue strike glow", 13744, 0.5f, 0, "ball_02", 0xFF6464C8u},
  };
  for (const VariantCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {0, 1, 0}, 1, c.param1, c.param2));
    ASSERT_EQ(h.CountPieces(c.texture), 1);
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == c.texture && c.colour != 0) {
        EXPECT_EQ(p.start.colour, c.colour);
      }
  }
}

TEST(ThunderSpells, FlashRingBlinksWithoutDepthTest) {
  EffectHarness h;
  EXPECT_EQ(h.Create(EffectHarness::Request(13745, {1, 2, 3}, 2, 0.5f, 1)), nullptr);
  ASSERT_EQ(h.Pieces().size(), 1u);
  const RecordedPiece& ring = h.Pieces()[0];
  EXPECT_EQ(ring.start.halfSize, D3DXVECTOR2(2, 2));
  EXPECT_EQ(ring.life, 0.5);
  EXPECT_FALSE(ring.depthTest);
  EXPECT_EQ(CountCues(h, "ef153"), 1);
  // Each sample is either fully on or off.
  int on = 0;
  for (int i = 0; i < 40; ++i) {
    const float a = (ring.At(0.01 * i).colour >> 24) / 255.0f;
    EXPECT_TRUE(a == 0 || std::fabs(a - 0xDC / 255.0f) < 0.01f) << a;
    on += a > 0;
  }
  EXPECT_GT(on, 5);
  EXPECT_LT(on, 35);
}

// The strike's bolts by variant: orange loads "thunder_04", blue keeps the bolt's own.
TEST(ThunderVolt, VariantBoltsAndTheForewarningGlow) {
  struct Case {
    int number;
    float delay;
    bool blue;
  };
  for (const Case& c : {Case{13722, 0, false}, Case{13744, 0, true}, Case{13722, 0.5f, false}}) {
    SCOPED_TRACE(testing::Message() << c.number << " delay " << c.delay);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {2, 5, 3}, 2, c.delay));
    int bolts = 0;
    for (const RecordedEffect& e : h.Effects()) {
      if (e.kind == "CLightningVolt") {
        ++bolts;
        EXPECT_EQ(e.texture, c.blue ? "" : "thunder_04");
        EXPECT_EQ(e.time, -c.delay);
        EXPECT_EQ(e.position, D3DXVECTOR3(0, 0, 0));
        const auto* bolt = static_cast<const ::CLightningVolt*>(e.effect);
        EXPECT_EQ(bolt->end, D3DXVECTOR3(2, 0.3f, 2));  // the ground point
        EXPECT_EQ(bolt->start.y, 40.3f);
        EXPECT_EQ(bolt->taperedTips, 1);
      }
      if (e.kind == "CThunderBall") {
        EXPECT_EQ(static_cast<const CThunderBall*>(e.effect)->blue, c.blue);
        EXPECT_EQ(e.time, -c.delay);
      }
    }
    EXPECT_EQ(bolts, 3);
    EXPECT_EQ(h.CountPieces("circle_11"), 1);
    const int glows = h.CountPieces("ball_02");
    EXPECT_EQ(glows, c.delay > 0 ? 1 : 0);
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "circle_11") {
        EXPECT_DOUBLE_EQ(p.delay, c.delay);
      }
      if (p.texture != "ball_02") continue;
      // 1.5 s: in over 0.5 s, full for 0.5 s, out over the last 0.5 s.
      EXPECT_DOUBLE_EQ(p.life, 1.5);
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_NEAR((p.At(0.25).colour >> 24) / 255.0, 0.5, 0.01);
      EXPECT_EQ(p.At(0.75).colour >> 24, 0xFFu);
      EXPECT_NEAR((p.At(1.25).colour >> 24) / 255.0, 0.5, 0.01);
    }
    for (const RecordedCue& cue : h.Cues()) EXPECT_DOUBLE_EQ(cue.delay, c.delay) << cue.name;
    EXPECT_EQ(CountCues(h, "ef153"), 1);
    EXPECT_EQ(CountCues(h, "ef931"), 1);
  }
}

// The burst: always eight fanned bolts, delayed 0, 0.02, 0.04, 0.06 s by angle, then the
// horizontal volt handed back out of the table.
TEST(LightningBurst, EightBoltsThenAnUnregisteredVolt) {
  EffectHarness h;
  EffectRequest r = EffectHarness::Request(13723, {0, 1, 0}, 1, 20);
  r.direction = 0.5f;
  CEffect* volt = CreateEffect(r);
  ASSERT_NE(volt, nullptr);
  EXPECT_NE(dynamic_cast<efEffect::CLightningVolt*>(volt), nullptr);
  EXPECT_FALSE(volt->flags & CEffect::kEntered);
  EXPECT_EQ(static_cast<efEffect::CLightningVolt*>(volt)->registered, 0);
  std::vector<double> delays;
  int voltBolts = 0;
  for (const RecordedEffect& e : h.Effects()) {
    if (e.kind != "CLightningRun") continue;
    const auto* bolt = static_cast<const ::CLightningRun*>(e.effect);
    if (bolt->life == 0.3) {
      delays.push_back(-e.time);
      EXPECT_EQ(bolt->depthTest, 0);
      EXPECT_EQ(bolt->segments, 3);
      // Bolt lengths do not follow the scale: 4 to 6 times the fan vector, behind the heading.
      const D3DXVECTOR3 d = bolt->end - bolt->start;
      EXPECT_GT(D3DXVec3Length(&d), 3.9f * std::sin(D3DX_PI / 8));
    } else {
      ++voltBolts;
      EXPECT_DOUBLE_EQ(bolt->life, 0.4);
      EXPECT_EQ(bolt->segments, 10);
      EXPECT_EQ(bolt->start, D3DXVECTOR3(0, 1, -1));
      EXPECT_NEAR(bolt->end.x, -20 * std::sin(0.5f), 1e-4f);
      EXPECT_NEAR(bolt->end.z, -1 - 20 * std::cos(0.5f), 1e-4f);
    }
  }
  const std::vector<double> expected = {0, 0, 0.02, 0.02, 0.04, 0.04, 0.06, 0.06};
  ASSERT_EQ(delays.size(), expected.size());
  for (std::size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(delays[i], expected[i], 1e-9);
  EXPECT_EQ(voltBolts, 3);
  delete volt;
}

// A horizontal volt shorter than 2 takes its bolts' segment count from the path length.
TEST(LightningVolt, ShortVoltsTakeSegmentsFromThePath) {
  struct Case {
    float length, width;
    int segments;  // of the first (widest) bolt
  };
  for (const Case& c : {Case{20, 1, 10}, Case{1.9f, 0.1f, 10}, Case{1, 0.1f, 5}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.length);
    EffectHarness h;
    auto* volt = new efEffect::CLightningVolt({0, 0, 0}, c.width, true, 0, 0, c.length);
    EXPECT_TRUE(InTable(volt));
    const auto* first = static_cast<const ::CLightningRun*>(h.Effects().front().effect);
    EXPECT_EQ(first->segments, c.segments);
    EXPECT_FLOAT_EQ(first->width, 0.35f * c.width);
    std::vector<float> outline;
    volt->GetOutlineRects(&outline);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_NEAR(outline[1] - outline[3], 2 * c.width, 1e-5f);  // W tall, widened by half
  }
}

// The rail gun: bolt waves by duration, pulses until 90 % of it, the timer anchored at the
// shot's far side, and rings tilted onto the unit axis toward the shot.
class RingAxisHarness : public EffectHarness {
 public:
  void OnPiece(const CBillboard& piece, const char* texture) override {
    EffectHarness::OnPiece(piece, texture);
    if (const auto* ring = dynamic_cast<const CPrimitive*>(&piece); ring && std::string(texture) == "circle_02") {
      axes.push_back(ring->axis);
      axisModes.push_back(ring->axisMode);
    }
  }
  std::vector<D3DXVECTOR3> axes;
  std::vector<bool> axisModes;
};

TEST(Railgun, WavesPulsesAndSides) {
  struct Case {
    float duration, facing;
    int bolts, pulses;
  };
  for (const Case& c : {Case{0.2f, 1, 8, 3}, Case{1.0f, -1, 32, 18}, Case{1.0f, 0, 32, 18}}) {
    SCOPED_TRACE(testing::Message() << c.duration << " facing " << c.facing);
    RingAxisHarness h;
    EffectRequest r = EffectHarness::Request(13724, {0, 1, 0}, 2, c.duration, 0);
    r.direction = c.facing;
    auto* gun = dynamic_cast<CRailgun*>(CreateEffect(r));
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(h.CountEffects("CLightningRun"), c.bolts);
    EXPECT_EQ(gun->position, D3DXVECTOR3(0, 1, -1));
    EXPECT_EQ(gun->timer->start.pivot.x, c.facing < 0 ? 1.0f : -1.0f);
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "beam_02") {
        EXPECT_FLOAT_EQ(p.start.angle, c.facing < 0 ? D3DX_PI / 2 : -D3DX_PI / 2);
      }
    gun->Unregister();
    const double end = RunOwnedToEnd(h, gun, 5, 0.01);
    EXPECT_NEAR(end, c.duration, 0.011);
    EXPECT_EQ(h.CountPieces("circle_02"), c.pulses);
    EXPECT_EQ(h.CountEffects("CEffectModel"), c.pulses);  // the tubes
    for (std::size_t i = 0; i < h.axes.size(); ++i) {
      EXPECT_NEAR(D3DXVec3Length(&h.axes[i]), 1.0f, 1e-6f);
      EXPECT_NEAR(h.axes[i].x, c.facing / std::sqrt(c.facing * c.facing + 1), 1e-6f);
      EXPECT_TRUE(h.axisModes[i]);
    }
  }
}

TEST(Railgun, AnnounceCuesAndGlowsByVariant) {
  for (float variant : {0.0f, 1.0f}) {
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(2513, {0, 0, 0}, 1, 0.2f, variant)), nullptr);
    const bool blue = variant != 0;
    EXPECT_EQ(CountCues(h, blue ? "ef925c" : "ef925b"), 1);
    EXPECT_EQ(CountCues(h, blue ? "ef077d" : "ef077c"), 1);
    for (const char* cue : {"ef048", "ef082", "ef153", "ef810", "ef931"}) EXPECT_EQ(CountCues(h, cue), 1) << cue;
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CLightningRun") {
        EXPECT_EQ(e.texture, blue ? "thunder_00" : "thunder_04");
      }
  }
}

// The black hole shows nothing until 0.01 s, then its rim, two discs on the darkening layer
// and a thunder ball, all at once; with no time it ends before making any.
TEST(BlackHole, PiecesOpenOnceAtTheHundredth) {
  struct Case {
    float life;
    int pieces;
    double end;
  };
  for (const Case& c : {Case{0, 0, 0.0}, Case{0.005f, 3, kStep}, Case{1.0f, 3, 1.0}}) {
    SCOPED_TRACE(c.life);
    EffectHarness h;
    CEffect* hole = CreateEffect(EffectHarness::Request(13727, {1, 2, 3}, 2, c.life));
    ASSERT_NE(hole, nullptr);
    EXPECT_TRUE(InTable(hole));
    for (const char* cue : {"ef146b", "ef153", "ef931", "ef940", "ef077b"}) EXPECT_EQ(CountCues(h, cue), 1);
    hole->Unregister();
    EXPECT_NEAR(RunOwnedToEnd(h, hole, 5, kStep), c.end, kStep + 1e-9);
    EXPECT_EQ(static_cast<int>(h.Pieces().size()), c.pieces);
    EXPECT_EQ(h.CountEffects("CThunderBall"), c.pieces ? 1 : 0);
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_FALSE(p.depthTest);
      EXPECT_EQ(p.layer, p.texture == "circle_02" ? 6 : 5);
      EXPECT_EQ(p.frame, 2);  // the step that crosses 0.01 s
      const float full = p.texture == "circle_19" ? 2.8f : 2.0f;
      EXPECT_NEAR(p.At(0.01 * c.life).halfSize.x, full, 0.4f * full);  // almost at once
      if (c.life >= 1) {
        EXPECT_EQ(p.At(0.5).colour >> 24, p.start.colour >> 24);
        EXPECT_LT(p.At(0.9).colour >> 24, p.start.colour >> 24);
      }
    }
    EXPECT_EQ(h.CountPieces("circle_02"), c.pieces ? 2 : 0);
  }
}

}  // namespace
