// Emitters, popups and the magic square through the dispatcher's table and directly:
// emission counts that do not depend on the frame rate, the popup's digits and picture
// cells, explosions and smoke with their edge cases.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "effects/effect_harness.h"
#include "effects/emitters.h"
#include "effects/magic_square.h"
#include "effects/popup.h"
#include "effects/spell_registry.h"
#include "framework/effect/effect_registry.h"

using namespace efEffect;

namespace {

// Carries an integer through the request's float parameter bit for bit. Converting by value would
// round 2147483647, which a float cannot hold, and the patterns of -45 and INT_MAX are NaNs, so
// such a parameter must not go through float arithmetic or comparisons on its way.
float Bits(std::int32_t n) { return std::bit_cast<float>(n); }

// One emitter to be run at several frame rates. The callback runs after the harness is built, so
// what it makes lands in the emptied effect table and in the records.
struct RateCase {
  const char* name;
  std::function<void(EffectHarness&)> start;
  const char* texture;
  double seconds;
  int expected;
};

// Counted from the local time: the same pieces at 30, 60 and 144 frames a second.
TEST(Emitters, EmissionCountsAreTheSameAtAnyFrameRate) {
  // The counts follow from the first update having step 0: N frames reach local time (N - 1) /
  // fps. Half a second at 30 fps ends at 14 / 30 = 0.467 and at 144 fps at 71 / 144 = 0.493. Both
  // have passed 0.45 but not 0.5, so smoke with a period of 0.05 gives 9 puffs at either rate.
  // Cases that drop the pointer from new rely on the effect entering itself in the table.
  const RateCase cases[] = {
      {"magic square", [](EffectHarness& h) { h.Create(EffectHarness::Request(12000, {0, 0, 0}, 2, 1)); },
       "s_ring0", 1.0, 9},
      {"smoke", [](EffectHarness&) { new CSmoke({0, 0, 0}, 2, 0xA0F0F0F0u, nullptr, 0.05, 1, 0); }, "smoke", 0.5, 9},
      {"ring explosion",
       [](EffectHarness&) { new CExplode({0, 0, 0}, 4, true, 0xFFFF8040u, 1, true, 1.0, 1, 1); }, "explo_00",
       0.5, 36},
      {"flat burst", [](EffectHarness&) { new CExplode({0, 0, 0}, FLT_MAX, false, 0xFFFF8040u, 1, true, 1.0, 1, 2); },
       "explo_00", 0.5, 16},
  };
  for (const RateCase& c : cases) {
    for (double fps : {30.0, 60.0, 144.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fps));
      // A fresh harness for each pairing restarts the random sequence from the same seed and
      // empties the records, so only the frame rate differs.
      EffectHarness h;
      c.start(h);
      h.Run(c.seconds, fps);
      EXPECT_EQ(h.CountPieces(c.texture), c.expected);
    }
  }
}

TEST(Emitters, ConcentrationCountsItsPeriodsFromTheLocalTime) {
  for (double fps : {30.0, 60.0, 144.0}) {
    EffectHarness h;
    auto* c = new CConcentrate({0, 0, 0}, 0.15, 0.005, 8, 0.2f);
    double local = 0;
    while (h.LiveEffects() > 0) {
      // Read before the step, because the step that ends the effect also takes it out of the table
      // and the pointer is no longer usable.
      local = c->time;
      h.Step(1.0 / fps);
    }
    // Every multiple of the period up to the last local time, in ball_03 and ball_05 streaks.
    const int expected = static_cast<int>(std::floor((local + 1.0 / fps) / 0.005 + 1e-9));
    // Which of the two textures a streak gets is left open, so only their sum is compared. The
    // tolerance of one covers a period mark that falls right at the end.
    EXPECT_NEAR(h.CountPieces("ball_03") + h.CountPieces("ball_05"), expected, 1) << fps;
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.layer, 5);
      EXPECT_FALSE(p.depthTest);
      EXPECT_EQ(p.start.halfSize.y, 0.0f);
      EXPECT_GE(p.start.pivot.y, 1.1f);
      EXPECT_LT(p.start.pivot.y, 1.8f);
      EXPECT_EQ(p.start.colour & 0x00FFFFFFu, 0x6464C8u);
      EXPECT_LE(p.start.colour >> 24, 0x78u);
    }
  }
}

