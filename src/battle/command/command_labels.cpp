/*
 * Turns skill rows, item rows and verbs into menu cells with label, colour, flags, help and an
 * identifying value. Label widths are measured over a set of rows first and then handed to the
 * label functions, so that costs and counts line up. The skill, item and debug lists take their
 * help from describe(), except that an item without an effect row shows just its name. Those lists
 * store row pointers as integers in the cells, so the rows must outlive the menu that uses them.
 */
#include "battle/command/command_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "battle/battle_helpers.h"
#include "battle/phase/phase_support.h"
#include "battle/unit/unit.h"
#include "core/text_convert.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

std::string text(const bt_string_t& s) { return std::string(s.c_str(), s.size()); }
std::string general(int number) { return text(get_bt_text(number)); }

// Runs snprintf twice: once without a buffer to learn the length, then into a string with one more
// byte for the terminator, which is cut off again. A three-byte result is written into 4 bytes and
// resized to 3. An error or an empty result gives an empty string.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern, args...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::size_t verb_lines(int verb) { return get_bt_text_line_count(3, verb); }

}  // namespace

describe_unit_t describe_unit_of(const unit_t& unit) {
  describe_unit_t d;
  d.level = unit.level;
  // Copies as many values as the unit has stats, which must not exceed the four slots of
  // `d.stats`.
  std::copy(std::begin(unit.stats), std::end(unit.stats), d.stats);
  // Reads eight values, so equip_bonuses() must point to at least that many.
  std::copy(unit.equip_bonuses(), unit.equip_bonuses() + 8, d.offsets);
  return d;
}

