// Emitters: effects of layer 16 that draw nothing themselves and spawn short-lived pieces
// while they live, each at a fixed rate counted from the local time, so that the number of
// pieces does not depend on the frame rate. Smoke pours puffs out of a point, an explosion
// scatters flames over a ring or a ball, a concentration throws streaks of light round a
// point.
#pragma once

#include <cstdint>

#include "effects/spell_effect.h"

namespace efEffect {

class CSmoke : public CSpellEffect {
 public:
  // velocity may be null. The emitter runs 0.6 s of local time.
  CSmoke(const D3DXVECTOR3& position, float endRadius, D3DCOLOR colour, const D3DXVECTOR3* velocity, double period,
         float sizeFactor, float startRadius);
  bool Update(double step) override;

  D3DXVECTOR3 origin;
  float sizeFactor;
  double period;
  float startRadius, endRadius;
  D3DCOLOR colour;
  std::uint8_t alpha;
  std::uint8_t hasVelocity;
  D3DXVECTOR3 velocity{0, 0, 0};
};

// An end radius of the largest float selects the burst mode (pieces inside a ball or disc of
// the start radius); any other the ring mode (a ring growing from the start to the end
// radius over the duration).
class CExplode : public CSpellEffect {
 public:
  CExplode(const D3DXVECTOR3& position, float endRadius, bool spherical, D3DCOLOR colour, unsigned pieceMasks,
           bool depthTest, double duration, float pieceSize, float startRadius);
  bool Update(double step) override;

  double duration;
  D3DXVECTOR3 origin;
  float pieceSize;
  float startRadius, endRadius;
  std::uint8_t spherical;
  D3DCOLOR colour;
  unsigned pieceMasks;
  int spawned = 0;
  double period;
  std::uint8_t depthTest;

 private:
  void SpawnFlame(const D3DXVECTOR3& at);
};

class CConcentrate : public CSpellEffect {
 public:
  CConcentrate(const D3DXVECTOR3& position, double duration, double period, float lengthFactor, float widthFactor);
  bool Update(double step) override;

  double duration;
  double period;
  D3DXVECTOR3 origin;
  float lengthFactor, widthFactor;
  D3DCOLOR colour = 0x786464C8u;
};

// Two puffs drifting with (drift, 0, 0): one at the point raised by size / 4 and moved back
// by the size, one beside it, smaller.
CEffect* SpawnSmokePuffs(const D3DXVECTOR3& point, D3DCOLOR colour, float size, float drift);

}  // namespace efEffect