TEST(Emitters, SmokeEffectEmitsForAFifthOfASecond) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13763, {1, 0, 0}, 2, 0.5f));
  ASSERT_EQ(h.CountEffects("CSmoke"), 1);
  // The emitter's clock already stands at 0.4 when it is made. The 16 frames run below reach 15 /
  // 64 = 0.234 s further, enough to cover its fifth of a second.
  EXPECT_DOUBLE_EQ(h.Effects()[0].time, 0.4);
  EXPECT_FLOAT_EQ(h.Effects()[0].position.y, 0.5f);  // raised by a quarter of the size
  h.Run(0.25, 64);
  EXPECT_EQ(h.LiveEffects(), 0);
  const int n = h.CountPieces("smoke");
  EXPECT_GE(n, 16);  // 0.2 s at one puff every 0.012 s
  EXPECT_LE(n, 18);
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.layer, 2);
    EXPECT_TRUE(p.depthTest);
    EXPECT_GE(p.life, 0.7);
    EXPECT_LT(p.life, 0.9);
    // Drifts with (0.5, 0, 0) beside its own outward speed; darkens along the square curve.
    const CBillboard end = p.At(p.life);
    EXPECT_LT(end.colour & 0xFF, 0xF0u);
  }
}

TEST(Emitters, SmokePuffsMakeTwoDriftingPuffs) {
  EffectHarness h;
  EXPECT_EQ(h.Create(EffectHarness::Request(13762, {0, 0, 0}, 2, 1)), nullptr);
  ASSERT_EQ(h.Pieces().size(), 2u);
  const RecordedPiece& first = h.Pieces()[0];
  EXPECT_EQ(first.start.position, D3DXVECTOR3(0, 0.5f, -2));
  // Measured from the first puff, so the length of 1 to 1.4 is 0.5 to 0.7 times the requested size
  // of 2.
  const D3DXVECTOR3 offset = h.Pieces()[1].start.position - first.start.position;
  EXPECT_GE(offset.y, 0);
  EXPECT_EQ(offset.z, 0);
  const float length = std::hypot(offset.x, offset.y);
  EXPECT_GE(length, 1.0f - 1e-4f);
  EXPECT_LE(length, 1.4f + 1e-4f);
  EXPECT_NEAR(first.At(0.5).position.x - first.start.position.x, 0.5f, 1e-5f);
}

TEST(Emitters, AnExplosionWithoutDurationMakesNothing) {
  EffectHarness h;
  // A duration of 0 is the edge case for anything that divides by it or emits before checking for
  // the end: one frame must remove the effect and leave no piece.
  new CExplode({0, 0, 0}, 4, true, 0xFFFFFFFFu, 1, true, 0.0, 1, 1);
  h.Step(1.0 / 60);
  EXPECT_EQ(h.LiveEffects(), 0);
  EXPECT_TRUE(h.Pieces().empty());
}

TEST(Emitters, ExplosionFlamesCarryTheEffectsMasksAndRise) {
  EffectHarness h;
  // The 2 and the false come back below as each flame's masks and depth test, and the size of 3
  // sets the limit on the rise: 0.4 × 3 = 1.2 in one second.
  new CExplode({0, 0, 0}, FLT_MAX, true, 0xFF8040C0u, 2, false, 0.2, 3, 1);
  h.Run(0.15, 60);
  ASSERT_FALSE(h.Pieces().empty());
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.layer, 5);
    EXPECT_EQ(p.updateMask, 2u);
    EXPECT_EQ(p.drawMask, 2u);
    EXPECT_FALSE(p.depthTest);
    // A flame is spawned with alpha 0 while its start record holds 100 to 199, so the snapshot and
    // the record are checked separately.
    EXPECT_EQ(p.snapshot->colour >> 24, 0u);
    EXPECT_GE(p.start.colour >> 24, 100u);
    EXPECT_LT(p.start.colour >> 24, 200u);
    EXPECT_LE(D3DXVec3Length(&p.start.position), 1.0f + 1e-5f);  // inside the start radius
    const CBillboard later = p.At(1);
    EXPECT_GE(later.position.y, p.start.position.y);
    EXPECT_LT(later.position.y - p.start.position.y, 1.2f + 1e-4f);  // 0.4u x size a second
  }
  EXPECT_TRUE(h.RunToEnd(60, 3));
}

struct PopupCase {
  const char* name;
  int number;
  int kind;                 // effect number 11002 + kind
  const char* digits;       // most significant first
  // Row of digit pictures in the Panel texture, counted from 0; kinds 3 and 5 share row 0.
  int row;
};

