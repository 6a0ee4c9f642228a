// The wind spells: a column of spinning wind quads that circles a vertical axis (and may
// drift along x), and a sonic strike whose streaks converge on a point before hit bursts
// and ring pulses land on it. The spawn helpers here are shared with the other spells.
// Sizes are half-extents; times are seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CTornado : public CSpellEffect {
 public:
  // Lives 15 / rate seconds; drifts 15 x speed along +x over that life.
  CTornado(const D3DXVECTOR3& position, float rate, double startTime, float driftSpeed, float radius);
  bool Update(double step) override;
  // The carrier's screen rectangle shrunk by 20 % on each side.
  void GetOutlineRects(std::vector<float>* out) const override;

  float radius;
  D3DCOLOR colour = 0xA06464C8u;
  Carrier carrier;  // never drawn: its life is the effect's life
};

class CWindSonic : public CSpellEffect {
 public:
  static constexpr double kConvergeTime = 0.3;
  static constexpr std::uint32_t kStreaks = 24;
  CWindSonic(const D3DXVECTOR3& position, int hitCount, bool extraCue, float size);
  bool Update(double step) override;

  float size;
  std::int32_t hitCount;
  std::uint32_t streaks = 0;
  std::uint32_t phase = 0;
  std::int32_t extraCue;
};

// One tornado piece on layer 2; false when it could not be made or entered.
bool SpawnTornadoPiece(const D3DXVECTOR3& position, float startSize, float endSize, float radius, float startAngle,
                       float drift, double life);
CBillboard* SpawnSonicStreak(const D3DXVECTOR3& position, float startSize, float endSize, double life);
bool SpawnWindArc(const D3DXVECTOR3& position, D3DCOLOR colour, float startSize, float endSize, float radius,
                  float startAngle, double life);
// A flat swirl on layer `layer` (2 or 5); the caller never keeps it beyond the call.
CBillboard* SpawnWindSwirl(const D3DXVECTOR3& position, D3DCOLOR colour, float startSize, float endSize, int layer,
                           double life);

// Effects 1300, 1301 and 1302; all three stay in the effect table (nothing handed back).
CEffect* CreateWindSonic(const EffectRequest& request);        // 1300
CEffect* CreateWindSonicTriple(const EffectRequest& request);  // 1301
CEffect* CreateTornado(const EffectRequest& request);          // 1302

}  // namespace efEffect
