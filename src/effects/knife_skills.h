// The knife skills: quick slashes drawn as three flattening streaks by a logic-only effect
// (CKnifeSkill), with rings, flashes, hit sparks, streak bursts and a spray of glowing
// sparks round the hit; the side strike that bursts 0.15 s after a swirl of wind on the
// ground (CKnifeSkill04); and the flurries, series of stabs one every interval on one spot
// or scattered round it. Every piece stays where the request placed it.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Colour C with alpha k × floor(a / 5), and with alpha (a with its lowest bit cleared) / 2.
constexpr D3DCOLOR AtFifths(D3DCOLOR c, int k) { return WithAlpha(c, k * static_cast<int>((c >> 24) / 5)); }
constexpr D3DCOLOR AtHalf(D3DCOLOR c) { return WithAlpha(c, static_cast<int>((c >> 24) & 0xFEu) / 2); }

class CKnifeSkill : public CSpellEffect {
 public:
  // Streaks of final width `size`, starting `size` × `thickness` / 20 high.
  CKnifeSkill(const D3DXVECTOR3& position, float size, D3DCOLOR colour, float rotation, float thickness);
  // One streak per 0.04 s of age; false once the third is made.
  bool Update(double step) override;

  float size;
  D3DCOLOR colour;
  float rotation;
  float thickness;
  int streaks = 0;
};

// The side strike's burst: it waits out its delay (the cue "se907" sounds at once), bursts in
// its first running update and ends.
class CKnifeSkill04 : public CSpellEffect {
 public:
  CKnifeSkill04(float size, double delay, const D3DXVECTOR3& point);
  bool Update(double step) override;

  double life = 1.0;
  float size;
};

// The pivot channel that circles: with e = ease(age / life), the angle runs from start.x to
// start.y and the radius from p1 to p2; the pivot is (sin angle, −cos angle) × radius.
bool TweenVec2Orbit(D3DXVECTOR2* out, const D3DXVECTOR2* start, double time, double duration, easing_t ease,
                    const void* p1, const void* p2);

void CreateKnifeSlash(const D3DXVECTOR3& position, D3DCOLOR colour, float s);
// The spark hit, rings, streak burst and 32 sparks of a strike, then the knife skill it
// returns (null when that cannot be allocated).
CKnifeSkill* SpawnKnifeStrike(const D3DXVECTOR3& position, D3DCOLOR colour, float s, float size, float angle);
// The strike at angle `a` (radians).
void CreateKnifeCross(const D3DXVECTOR3& position, float s, float a);
void CreateKnifeBurst(const D3DXVECTOR3& position, float s);
// The swirl at the point and the burst 0.8 s to the side of direction angle `d`.
void CreateKnifeSkill04(const D3DXVECTOR3& point, float s, float d);
// n stabs `interval` apart: on the point at four angles in turn, or scattered round it.
void CreateKnifeFlurry(const D3DXVECTOR3& point, int n, float s, double interval);
void CreateKnifeScatter(const D3DXVECTOR3& point, int n, float s, double interval);

// The stab count a request asks for: param1 truncated, `fallback` when below 1, held to at
// most kMaxKnifeStabs (logged).
inline constexpr int kMaxKnifeStabs = 64;
int KnifeStabCount(float param1, int fallback);

void RegisterKnifeSkillEffects();

}  // namespace efEffect
