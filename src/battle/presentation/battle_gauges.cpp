// The battle's dear value and state, its gauge, and the hit chain with its counters.
#include <algorithm>
#include <cstdint>

#include "battle/battle_system.h"
#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/dear_drawer.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle {

namespace {

// Made on first use, registered with the battle's advancables and drawables, kept by the battle.
template <class Drawer>
Drawer& drawer_of(system_t& battle, std::shared_ptr<Drawer>& slot) {
  if (!slot) {
    slot = std::make_shared<Drawer>();
    battle.advancables.add(std::static_pointer_cast<advancer::advancable_t>(slot));
    battle.scene.drawables().add(std::static_pointer_cast<drawer::drawable_t>(slot));
  }
  return *slot;
}

}  // namespace

void system_t::set_dear(std::int32_t value) {
  dear_value = std::max(value, 0);
  if (raw_party && raw_party->GetMaxShinAiPower() < value) raw_party->records().max_shinai_power = value;
}

void system_t::set_dear_active(bool on) {
  if (dear_active && !on) {
    update_dear_drawer(0);
    dear_value = 0;
    dear_effect.reset();
    hyper_blur.reset();  // the blur fades out
    dear_active = false;
  } else if (!dear_active && on) {
    if (raw_party) raw_party->records().shinai = raw_party->GetShinAiCount() + 1;
    dear_active = true;
  }
}

void system_t::show_dear() { drawer_of(*this, dear_drawer).show(); }

void system_t::hide_dear() {
  if (dear_drawer) dear_drawer->hide();
}

void system_t::update_dear_drawer(std::int32_t value) { drawer_of(*this, dear_drawer).set_value(value); }

void system_t::record_hit(std::int32_t damage, std::int32_t chain_step) {
  auto& [count, total, length] = hit_chain;
  // A long chain of heavy hits stops at the largest total instead of wrapping round.
  const std::int64_t sum = count == 1 ? damage : static_cast<std::int64_t>(total) + damage;
  total = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
  if (raw_party) {
    battle_records_t& records = raw_party->records();
    if (raw_party->GetMaxHitCount() < count) records.max_hit = count;
    if (raw_party->GetMaxDamage() < damage) records.max_damage = damage;
    if (raw_party->GetMaxTotalDamage() < total) records.max_total_damage = total;
  }
  length = chain_step;
}

void system_t::show_hits() { drawer_of(*this, hit_drawer).show(hit_chain[0]); }

void system_t::show_kills() { drawer_of(*this, kill_drawer).show(kill_count); }

}  // namespace velmora::battle