TEST(Popups, DigitsAndPictureCells) {
  // The values aim at the digit loop's edges: 0 must still give one digit, the sign is dropped,
  // and INT_MIN has no positive 32-bit counterpart, so its magnitude needs a wider type.
  const PopupCase cases[] = {
      {"zero", 0, 2, "0", 1},
      {"negative", -45, 4, "45", 2},
      {"most negative", INT_MIN, 2, "2147483648", 1},
      {"largest", INT_MAX, 3, "2147483647", 0},
      {"one digit with label", 7, 5, "7", 0},
  };
  for (const PopupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(11002 + c.kind, {1, 2, 3}, 1, Bits(c.number), 1)), nullptr);
    EXPECT_TRUE(h.Pieces().empty());  // spawned at its first update
    h.Step(1.0 / 60);
    // The digits are pieces of their own in a batcher, so they stay for their 1.2 s after the
    // popup has gone.
    EXPECT_EQ(h.LiveEffects(), 0);  // a popup lives one frame
    const std::string digits = c.digits;
    const int count = static_cast<int>(digits.size());
    const bool labelled = c.kind == 3 || c.kind == 5;
    ASSERT_EQ(h.Pieces().size(), static_cast<std::size_t>(count + (labelled ? 1 : 0)));
    int at = 0;
    if (labelled) {
      const RecordedPiece& label = h.Pieces()[0];
      EXPECT_EQ(label.texture, "hit3");
      // A lone digit gets a larger label factor. For "7" the half size is 0.4 × 2 = 0.8 by 1.2;
      // for ten digits it is 10 × 0.4 × 1.5 = 6 by 0.9.
      const float F = count > 1 ? 1.5f : 2.0f;
      EXPECT_FLOAT_EQ(label.start.halfSize.x, count * 0.4f * F);
      EXPECT_FLOAT_EQ(label.start.halfSize.y, F * 0.6f);
      at = 1;
    }
    // The number is centred on x = 1 with 0.4 between digits: "45" puts the 5 at 1.2 and the 4 at
    // 0.8.
    for (int i = 0; i < count; ++i) {  // least significant first
      const RecordedPiece& p = h.Pieces()[static_cast<std::size_t>(at + i)];
      const int d = digits[static_cast<std::size_t>(count - 1 - i)] - '0';
      EXPECT_EQ(p.texture, "Panel");
      EXPECT_EQ(p.layer, 8);
      EXPECT_FALSE(p.depthTest);
      EXPECT_DOUBLE_EQ(p.life, 1.2);
      // Cells are 32 by 48 texels, with 2 left out at each edge. Digit 5 in row 2 spans 162 to 190
      // across and 290 to 334 down, divided by the texture size of 512.
      EXPECT_EQ(p.start.rect, D3DXVECTOR4((32.0f * d + 2) / 512, (48.0f * c.row + 194) / 512,
                                          (32.0f * d + 30) / 512, (48.0f * c.row + 238) / 512));
      // Left to right across the view (the camera looks along +z): the lowest digit rightmost.
      EXPECT_NEAR(p.start.position.x, 1 + (count - 1) * 0.2f - i * 0.4f, 1e-5f);
      EXPECT_FLOAT_EQ(p.start.halfSize.x, 0.4f);
      EXPECT_FLOAT_EQ(p.start.halfSize.y, 0.6f);
      EXPECT_NEAR(p.At(0.25).position.y, 2 + 1.5f * 0.5f, 1e-5f);  // rises by 1.5 sqrt(t)
    }
  }
}

TEST(Popups, ElevenDigitsShowTheLowestTenAndFarCamerasScaleThem) {
  EffectHarness h;
  // Set after the harness is built, since its constructor places the camera. Nearer than the
  // reference distance the size does not shrink: the digits above keep a half width of 0.4 with
  // the camera at 10 units.
  g_effectView.distance = 160;  // twice the reference distance: twice the size
  new CPopup({0, 0, 0}, 12345678901LL, 2, false);
  h.Step(0);
  ASSERT_EQ(h.Pieces().size(), 10u);
  // Digits are recorded lowest first, so index 9 is the highest one kept, the 2; the leading 1 is
  // dropped.
  EXPECT_EQ(h.Pieces()[9].start.rect.x, (32.0f * 2 + 2) / 512);  // ten digits: 2345678901
  EXPECT_FLOAT_EQ(h.Pieces()[0].start.halfSize.x, 0.8f);
  EXPECT_EQ(CPopup::DigitRect(9, 0), D3DXVECTOR4(290.0f / 512, 194.0f / 512, 318.0f / 512, 238.0f / 512));
}

