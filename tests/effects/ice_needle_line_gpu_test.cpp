// The ice-needle line with a device, so that its shards are built: two shards per station,
// each with its clock in step with the line, and the line breaks up in the order it grew.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "effects/effect_harness.h"
#include "effects/ice_needle_line.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

class IceNeedleLineGpu : public GpuTest {};

// Five stations of size 5.5: the glints each shattering shard throws start at its
// station, a station every 0.05 s after the one before.
TEST_F(IceNeedleLineGpu, ShardsShatterInTheOrderTheLineGrew) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13794, {0, 0, 0}, 25));
  ASSERT_TRUE(h.RunToEnd(64, 5));
  EXPECT_EQ(h.CountEffects("CEffectModel"), 10);
  const float spacing = 1.5f * 5.5f;
  std::map<int, double> firstGlint;  // station -> harness clock
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture != "cross_00") continue;
    const int k = static_cast<int>(std::lround(std::hypot(p.start.position.x, p.start.position.z) / spacing));
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 5);
    if (!firstGlint.contains(k)) firstGlint[k] = p.spawnedAt;
  }
  ASSERT_EQ(firstGlint.size(), 5u);
  for (int k = 1; k < 5; ++k) {
    EXPECT_GT(firstGlint[k], firstGlint[k - 1]) << k;
    EXPECT_NEAR(firstGlint[k] - firstGlint[k - 1], 0.05, 1.5 / 64) << k;
  }
}

// A long step places four stations at once; each shard's clock is the line's clock less its
// station's place in the line.
TEST_F(IceNeedleLineGpu, ShardClocksKeepInStepWithTheLine) {
  EffectHarness h;
  auto* line = new CIceNeedle2({0, 0, 0}, {0, 0, 1}, 2, 10);
  line->Unregister();
  h.Own(line);
  h.Step(0);
  h.Step(0.2);
  int shards = 0;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CEffectModel") {
      const int k = shards / 2;
      EXPECT_NEAR(e.time, 0.2 - 0.05 * k, 1e-9) << k;
      EXPECT_NEAR(e.position.z, 1.5f * 2 * k, 1e-4f);
      ++shards;
    }
  EXPECT_EQ(shards, 8);
}

}  // namespace
