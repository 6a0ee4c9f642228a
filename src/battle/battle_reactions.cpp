// What the battle shows over its units for the phases: pop-up numbers and the wait for the
// ending's voice.
#include "battle/battle_system.h"
#include "battle/presentation/pops.h"
#include "battle/unit/unit.h"
#include "core/timer.h"

namespace velmora::battle {

namespace {

constexpr float kPopScale = 0.05f;

}  // namespace

void system_t::pop_number(int digit_base, int value, unit_t& unit) {
  D3DXVECTOR3 at = unit.position;
  at.y += unit.unit_row.height * unit.unit_row.scale;
  battle::pop_number(digit_base, value, kPopScale, *this, scene.drawables(), at);
}

bool system_t::voice_playing() const { return GetElapsedTime() < ending_voice_until(); }

}  // namespace velmora::battle
