// The drain trail: what is drained flies from one point to another as a glowing head with a
// tapering trail. It leaves its start on a random upward bulge, turns towards its goal as
// its flight clock runs to 1, sheds sparks that drop away, and snaps to the goal in the frame
// in which the goal is within one frame's travel, never overshooting on a long frame. The
// trail and the head outlive the drain by the trail's point life. The same family holds the
// gathering burst of rising particles. Every member comes blue or purple.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"
#include "framework/effect/lightning.h"

namespace efEffect {

class CDrain : public CSpellEffect {
 public:
  // `speed` multiplies the flight clock; `size` is the unit of the trail, head and sparks.
  CDrain(const D3DXVECTOR3& start, const D3DXVECTOR3& goal, bool blue, double speed, float size);
  bool Update(double step) override;

  bool arrived = false;
  double tailTime = 0.3;
  D3DXVECTOR3 head;
  D3DXVECTOR3 goal;
  D3DXVECTOR3 bulge;
  float size;
  bool blue;
  CEffectBeam* trail = nullptr;  // in the effect table; ends by itself after the drain
  CBillboard* headGlow = nullptr;  // owned by the trail
  double speed;
};

// `count` drains from start to goal, 0.1 s apart, each with its cue "ef048".
void CreateDrains(const D3DXVECTOR3& start, const D3DXVECTOR3& goal, int count, float size, double speed, bool blue);
// 120 particles rising from a disc of radius `radius`, starting over 1.2 s.
void CreateDrainGather(const D3DXVECTOR3& position, float radius, bool blue);

void RegisterDrainEffects();

}  // namespace efEffect
