// The table holders and their loaders: what each table does to its records after reading
// them (file positions, base rows, the level index) and how it is sorted.
#include "gamedata/bt_tables.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmora {

bt_table_t<drop_row_t> g_btDrop{"btDrop"};
bt_table_t<unit_row_t> g_btUnit{"btUnit"};
bt_table_t<field_row_t> g_btField{"btField"};
bt_table_t<dear_row_t> g_btDear{"btDear"};
bt_table_t<condition_row_t> g_btCondition{"btCondition"};
bt_table_t<image_row_t> g_btImage{"btImage"};
bt_table_t<race_row_t> g_btRace{"btRace"};
bt_table_t<weapon_row_t> g_btWeapon{"btWeapon"};
bt_table_t<lapis_row_t> g_btLapis{"btLapis"};
bt_table_t<item_row_t> g_btItem{"btItem"};
bt_table_t<skill_row_t> g_btSkill{"btSkill"};
bt_table_t<exp_row_t> g_btExp{"btExp"};

namespace {

// Starts with the closing pair alone, the same content build_level_index gives for no rows.
std::vector<std::pair<std::int32_t, std::int32_t>> g_levelIndex{{INT32_MAX, 1}};

constexpr auto kNothing = [](auto&) {};

// Reads the key as the first four bytes of a row, so one comparator serves each row type that
// begins with a 32-bit integer key. field_row_t begins with its name and brings its own
// comparator.
template <class Row>
auto by_first_field() {
  return [](const Row& a, const Row& b) {
    std::int32_t ka, kb;
    std::memcpy(&ka, &a, 4);
    std::memcpy(&kb, &b, 4);
    return ka < kb;
  };
}

// Must run before the stable sort: the index is the row's place in the file, which sorting by id
// would otherwise lose.
template <class Row>
void stamp_positions(std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].file_position = static_cast<std::int32_t>(i);
}

// With this base a relative row's multiplier of 0.25 becomes 1.25, its addends stay as they are
// and its max MP gains nothing.
race_row_t default_base_row() {
  race_row_t row{};
  row.base_level = 1;
  std::fill(std::begin(row.base), std::end(row.base), 1.0f);
  row.base[1] = 0.0f;
  std::fill(std::begin(row.mul), std::end(row.mul), 1.0f);
  return row;
}

// Rows flagged relative to a base row get its level, stats, addends and multipliers added.
void resolve_base_rows(std::vector<race_row_t>& rows) {
  stamp_positions(rows);
  const race_row_t fallback = default_base_row();
  race_row_t base0 = fallback, base1 = fallback;
  bool has0 = false, has1 = false;
  // The base rows are copied before any row is changed, so a base row that is itself flagged
  // relative lends its values as they stand in the file. Of several rows with the same base id the
  // last one counts.
  for (const race_row_t& row : rows) {
    if (row.id == kRaceBase0) base0 = row, has0 = true;
    if (row.id == kRaceBase1) base1 = row, has1 = true;
  }
  // Either base row missing: the default stands in for it.
  if (!has0) base0 = fallback;
  if (!has1) base1 = fallback;
  for (race_row_t& row : rows) {
    if ((row.flags & 6u) == 0) continue;
    // With both bits set, bit 2 wins and base row 1 is used.
    const race_row_t& base = (row.flags & 4u) ? base1 : base0;
    // Levels from a damaged row can be anything: the sum is held to the range of the field.
    const std::int64_t level = std::int64_t{row.base_level} + base.base_level;
    row.base_level = static_cast<std::int32_t>(std::clamp<std::int64_t>(level, INT32_MIN, INT32_MAX));
    for (int i = 0; i < 6; ++i) {
      row.base[i] += base.base[i];
      row.add[i] += base.add[i];
      row.mul[i] += base.mul[i];
    }
    // The row now holds absolute values; with the bits cleared a second pass would skip it instead
    // of adding the base again. Bit 0, the party flag, is kept.
    row.flags &= ~6u;
  }
}

