// The cut-in: its key track sampled at the segment boundaries, the trail of afterimages, the
// per-picture settings, the pieces it makes in update group 2, and a missing picture that
// keeps the whole timeline.
#include <gtest/gtest.h>

#include <cmath>

#include "core/view.h"
#include "effects/cut_in.h"
#include "effects/effect_harness.h"

using namespace efEffect;

namespace {

constexpr double kFps = 60;

float Diagonal() {
  const double s = CurrentView().scale;
  return std::hypot(static_cast<float>(static_cast<int>(kReferenceWidth * s)),
                    static_cast<float>(static_cast<int>(kReferenceHeight * s)));
}

CCutIn* MakeCutIn(EffectHarness& h, float picture, float side, float direction = 1) {
  EffectRequest r = EffectHarness::Request(2508, {0, 0, 0}, 1, picture, side);
  r.direction = direction;
  return dynamic_cast<CCutIn*>(h.Create(r));
}

// Runs the harness until the cut-in's local time reaches t (the held effect gets step 0 in
// its first frame).
void RunTo(EffectHarness& h, const CCutIn& c, double t) {
  while (c.time + 1e-9 < t) h.Step(std::min(1.0 / kFps, t - c.time));
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(CutIn, KeyTrackSamples) {
  EffectHarness h;
  CCutIn* c = MakeCutIn(h, 1, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->layer, 8);
  EXPECT_EQ(c->updateMask, static_cast<unsigned>(CEffect::kUpdateGroup2));
  EXPECT_NEAR(c->Duration(), 4.0 / 15 + 0.6 + 4.0 / 15 + 10.0 / 15, 1e-9);
  const float d = Diagonal();
  const D3DXVECTOR3 v = D3DXVECTOR3(1, -1, 0) / std::sqrt(2.0f);   // picture 1, side a: slide
  const D3DXVECTOR3 q = D3DXVECTOR3(-3, 1, 0) / std::sqrt(10.0f);  // and exit
  struct Sample {
    double t;
    D3DXVECTOR3 position;
    float flash, fade;
  };
  const double slide = 4.0 / 15, drift = 0.6, exit = 4.0 / 15;
  const Sample samples[] = {
      {0.0, v * (-2 * d), 0, 0},
      // Square root: a quarter of the time covers half the way.
      {slide / 4, v * (-2 * d) + (v * -40.0f - v * (-2 * d)) * 0.5f, 0, 0.25f},
      {slide + drift / 2, {0, 0, 0}, 0, 1},
      // Square: half the time covers a quarter of the way; the flash rises linearly.
      {slide + drift + exit / 2, v * 40.0f + (q * (2 * d) - v * 40.0f) * 0.25f, 0.5f, 0.5f},
      {slide + drift + exit + 0.3, q * (2 * d), 1, 0},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.t);
    RunTo(h, *c, s.t);
    ExpectNear(c->current, s.position, 0.05f);
    EXPECT_NEAR(c->flash, s.flash, 1e-3f);
    EXPECT_NEAR(c->fade, s.fade, 1e-3f);
    ExpectNear(c->trailPositions[0], c->current, 1e-4f);
  }
  EXPECT_EQ(h.LiveEffects(), 1);
  EXPECT_TRUE(h.RunToEnd(kFps, 3));
  EXPECT_NEAR(h.Clock(), 1.8, 2.0 / kFps);
}

TEST(CutIn, TheTrailFollowsOnePeriodPerEntry) {
  EffectHarness h;
  CCutIn* c = MakeCutIn(h, 2, 1);
  ASSERT_NE(c, nullptr);
  const D3DXVECTOR3 start = c->keyPositions[0];
  for (const auto& p : c->trailPositions) ExpectNear(p, start, 1e-4f);
  for (const auto& s : c->trailScales) EXPECT_EQ(s, D3DXVECTOR2(1, 1));
  // At 60 frames a second a period of 1/15 s passes every fourth frame.
  RunTo(h, *c, 0.5);
  D3DXVECTOR3 previous = c->trailPositions[0];
  for (int i = 1; i < CCutIn::kTrailLength; ++i) {
    // Older entries lie further back along the slide.
    const D3DXVECTOR3 older = c->trailPositions[i] - c->keyPositions[0];
    const D3DXVECTOR3 newer = previous - c->keyPositions[0];
    EXPECT_LT(D3DXVec3Length(&older) - 1e-3f, D3DXVec3Length(&newer)) << i;
    previous = c->trailPositions[i];
  }
  EXPECT_FALSE(c->trailPositions[1] == c->trailPositions[0]);
}

TEST(CutIn, PictureSettingsAndTheGlowPiece) {
  struct Case {
    float picture, side, direction;
    float tint[3];
    float offsetX, offsetY;
    D3DCOLOR glow;
    bool mirrored;
  };
  const Case cases[] = {
      {1, 0, 1, {1, 1, 1}, 0, 250, 0x80FFFFFFu, false},
      {2, 1, -1, {0.784314f, 0.196078f, 0.196078f}, 100, 120, 0x80C83232u, true},
      {4, 1, 1, {0.196078f, 0.784314f, 0.196078f}, -100, 250, 0x8032C832u, false},
      {6, 1, 1, {0.588235f, 0.588235f, 0.196078f}, 0, 100, 0x80969632u, false},
      {9, 1, 1, {0.392157f, 0.196078f, 0.588235f}, 0, 0, 0x80643296u, false},  // the last row
      {0, 0, 1, {0.392157f, 0.196078f, 0.588235f}, 0, 0, 0x80643296u, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.picture);
    EffectHarness h;
    CCutIn* c = MakeCutIn(h, k.picture, k.side, k.direction);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c->tint[i], k.tint[i], 1e-5f);
    EXPECT_EQ(c->tint[3], 1.0f);
    EXPECT_EQ(c->offsetX, k.offsetX);
    EXPECT_EQ(c->offsetY, k.offsetY);
    EXPECT_EQ(c->mirrored != 0, k.mirrored);
    EXPECT_EQ(c->visibility, 1.0f);
    EXPECT_NEAR(c->pictureScaleX, 1.2f, 1e-6f);
    ASSERT_EQ(h.Pieces().size(), 1u);
    const RecordedPiece& glow = h.Pieces()[0];
    EXPECT_EQ(glow.kind, "C2DPlane");
    EXPECT_EQ(glow.texture, "effect06");
    EXPECT_EQ(glow.layer, 5);
    EXPECT_EQ(glow.updateMask, static_cast<unsigned>(CEffect::kUpdateGroup2));
    EXPECT_EQ(glow.start.colour, k.glow);
    EXPECT_NEAR(glow.life, 4.0 / 15 + 0.6 + 4.0 / 15, 1e-9);
    EXPECT_NEAR(glow.start.halfSize.x, 0.6f * Diagonal(), 1e-3f);
    EXPECT_EQ(glow.start.rect, D3DXVECTOR4(0.1f, 0.6f, 0.4f, 1.4f));
    // The exit direction's angle plus 90 degrees, and 90 more for the glow.
    const D3DXVECTOR3 exit = c->keyPositions[3];
    EXPECT_NEAR(glow.start.angle, std::atan2(exit.y, exit.x) + D3DX_PI, 1e-4f);
  }
  // The group flag is cleared after the cut-in is built.
  EXPECT_FALSE(g_effectSpawnGroup2);
}

