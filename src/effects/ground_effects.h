// Ground effects that stay or draw themselves, and the heavy blows built on them.
//
//  - The crush block (CCrush): a model block that rises into place, throws sparks as it
//    lands, plays its breaking animation and fades out; it draws its own model. The crush
//    grid (2509) raises a diamond of them; the ground burst grid (2510) erupts flames instead.
//  - The set trap (30000, CSetTrap): a dark patch, a web and a ring kept by the effect itself
//    and drawn by it; it stands until SetAlpha(0) and then fades out in half a second. Also
//    the trap flash (30001) and the spark fountain (30002).
//  - The ground fire and ground smoke (30020, 30021, CGroundFire): an emitter handed back to
//    its requester, pre-run so that it starts fully grown, and stopped by SetAlpha(0) or a
//    colour whose alpha is 0.
//  - The shear hit (13790, CShearHit) and the shear blast (13791, 29000); the kill hit (802,
//    CKillHit) and the ring pulse (509).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// √(x / 0.15) below 0.15, then 1: grows quickly over the first 15% and holds.
float EasePopIn(double x);

class CCrush : public CSpellEffect {
 public:
  // The block lands at 0.15 s, breaks at 0.95 s, fades from 1.95 s and is gone at 2.45 s.
  static constexpr double kDropTime = 0.15;
  static constexpr double kBreakTime = kDropTime + 0.8;
  static constexpr double kFadeStart = kDropTime + 1 + 0.8;
  static constexpr double kEndTime = kDropTime + 1.5 + 0.8;

  // Makes the dust ring and funnels and plays the opening cues. The model is loaded into
  // `model` by whoever made the block.
  CCrush(const D3DXVECTOR3& position, const D3DXVECTOR3& extent);
  bool Update(double step) override;
  bool Draw() override;
  // The alpha the model's materials get at a clock (0 to 1).
  static float FadeAlpha(double t);

  double animationTime = 0;
  double dropTime = kDropTime;
  D3DXVECTOR3 position;
  D3DXVECTOR3 extent;
  float angle;
  float fallHeight;
  bool dropped = false;
  bool broken = false;
  bool cues = true;
  CModelRef model;

 private:
  void Sparks(int count, bool landing);
};

// 24 small sparks flying out from the position (the shear hit's spray).
void SpawnSparkSpray(const D3DXVECTOR3& position, D3DCOLOR colour, float scale);

class CSetTrap : public CSpellEffect {
 public:
  static constexpr double kFadeDuration = 0.5;
  CSetTrap(float size, const D3DXVECTOR3& position);
  // 0 starts the fade (once); other values do nothing.
  void SetAlpha(unsigned alpha) override;
  bool Update(double step) override;
  bool Draw() override;

  std::vector<std::unique_ptr<CPrimitive>> kept;  // ground patch, web, ring (null when not made)
  double fadeDuration = 0;
  double fadeElapsed = 0;
  D3DCOLOR groundColour = 0x64FFFFFFu;
  D3DCOLOR trapColour = 0xC86464C8u;
};

class CGroundFire : public CSpellEffect {
 public:
  // kind 1: fire (puffs on layer 5 living 0.6 s); kind 0: smoke (layer 2, 3.0 s). Not entered
  // in the effect table; its owner adds each step to `time` before it calls Update.
  CGroundFire(float size, float rise, const D3DXVECTOR3& point, D3DCOLOR colour, int kind);
  void SetColor(D3DCOLOR colour) override;
  void SetAlpha(unsigned alpha) override;
  bool Update(double step) override;

  float preAge = 0;
  D3DXVECTOR3 point;
  float size;
  float rise;
  D3DCOLOR colour;
  std::uint8_t kind;
  std::uint8_t stopped = 0;
};

// One rising puff already `age` seconds into its life of `life`; layer 5 (flame) or 2 (smoke).
void SpawnGroundFlame(double life, double age, const D3DXVECTOR3& point, float size, float rise, D3DCOLOR colour);
void SpawnGroundSmoke(double life, double age, const D3DXVECTOR3& point, float size, float rise, D3DCOLOR colour);

// The shear hit's flash, built in its first update (which ends it).
class CShearHit : public CSpellEffect {
 public:
  CShearHit(const D3DXVECTOR3& position, float size);
  bool Update(double step) override;

  D3DXVECTOR3 position;
  float size;
};

// Draws a crossed slash three times, 0.04 s apart.
class CKillHit : public CSpellEffect {
 public:
  CKillHit(float length, const D3DXVECTOR3& point, float rotation, float thickness);
  bool Update(double step) override;

  D3DXVECTOR3 point;
  float length;
  D3DCOLOR colour = 0x78C83232u;
  float rotation;
  float thickness;
  int ticksDone = 0;
};

// One ground burst: a flame shooting up, two ring waves and eight sparks, `startAge` seconds
// into its life (negative: later).
void SpawnGroundBurst(const D3DXVECTOR3& at, float size, float height, double life, double startAge);

CEffect* CreateCrushGrid(const EffectRequest& request);        // 2509
CEffect* CreateGroundBurstGrid(const EffectRequest& request);  // 2510
CEffect* CreateSetTrap(const EffectRequest& request);          // 30000, handed back
CEffect* CreateTrapFlash(const EffectRequest& request);        // 30001
CEffect* CreateSparkFountain(const EffectRequest& request);    // 30002
CEffect* CreateGroundFire(const EffectRequest& request);       // 30020, handed back
CEffect* CreateGroundSmoke(const EffectRequest& request);      // 30021, handed back
CEffect* CreateShearHit(const EffectRequest& request);         // 13790
CEffect* CreateShearBlast(const EffectRequest& request);       // 13791, 29000
CEffect* CreateKillHit(const EffectRequest& request);          // 802
CEffect* CreateRingPulse(const EffectRequest& request);        // 509

void RegisterGroundEffects();

}  // namespace efEffect
