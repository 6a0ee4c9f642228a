// The ice-needle line: every 0.05 s a new station one and a half sizes further along a
// direction on the ground, where two crystal shards shoot up out of a frost flash and swirls;
// each shard shatters at the end of its half-second life, so the line breaks up in the order it
// grew, with its breaking sound repeating meanwhile.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// The square root of 4x below x = 0.25, then 1: a shard reaches its height in a quarter of its
// life.
float EaseQuickRise(double x);

class CIceNeedle2 : public CSpellEffect {
 public:
  // `direction` is the step between stations as given (not normalised).
  CIceNeedle2(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float size, int stations);
  // Places the stations due (each with its shards' clock in step with the line); false once the
  // last shard's life is over.
  bool Update(double step) override;

  double shardLife = 0.5;
  double interval = 0.05;
  D3DXVECTOR3 origin;
  D3DXVECTOR3 direction;
  float size;
  int stationsDone = 0;
  int stations;

 private:
  void PlaceStation(int tickInStep);
};

// Most stations a line has: a size from data cannot make it run for minutes.
inline constexpr int kMaxIceNeedleStations = 60;

// 13794: int(scale / 5) stations (at least one, at most the maximum), of size stations / 2 + 3,
// along the request's direction read as an angle.
CEffect* CreateIceNeedleLine(const EffectRequest& request);

void RegisterIceNeedleLineEffects();

}  // namespace efEffect
