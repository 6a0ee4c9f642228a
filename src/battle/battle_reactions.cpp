// What the battle shows over its units for the phases: pop-up numbers.
#include "battle/battle_system.h"
#include "battle/presentation/pops.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

namespace {

constexpr float kPopScale = 0.05f;

}  // namespace

void system_t::pop_number(int digit_base, int value, unit_t& unit) {
  D3DXVECTOR3 at = unit.position;
  at.y += unit.unit_row.height * unit.unit_row.scale;
  battle::pop_number(digit_base, value, kPopScale, *this, scene.drawables(), at);
}

}  // namespace velmora::battle
