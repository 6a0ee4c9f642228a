// The status-change effects on a unit: the rising column of a raised attribute (flattening
// light cones and streaks shooting up and out; in one colour, or in the rainbow with the
// enchantment aura), the falling streaks of a lowered one, the spinning crosses and lights of
// a cured condition, and the revival (light columns coming down, falling crosses, rising wind
// swirls and, in the stronger form, a flash with a burst of sparkles).
//
// Every controller draws nothing itself: it runs on the logic layer, stays in the effect
// table and ends by itself; its pieces run out on their own lives. Only the aura of the
// rainbow column is handed back to the requester, who keeps, drives and deletes it.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Rings every 0.05 s and streaks every 0.005 s at its centre, until the 60th streak.
class CUpper : public CSpellEffect {
 public:
  // A height of 0 counts as 1. A colour without RGB takes the rainbow. With `cues` it plays
  // "ef064", "ef109" and "ef802".
  CUpper(const D3DXVECTOR3& centre, D3DCOLOR colour, float height, bool cues, float scale);
  // Later rings and streaks start at the new centre; pieces already made keep their paths.
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  bool Update(double step) override;

  static constexpr int kStreakCount = 60;
  float scale;
  D3DCOLOR colour;
  int streaks = 0;
  float height;
  int pieceLayer = 5;

  // The rainbow's places for rings and for streaks, shared by every column and never reset:
  // a rainbow column goes on with the colours where the last one stopped.
  static int ringCursor;
  static int streakCursor;
};

// Sixty streaks falling through the unit, one every 0.015 s.
class CDowner : public CSpellEffect {
 public:
  // Plays "ef064" and "ef098".
  CDowner(float height, float radius, const D3DXVECTOR3& point, D3DCOLOR colour);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  bool Update(double step) override;

  static constexpr int kStreakCount = 60;
  float height;
  float radius;
  D3DCOLOR colour;
  int streaks = 0;
};

// A cross and a small light every 0.4/17 s for 7/17 s, rising, spinning three turns and
// leaving after-images. Holds "ball_03" and "cross_00" while it runs.
class CCureBadStatus : public CSpellEffect {
 public:
  // Plays "ef109". A colour without RGB puts the pieces on layer 2.
  CCureBadStatus(float size, const D3DXVECTOR3& point, D3DCOLOR colour);
  bool Update(double step) override;

  static constexpr double kEndTime = 7.0 / 17;
  float quarterSize;
  D3DCOLOR colour;
  bool tinted;
};

// Two light columns at once, falling crosses up to 1.0 s, from 1.2 s a wind-swirl pair every
// 0.1 s up to the tenth; the strong form adds a flash and `sparkles` sparkle pairs at 1.2 s.
class CRevival : public CSpellEffect {
 public:
  // Plays "ef107".
  CRevival(float size, const D3DXVECTOR3& point, int sparkles, bool strong);
  bool Update(double step) override;

  static constexpr double kCrossEnd = 1.0;
  static constexpr double kBurstTime = 1.2;
  static constexpr int kSwirlPairs = 10;
  // The most sparkle pairs a request may ask for (each a twentieth of a second after the last).
  static constexpr int kMostSparkles = 100;
  float size;
  int swirls = 0;
  int sparkles;
  bool strong;
};

void RegisterStatusChangeEffects();

}  // namespace efEffect
