// The arithmetic of the field render passes: base and target sizes, colour conversions and
// the clear colour, the landscape's fog factor and the glare's streak copies.
#include <gtest/gtest.h>

#include <cmath>

#include "field/render_pass_rules.h"

namespace {

TEST(FieldRenderRules, BaseSizeIsThePowerOfTwoFrom256CoveringTheSmallerSide) {
  const struct {
    UINT w, h;
    int base;
  } cases[] = {{1280, 720, 1024}, {1920, 1080, 2048}, {1024, 576, 1024}, {200, 100, 256},
               {256, 4000, 256},   {257, 300, 512},    {512, 512, 512},   {0, 0, 256}};
  for (const auto& c : cases) EXPECT_EQ(FieldBaseSize(c.w, c.h), c.base) << c.w << "x" << c.h;
}

TEST(FieldRenderRules, TargetSizesFollowReflectLevelAndFieldReduce) {
  const struct {
    int base, level, reduce;
    int reflect, under, glare, shadow;
  } cases[] = {
      {1024, 1, 0, 256, 512, 128, 1024},  // a 1280 x 720 back buffer
      {1024, 2, 0, 512, 1024, 128, 1024},
      {1024, 1, 1, 128, 256, 64, 512},
      {2048, 3, 2, 512, 1024, 64, 512},
      {1024, 0, 0, 256, 512, 128, 1024},  // level 0 makes no water targets; the size is not used
      {1024, 1, -3, 256, 512, 128, 1024},
  };
  for (const auto& c : cases) {
    const FieldTargetSizes s = FieldTargetSizesFor(c.base, c.level, FieldTextureDivisor(c.reduce));
    EXPECT_EQ(s.reflect, c.reflect) << c.base << " " << c.level << " " << c.reduce;
    EXPECT_EQ(s.under, c.under);
    EXPECT_EQ(s.glare, c.glare);
    EXPECT_EQ(s.shadow, c.shadow);
  }
}

TEST(FieldRenderRules, ColoursAreClampedScaledAndAveraged) {
  EXPECT_EQ(FieldColorFromValue({1.0f, 0.5f, 0.0f, 1.0f}), 0xFFFF8000u);
  EXPECT_EQ(FieldColorFromValue({2.0f, -1.0f, 0.2f, 0.5f}), 0x80FF0033u);
  EXPECT_EQ(FieldColorFromValue({std::nanf(""), 0.0f, 0.0f, 1.0f}), 0xFF000000u);
  EXPECT_EQ(ScaleFieldColor(0xFF804020u, 1.0f), 0xFF804020u);
  EXPECT_EQ(ScaleFieldColor(0xFF804020u, 0.5f), 0x80402010u);
  EXPECT_EQ(ScaleFieldColor(0xFF804020u, 2.0f), 0xFFFF8040u);  // alpha and red stop at 255
  EXPECT_EQ(ScaleFieldColor(0x01010101u, 0.5f), 0x01010101u);  // 0.5 rounds up
  EXPECT_EQ(AverageFieldColor(0xFF000000u, 0x80FFFFFFu), 0xC0808080u);
  // The clear: the background, else the fog colour while fog is on, else opaque black.
  EXPECT_EQ(FieldClearColor(0xFF102030u, true, 0xFFAAAAAAu), 0xFF102030u);
  EXPECT_EQ(FieldClearColor(0, true, 0xFFAAAAAAu), 0xFFAAAAAAu);
  EXPECT_EQ(FieldClearColor(0, false, 0xFFAAAAAAu), 0xFF000000u);
}

TEST(FieldRenderRules, FogFactorPutsTheFogIntoTheAlpha) {
  FieldFogParams linear{D3DFOG_LINEAR, 0.0f, 10.0f, 20.0f};
  const struct {
    FieldFogParams fog;
    float depth;
    D3DCOLOR expected;
  } cases[] = {
      {linear, 5.0f, 0xFF123456u},   // before the start
      {linear, 15.0f, 0x7F123456u},  // half way: trunc(127.5)
      {linear, 25.0f, 0x00123456u},  // past the end
      {{D3DFOG_EXP, 0.1f, 0, 0}, 10.0f, (static_cast<D3DCOLOR>(255.0 / 2.7182819843292236) << 24) | 0x123456u},
      {{D3DFOG_EXP2, 0.1f, 0, 0}, 10.0f, (static_cast<D3DCOLOR>(255.0 / 2.7182819843292236) << 24) | 0x123456u},
      {{D3DFOG_EXP, 0.1f, 0, 0}, 0.0f, 0xFF123456u},
      {{D3DFOG_NONE, 0.1f, 0, 0}, 50.0f, 0x40123456u},  // no fog mode: the colour unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(FogFactorColor(c.fog, c.depth, 0x40123456u), c.expected) << c.depth;
}

TEST(FieldRenderRules, GlareWithOneDirectionGrowsSymmetricCopiesAtHalfStrength) {
  const float scene[4] = {0, 0, 1000, 500};
  const auto copies = FieldGlareCopies(scene, 1, 2, 0.1f, 0.5f, 1000, 500);
  ASSERT_EQ(copies.size(), 2u);
  // Step 1 of 2: grown by 1000 x 0.1 x 0.5 x 0.5 = 25 and 12.5; step 2 by 50 and 25.
  const float grown[2][4] = {{-25, -12.5f, 1025, 512.5f}, {-50, -25, 1050, 525}};
  for (int j = 0; j < 2; ++j) {
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(copies[j].rect[k], grown[j][k]) << j << " " << k;
    EXPECT_EQ(copies[j].colour, 0xFF404040u);  // 0.25 x 255 + 0.5 = 64
  }
}

TEST(FieldRenderRules, GlareStreaksStretchTheEdgeTowardTheirDirection) {
  const float scene[4] = {0, 0, 1000, 500};
  const auto copies = FieldGlareCopies(scene, 4, 2, 0.1f, 0.8f, 1000, 500);
  ASSERT_EQ(copies.size(), 8u);
  for (const FieldGlareCopy& c : copies) EXPECT_EQ(c.colour, 0xFF1A1A1Au);  // 0.1 x 255 + 0.5 = 26
  // Direction 0 at 45 degrees: right and bottom edges move; direction 2 at 225 degrees:
  // left and top edges move; the last step of each by the full spread.
  const float d = 100 * std::cos(3.14159265f / 4), e = 50 * std::sin(3.14159265f / 4);
  EXPECT_NEAR(copies[1].rect[0], 0, 1e-3);
  EXPECT_NEAR(copies[1].rect[2], 1000 + d, 1e-3);
  EXPECT_NEAR(copies[1].rect[3], 500 + e, 1e-3);
  EXPECT_NEAR(copies[5].rect[0], -d, 1e-3);
  EXPECT_NEAR(copies[5].rect[1], -e, 1e-3);
  EXPECT_NEAR(copies[5].rect[2], 1000, 1e-3);
  EXPECT_NEAR(copies[0].rect[2], 1000 + d / 2, 1e-3);
  EXPECT_TRUE(FieldGlareCopies(scene, 4, 0, 0.1f, 0.8f, 1000, 500).empty());
}

}  // namespace
