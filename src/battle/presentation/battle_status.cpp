// The battle's status drawers: made with each unit, the markers of the command screens, the
// conditions over the units and the popped HP gauge.
#include "battle/battle_system.h"
#include "battle/presentation/status_drawer.h"

namespace velmora::battle {

void system_t::attach_status_drawer(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return;
  std::shared_ptr<status_drawer_t> drawer;
  if (unit->group == 1) {
    // The panel's number is the unit's place in the party: the units joined the unit list in
    // the party's order as they loaded their bodies, this one last.
    const std::int32_t number = raw_units ? raw_units->player_count() : 0;
    drawer = std::make_shared<pc_status_drawer_t>(*unit, number);
  } else {
    drawer = std::make_shared<en_status_drawer_t>(*unit);
  }
  unit->status_drawer = drawer;
  drawer->attach(drawer, advancables, scene.drawables(), raw_grid);
}

void system_t::add_condition_icons(const std::shared_ptr<unit_t>& unit) {
  if (conditions_drawer) conditions_drawer->add_unit(unit);
}

std::shared_ptr<void> system_t::status_display(int kind) { return status_drawer_t::notify_all(kind, false); }

std::shared_ptr<void> system_t::conditions_display() {
  return conditions_drawer ? conditions_drawer->show() : std::make_shared<int>(0);
}

void system_t::pop_hp_gauge(unit_t& unit, float old_hp, float new_hp) {
  battle::pop_hp_gauge(unit.shared_from_this(), old_hp, new_hp, advancables, scene.drawables(), owned);
}

void system_t::refresh_status(unit_t& unit) {
  if (unit.status_drawer) unit.status_drawer->notify(unit.group == 1 ? 1 : 2);
}

}  // namespace velmora::battle