TEST(CutIn, TheBandsScrollAndEndWithTheirLife) {
  EffectHarness h;
  CCutIn* c = MakeCutIn(h, 3, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->bands[0] && c->bands[1]);
  EXPECT_EQ(c->bands[0]->start.colour >> 24, 200u);
  EXPECT_EQ(c->bands[1]->start.colour >> 24, 100u);
  EXPECT_EQ(c->bands[0]->start.rect, D3DXVECTOR4(0, 0, 2, 1));
  EXPECT_EQ(c->bands[1]->start.rect, D3DXVECTOR4(0, 0, 1.5f, 1));
  EXPECT_NEAR(c->bands[1]->time, 0.1, 1e-9);
  RunTo(h, *c, 0.5);
  // v scrolls by 1.0 t^2 and 1.5 t^2 (the second 0.1 s ahead).
  EXPECT_NEAR(c->bands[0]->rect.y, 0.25f, 1e-3f);
  EXPECT_NEAR(c->bands[1]->rect.y, 1.5f * 0.36f, 1e-3f);
  RunTo(h, *c, 4.0 / 15 + 0.6 + 4.0 / 15 + 0.05);
  EXPECT_FALSE(c->bands[0]);
  EXPECT_FALSE(c->bands[1]);
}

TEST(CutIn, AMissingPictureOrNoVisibilityKeepsTheTimeline) {
  EffectHarness h;
  CCutIn* c = MakeCutIn(h, 42, 0);  // no such picture
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->HasPicture());
  EXPECT_TRUE(c->Draw());
  c->visibility = 0;
  EXPECT_TRUE(c->Draw());
  EXPECT_TRUE(h.RunToEnd(kFps, 3));
  EXPECT_NEAR(h.Clock(), 1.8, 2.0 / kFps);
}

}  // namespace
