// The ice spells: a row of needle clusters that grow and shatter, the ice pillar that stacks
// eighteen of them, and the blizzard that blows streaks and flakes across a widening ring.
// The glint trail and the flickering spark fly from here for other effects too, and the
// pulse curve of the glint serves the healing crosses.
#pragma once

#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/billboard.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/effect_model.h"

namespace efEffect {

// sqrt(x / 0.2) below 0.2, then 1 (a needle shoots out during its first fifth).
float EaseSqrtRiseFifth(double x);
// sqrt(x / 0.4) below 0.4, then 1.
float EaseSqrtRise40(double x);

// A row of N needle clusters, one every 0.18 s, running to the side D (-1, 0 or +1).
class CIceNeedle : public CSpellEffect {
 public:
  CIceNeedle(const D3DXVECTOR3& position, int count, bool enter, double startTime, float direction, float size);
  ~CIceNeedle() override;
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  double crystalLife = 0.8;
  double period = 0.18;
  float direction;
  D3DXVECTOR3 axis;
  float size;
  unsigned made = 0;
  unsigned count;
  std::vector<CBillboard*> columns;  // owned; null once over

 private:
  void MakeNeedle(unsigned c, double t);
};

// The holder the ice pillar hands back: a column hanging down from the top for 1.2 s.
class CIceSpecial : public CSpellEffect {
 public:
  CIceSpecial(const D3DXVECTOR3& position, double startTime, float height, float size);
  ~CIceSpecial() override;
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  double life = 1.2;
  D3DXVECTOR3 top;
  float height, size;
  std::vector<CBillboard*> columns;  // owned; one entry, null once over
};

class CBlizzard : public CSpellEffect {
 public:
  CBlizzard(const D3DXVECTOR3& position, double startTime, float radius, double life);
  bool Update(double step) override;
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier carrier;
  float radius;
};

// The end callback of the needle crystals: the mesh flies apart, two glints rise and four
// shards scatter (none of either for a shard base of 0). Returns false.
bool ShatterIceNeedle(CEffectModel* model);
// An ice crystal model: a three- or four-sided double pyramid on layer 5 that shoots out
// along `axis` to length `length` along `growth` and calls `onEnd` when its life is over,
// with the shard base kept in the model's user value. Null when the model cannot be made;
// a model whose mesh cannot be built is deleted and null returned.
CEffectModel* MakeIceCrystal(const D3DXVECTOR3& position, float radius, float length, const D3DXVECTOR3& axis,
                             double life, int shardBase, easing_t growth, CEffectModel::FinishFn onEnd,
                             double startTime = 0);

// Breaks the crystal's mesh into flying triangles with its texture and texture rectangle
// and, for a shard base above 0, throws two glints from it: the needles' rise (drawn in the
// needle order), the dome's fly any way. Returns the shard base.
int ShatterCrystal(CEffectModel* model, bool needle);

CBillboard* SpawnGlintTrail(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, double life, float size);
CBillboard* SpawnFlickerSpark(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour, double life,
                              float size);

CEffect* CreateIceNeedle(const EffectRequest& request);  // 13719, 13769 (returned)
CEffect* CreateIcePillar(const EffectRequest& request);  // 13773 (returned)
CEffect* CreateBlizzard(const EffectRequest& request);   // 13720 (returned)

}  // namespace efEffect
