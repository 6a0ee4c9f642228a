// The glaciation: a dome of 25 ice crystals grown one every 0.01 s around a point, with wind
// swirls, blue glows and star sparkles, that all shatter together at 1.3 s; and the crystal
// clusters of 5 or 9 spikes made at once. The star sparkle is shared with the healing and
// other effects.
#pragma once

#include <array>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_model.h"

namespace efEffect {

// The dome's 25 spike directions: straight up, then rings at 67.5, 45, 22.5 and 0 degrees.
const std::array<D3DXVECTOR3, 25>& IceDomeDirections();

class CGlaciation : public CSpellEffect {
 public:
  static constexpr unsigned kCrystals = 25;
  static constexpr double kShatterTime = 1.3;
  static constexpr double kEndTime = 3.2;

  CGlaciation(float scale, const D3DXVECTOR3& position);
  bool Update(double step) override;
  // The outline quad's rectangle while the crystals stand (below 1.3 s), then nothing.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier outline;
  float scale;
  unsigned crystals = 0;
};

// The end callback of the dome and cluster crystals: the mesh flies apart and, for a shard
// base above 0, two glints fly off. Returns false.
bool ShatterIceCrystal(CEffectModel* model);
// `count` (1 to 9) crystals at once; grade 0, 1 or 2 adds closing cues.
void CreateIceCrystalCluster(const D3DXVECTOR3& position, int count, float size, int grade);
// A pulsing star with a halo, waiting `delay` seconds; both quads run by themselves.
void SpawnCrossSparkle(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float angle, double life,
                       double delay);

CEffect* CreateIceCluster1200(const EffectRequest& request);
CEffect* CreateIceCluster1201(const EffectRequest& request);
CEffect* CreateGlaciation1202(const EffectRequest& request);
CEffect* CreateGlaciation(const EffectRequest& request);  // 13770, 13771
CEffect* CreateGlaciationAtView(const EffectRequest& request);  // 13721

}  // namespace efEffect
