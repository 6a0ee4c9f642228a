// Lookups over the game-data tables. Each first loads its table when the reload flag asks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "gamedata/bt_tables.h"

namespace velmora {

namespace {

// Called before a table's rows are touched. A load may rebuild the rows, so pointers and spans
// from an earlier lookup should not be kept beyond a point where the reload flag can be set.
template <class Row>
void due(bt_table_t<Row>& table, void (*load)()) {
  if (table.reload) load();
}

constexpr auto kId = [](const auto& row) { return row.id; };
constexpr auto kHeadId = [](const auto& row) { return row.head.id; };

}  // namespace

// The comma runs the load first, so range() is taken from the loaded rows; the same holds for the
// functions below.
std::span<const race_row_t> race_rows() { return due(g_btRace, load_btRace), g_btRace.range(); }
std::span<const weapon_row_t> weapon_rows() { return due(g_btWeapon, load_btWeapon), g_btWeapon.range(); }
std::span<const lapis_row_t> lapis_rows() { return due(g_btLapis, load_btLapis), g_btLapis.range(); }
std::span<const item_row_t> item_rows() { return due(g_btItem, load_btItem), g_btItem.range(); }
std::span<const skill_row_t> skill_rows() { return due(g_btSkill, load_btSkill), g_btSkill.range(); }
std::span<const exp_row_t> exp_rows() { return due(g_btExp, load_btExp), g_btExp.range(); }
std::span<const image_row_t> image_rows() { return due(g_btImage, load_btImage), g_btImage.range(); }

const race_row_t* find_race_row(std::int32_t id) {
  due(g_btRace, load_btRace);
  return find_row(g_btRace.rows, id, kId);
}

// Null has two meanings here: no such id, or a race that is not a party race.
const race_row_t* find_party_race_row(std::int32_t id) {
  const race_row_t* row = find_race_row(id);
  return row && row->is_party() ? row : nullptr;
}

const weapon_row_t* find_weapon_row(std::int32_t id) {
  due(g_btWeapon, load_btWeapon);
  return find_row(g_btWeapon.rows, id, kHeadId);
}

const lapis_row_t* find_lapis_row(std::int32_t id) {
  due(g_btLapis, load_btLapis);
  return find_row(g_btLapis.rows, id, kHeadId);
}

const item_row_t* find_item_row(std::int32_t id) {
  due(g_btItem, load_btItem);
  return find_row(g_btItem.rows, id, kId);
}

const exp_row_t* find_exp_row(std::int32_t level) {
  due(g_btExp, load_btExp);
  return find_row(g_btExp.rows, level, [](const exp_row_t& row) { return row.level; });
}

const skill_row_t* find_skill_row(std::int32_t id) {
  due(g_btSkill, load_btSkill);
  return find_row(g_btSkill.rows, id, kId);
}

// Gives the first rank in table order, whatever its level.
const skill_row_t* get_skill_row(std::int32_t id) {
  const std::span<const skill_row_t> ranks = skill_ranks(id);
  return ranks.empty() ? nullptr : &ranks.front();
}

// Several rows can share one skill id, one for each rank; an unknown id gives an empty span.
std::span<const skill_row_t> skill_ranks(std::int32_t id) {
  due(g_btSkill, load_btSkill);
  return equal_rows(g_btSkill.rows, id, kId);
}

const skill_row_t* find_skill_row_for_level(std::int32_t id, std::int32_t level) {
  const std::span<const skill_row_t> ranks = skill_ranks(id);
  if (ranks.empty()) return nullptr;
  // Searched from the back, so with rows in rising level the highest rank reached is found: ranks
  // at 1, 5 and 10 and level 7 give the one at 5. A level below them all falls back to the first
  // rank.
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (it->level <= level) return &*it;
  }
  return &ranks.front();
}

// An item and its skill share the same id.
const skill_row_t* find_item_skill_row(const item_row_t& item) { return find_skill_row(item.id); }

std::int32_t get_exp_for_level(std::int32_t level) {
  // Levels below 1 count as level 1; a missing row or a negative total gives 0, so callers get no
  // negative experience.
  const exp_row_t* row = find_exp_row(std::max(level, 1));
  return row ? std::max(row->total, 0) : 0;
}

std::int32_t level_for_exp(std::int32_t exp) {
  const auto& index = exp_level_index();
  // Finds the first pair whose experience lies above exp, which needs the index in rising order.
  // With pairs (100, 1) and (300, 2), 99 gives 1, 100 gives 2, and 300 or more gives 0.
  auto it = std::upper_bound(index.begin(), index.end(), exp,
                             [](std::int32_t e, const auto& pair) { return e < pair.first; });
  return it == index.end() ? 0 : it->second;
}

