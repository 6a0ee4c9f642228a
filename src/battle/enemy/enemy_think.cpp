/*
 * Chooses what an enemy does in a turn and queues it as an action. The command step asks the think
 * step for a skill and its possible targets, then has the targeting step settle on a cell; when
 * either finds nothing, it falls back on the unit's default attack. Thinking filters the current
 * skill list by conditions and charge, sorts the rest into two tiers by how useful their targets
 * are, and draws by ratio. Targeting uses a history shared by all enemies to move attacks away
 * from units struck twice running. Reinforcement calls take their own path and are kept out of the
 * normal draw.
 */
#include "battle/enemy/enemy_think.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "battle/enemy/think_random.h"
#include "battle/unit/unit_manager.h"
#include "core/random.h"
#include "gamedata/bt_tables.h"
#include "graphics/bounding_sphere.h"

namespace velmora::battle {

namespace {

constexpr int kChainSteps = 64;  // a chain of linked skills that loops ends here

bool has_flag(const skill_row_t& row, std::uint32_t flag) { return (row.flags_b & flag) != 0; }

bool boxes_meet(const box_t& a, const box_t& b) {
  // Both ends belong to a box, so boxes that share a single cell meet.
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool any_unit_in(unit_manager_t* units, const box_t& box) {
  if (!units) return false;
  bool found = false;
  units->walk([&](const std::shared_ptr<unit_t>& unit) {
    // The flag is overwritten for each unit, so the walk has to stop at the first hit or a later
    // unit would reset it.
    found = boxes_meet(unit->cell_box, box);
    return !found;
  });
  return found;
}

bool stands_in(const unit_t& unit, const cell_list_t& cells) {
  for (const grid_t& cell : cells)
    if (unit.cell_box.contains(cell)) return true;
  return false;
}

unit_list_t living_party(unit_manager_t* units) {
  unit_list_t list;
  if (!units) return list;
  units->walk([&](const std::shared_ptr<unit_t>& unit) {
    if (unit->group == 1 && unit->alive()) list.push_back(unit);
    return true;
  });
  return list;
}

bool contains(const std::vector<unit_t*>& list, const unit_t* unit) {
  return std::find(list.begin(), list.end(), unit) != list.end();
}

// The condition ids present, as bits.
std::uint32_t condition_bits(const unit_t& unit) {
  // Condition 4 becomes bit 4, value 16, the same layout as the masks in the skill rows; ids from
  // 32 on do not fit and are not looked at.
  std::uint32_t bits = 0;
  for (int id = 0; id < 32; ++id)
    if (unit.conditions.has(id)) bits |= 1u << id;
  return bits;
}

// Units in both history lists are excluded; the older list takes the newer one's place.
std::vector<unit_t*> take_exclusions() {
  target_history_t& history = target_history();
  std::vector<unit_t*> recent, previous, excluded;
  for (const auto& weak : history.recent)
    if (auto unit = weak.lock()) recent.push_back(unit.get());
  for (const auto& weak : history.previous)
    if (auto unit = weak.lock()) previous.push_back(unit.get());
  std::sort(recent.begin(), recent.end());
  // A unit can be recorded more than once in a turn of the history, and without this it would be
  // listed as excluded several times.
  recent.erase(std::unique(recent.begin(), recent.end()), recent.end());
  for (unit_t* unit : recent)
    if (contains(previous, unit)) excluded.push_back(unit);
  // Every call moves the history on, so it must run once per attack and before the new targets are
  // remembered. If A is struck by two attacks in a row, the third finds A in both lists and
  // excludes it; once the third strikes B instead, the fourth may choose A again.
  history.previous = std::move(history.recent);
  history.recent.clear();
  return excluded;
}

void remember(const std::shared_ptr<unit_t>& unit) { target_history().recent.push_back(unit); }

// Copies of each unit, shuffled; one taken by a uniform index.
std::shared_ptr<unit_t> weighted_pick(std::vector<std::shared_ptr<unit_t>> copies) {
  if (copies.empty()) return nullptr;
  std::mt19937& engine = think_engine_b();
  engine_shuffle(copies, engine);
  return copies[engine_index(engine, copies.size())];
}

}  // namespace

// One history serves every enemy, so a unit struck by two different enemies counts as struck
// twice. It holds weak pointers, and units that are gone are passed over.
target_history_t& target_history() {
  static target_history_t history;
  return history;
}

void clear_target_history() {
  target_history().recent.clear();
  target_history().previous.clear();
}

int target_weight(const unit_t& unit) {
  const race_row_t* race = find_race_row(unit.race_id);
  if (!race || !race->is_party()) return 1;
  // At least 1, since a weight of 0 would put no copy of the unit into the draw and could leave it
  // empty.
  return std::max(race->target_weight, 1);
}

skill_row_t enemy_think_t::default_action() { return think_unit().attack_row(); }

// Binds the unit to its race's lists on the first call and returns the list its index stands on.
// The list pointer points into the shared table, which the skill_table member keeps alive, so the
// two belong together.
const skill_list_t& enemy_think_t::current_skill_list() {
  static const skill_list_t empty;
  if (!skill_lists) {
    skill_table = shared_enemy_skill_table(think_unit().level);
    auto it = skill_table->find(think_unit().race_id);
    if (it == skill_table->end()) {
      skill_lists = &empty_skill_lists();
      call_flag = -1;
    } else {
      skill_lists = &it->second;
      think_unit().list_index = 0;
      // 0 means not yet known. It becomes 1 when any list of the race holds a call skill with a
      // negative ratio, else -1, and a value set earlier is kept.
      if (call_flag == 0) {
        call_flag = -1;
        for (const skill_list_t& list : it->second)
          for (const ratioed_skill_t& entry : list)
            if (entry.ratio < 0 && entry.skill && has_flag(*entry.skill, kSkillCall)) call_flag = 1;
      }
    }
  }
  if (skill_lists->empty()) return empty;
  std::int32_t& index = think_unit().list_index;
  // An index past the end starts over: with 3 lists, index 3 goes back to 0.
  if (index < 0 || static_cast<std::size_t>(index) >= skill_lists->size()) index = 0;
  return (*skill_lists)[static_cast<std::size_t>(index)];
}

// Adds up value_a over all instances of the charge condition, so +30 and -10 give 1. A sum of
// exactly 0 counts as negative, and the result is 0 only without a charge state or without the
// condition.
int enemy_think_t::charge_sign() {
  if (charge_state == 0) return 0;
  const conditions_t::entry_t* entry = think_unit().conditions.find(kConditionCharge);
  if (!entry) return 0;
  double sum = 0;
  for (const auto& instance : entry->instances)
    if (const auto* values = dynamic_cast<const addscl_condition_t*>(instance.get())) sum += values->value_a;
  return sum > 0 ? 1 : -1;
}

think_choice_t enemy_think_t::think(const think_context_t& context, bool charge) {
  unit_t& self = think_unit();
  if (self.conditions.has(kConditionStopped) || self.conditions.has(kConditionSleep)) return {};

  // A copy, because the filters below erase entries and the list itself belongs to the table all
  // enemies of the race share.
  skill_list_t candidates = current_skill_list();
  auto keep = [&](auto&& wanted) {
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const ratioed_skill_t& e) { return !wanted(*e.skill); }),
                     candidates.end());
  };
  // Has to run before the other filters, which dereference the skill without a check.
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [](const ratioed_skill_t& e) { return !e.skill || has_flag(*e.skill, kSkillCall); }),
                   candidates.end());
  if (self.conditions.has(kConditionSealed)) keep([](const skill_row_t& r) { return has_flag(r, kSkillConfined); });

  const int sign = charge_sign();
  // A stored charge state counts only while the condition is still there; if the charge was lost,
  // the unit thinks as if it had never charged.
  int mode = sign != 0 ? charge_state : 0;
  if (charge) mode = 1;
  if (mode == 1)
    keep([](const skill_row_t& r) { return has_flag(r, kSkillCharge); });
  else if (mode == 2)
    keep([](const skill_row_t& r) { return has_flag(r, kSkillCharged); });
  else
    keep([](const skill_row_t& r) { return !has_flag(r, kSkillCharge); });
  if (sign > 0) keep([](const skill_row_t& r) { return has_flag(r, kSkillPositive); });
  if (sign < 0) keep([](const skill_row_t& r) { return !has_flag(r, kSkillPositive); });

  // Must be read before the next line clears the state. A unit coming out of a charge gets
  // repeated passes and both tiers, so that the charge is less likely to end without a skill.
  const bool retry = !charge && charge_state != 0;
  if (!charge) charge_state = 0;
  if (candidates.empty()) return {};

  const unit_list_t self_list{self.shared_from_this()};
  candidate_tiers_t tiers;
  for (const ratioed_skill_t& candidate : candidates) classify_targets(tiers, candidate, context, self_list);

  std::mt19937& engine = think_engine_a();
  const skill_candidate_t* picked = nullptr;
  const int passes = retry ? 11 : 1;
  for (int pass = 0; pass < passes && !picked; ++pass) {
    // Each pass starts 0.1 higher, from 0 up to 1.0 on the eleventh, so a draw that keeps failing
    // grows ever easier. The sum also carries over from the first tier to the second.
    float sum = static_cast<float>(pass) * 0.1f;
    for (int t = 0; t < 2 && !picked; ++t) {
      std::vector<skill_candidate_t>& tier = tiers[t];
      if (tier.size() >= 2) {
        // Shuffling before the stable sort leaves entries of equal ratio in random order, with the
        // small ratios first.
        engine_shuffle(tier, engine);
        std::stable_sort(tier.begin(), tier.end(),
                         [](const skill_candidate_t& a, const skill_candidate_t& b) { return a.ratio < b.ratio; });
      }
      float factor = 1.0f;
      if (retry) {
        float total = 0;
        for (const skill_candidate_t& entry : tier) total += entry.ratio;
        // Ratios that add up to less than 1 are stretched to fill it: 0.25 and 0.25 give a factor
        // of 2.
        if (total > 0 && total < 1) factor = 1.0f / total;
      }
      for (const skill_candidate_t& entry : tier) {
        if (!(entry.ratio > 0)) continue;
        sum += entry.ratio;
        // Every entry is tested against a fresh draw, not one draw for the whole tier. With ratios
        // 0.3 and 0.5 and even draws from 0 to 1, the first is taken in 30% of cases and the
        // second in 80% of the rest, 56% overall. In the remaining 14% nothing is picked.
        if (static_cast<double>(factor * sum) > engine_uniform(engine)) {
          picked = &entry;
          break;
        }
      }
      // Without a retry the second tier is never tried, so skills whose targets are all in it stay
      // unused.
      if (!retry) break;
    }
  }
  if (!picked) return {};

  // A skill that needs a charge is not used at once. The unit does an announcing action on itself,
  // the picked targets are dropped, and state 2 limits the next think to charged skills as long as
  // the charge condition holds. If the announcing row is missing, the skill goes out directly.
  if (has_flag(*picked->skill, kSkillCharged) && !charge && mode == 0) {
    const std::int32_t id = has_flag(*picked->skill, kSkillPositive)     ? 0x6010002
                            : has_flag(*picked->skill, kSkillAltAnnounce) ? 0x6010000
                                                                           : 0x6010001;
    if (const skill_row_t* announce = find_skill_row(id)) {
      charge_state = 2;
      return {true, *announce, self_list};
    }
  }
  return {true, *picked->skill, picked->targets};
}

