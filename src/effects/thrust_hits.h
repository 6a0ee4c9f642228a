// The thrust hits: a short piercing flash along a direction (cones, running rings and tail
// cylinders of textured models shooting along the axis for 0.35 s, with ring quads facing
// along it), the spark ring and spark-needle flashes that thrust skills add, and the
// creators built on them: the ice and spark thrusts, the thrust flurry, the ringed thrust,
// the stone-breaking thrust and the god-power strike. A cylinder whose geometry cannot be
// built ends its hit at once.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// A cylinder or cone model of the skill hits: start values, life, mesh (columns, top and base
// radius) and texture; on layer 5.
struct Cylinder {
  D3DXVECTOR3 position, scale;
  float angle;
  D3DCOLOR top, bottom;
  D3DXVECTOR4 window;  // texture offset (x, y) and repeat (z, w)
  double life;
  float topRadius;
  unsigned columns;
  float bottomRadius;
  const char* texture;
};
// The model turned onto the axis; null when it cannot be made, with `failed` set when its
// geometry could not be built (the model is gone then).
CEffectModel* MakeCylinder(const Cylinder& c, const D3DXVECTOR3& axis, bool* failed);

class CHitThrust2 : public CSpellEffect {
 public:
  // `axis` is not normalised (creators pass the thrust direction); cool: blue-white, else
  // orange-red. Plays "ef704" and "ef933".
  CHitThrust2(const D3DXVECTOR3& position, const D3DXVECTOR3& axis, bool cool, float size);
  bool Update(double step) override;

  D3DXVECTOR3 axis;
  float size;
  int pieces = 0;
  bool cool;

 protected:
  CHitThrust2(const D3DXVECTOR3& position, const D3DXVECTOR3& axis, bool cool, float size, bool cues);
};

// The same hit without the cues; its creators play their own.
class CHitThrust3 : public CHitThrust2 {
 public:
  CHitThrust3(const D3DXVECTOR3& position, const D3DXVECTOR3& axis, bool cool, float size)
      : CHitThrust2(position, axis, cool, size, false) {}
};

// A charged thrust: two shock cones gather for 0.3 s, then the strike lands with a needle
// flash, a thrust hit and six cues, and 24 rainbow balls and three cones stream back.
class CGodPower : public CSpellEffect {
 public:
  CGodPower(float size, const D3DXVECTOR3& point, const D3DXVECTOR3& direction);
  bool Update(double step) override;

  double strikeTime = 0.3;
  D3DXVECTOR3 direction;
  float size;
  int ballsDone = 0;
  int wavesDone = 0;
};

// 24 streak sparks round the request's position, then "ef061" and "sb006".
void SpawnSparkRing(const EffectRequest& request);
// 24 needles shooting out from the point, starting spread over 0.2 s.
void SpawnSparkNeedles(const D3DXVECTOR3& point, float size);

// Twelve chips (0xC86464C8) thrown from the position over 0.2 s: flat round it, or upright
// in the x-y plane, rising.
void SpawnChipBurst(const char* texture, const D3DXVECTOR3& position, float scale, bool upright);

// The thrust along −(sin d, 0, cos d), warm, delayed by `delay` with its two cues.
void CreateThrustHit(const D3DXVECTOR3& point, float scale, float d, double delay);

void RegisterThrustHitEffects();

}  // namespace efEffect
