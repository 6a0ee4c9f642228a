// The help texts of the town and dungeon menus and of BTL_GetAwardFeatComment, composed from
// the dungeon tables and the party record's skill and item records. They carry the menus'
// markup: "{%02x}" inserts an icon, "[rrggbb]" switches the text colour. Every line ends in
// a line feed and a full-width space, which indents the next line. Texts are code page 932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/dun_rows.h"
#include "gamedata/user_data.h"

namespace gamedata {

// The lines of a table text: pieces between CR, LF and '/', empty ones dropped; a
// double-byte character is never cut.
std::vector<std::string_view> SplitHelpLines(std::string_view text);

std::string FormatQuestText(const dun_quest_row_t& quest, std::int32_t level_offset);
std::string FormatFeatText(const dun_feat_row_t& feat);
// "{%02x}" with the icon of the id at its owner's level; empty for an id without an icon.
std::string FormatIconTag(std::uint32_t id);
// The description lines, each after the prefix (when given) and, with the icon, after the
// icon tag (first line) or a full-width space; then the power line when the skill has one.
std::string FormatSkillText(const skill_info_t& skill, const char* prefix, bool with_icon);
std::string FormatSkillHelp(const skill_info_t& skill);
// skill: the item's skill (0 for none), shown in grey below the item's own text.
std::string FormatItemHelp(const item_info_t& item, std::int32_t skill);

}  // namespace gamedata