// Puts a skill with its sensible targets into tier 0 and, for some effects, the less useful ones
// into tier 1. One skill can therefore stand in both tiers with different targets, and a skill
// without targets stands in none.
void enemy_think_t::classify_targets(candidate_tiers_t& tiers, const ratioed_skill_t& candidate,
                                     const think_context_t& context, const unit_list_t& self_list) {
  const skill_row_t& e = *candidate.skill;
  const unit_list_t& targets = has_flag(e, kSkillSelf) ? self_list : has_flag(e, kSkillAllies) ? context.others
                                                                                                : context.party;
  if (targets.empty()) return;
  const std::int32_t level = std::max(e.level, think_unit().level);
  const skill_row_t* u = &e;
  // For these effects the linked row decides how targets are judged, while the candidate that is
  // stored remains the original skill.
  if (e.chain != 0 && (e.effect == 1 || (e.effect >= 200 && e.effect <= 399)))
    if (const skill_row_t* linked = find_skill_row_for_level(e.chain, level)) u = linked;

  auto add = [&](int tier, unit_list_t units) {
    if (!units.empty()) tiers[tier].push_back({candidate.skill, candidate.ratio, std::move(units)});
  };
  unit_list_t first, second;
  switch (u->effect) {
    case 100: {
      const skill_row_t* linked = u->chain ? find_skill_row_for_level(u->chain, level) : nullptr;
      if (linked && linked->effect == 420) {
        for (const auto& unit : targets) {
          // The column just past the unit's larger x side: a box of columns 2 to 3 and rows 0 to 1
          // gives column 4, rows 0 to 1. Only units with that space free are kept.
          const box_t behind{unit->cell_box.x1 + 1, unit->cell_box.y0, unit->cell_box.x1 + 1, unit->cell_box.y1};
          if (!any_unit_in(context.units, behind)) first.push_back(unit);
        }
        add(0, std::move(first));
        // Returns even when no unit qualified, so the skill is not offered at all instead of
        // reaching the default case.
        return;
      }
      break;
    }
    case 400:
    case 401: {
      std::uint32_t required = 0, unwanted = 0;
      const skill_row_t* row = u;
      // A chain can give and remove several conditions, so the masks are gathered over all its
      // rows; the step limit ends a chain that loops.
      for (int step = 0; row && step < kChainSteps; ++step) {
        if (row->effect == 400) required |= row->param;
        if (row->effect == 401) unwanted |= row->param;
        row = row->chain ? find_skill_row_for_level(row->chain, level) : nullptr;
      }
      for (const auto& unit : targets) {
        const std::uint32_t bits = condition_bits(*unit);
        // A unit is worth the skill if it lacks at least one condition to be given or has one to
        // be removed. With required 6 and bits 2, one is missing, so it goes into the first tier;
        // with bits 6 and nothing to remove, it goes into the second.
        const bool wanted = (required != 0 && (bits & required) != required) || (bits & unwanted) != 0;
        (wanted ? first : second).push_back(unit);
      }
      add(0, std::move(first));
      add(1, std::move(second));
      return;
    }
    case 411:
      for (const auto& unit : targets) (unit->group != 1 && unit->activity > 1 ? first : second).push_back(unit);
      add(0, std::move(first));
      add(1, std::move(second));
      return;
    default:
      break;
  }
  if (e.effect >= 300 && e.effect <= 399) {
    // The limit is included: 60 of 80 points is exactly 0.75 and still goes into the first tier.
    for (const auto& unit : targets) (unit->points[0] / unit->max_points[0] <= 0.75f ? first : second).push_back(unit);
    add(0, std::move(first));
    add(1, std::move(second));
    return;
  }
  add(0, targets);
}

