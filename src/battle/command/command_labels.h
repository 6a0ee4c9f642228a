// The rows of the command screens' menus as text: the verb menu, the skill, item and
// debug lists with their fixed-width labels (widths in bytes of the CP932 names), the yes/no
// rows of the confirmation screens, and the help text of a listed skill or item.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "gamedata/bt_rows.h"

namespace velmora::battle {

class unit_t;

// One menu row before it becomes a menu cell.
struct menu_cell_t {
  std::string label;
  std::string help;
  std::uint32_t colour = 0xFFFFFFFFu;
  std::uint32_t flags = 0;
  std::uintptr_t value = 0;
  int column = 0;
};

constexpr std::uint32_t kCellGrey = 0xFF808080u;
constexpr std::uint32_t kCellWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kCellDisabled = 0x12u;  // not choosable: a decide arrives without a cell

// What the help text needs of the acting unit: its level, its four stats (attack, guard,
// magic, shield) and its offsets (four addends, four rates).
struct describe_unit_t {
  std::int32_t level = 1;
  float stats[4] = {};
  float offsets[8] = {};
};
describe_unit_t describe_unit_of(const unit_t& unit);

// The help text of a listed row: its icon and name, its description, and the power line of
// the first healing or attacking row along its chain.
std::string describe(const skill_row_t& row, const std::string& name, const std::string& description,
                     const describe_unit_t& unit);

// Skill list. The label width over a set of rows (the table's, computed once by
// `skill_label_width()`); a row's cell for a unit with that HP and MP.
int skill_label_width(std::span<const skill_row_t> rows);
int skill_label_width();
std::string skill_label(const skill_row_t& row, int width);
// The rows as cells: grey when the unit cannot pay, cost colours, and all usable rows white
// when no usable row costs HP.
std::vector<menu_cell_t> skill_cells(const std::vector<const skill_row_t*>& rows, float hp, float mp, int width,
                                     const describe_unit_t& unit);

// Item list. The label width and the icon flag over the table's listed items that have an
// effect row (computed once by `item_label_layout()`).
struct item_label_layout_t {
  int width = 1;
  bool icons = false;
};
item_label_layout_t item_label_layout(std::span<const item_row_t> items);
item_label_layout_t item_label_layout();
std::string item_label(const item_row_t& item, const skill_row_t* effect, int count, const item_label_layout_t& layout);
// One row per listed item with a count left after the reserved ones; the value is the item row.
std::vector<menu_cell_t> item_cells(const std::vector<std::pair<const item_row_t*, int>>& stock,
                                    const std::map<const item_row_t*, int>& reserved,
                                    const item_label_layout_t& layout, const describe_unit_t& unit);

// Debug list: every shown skill of the table in five columns; the value is the row.
std::vector<menu_cell_t> omni_cells(std::span<const skill_row_t> rows, const std::vector<std::int32_t>& mastered,
                                    const describe_unit_t& unit);

// Verb menu. What decides which verbs the unit may choose.
struct verb_state_t {
  bool blocked = false;        // condition 11 or 13
  bool silenced = false;       // condition 15
  bool knows_skill = false;    // a known skill without flag 0x1000
  bool item_left = false;      // a usable item with stock above the reserved count
  std::int32_t dear = 0;
  bool escape_allowed = true;
  bool omni = false;           // the debug flag
};
bool can_verb(const verb_state_t& state, int verb);
// Verbs 1, 2, 4, 5, 6, 7 (and 8 with the debug flag); the value is the verb.
std::vector<menu_cell_t> verb_cells(const verb_state_t& state);

// The question and "はい"/"いいえ" rows of a confirmation screen (values 1 and 2).
std::vector<menu_cell_t> confirm_cells(const std::string& question);

}  // namespace velmora::battle