float race_stat_at_level(const race_row_t& race, int stat, std::int32_t level) {
  if (stat < 0 || stat >= 6) return 0.0f;
  float v = race.base[stat];
  const float a = race.add[stat];
  const float m = race.mul[stat];
  // Counted in 64 bits: a level far from a hostile base level must not overflow the count.
  const std::int64_t steps = static_cast<std::int64_t>(level) - race.base_level;
  // Only one of the two loops runs, and each stops after 1000 steps to bound the time. From a base
  // of 10 with mul 1.5 and add 2, two levels up give 17, then 27.5.
  for (std::int64_t i = 0; i < steps && i < 1000; ++i) v = v * m + a;
  // Below the base level the same step is undone, subtraction before division: with those numbers
  // one level down is (10 - 2) / 1.5 = 5.33.
  for (std::int64_t i = 0; i > steps && i > -1000; --i) v = (v - a) / m;
  return v;
}

void make_weapon_skill(skill_row_t& out, const weapon_row_t& weapon) {
  // Emptied first, so nothing of the caller's old row survives when the weapon's attack skill is
  // not found.
  out = skill_row_t{};
  if (const skill_row_t* attack = find_skill_row(weapon.attack_skill)) out = *attack;
  out.reach = weapon.reach;
  out.area = weapon.area;
  // Packs the low 8 bits of the attack skill, 4 of the reach and 12 of the area. Skill 0x25, reach
  // 3 and area 2 give 0x253002 and the id 0x12253002. Weapons that differ only in higher bits
  // share an id.
  const std::uint32_t c = ((static_cast<std::uint32_t>(weapon.attack_skill) & 0xFFu) << 16) |
                          ((static_cast<std::uint32_t>(weapon.reach) & 0xFu) << 12) |
                          (static_cast<std::uint32_t>(weapon.area) & 0xFFFu);
  // When the packed bits are all zero the id is 0, not the bare prefix.
  out.id = c ? static_cast<std::int32_t>(0x12000000u | c) : 0;
}

std::span<const drop_row_t> find_drop_rows(std::int32_t key) {
  due(g_btDrop, load_btDrop);
  return equal_rows(g_btDrop.rows, key, [](const drop_row_t& row) { return row.key; });
}

const unit_row_t* find_btUnit(std::int32_t kind) {
  due(g_btUnit, load_btUnit);
  return find_row(g_btUnit.rows, kind, [](const unit_row_t& row) { return row.kind; });
}

const field_row_t* find_field_row(const char* name) {
  due(g_btField, load_btField);
  const char* key = name ? name : "";
  // The search needs the rows sorted by this same comparison. It stops at 32 characters, so a name
  // filling them needs no terminator, and a longer key matches on its first 32.
  auto it = std::lower_bound(g_btField.rows.begin(), g_btField.rows.end(), key,
                             [](const field_row_t& row, const char* k) { return std::strncmp(row.name, k, 32) < 0; });
  return it != g_btField.rows.end() && std::strncmp(it->name, key, 32) == 0 ? &*it : nullptr;
}

const field_row_t* find_default_field_row() { return find_field_row(""); }

const dear_row_t* find_dear_row(std::int32_t value) {
  due(g_btDear, load_btDear);
  // Thresholds are exclusive upper bounds in rising order: with 10 and 20, the value 9 gives the
  // first row, 10 the second, and 20 gives null.
  auto it = std::upper_bound(g_btDear.rows.begin(), g_btDear.rows.end(), value,
                             [](std::int32_t v, const dear_row_t& row) { return v < row.threshold; });
  return it == g_btDear.rows.end() ? nullptr : &*it;
}

const image_row_t* find_image_row(std::int32_t id) {
  due(g_btImage, load_btImage);
  return find_row(g_btImage.rows, id, kId);
}

const condition_row_t& get_condition_row(std::int32_t id) {
  static const condition_row_t kDefault = [] {
    // The smallest integer and NaN mark fields without a value, since 0 could be a real one. NaN
    // is not equal even to itself, so it has to be tested with isnan, not with ==.
    constexpr std::int32_t unset = std::numeric_limits<std::int32_t>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return condition_row_t{0, {unset, unset}, {unset, unset}, {unset, unset}, 1.0f, 1.0f, 1.0f,
                           {nan, nan}, {nan, nan}, {nan, nan}};
  }();
  due(g_btCondition, load_btCondition);
  const condition_row_t* row = find_row(g_btCondition.rows, id, kId);
  // An unknown id gets the shared default, so callers need no null check but cannot tell from the
  // reference that the row was missing.
  return row ? *row : kDefault;
}

}  // namespace velmora