skill_row_t enemy_think_t::command(action_list_t& actions, const think_context_t& context) {
  unit_t& self = think_unit();
  if (!self.conditions.has(kConditionConfused)) {
    think_choice_t choice = think(context, false);
    // Both steps have to succeed. Targeting can still refuse a chosen skill, for example when an
    // area needs a grid and there is none, and then the default attack is tried.
    if (choice.chosen && choose_targets(actions, choice.row, choice.targets, context)) {
      // The charge is spent only when the chosen skill was queued; the fallback attack leaves the
      // condition in place.
      self.conditions.remove(kConditionCharge);
      return choice.row;
    }
    const skill_row_t fallback = default_action();
    const unit_list_t party = context.party;
    if (choose_targets(actions, fallback, party, context)) return fallback;
    return skill_row_t{};
  }
  // Dropping the low 8 bits of a 32-bit word and dividing by 2^24 gives a value from 0 to just
  // under 1. Below 0.75 the confused unit aims its default attack at its own cell, otherwise it
  // queues nothing.
  const double roll = static_cast<double>(confusion_generator().Next() >> 8) * (1.0 / 16777216.0);
  if (roll < 0.75) {
    const skill_row_t fallback = default_action();
    append_action(actions, fallback, self.center_cell(), context, true);
    return fallback;
  }
  return skill_row_t{};
}

