// What camera framing needs of a battle unit until the battle units exist: its side, its
// point at half its height, whether it lives, and its btUnit row (height, horizontal
// extent and model scale).
#pragma once

#include "gamedata/bt_rows.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

struct framed_unit_t {
  int side = 1;
  D3DXVECTOR3 point{0, 0, 0};  // at half the unit's height
  bool alive = true;
  const unit_row_t* row = nullptr;
};

}  // namespace velmora::battle
