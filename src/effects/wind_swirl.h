// The flat wind swirl: a "wind_00" quad lying on the ground that widens, turns slowly and
// fades. The ice, glaciation and flame effects throw it around their pieces.
#pragma once

#include "framework/effect/billboard.h"
#include "platform/gpu/d3dx_math.h"

namespace efEffect {

// One swirl from half size `from` to `to`; null when it could not be entered.
CBillboard* SpawnWindSwirl(const D3DXVECTOR3& position, D3DCOLOR colour, float from, float to, int layer, double life);

}  // namespace efEffect
