// Enemies calling enemies: the candidates a kind may call (its list of unit numbers, in a
// random order, each with its first entry and the entry kind's btUnit row), the search for
// a free box on the enemy side, and the leap of the new unit into the field, at once or
// after a delay. The new unit starts invisible; its opacity factor shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/grid/grid_types.h"
#include "battle/unit/shuffle.h"
#include "battle/unit/unit.h"
#include "core/random.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "gamedata/bt_rows.h"
#include "gamedata/bt_tables.h"

namespace velmora {
class core_t;
}

namespace velmora::battle {

class unit_manager_t;

// The generator that orders the candidates, seeded on first use.
Xorshift128& reinforcement_generator();

// The candidates of the calling kind: {btUnit row, the entry's record} in a shuffled order
// of its list; numbers without an entry and kinds without a btUnit row are left out.
// `Descriptor` has `number` and a `record` with `kind`.
template <class Descriptor>
auto reinforcement_candidates(const std::map<std::int32_t, std::vector<std::int32_t>>& lists,
                              const std::vector<Descriptor>& entries, std::int32_t calling_kind)
    -> std::vector<std::pair<const unit_row_t*, decltype(Descriptor::record)>> {
  std::vector<std::pair<const unit_row_t*, decltype(Descriptor::record)>> candidates;
  auto it = lists.find(calling_kind);
  if (it == lists.end()) return candidates;
  std::vector<std::int32_t> numbers = it->second;
  Xorshift128& generator = reinforcement_generator();
  for (std::size_t i = 1; i < numbers.size(); ++i) std::swap(numbers[i], numbers[generator.Next() % (i + 1)]);
  for (std::int32_t number : numbers) {
    const Descriptor* entry = nullptr;
    for (const Descriptor& e : entries)
      if (e.number == number) {
        entry = &e;
        break;
      }
    if (!entry) continue;
    const unit_row_t* row = find_btUnit(entry->record.kind);
    if (!row) continue;
    candidates.push_back({row, entry->record});
  }
  return candidates;
}

// Whether a living unit stands on any cell of the box.
bool living_unit_in_box(unit_manager_t& units, const box_t& box);

// The start cell of the first free box of size s for a unit called at `cell`: start rows
// from the cell's row up to s - 1 rows before it, inside the extent's rows; none when
// every box is taken.
std::optional<grid_t> find_free_box(unit_manager_t& units, const box_t& enemy_extent, grid_t cell, int size);

struct spawned_t {
  std::shared_ptr<unit_t> unit;
  std::shared_ptr<float> opacity;
};

// Makes the enemy in the first free box through `make` (start cell, level) and hides it:
// an opacity factor of 0, display bits 2 and 3 on and 0, 1 and 4 off. With the
// relative-level flag and relative group levels the level is first lowered by the base.
spawned_t spawn_in_free_box(unit_manager_t& units, const box_t& enemy_extent, grid_t cell, int size,
                            std::int32_t level, bool relative_level, bool absolute_levels, std::int32_t level_base,
                            const std::function<std::shared_ptr<unit_t>(grid_t, std::int32_t)>& make);

// The leap into the field: at once with no delay, else when the delay has passed while the
// clock runs (a unit that died meanwhile stays where it is).
void whelp_enemy(core_t& core, const std::shared_ptr<unit_t>& unit, const std::shared_ptr<float>& opacity,
                 double delay);

class whelp_delay_t : public advancer::advancable_t, public suicidable_t {
 public:
  whelp_delay_t(std::weak_ptr<unit_t> unit, std::shared_ptr<float> opacity, double delay)
      : unit(std::move(unit)), opacity(std::move(opacity)), delay(delay) {}
  void advance(const advancer::advance_context_t& context) override;

  std::weak_ptr<unit_t> unit;
  std::shared_ptr<float> opacity;
  double delay;
};

}  // namespace velmora::battle
