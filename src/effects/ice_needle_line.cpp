#include "effects/ice_needle_line.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effects/cone_hits.h"
#include "effects/effect_shared.h"
#include "effects/ice_spells.h"
#include "effects/wind.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/sound_cue.h"

namespace efEffect {

namespace {

}  // namespace

float EaseQuickRise(double x) { return x < 0.25 ? static_cast<float>(std::sqrt(4 * x)) : 1.0f; }

CIceNeedle2::CIceNeedle2(const D3DXVECTOR3& o, const D3DXVECTOR3& d, float s, int n)
    : CSpellEffect(5, 0.0), origin(o), direction(d), size(s), stations(n) {
  position = o;
  LoadTextures({"ice_00", "cross_00", "wind_00"});
}

void CIceNeedle2::PlaceStation(int j) {
  const int k = stationsDone;
  const float s = size;
  const D3DXVECTOR3 P = origin + direction * (1.5f * s * static_cast<float>(k)) + D3DXVECTOR3(0, 0.3f, 0);
  const double c = time - k * interval;
  // Two shards that shoot up three sizes high and shatter when their life is over.
  for (int i = 0; i < 2; ++i)
    MakeIceCrystal(P, s, 3 * s, kUp, shardLife, static_cast<int>(2 * s), &EaseQuickRise, &ShatterIceNeedle, c);
  for (D3DCOLOR colour : {0xA0643296u, 0xA06464C8u})
    if (CBillboard* q = NewBillboard(P, {1.4f * s, 1.4f * s}, 0, colour, shardLife)) {
      q->depthTest = false;
      SetAlphaEnvelope(q, 0.1f, 0.9f);
      EnterPiece(q, "ball_02");
    }
  for (int i = 0; i < 2; ++i) {
    const float D = (0.8f + 0.4f * RandomUnitF()) * 2.8f * s;
    SpawnWindSwirl(P, 0x64FFFFFFu, 0.4f * D, D, 2, shardLife);
    SpawnWindSwirl(P, 0x64FFFFFFu, 0.2f * D, 0.7f * D, 2, shardLife);
    SpawnOrientedRing("circle_04", P, 1.2f * D, 0x3CFFFFFFu, nullptr, 0.4, 0.08 * j);
  }
  PlaySkillCues({"ef051"});
  ++stationsDone;
}

bool CIceNeedle2::Update(double step) {
  const double t = time;
  for (int j = 0, n = EmitTicks(*this, interval, step); j < n && stationsDone < stations; ++j) PlaceStation(j);
  // The shards break one after another: the cue hold lets each sound start once per 0.05 s.
  if (t >= shardLife) PlaySkillCues({"ef095", "ef376"});
  return t < (stations - 1) * interval + shardLife;
}

CEffect* CreateIceNeedleLine(const EffectRequest& r) {
  // A small scale still makes one station; only a line longer than the maximum is worth a log line.
  const double wanted = std::max(1.0, std::floor(static_cast<double>(r.scale) / 5));
  const int stations = ClampCount("ice-needle stations", wanted, 1, kMaxIceNeedleStations);
  const float size = static_cast<float>(stations) * 0.5f + 3;
  NoteEffect(new (std::nothrow) CIceNeedle2(r.position, DirectionVector(r.direction), size, stations));
  return nullptr;
}

void RegisterIceNeedleLineEffects() {
  static const EffectRegistration kEntries[] = {{13794, &CreateIceNeedleLine, false}};
  RegisterEffectCreators(kEntries);
}

}  // namespace efEffect
