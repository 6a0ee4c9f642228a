// The battle text table, btText: names, comments and descriptions of game data, the
// labels of the command screens and the battle messages, by (group, number). Loaded once
// into process-wide maps; every lookup that finds nothing answers the shared empty text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value/basic_string.h"
#include "gamedata/bt_rows.h"

namespace velmora {

using bt_string_t = basic_string_t<char>;

// Loads the file when the table asks for it (at start and after it was cleared).
void load_bt_text();
// Adds the texts of a btText document in memory to the maps; a damaged document is logged
// under `name` and gives the texts read before the damage.
void read_bt_text(const std::uint8_t* data, std::size_t size, const char* name = "btText");
// Empties both maps and asks for a reload at the next use.
void clear_bt_text();

const bt_string_t& get_bt_text_entry(std::int32_t group, std::int32_t number);
// Line 0 is the entry's single text; line i > 0 entry i of its text list.
const bt_string_t& get_bt_text_line(std::int32_t group, std::int32_t number, std::int32_t line);
// How many lines an entry has: 0 without one, 1 for a single text, else its list's length.
std::size_t get_bt_text_line_count(std::int32_t group, std::int32_t number);
// General battle texts (group 0) and names of game data (group 1).
const bt_string_t& get_bt_text(std::int32_t number);
const bt_string_t& get_bt_name(std::int32_t id);

// The text id a skill row is named by: its own id, or the generic names of rows with
// flag B 0x2000 (0x6100001 when 0x20 or 0x800 is also set, else 0x6100000).
std::int32_t skill_text_id(const skill_row_t& row);
// The row's name, with its bonus appended as "%+d" when it is not 0.
bt_string_t display_name(const skill_row_t& row);

}  // namespace velmora