TEST(Popups, LabelPictureFollowsTheFlag) {
  EffectHarness h;
  // The last argument picks the label picture: 0 gives hit4 here, while the labelled cases above
  // pass 1 and get hit3. The label is recorded before the digits, hence index 0.
  h.Create(EffectHarness::Request(11005, {0, 0, 0}, 1, Bits(12), 0));
  h.Step(0);
  ASSERT_FALSE(h.Pieces().empty());
  EXPECT_EQ(h.Pieces()[0].texture, "hit4");
}

TEST(MagicSquare, ReturnedToTheCallerRunsUntilStopped) {
  EffectHarness h;
  CEffect* square = h.Create(EffectHarness::Request(12000, {1, 0, 2}, 3, 2));
  ASSERT_NE(square, nullptr);
  // A returned effect stays out of the effect table; the harness holds and advances it instead.
  EXPECT_FALSE(square->flags & CEffect::kEntered);
  ASSERT_EQ(h.Cues().size(), 1u);
  EXPECT_EQ(h.Cues()[0].name, "ef805");
  EXPECT_EQ(h.Cues()[0].volume, 100);
  h.Run(3.0, 60);
  EXPECT_EQ(h.CountPieces("s_ring0"), 29);  // never stops by itself
  // Refers into the harness's record vector, which may reallocate when another piece is recorded,
  // so every read of it comes before the next step.
  const RecordedPiece& ring = h.Pieces().back();
  EXPECT_EQ(ring.kind, "CPrimitive");
  EXPECT_EQ(ring.layer, 5);
  EXPECT_TRUE(ring.depthTest);
  EXPECT_EQ(ring.start.colour, 0x823232F0u);
  EXPECT_EQ(ring.start.position, D3DXVECTOR3(1, 0.3f, 2));
  EXPECT_FLOAT_EQ(ring.start.halfSize.x, 3);
  EXPECT_DOUBLE_EQ(ring.life, 0.5);
  EXPECT_NEAR(ring.At(0.5).angle - ring.start.angle, 0.2f, 1e-5f);
  square->SetPosition({5, 0, 5});
  // Alpha 0 is the stop signal: the next frame ends the square, and the pointer must not be used
  // after that.
  square->SetAlpha(0);
  h.Step(1.0 / 60);
  EXPECT_EQ(h.LiveEffects(), 0);
}

// Variant 2 is covered by the ring colour in the test above. Numbers outside the known variants,
// such as 0 and 9, share one fallback colour.
TEST(MagicSquare, ColourVariants) {
  EXPECT_EQ(MagicSquareColour(1), 0x6EF05032u);
  EXPECT_EQ(MagicSquareColour(3), 0x64789632u);
  EXPECT_EQ(MagicSquareColour(4), 0x785032A0u);
  EXPECT_EQ(MagicSquareColour(0), 0x6432823Cu);
  EXPECT_EQ(MagicSquareColour(9), 0x6432823Cu);
}

TEST(EffectRegistry, RegisteredNumbersReachTheLibraryAndReplaceEarlierEntries) {
  EffectHarness h;
  for (int number : {11004, 11005, 11006, 11007, 12000, 13762, 13763, 1001, 13746}) {
    const EffectRegistration* entry = FindEffectCreator(number);
    ASSERT_NE(entry, nullptr) << number;
    EXPECT_EQ(entry->returned, number == 12000 || number == 1001 || number == 13746) << number;
  }
  EXPECT_EQ(FindEffectCreator(99999), nullptr);  // a number no family registers
  // A popup creator hands its effect back, but the table keeps it in the effect list.
  EXPECT_EQ(CreateEffect(EffectHarness::Request(11004, {0, 0, 0}, 1, Bits(3))), nullptr);
  EXPECT_EQ(h.LiveEffects(), 1);
  const std::size_t before = EffectCreatorCount();
  // The row with number 0 closes the list and is not registered itself. Since 13762 already has an
  // entry, the count must stay the same while its creator changes.
  static const EffectRegistration kReplace[] = {{13762, &CreateSmoke13763, false}, {0, &CreateSmoke13763, false}};
  RegisterEffectCreators(kReplace);
  EXPECT_EQ(EffectCreatorCount(), before);
  EXPECT_EQ(FindEffectCreator(13762)->create, &CreateSmoke13763);
  // Registering the library again overwrites the replacement by the same rule, so the last
  // registration of a number wins.
  RegisterSpellEffects();
  EXPECT_EQ(FindEffectCreator(13762)->create, &CreateSmokePuffs13762);
}

}  // namespace
