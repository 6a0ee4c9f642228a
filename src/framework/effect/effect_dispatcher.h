// Effects by number: the request record that battle, dungeon and script code fill, and the
// entry points that turn it into effects through the creators of the effect library
// (effect_creators.h). Numbers without an effect show the smoke marker at the position, so
// that a missing effect is seen.
#pragma once

#include "framework/effect/effect.h"
#include "platform/gpu/d3dx_math.h"

struct EffectRequest {
  int number = 0;
  double time = 0;
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 target{0, 0, 0};
  float direction = 1.0f;
  float unused1[2] = {0, 0};
  float scale = 1.0f;
  float unused2[2] = {0, 0};
  int reserved = 0;
  float param1 = 0;
  float param2 = 0;
};

// Makes the effect of the request's number; returns it where the caller takes it over, else
// null (the effect then lives in the effect table).
CEffect* CreateEffect(const EffectRequest& request);
// Names compared without regard to case: "Twinkle" 10006, "WarpPoint" 10007; any other
// name asks for number 0.
CEffect* CreateEffectByName(const char* name, EffectRequest& request);
// The effect number of such a name; 0 for any other.
int EffectNumberByName(const char* name);

// What a number without an effect shows: the library's smoke marker (the maker it registers
// with SetSmokeMarkerMaker) at the position, with the scale and the emission rate, handed
// back to the caller; the stand-in marker below while no maker is registered. The
// dispatcher logs each such number the first time it meets it, so that a wrong number in a
// table can be found.
using SmokeMarkerMaker = CEffect* (*)(const D3DXVECTOR3& position, float scale, float rate);
void SetSmokeMarkerMaker(SmokeMarkerMaker maker);
CEffect* MakeSmokeMarker(const D3DXVECTOR3& position, float scale, float rate);
// True (and one log line) the first time a number is noted in this run.
bool NoteUnknownEffectNumber(int number);
// Forgets the numbers noted so far (tests).
void ForgetUnknownEffectNumbers();

// The stand-in for an effect the library has not built yet: a grey puff that swells and
// fades over its life, entered in the effect table.
class CStandInMarker : public CEffect {
 public:
  CStandInMarker(const D3DXVECTOR3& position, float scale, float life);
  bool Update(double step) override;
  bool Draw() override;
  float scale;
  float life;
};