std::string describe(const skill_row_t& row, const std::string& name, const std::string& description,
                     const describe_unit_t& unit) {
  std::vector<std::string> lines;
  if (row.icon != 0) {
    lines.push_back(format("[FFFFFF]{%x}[]", static_cast<unsigned>(row.icon)) + name);
  } else if (!name.empty()) {
    lines.push_back(general(10) + name);
  }
  if (!description.empty()) lines.push_back(general(10) + description);

  // Links are looked up at the higher of the two levels: a row of level 20 shown for a unit of
  // level 5 follows its chain at 20.
  const std::int32_t level = std::max(row.level, unit.level);
  std::unordered_set<std::int32_t> seen;
  // The set of visited ids ends the walk when a chain leads back to a row already seen.
  for (const skill_row_t* r = &row; r && seen.insert(r->id).second;
       r = r->chain ? find_skill_row_for_level(r->chain, level) : nullptr) {
    // Rows with another effect are passed over and the walk goes on; the first match writes the
    // line and stops.
    if (r->effect != 203 && r->effect != 205 && r->effect != 307 && r->effect != 357) continue;
    const std::int32_t d = round_half_even(r->value);
    // The factor is stored as a difference from 1: 0.5 shows as 150, and -1 gives 0, which leaves
    // the multiplier out.
    const std::int32_t p = round_half_even((r->factor + 1.0) * 100.0);
    // Picks the stat: index 0 (attack) for effect 203, index 2 (magic) for the other three. The
    // matching rate sits four places after the addend.
    const int k = r->effect == 203 ? 0 : 2;
    // The addend goes in before the rate, and the result is cut to an integer: stat 101, addend 20
    // and rate 0.5 give 121 * 1.5 = 181.5, shown as 181.
    const auto stat =
        static_cast<std::int32_t>((unit.offsets[k] + unit.stats[k]) * (unit.offsets[4 + k] + 1.0f));
    std::string line = general(10) + general(43) + ":";
    if (d != 0) line += "(";
    line += general(r->effect == 203 ? 44 : 46);
    line += std::to_string(stat);
    // A stat of 181 with d 30 ends in "181+30)", and with d -5 in "181-5)", since to_string()
    // supplies the minus. The opening bracket above is added under the same condition, so the two
    // always pair.
    if (d != 0) line += (d > 0 ? "+" : "") + std::to_string(d) + ")";
    if (p != 0) line += "x" + std::to_string(p) + general(9);
    lines.push_back(line);
    break;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

int skill_label_width(std::span<const skill_row_t> rows) {
  std::size_t longest = 0;
  bool hp = false, mp = false;
  std::unordered_set<std::int32_t> seen;
  for (const skill_row_t& row : rows) {
    if ((row.flags_b & 1u) || (row.flags_b & 0x300000u) || (row.flags_a & 1u)) continue;
    // Of several rows with one id, the first that passes the flag test is measured and the rest
    // are skipped.
    if (!seen.insert(row.id).second) continue;
    longest = std::max(longest, display_name(row).size());
    hp = hp || static_cast<std::int32_t>(row.hp_cost) != 0;
    mp = mp || static_cast<std::int32_t>(row.mp_cost) != 0;
  }
  // Each kind of cost found in any measured row reserves seven bytes for the whole list: a longest
  // name of 16 with both kinds gives 16 + 7 + 7 + 1 = 31.
  return static_cast<int>(longest) + (hp ? 7 : 0) + (mp ? 7 : 0) + 1;
}

int skill_label_width() {
  // Measured on the first call and kept, so the skill table has to be loaded by then.
  static const int width = skill_label_width(skill_rows());
  return width;
}

std::string skill_label(const skill_row_t& row, int width) {
  const auto h = static_cast<std::int32_t>(row.hp_cost);
  const auto m = static_cast<std::int32_t>(row.mp_cost);
  const std::string prefix = row.icon != 0 ? format("{%02x}", static_cast<unsigned>(row.icon)) : std::string("  ");
  const std::string name = text(display_name(row));
  // A cost takes six bytes up to four digits, and the name column gives up that much, so labels
  // end at the same place: width 31 leaves 19 bytes for the name with two costs and 25 with one.
  if (h != 0 && m != 0) return format("%s%-*s%4dHP%4dMP", prefix.c_str(), width - 12, name.c_str(), h, m);
  if (h != 0) return format("%s%-*s%4dHP", prefix.c_str(), width - 6, name.c_str(), h);
  // A row that costs nothing also comes here and shows 0MP.
  return format("%s%-*s%4dMP", prefix.c_str(), width - 6, name.c_str(), m);
}

std::vector<menu_cell_t> skill_cells(const std::vector<const skill_row_t*>& rows, float hp, float mp, int width,
                                     const describe_unit_t& unit) {
  std::vector<menu_cell_t> cells;
  bool hp_cost_usable = false;
  for (const skill_row_t* row : rows) {
    const auto h = static_cast<std::int32_t>(row->hp_cost);
    const auto m = static_cast<std::int32_t>(row->mp_cost);
    // Compared with the costs cut to integers, the same numbers the label shows: a cost of 10.9
    // can be paid with 10.
    const bool usable = hp >= static_cast<float>(h) && mp >= static_cast<float>(m);
    menu_cell_t cell;
    cell.label = skill_label(*row, width);
    if (!usable) {
      cell.colour = kCellGrey;
      cell.flags = kCellDisabled;
    } else if (h != 0 && m != 0) {
      cell.colour = kCellWhite;
    } else if (h != 0) {
      cell.colour = 0xFFEAFFCDu;
    } else {
      cell.colour = 0xFFCDFAFFu;
    }
    if (usable && h != 0) hp_cost_usable = true;
    cell.value = reinterpret_cast<std::uintptr_t>(row);
    cell.help = describe(*row, text(display_name(*row)), text(skill_description(*row)), unit);
    cells.push_back(std::move(cell));
  }
  // The cost colours stay only if some payable row costs HP. Bit 0x10 is part of kCellDisabled, so
  // unpayable rows keep their grey.
  if (!hp_cost_usable) {
    for (menu_cell_t& cell : cells)
      if (!(cell.flags & 0x10u)) cell.colour = kCellWhite;
  }
  return cells;
}

item_label_layout_t item_label_layout(std::span<const item_row_t> items) {
  item_label_layout_t layout;
  std::size_t longest = 0;
  for (const item_row_t& item : items) {
    if (!(item.battle_flags & 1u)) continue;
    const skill_row_t* effect = find_item_skill_row(item);
    if (!effect) continue;
    longest = std::max(longest, get_bt_name(item.id).size());
    // One item whose effect has power turns the icon column on for the whole list.
    if (effect->power != 0) layout.icons = true;
  }
  layout.width = static_cast<int>(longest) + 1;
  return layout;
}

item_label_layout_t item_label_layout() {
  static const item_label_layout_t layout = item_label_layout(item_rows());
  return layout;
}

std::string item_label(const item_row_t& item, const skill_row_t* effect, int count, const item_label_layout_t& layout) {
  // The padding on both sides is one byte without the icon column and two with it. In a list with
  // icons, a row that has none, or has no effect row, gets blanks instead.
  std::string prefix = " ", suffix = " ";
  if (layout.icons) {
    prefix = effect && effect->icon != 0 ? format("[FFFFFF]{%02x}[]", static_cast<unsigned>(effect->icon))
                                         : std::string("  ");
    suffix = "  ";
  }
  const std::string name = text(get_bt_name(item.id));
  return format("%s%-*s%4d%s", prefix.c_str(), layout.width, name.c_str(), count, suffix.c_str());
}

std::vector<menu_cell_t> item_cells(const std::vector<std::pair<const item_row_t*, int>>& stock,
                                    const std::map<const item_row_t*, int>& reserved,
                                    const item_label_layout_t& layout, const describe_unit_t& unit) {
  std::vector<menu_cell_t> cells;
  for (const auto& [item, count] : stock) {
    if (!item || !(item->battle_flags & 1u)) continue;
    auto r = reserved.find(item);
    // Reserved items are taken off the stock: 3 held with 2 reserved shows 1, and with 3 reserved
    // the row disappears.
    const int n = count - (r == reserved.end() ? 0 : r->second);
    if (n <= 0) continue;
    const skill_row_t* effect = find_item_skill_row(*item);
    menu_cell_t cell;
    cell.label = item_label(*item, effect, n, layout);
    // An item without an effect row stays in the list but is grey and cannot be chosen.
    cell.colour = effect ? kCellWhite : kCellGrey;
    cell.flags = effect ? 0 : kCellDisabled;
    cell.value = reinterpret_cast<std::uintptr_t>(item);
    const std::string name = text(get_bt_name(item->id));
    if (effect) cell.help = describe(*effect, name, text(item_description(*item)), unit);
    else cell.help = name;
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::vector<menu_cell_t> omni_cells(std::span<const skill_row_t> rows, const std::vector<std::int32_t>& mastered,
                                    const describe_unit_t& unit) {
  std::vector<const skill_row_t*> shown;
  for (const skill_row_t& row : rows)
    if (!(row.flags_a & 1u) && !display_name(row).empty()) shown.push_back(&row);
  // The stable sort keeps rows with equal file positions in table order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](const skill_row_t* a, const skill_row_t* b) { return a->file_position < b->file_position; });
  std::vector<menu_cell_t> cells;
  for (const skill_row_t* row : shown) {
    menu_cell_t cell;
    int label = 10;
    // The first test that holds picks the column, so a mastered row with bit 20 set lands in
    // column 0, not 2. The binary search needs `mastered` in ascending order; otherwise mastered
    // rows can slip into column 4.
    if (row->flags_b & (1u << 20)) {
      cell.column = 0, label = 19;
    } else if (row->flags_b & (1u << 21)) {
      cell.column = 3, label = 5;
    } else if (row->flags_a & 2u) {
      cell.column = 1, label = 5;
    } else if (std::binary_search(mastered.begin(), mastered.end(), row->id)) {
      cell.column = 2, label = 5;
    } else {
      cell.column = 4, label = 10;
    }
    const std::string name = text(display_name(*row));
    cell.label = general(label) + " " + name;
    cell.value = reinterpret_cast<std::uintptr_t>(row);
    cell.help = describe(*row, name, text(skill_description(*row)), unit);
    cells.push_back(std::move(cell));
  }
  return cells;
}

// `blocked` is tested first and refuses even the verbs that are otherwise free. A number outside 1
// to 8 is refused too.
bool can_verb(const verb_state_t& s, int verb) {
  if (s.blocked) return false;
  switch (verb) {
    case 1: case 5: case 6: case 8: return true;
    case 2: return !s.silenced && s.knows_skill;
    case 3: return s.dear >= 1;
    case 4: return s.item_left;
    case 7: return s.escape_allowed;
    default: return false;
  }
}

std::vector<menu_cell_t> verb_cells(const verb_state_t& state) {
  std::vector<menu_cell_t> cells;
  for (int verb = 1; verb <= 8; ++verb) {
    if (verb == 3 || (verb == 8 && !state.omni)) continue;
    const bool enabled = can_verb(state, verb);
    const std::size_t lines = verb_lines(verb);
    menu_cell_t cell;
    if (verb == 2 && !enabled) {
      cell.label = general(14);
    } else if (verb == 4 && !enabled) {
      cell.label = general(15);
    } else if (verb == 7 && enabled && lines >= 2) {
      cell.label = text(get_bt_text_line(3, verb, 1));
    } else if (lines >= 3) {
      cell.label = text(get_bt_text_line(3, verb, 2));
    } else if (lines == 2) {
      cell.label = text(get_bt_text_line(3, verb, 1));
    }
    cell.help = text(get_bt_text_line(3, verb, 0));
    cell.colour = enabled ? kCellWhite : kCellGrey;
    cell.flags = enabled ? 0 : kCellDisabled;
    cell.value = static_cast<std::uintptr_t>(verb);
    cells.push_back(std::move(cell));
  }
  return cells;
}

std::vector<menu_cell_t> confirm_cells(const std::string& question) {
  std::vector<menu_cell_t> cells(3);
  cells[0].label = question;
  // Contains both bits of kCellDisabled, so the question cannot be chosen; its value stays 0,
  // apart from the answers' 1 and 2.
  cells[0].flags = 0x1001Au;
  cells[0].colour = 0xFF7FF4FFu;
  cells[1].label = WStringToMultiByte(u"はい");
  cells[1].flags = 0x10000u;
  cells[1].value = 1;
  cells[2].label = WStringToMultiByte(u"いいえ");
  cells[2].flags = 0x10000u;
  cells[2].value = 2;
  return cells;
}

}  // namespace velmora::battle
