/*
 * Turns an object id into an owned name or help text, choosing the source by the id's kind. Skills
 * go through their skill row, and other kinds are looked up by the id itself. For names, an
 * installed skill namer is asked before the row; help texts do not consult it.
 */
#include "gamedata/game_names.h"

#include <utility>

#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

skill_namer_t g_skillNamer;

constexpr std::uint32_t kKindNone = 0x02;
constexpr std::uint32_t kKindSkill = 0x06;

}  // namespace

void set_skill_namer(skill_namer_t namer) { g_skillNamer = std::move(namer); }

std::string id_to_name(std::int32_t id) {
  // As unsigned, a negative id becomes a huge number, so one upper bound rejects it too: -1 turns
  // into 0xFFFFFFFF.
  const auto uid = static_cast<std::uint32_t>(id);
  if (uid >= 0x07000000u || id_kind(uid) == kKindNone) return {};
  if (id_kind(uid) == kKindSkill) {
    // An empty std::function throws when called, hence the test first.
    if (g_skillNamer)
      if (std::optional<std::string> name = g_skillNamer(id)) return *name;
    const skill_row_t* row = get_skill_row(id);
    return row ? std::string(display_name(*row).c_str()) : std::string();
  }
  return get_bt_name(id).c_str();
}

std::string id_to_comment(std::int32_t id) {
  const auto uid = static_cast<std::uint32_t>(id);
  if (uid > 0x06FFFFFFu || id_kind(uid) == kKindNone) return {};
  if (id_kind(uid) == kKindSkill) {
    const skill_row_t* row = get_skill_row(id);
    return row ? std::string(get_bt_text_line(1, skill_text_id(*row), 1).c_str()) : std::string();
  }
  return get_bt_text_line(1, id, 1).c_str();
}

}  // namespace velmora::battle
