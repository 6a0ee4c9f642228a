// The twelve game-data tables, each loaded from its file on first use (or when the static
// information that covers it is made) and searched by binary search. Lookups never fail:
// ids without a row give null, a default row or an empty range.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "gamedata/bt_rows.h"
#include "gamedata/bt_table.h"

namespace velmora {

// The holders, in their order.
extern bt_table_t<drop_row_t> g_btDrop;
extern bt_table_t<unit_row_t> g_btUnit;
extern bt_table_t<field_row_t> g_btField;
extern bt_table_t<dear_row_t> g_btDear;
extern bt_table_t<condition_row_t> g_btCondition;
extern bt_table_t<image_row_t> g_btImage;
extern bt_table_t<race_row_t> g_btRace;
extern bt_table_t<weapon_row_t> g_btWeapon;
extern bt_table_t<lapis_row_t> g_btLapis;
extern bt_table_t<item_row_t> g_btItem;
extern bt_table_t<skill_row_t> g_btSkill;
extern bt_table_t<exp_row_t> g_btExp;

void load_btRace();
// btRace from a table file already in memory.
void load_btRace_from(const std::uint8_t* data, std::size_t size);
void load_btWeapon();
void load_btLapis();
void load_btItem();
void load_btSkill();
void load_btExp();
void load_btImage();
void load_btDrop();
void load_btUnit();
void load_btField();
void load_btDear();
void load_btCondition();

// Every row of a table in key order (loading it when due).
std::span<const race_row_t> race_rows();
std::span<const weapon_row_t> weapon_rows();
std::span<const lapis_row_t> lapis_rows();
std::span<const item_row_t> item_rows();
std::span<const skill_row_t> skill_rows();
std::span<const exp_row_t> exp_rows();
std::span<const image_row_t> image_rows();

const race_row_t* find_race_row(std::int32_t id);
// The row of a race that may join the party (flag bit 0), else null.
const race_row_t* find_party_race_row(std::int32_t id);
const weapon_row_t* find_weapon_row(std::int32_t id);
const lapis_row_t* find_lapis_row(std::int32_t id);
const item_row_t* find_item_row(std::int32_t id);
const exp_row_t* find_exp_row(std::int32_t level);
// The first btSkill row of an id (two names for the same search).
const skill_row_t* find_skill_row(std::int32_t id);
const skill_row_t* get_skill_row(std::int32_t id);
// Every rank of a skill, in file order.
std::span<const skill_row_t> skill_ranks(std::int32_t id);
// The last rank whose required level is at most `level`, else the first rank; null without one.
const skill_row_t* find_skill_row_for_level(std::int32_t id, std::int32_t level);
// The effect of a usable item: the btSkill row with the item's own id.
const skill_row_t* find_item_skill_row(const item_row_t& item);

// The btExp total of max(level, 1), at least 0; 0 without a row.
std::int32_t get_exp_for_level(std::int32_t level);
// The level index: (total, level - 1) pairs by total, closed by (0x7FFFFFFF, last + 1).
const std::vector<std::pair<std::int32_t, std::int32_t>>& exp_level_index();
// The level reached with a total of experience; 0 when the index has no pair above it.
std::int32_t level_for_exp(std::int32_t exp);

// A race's stat (0 max HP, 1 max MP, 2 attack, 3 guard, 4 magic, 5 shield) at a level: from
// the base level up, stat = stat * multiplier + addend per level; down, the inverse.
float race_stat_at_level(const race_row_t& race, int stat, std::int32_t level);

// The weapon's attack as a skill row: its attack skill's first row with the weapon's reach
// and area, named by an id built from them.
void make_weapon_skill(skill_row_t& out, const weapon_row_t& weapon);

const image_row_t* find_image_row(std::int32_t id);
std::span<const drop_row_t> find_drop_rows(std::int32_t key);
const unit_row_t* find_btUnit(std::int32_t kind);
const field_row_t* find_field_row(const char* name);
const field_row_t* find_default_field_row();
// The first step whose threshold is above the gauge value, null past the last.
const dear_row_t* find_dear_row(std::int32_t value);
// The row of a condition, or the default row (bounds unset, chances 1, values NaN).
const condition_row_t& get_condition_row(std::int32_t id);

// Empties tables: the common ones (btSkill, btItem, btLapis, btWeapon, btExp, btDrop,
// btRace) or the battle ones (btCondition, btDear, btField, btUnit, btImage).
void empty_common_tables();
void empty_battle_tables();

}  // namespace velmora
