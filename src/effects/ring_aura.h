// The rising ring aura: a column of ten flat rings that show one above the other and turn
// slowly, while thin bright streaks climb from the ground round it in ten waves. There is no
// controller: every piece is made at once, the later ones with a start delay.
#pragma once

#include "effects/skill_effect.h"
#include "framework/effect/effect_dispatcher.h"

namespace efEffect {

// Ten flat rings of the texture and size from P up to 0.9 h above it, 0.06 s apart.
void SpawnRingColumn(const D3DXVECTOR3& P, const char* texture, float size, float height);
// One streak rising from a random spot of the disc of radius R round P, `delay` late.
void SpawnRisingStreak(double delay, const D3DXVECTOR3& P, float R, float height, float width);

// One column and ten waves of one streak; of two streaks; five small columns round a large
// one and ten waves of three streaks.
void CreateRingAura(const D3DXVECTOR3& P, float S);
void CreateRingAuraTwin(const D3DXVECTOR3& P, float S);
void CreateRingAuraWide(const D3DXVECTOR3& P, float S);

void RegisterRingAuraEffects();

}  // namespace efEffect