// Queues a call skill from the current list, or returns an empty row when the unit may not or need
// not call.
skill_row_t enemy_think_t::call_reinforcements(action_list_t& actions, const think_context_t& context) {
  unit_t& self = think_unit();
  if (!skill_lists) current_skill_list();  // a unit that has not acted yet learns its call flag
  if (call_flag != 1 || self.conditions.has(kConditionConfused) || self.conditions.has(kConditionStopped) ||
      self.conditions.has(kConditionSleep))
    return skill_row_t{};
  std::vector<const skill_row_t*> calls;
  for (const ratioed_skill_t& entry : current_skill_list())
    if (entry.skill && has_flag(*entry.skill, kSkillCall)) calls.push_back(entry.skill);
  if (calls.empty()) return skill_row_t{};
  // An even draw that ignores the ratios. It comes before the limit check, so the engine moves on
  // even when no call follows.
  const skill_row_t* picked = calls[engine_index(think_engine_b(), calls.size())];

  int count = 0;
  for (const auto& unit : context.others)
    if (unit && unit->group != 1 && unit->alive()) ++count;
  const std::int32_t level = std::max(picked->level, self.level);
  std::int32_t limit = 0;
  const skill_row_t* row = picked;
  for (int step = 0; row && step < kChainSteps; ++step) {
    // The last row of effect 420 in the chain sets the limit. With a limit of 3, two living
    // companions allow a call and three do not; a chain without such a row keeps 0 and never
    // calls.
    if (row->effect == 420) limit = row->param2;
    row = row->chain ? find_skill_row_for_level(row->chain, level) : nullptr;
  }
  if (count < limit && choose_targets(actions, *picked, unit_list_t{self.shared_from_this()}, context))
    return *picked;
  return skill_row_t{};
}

