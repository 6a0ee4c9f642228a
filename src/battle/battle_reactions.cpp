// What the battle shows over its units for the phases: pop-up numbers, the damage reaction
// (both with a log line) and the wait for the ending's voice.
#include "battle/battle_system.h"
#include "battle/presentation/pops.h"
#include "battle/unit/unit.h"
#include "core/log.h"
#include "core/timer.h"

namespace velmora::battle {

namespace {

constexpr float kPopScale = 0.05f;

}  // namespace

void system_t::pop_number(int digit_base, int value, unit_t& unit) {
  D3DXVECTOR3 at = unit.position;
  at.y += unit.info.height * unit.info.scale;
  battle::pop_number(digit_base, value, kPopScale, *this, scene.drawables(), at);
  LogPrint("battle pop: %d %d", digit_base, value);
}

void system_t::play_damage(unit_t& unit, double duration, std::uint32_t colour) {
  const bool played = unit.play_damage(duration, colour);
  const char* motion = unit.skin ? unit.skin->current_motion.anime.c_str() : "";
  LogPrint("battle damage: unit %d held %.2f s%s%s%s", unit.info.kind, unit.damage_hold, *motion ? ", motion " : "",
           motion, played ? "" : ", no body");
}

bool system_t::voice_playing() const { return GetElapsedTime() < ending_voice_until(); }

}  // namespace velmora::battle
