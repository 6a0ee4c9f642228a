// The endless markers that stand at a point until their owner removes them: the trap (turning
// rings on the ground, rising balls and, for one kind, twinkling crosses), the twinkle
// (twinkling crosses only) and the smoke marker (a steady smoke source, also what the
// dispatcher shows for a number without an effect). Their constructors do not enter the
// effect table: the requester keeps the returned object and moves, resizes, recolours, fades
// or stops it (SetAlpha(0) stops the emission; the pieces already made run out).
#pragma once

#include "effects/skill_effect.h"

namespace efEffect {

// The fields and setters the three markers share.
class CMarker : public CSpellEffect {
 public:
  CMarker(const D3DXVECTOR3& point, float size, D3DCOLOR colour);
  void SetPosition(const D3DXVECTOR3& point) override { position = point; }
  void SetScale(float s) override { size = s; }
  void SetColor(D3DCOLOR c) override { colour = c; }
  // 0 to 255; 0 stops the emission.
  void SetAlpha(unsigned alpha) override { strength = alpha > 255 ? 255 : static_cast<int>(alpha); }
  // The colour's alpha scaled by the strength.
  int EffectiveAlpha() const { return static_cast<int>(colour >> 24) * strength / 255; }

  float size;
  D3DCOLOR colour;
  int strength = 255;
};

class CTrap : public CMarker {
 public:
  // A colour without red, green and blue draws on layer 6 in white of the same alpha.
  CTrap(const D3DXVECTOR3& point, D3DCOLOR colour, bool twinkles, float size);
  bool Update(double step) override;

  int pieceLayer = 5;
  bool twinkles;
};

class CTwinkle : public CMarker {
 public:
  CTwinkle(const D3DXVECTOR3& point, float size);
  bool Update(double step) override;
};

class CSmokeTest : public CMarker {
 public:
  // A larger rate emits more often and makes shorter-lived puffs.
  CSmokeTest(const D3DXVECTOR3& point, double rate, float size);
  bool Update(double step) override;

  double rate;
};

// A trap at the point (null when it cannot be allocated).
CEffect* CreateTrapMarker(const D3DXVECTOR3& point, D3DCOLOR colour, bool twinkles, float scale);
// The smoke marker of a number without an effect (the dispatcher's fallback).
CEffect* CreateSmokeMarker(const D3DXVECTOR3& point, float scale, float rate);

// Numbers 10000 to 10007 and the fallback.
void RegisterMarkerEffects();

}  // namespace efEffect
