/*
 * Decides which units an action touches and which cells it may be aimed at, working from the flag
 * word, the reach and the acting unit. The unit collector walks the manager on its own, while the
 * cell tests build on each other: the acceptance test first asks the plain validity test, and the
 * variant for a single cell gathers the units itself before asking it. Party cells have negative x
 * and enemy cells positive x, so column 0 is never valid.
 */
#include "battle/command/target_rules.h"

#include <algorithm>
#include <unordered_set>

#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

namespace {

bool box_meets(const box_t& box, const cell_list_t& cells) {
  return std::any_of(cells.begin(), cells.end(), [&](grid_t c) { return box.contains(c); });
}

}  // namespace

unit_ref_list_t collect_affected_units(unit_manager_t& units, const cell_list_t& cells, std::uint32_t flags,
                                       const unit_t* subject) {
  unit_ref_list_t out;
  units.walk([&](const std::shared_ptr<unit_t>& unit) {
    if (!box_meets(unit->cell_box, cells)) return true;
    bool keep = false;
    // The flags are tried in a fixed order, fallen before self before others, so with several set
    // the first one decides alone.
    if (!(flags & kTargetPartySide)) {
      keep = unit->alive() && unit->group != side_party;
    } else if (flags & kTargetFallen) {
      keep = unit->group == side_party && !unit->alive();
    } else if (flags & kTargetSelf) {
      keep = unit.get() == subject && unit->alive();
    } else if (flags & kTargetOthers) {
      keep = unit->group == side_party && unit->alive() && unit.get() != subject;
    } else {
      keep = unit->group == side_party && unit->alive();
    }
    if (keep) out.push_back(unit);
    return true;
  });
  return out;
}

bool is_valid_target(const target_rule_t& rule, grid_t cell, const unit_ref_list_t& units) {
  // With first_enemy_column 1 and reach 2, columns 1 to 3 pass; the units are not looked at.
  if (!rule.party_side()) return cell.x > 0 && cell.x <= rule.first_enemy_column + rule.reach;
  if (cell.x >= 0) return false;
  const bool fallen = (rule.flags & kTargetFallen) != 0;
  for (const std::shared_ptr<unit_t>& unit : units) {
    if (!unit) continue;
    if (fallen ? unit->alive() : !unit->alive()) continue;
    if (rule.flags & kTargetSelf) {
      if (unit.get() == rule.subject) return true;
    } else if (rule.flags & kTargetOthers) {
      if (unit->group == side_party && unit.get() != rule.subject) return true;
    } else if (unit->group == side_party) {
      return true;
    }
  }
  return false;
}

bool accepts(const target_rule_t& rule, grid_t cell, const unit_ref_list_t& units) {
  if (!is_valid_target(rule, cell, units)) return false;
  if (rule.party_side()) return true;
  // An enemy-side area can spill over onto the party, and one living member in it refuses the
  // cell.
  return std::none_of(units.begin(), units.end(),
                      [](const std::shared_ptr<unit_t>& u) { return u && u->alive() && u->group == side_party; });
}

bool is_valid_target_at(const target_rule_t& rule, grid_t cell, unit_manager_t& units) {
  unit_ref_list_t at;
  if (rule.party_side()) {
    if (cell.x >= 0) return false;
    units.walk([&](const std::shared_ptr<unit_t>& unit) {
      if (unit->contains(cell)) at.push_back(unit);
      return true;
    });
  }
  return is_valid_target(rule, cell, at);
}

grid_t action_move_offset(const skill_row_t& row, std::int32_t user_level) {
  // Linked rows are looked up at this level, so a level 5 row used by a level 8 unit follows its
  // chain at level 8.
  const std::int32_t level = std::max(row.level, user_level);
  grid_t sum{0, 0};
  std::unordered_set<std::int32_t> seen;
  // A chain that names a skill a second time stops there.
  for (const skill_row_t* r = &row; r && seen.insert(r->id).second;
       r = r->chain ? find_skill_row_for_level(r->chain, level) : nullptr) {
    if (r->effect != 100) continue;
    sum.x += static_cast<std::int32_t>(r->param);
    sum.y += r->param2;
  }
  return sum;
}

}  // namespace velmora::battle