void enemy_think_t::append_action(action_list_t& actions, const skill_row_t& row, grid_t cell,
                                  const think_context_t& context, bool confused) {
  // An enemy's decision is never aimed again when it is resolved: a confused enemy's think
  // already drew its cell.
  (void)confused;
  // Each queued action takes one value from g_Random, so queueing one more or one fewer shifts
  // every later draw.
  actions.emplace_back(think_unit().shared_from_this(), D3DXVECTOR3(NAN, 0.0f, 0.0f), row, g_Random.Next(), cell, false,
                       false, true, std::pair<float, float>(row.hp_cost, row.mp_cost), nullptr);
}

// Settles the cell for a skill and queues exactly one action, or returns false with nothing
// queued. Self skills, ally skills and attacks on the party are handled in that order, and only
// attacks read and update the target history.
bool enemy_think_t::choose_targets(action_list_t& actions, const skill_row_t& row, const unit_list_t& targets,
                                   const think_context_t& context) {
  if (targets.empty()) return false;
  unit_t& self = think_unit();
  std::mt19937& engine = think_engine_b();

  if (has_flag(row, kSkillSelf)) {
    append_action(actions, row, self.center_cell(), context, false);
    return true;
  }

  if (has_flag(row, kSkillAllies)) {
    if (row.area == 0 || row.area == area_origin_only) {
      unit_list_t shuffled = targets;
      engine_shuffle(shuffled, engine);
      append_action(actions, row, shuffled[engine_index(engine, shuffled.size())]->center_cell(), context, false);
      return true;
    }
    if (!context.grid) return false;
    cell_list_t wanted;
    for (const auto& unit : targets)
      for (int x = unit->cell_box.x0; x <= unit->cell_box.x1; ++x)
        for (int y = unit->cell_box.y0; y <= unit->cell_box.y1; ++y) wanted.push_back({x, y});
    // The binary search below needs the cells in order.
    std::sort(wanted.begin(), wanted.end());
    const box_t& extent = context.grid->extent[2];
    cell_list_t kept;
    std::size_t best = 0;
    for (int x = extent.x0; x <= extent.x1; ++x) {
      for (int y = extent.y0; y <= extent.y1; ++y) {
        const grid_t origin{x, y};
        std::size_t count = 0;
        for (const grid_t& cell : context.grid->area_cells_on_side(origin, row.area, 2, -1))
          if (std::binary_search(wanted.begin(), wanted.end(), cell)) ++count;
        if (count > best) {
          best = count;
          kept.assign(1, origin);
        } else if (count == best && (kept.empty() || kept.front().x == x)) {
          kept.push_back(origin);
        }
      }
    }
    if (kept.empty()) return false;
    // The kept cell nearest the centre of their (column, 0, row) points' bounding sphere; on
    // equal distance the greater row. No centre: a kept cell at random.
    std::vector<D3DXVECTOR3> points;
    for (const grid_t& cell : kept) points.emplace_back(static_cast<float>(cell.x), 0.0f, static_cast<float>(cell.y));
    D3DXVECTOR3 centre;
    const bool has_centre = ComputeBoundingSphere(points.data(), points.size(), &centre, nullptr);
    const grid_t* nearest = nullptr;
    double nearest_distance = 0;
    for (const grid_t& cell : kept) {
      if (!has_centre) break;
      // The points hold the column in x and the row in z, so the row is compared with z.
      const double distance = std::hypot(cell.x - static_cast<double>(centre.x), cell.y - static_cast<double>(centre.z));
      if (!nearest || distance < nearest_distance || (distance == nearest_distance && cell.y > nearest->y)) {
        nearest = &cell;
        nearest_distance = distance;
      }
    }
    const grid_t aim = nearest ? *nearest : kept[engine_index(engine, kept.size())];
    append_action(actions, row, aim, context, false);
    return true;
  }

  const std::vector<unit_t*> excluded = take_exclusions();

  if (row.area == area_choice) {
    // This area is not aimed at one unit, so the whole living party is recorded as struck.
    for (const auto& unit : living_party(context.units)) remember(unit);
    box_t extent = context.grid ? context.grid->extent[1] : box_t{};
    // An even count gives the upper of the two middle cells: columns -3 to -1 give -2, rows 0 to 3
    // give 2.
    const grid_t middle{extent.x0 + (extent.x1 - extent.x0 + 1) / 2, extent.y0 + (extent.y1 - extent.y0 + 1) / 2};
    append_action(actions, row, middle, context, false);
    return true;
  }

  if (row.area == area_line) {
    if (!context.grid) return false;
    // Units in the order they were first met, each with the cells whose line holds it.
    using cell_map_t = std::vector<std::pair<std::shared_ptr<unit_t>, cell_list_t>>;
    auto file = [](cell_map_t& map, const std::shared_ptr<unit_t>& unit, grid_t cell) {
      for (auto& [known, cells] : map)
        if (known == unit) {
          cells.push_back(cell);
          return;
        }
      map.push_back({unit, cell_list_t{cell}});
    };
    const unit_list_t party = living_party(context.units);
    // The first map takes every living party unit a line can reach, the second only those among
    // the wanted targets. The first is used when the second stays empty.
    cell_map_t all, candidates;
    const box_t& extent = context.grid->extent[1];
    for (int x = extent.x0; x <= extent.x1; ++x) {
      for (int y = extent.y0; y <= extent.y1; ++y) {
        const grid_t origin{x, y};
        const cell_list_t line = context.grid->area_cells_on_side(origin, area_line, 1, -1);
        for (const auto& unit : party) {
          if (!stands_in(*unit, line)) continue;
          file(all, unit, origin);
          if (std::find(targets.begin(), targets.end(), unit) != targets.end()) file(candidates, unit, origin);
        }
      }
    }
    const cell_map_t& pool = candidates.empty() ? all : candidates;
    std::vector<std::shared_ptr<unit_t>> copies;
    for (const auto& [unit, cells] : pool) {
      // An excluded unit is not ruled out here, only made rare: it gets 1 copy, while a unit of
      // weight 2 gets 3.
      const int times = contains(excluded, unit.get()) ? 1 : target_weight(*unit) + 1;
      copies.insert(copies.end(), static_cast<std::size_t>(times), unit);
    }
    const std::shared_ptr<unit_t> chosen = weighted_pick(std::move(copies));
    if (!chosen) return false;
    grid_t aim{};
    for (const auto& [unit, cells] : pool)
      if (unit == chosen) aim = cells.front();
    const cell_list_t line = context.grid->area_cells_on_side(aim, area_line, 1, -1);
    // Everyone standing in the line is recorded, not only the unit that was drawn.
    for (const auto& unit : party)
      if (stands_in(*unit, line)) remember(unit);
    append_action(actions, row, aim, context, false);
    return true;
  }

  unit_list_t candidates;
  for (const auto& unit : targets)
    if (unit && !contains(excluded, unit.get())) candidates.push_back(unit);
  // When every target is excluded, the exclusion is dropped so that the attack still finds
  // somebody.
  if (candidates.empty()) candidates = targets;
  // In a third of the attacks one unit below 20% of its points, such as 15 of 100, is spared. At
  // most one is removed and at least two were there, so the list cannot run empty.
  if (candidates.size() >= 2 && engine_uniform(engine) < 1.0 / 3.0) {
    engine_shuffle(candidates, engine);
    auto weak = std::find_if(candidates.begin(), candidates.end(),
                             [](const std::shared_ptr<unit_t>& unit) { return unit->points[0] / unit->max_points[0] < 0.2f; });
    if (weak != candidates.end()) candidates.erase(weak);
  }
  std::vector<std::shared_ptr<unit_t>> copies;
  // A unit of weight 3 stands in the draw three times and is three times as likely as one of
  // weight 1.
  for (const auto& unit : candidates) copies.insert(copies.end(), static_cast<std::size_t>(target_weight(*unit)), unit);
  const std::shared_ptr<unit_t> chosen = weighted_pick(std::move(copies));
  if (!chosen) return false;
  remember(chosen);
  append_action(actions, row, {chosen->cell_box.x0, chosen->cell_box.y0}, context, false);
  return true;
}

}  // namespace velmora::battle
