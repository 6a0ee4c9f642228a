// The lightning strikes: the thunder volt (three vertical bolts with a flash ring, a thunder
// ball and, when the strike waits, a forewarning glow on the ground), the horizontal volt
// (three running bolts thrown along a heading) and the burst (eight short running bolts fanned
// round the heading, then a horizontal volt). The running-bolt maker here serves every thunder
// spell. Sizes are half-extents; times are seconds.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/lightning.h"

namespace efEffect {

// A running bolt from `from` through `middle` to `to`. A jitter radius of 0 takes the path
// length times the width / 10, a segment count of 0 the path length / width / 5 (the bolt
// keeps its count within 1..32 itself). Ends tipped; `texture` null keeps the bolt untextured;
// a delay starts it that many seconds later. Null when it cannot be made.
struct RunningBolt {
  float width = 0;
  double life = 0;
  float tail = 0;
  float jitter = 0;
  int segments = 0;
  const char* texture = nullptr;
  bool generate = true;  // its first shape made at once
  bool depthTest = true;
  double delay = 0;
  bool glowPass = false;
};
// The short bolts fanned out round a caster (the burst, the rail gun's announce): width 0.2,
// tail 0.7 and jitter 0.8 of the scale, 3 segments a unit of scale, 0.3 s, no depth test.
RunningBolt FanBolt(float scale, const char* texture);
::CLightningRun* SpawnRunningBolt(const D3DXVECTOR3& from, const D3DXVECTOR3& middle, const D3DXVECTOR3& to,
                                  const RunningBolt& params);

// The carrier's screen rectangle widened on each side by `x` of its width and `y` of its
// height.
void AppendWidenedOutline(const Carrier& carrier, std::vector<float>* out, float x, float y);

class CThunderVolt : public CSpellEffect {
 public:
  // Variant 0 orange with "thunder_04" bolts, 1 blue with the bolt's own texture; the strike
  // comes `delay` seconds after creation.
  CThunderVolt(const D3DXVECTOR3& pos, int variant, double delay, float size, double startTime);
  bool Update(double step) override;
  // Once the strike has come: the timer's rectangle widened left and right by half its width.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier timer;
  D3DXVECTOR3 pos;
  float size;
  std::uint8_t variant;
  double delay;
};

// The horizontal volt: from `from` along the heading a (radians) for length N, lives N / 50
// seconds. With `registerSelf` clear it stays out of the effect table and its receiver owns it.
class CLightningVolt : public CSpellEffect {
 public:
  CLightningVolt(const D3DXVECTOR3& from, float width, bool registerSelf, double startTime, float heading,
                 float length);
  bool Update(double step) override;
  // The timer's rectangle widened up and down by half its height.
  void GetOutlineRects(std::vector<float>* out) const override;

  Carrier timer;
  std::uint8_t registered;
};

// Eight bolts fanned round the request's heading, then the horizontal volt it returns (null
// when that cannot be made).
CLightningVolt* SpawnLightningBurst(const EffectRequest& request, bool registerSelf);

CEffect* CreateThunderVoltGround(const EffectRequest& request);     // 13722 (returned)
CEffect* CreateThunderVolt(const EffectRequest& request);           // 1400
CEffect* CreateThunderVoltStrike(const EffectRequest& request);     // 1401
CEffect* CreateThunderVoltGroundAlt(const EffectRequest& request);  // 13744 (returned)
CEffect* CreateLightningBurst(const EffectRequest& request);        // 13723 (returned, unregistered)

}  // namespace efEffect
