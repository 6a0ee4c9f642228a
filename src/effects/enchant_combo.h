// Two support effects that mark a unit as strengthened. The enchantment keeps throwing small
// coloured sparks up and out round a unit for as long as its owner keeps it; the combo is a
// short burst for a combined attack: a ring on the ground, thin streaks shooting up,
// collapsing light pillars and spreading cones, in a colour pair picked by the request.
#pragma once

#include <array>
#include <cstdint>

#include "effects/spawn_helpers.h"
#include "effects/spell_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// The seven spark colours (RGB) that sparks without a colour of their own take in turn; the
// index is shared by every enchantment, so two running together alternate between them.
struct SparkPalette {
  static constexpr std::array<D3DCOLOR, 7> kColours = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                                       0x5FBEFFu, 0x3232C8u, 0x643296u};
  static int index;
  // The colour at the index; the index moves on by one.
  static D3DCOLOR Next();
};

// Kept, advanced, moved and deleted by its owner (a status effect); never in the effect table
// and never ending by itself.
class CEffectEnchant : public CSpellEffect {
 public:
  CEffectEnchant(float size, const D3DXVECTOR3& position);
  void SetPosition(const D3DXVECTOR3& p) override { position = p; }
  // One rising spark every 0.05 s.
  bool Update(double step) override;

  float size;
  D3DCOLOR colour = 0x64000000u;  // no RGB: every spark takes the next palette colour
};

class CCombo : public CSpellEffect {
 public:
  // Lays the ground ring; with `cue` plays "ef802".
  CCombo(float size, const D3DXVECTOR3& position, D3DCOLOR colourA, D3DCOLOR colourB, bool cue);
  // Streaks every 0.02 s, four pillars every 0.1 s, three cones every 0.07 s; ends with the
  // fourth pillar.
  bool Update(double step) override;

  double pieceLife = 0.35;
  float size;
  D3DCOLOR colourA;  // the ring, the ring waves and the pillars
  D3DCOLOR colourB;  // the streaks, the ground rings and the cones
  std::uint32_t pillars = 0;
  std::uint32_t cones = 0;
};

// One spark flying up and out from round the point; a colour without RGB takes the next
// palette colour (its alpha kept).
void SpawnRisingSpark(const D3DXVECTOR3& position, D3DCOLOR colour, float size);
// A flat ring on the ground growing from s0 to s1 over its life.
CBillboard* SpawnGroundRing(D3DCOLOR colour, double life, const D3DXVECTOR3& position, float s0, float s1);
// A light column on the ground: a cut cone whose foot glows (`alphaShare` of the colour's
// alpha) and whose top is clear, widening to `endScale` while it turns by π/20; it fades in
// and out along `fadeEase`.
void SpawnLightCone(const D3DXVECTOR3& at, D3DCOLOR rgb, float alphaShare, const D3DXVECTOR3& startScale,
                    const D3DXVECTOR3& endScale, unsigned columns, float topRadius, float repeat, double life,
                    easing_t fadeEase = EaseSquare);
// A world quad that flies from `from` to `to` stretched along its flight and turned about
// that axis toward the camera.
void SpawnFlyingStreak(const char* texture, const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR2& half,
                       D3DCOLOR colour, double life, float fadeIn, float fadeOut, int layer = 5);

// Effect 1000: the combo in the colour pair of `param1`, with its cues; left to the table.
CEffect* CreateCombo(const EffectRequest& request);
// Effect 13752: the white combo, silent unless `param1` is 0; handed back to the caller.
CEffect* CreateComboWhite(const EffectRequest& request);

}  // namespace efEffect
