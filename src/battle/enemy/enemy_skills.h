// The enemies' skill lists by race, read from "btEnemy": each race has lists of weighted
// skills that its units use in turn, one list per command. One table is shared by every
// enemy that uses it and read again once all of them are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "gamedata/bt_rows.h"

namespace velmora::battle {

// A positive ratio is a weight of the draw; a negative one marks a reinforcement call.
struct ratioed_skill_t {
  const skill_row_t* skill = nullptr;
  float ratio = 0;
};
using skill_list_t = std::vector<ratioed_skill_t>;
using race_skill_table_t = std::map<std::int32_t, std::vector<skill_list_t>>;

// Reads a btEnemy document into `table`; skill rows are those for `level`, entries of a list
// in skill-id order. Members that
// are not race ids, lists and ratios that are no numbers, unknown skills, ratios of 0 and
// empty lists are left out. A damaged document (cut short, no object at its root) adds
// nothing and is logged under `name`.
void read_enemy_skill_table(race_skill_table_t& table, const std::uint8_t* data, std::size_t size,
                            std::int32_t level, const char* name = "btEnemy");

// The shared table: the live one, else a new one read from "btEnemy" (empty when the file
// is missing or unreadable) with rows for `level`.
std::shared_ptr<race_skill_table_t> shared_enemy_skill_table(std::int32_t level);

// The list of lists of a race without an entry.
const std::vector<skill_list_t>& empty_skill_lists();

}  // namespace velmora::battle