// Levels 1, 2 and 3 with totals 0, 100 and 300 give (0, 0), (100, 1), (300, 2) and the closing
// (INT32_MAX, 3). For 150 experience the first pair with a larger total is (300, 2), so the level
// is 2.
void build_level_index(const std::vector<exp_row_t>& rows) {
  std::vector<std::pair<std::int32_t, std::int32_t>> index;
  for (const exp_row_t& row : rows) {
    if (row.total < 0) continue;
    index.emplace_back(row.total, row.level - 1);
  }
  // The rows arrive in file order, before the table's own sort, so pairs with equal totals keep
  // that order.
  std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Undoes the "level - 1" of the pair with the highest total, so experience beyond it gives that
  // row's own level.
  const std::int32_t last = index.empty() ? 1 : index.back().second + 1;
  index.emplace_back(INT32_MAX, last);
  g_levelIndex = std::move(index);
}

// The bound is the width of the name field, so a name that fills all 32 bytes needs no terminator.
int compare_names(const char* a, const char* b) {
  return std::strncmp(a, b, 32);  // byte order: CP932 lead and trail bytes compare as the pair
}

}  // namespace

void load_btRace() { load_bt_table(g_btRace, resolve_base_rows, by_first_field<race_row_t>()); }
void load_btRace_from(const std::uint8_t* data, std::size_t size) {
  load_bt_table_from(g_btRace, data, size, resolve_base_rows, by_first_field<race_row_t>());
}
void load_btWeapon() { load_bt_table(g_btWeapon, stamp_positions<weapon_row_t>, by_first_field<weapon_row_t>()); }
void load_btLapis() { load_bt_table(g_btLapis, stamp_positions<lapis_row_t>, by_first_field<lapis_row_t>()); }
void load_btItem() { load_bt_table(g_btItem, stamp_positions<item_row_t>, by_first_field<item_row_t>()); }
void load_btSkill() { load_bt_table(g_btSkill, stamp_positions<skill_row_t>, by_first_field<skill_row_t>()); }
void load_btExp() {
  bool built = false;
  load_bt_table(
      g_btExp, [&](std::vector<exp_row_t>& rows) { build_level_index(rows), built = true; },
      by_first_field<exp_row_t>());
  // The post step is skipped when the file gives no records; without this call the index of an
  // earlier load would stay in use.
  if (!built) build_level_index({});
}
void load_btImage() { load_bt_table(g_btImage, kNothing, by_first_field<image_row_t>()); }
void load_btDrop() { load_bt_table(g_btDrop, kNothing, by_first_field<drop_row_t>()); }
void load_btUnit() { load_bt_table(g_btUnit, kNothing, by_first_field<unit_row_t>()); }
void load_btField() {
  load_bt_table(g_btField, kNothing,
                [](const field_row_t& a, const field_row_t& b) { return compare_names(a.name, b.name) < 0; });
}
void load_btDear() { load_bt_table(g_btDear, kNothing, by_first_field<dear_row_t>()); }
void load_btCondition() { load_bt_table(g_btCondition, kNothing, by_first_field<condition_row_t>()); }

// The reference is to the one shared vector, whose contents the next load of btExp replaces.
const std::vector<std::pair<std::int32_t, std::int32_t>>& exp_level_index() {
  if (g_btExp.reload) load_btExp();
  return g_levelIndex;
}

// Pointers and spans into these rows must not be used afterwards. The level index itself is left
// alone, but the reload flag of btExp makes exp_level_index rebuild it before returning it.
void empty_common_tables() {
  g_btSkill.empty();
  g_btItem.empty();
  g_btLapis.empty();
  g_btWeapon.empty();
  g_btExp.empty();
  g_btDrop.empty();
  g_btRace.empty();
}

void empty_battle_tables() {
  g_btCondition.empty();
  g_btDear.empty();
  g_btField.empty();
  g_btUnit.empty();
  g_btImage.empty();
}

}  // namespace velmora
