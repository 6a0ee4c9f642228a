// The ground flames: a row of flame columns running along the ground from a point, one new
// column every 0.1 s. Each column is a short-lived emitter of rising puffs with two pairs of
// flat wind swirls (and, in the strong variant, taller columns, a rising column of light each
// and a closing cue). The row is handed to its owner (the dispatcher's caller or the fire
// shot), who advances it and deletes it.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

class CGroundFlame : public CSpellEffect {
 public:
  static constexpr double kColumnLife = 0.8;
  static constexpr double kPeriod = 0.1;
  // Not entered in the effect table. A negative local time is a start delay.
  CGroundFlame(const D3DXVECTOR3& position, D3DCOLOR colour, std::uint32_t count, bool strong, double startTime,
               float direction, float size);
  bool Update(double step) override;
  // The screen rectangle of every column quad still alive, unshrunk.
  void GetOutlineRects(std::vector<float>* out) const override;
  // When the row ends: its last column has burnt for its life (at the start for no column).
  double EndTime() const;

  float direction;
  float size;
  D3DCOLOR colour;
  std::uint32_t made = 0;
  std::uint32_t count;
  std::uint8_t strong;
  std::vector<Carrier> columns;  // an empty entry once its quad's life is over
};

// A registered emitter (owned by the effect table) that throws flame smoke every period.
class CFlame : public CSpellEffect {
 public:
  CFlame(const D3DXVECTOR3& position, D3DCOLOR colour, double duration, double puffLife, double period, float size,
         float rise);
  bool Update(double step) override;

  double duration, puffLife, period;
  float size, rise;
  D3DCOLOR colour;
};

CBillboard* SpawnFlameSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float rise, double life);

// Effects 13717, 13743, 13766: count `param1` (a negative count runs the row the other
// way), handed back to the caller.
CEffect* CreateGroundFlame(const EffectRequest& request, D3DCOLOR colour, bool strong);
CEffect* CreateGroundFlame13717(const EffectRequest& request);
CEffect* CreateGroundFlame13743(const EffectRequest& request);
CEffect* CreateGroundFlame13766(const EffectRequest& request);

}  // namespace efEffect
