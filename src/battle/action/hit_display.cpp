/*
 * Works out what an action's timeline shows: its log line, the raised hit effect, the split of an
 * amount over several hits, and where party units stand and how long they walk. The log line tries
 * the specific wordings first; single_target_line returns an empty string to pass the choice on to
 * the general texts. The walk time builds on party_position, which prefers the position recorded
 * in the outcome to the unit's own.
 */
#include "battle/action/hit_display.h"

#include <algorithm>
#include <limits>

#include "battle/grid/grid_geometry.h"
#include "battle/unit/unit.h"
#include "core/checked_format.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr std::uint32_t kOwnSide = 0x4;
constexpr std::uint32_t kNotSelf = 0x8;
constexpr std::uint32_t kStrongHit = 0x100;
constexpr std::uint32_t kStrongerHit = 0x2000000;
constexpr AREA_ID kSingleArea = 0x11000001;  // an area of one cell

enum : std::int32_t {
  kAimedText = 53,
  kOnOtherText = 54,
  kOnSelfText = 55,
  kCounterText = 56,
  kAttackText = 57,
  kSpecialText = 58,
  kSkillText = 59,
};

// The single-target rule: one record on an area of one cell. Empty when it does not apply.
std::string single_target_line(const action_t& action, const unit_t& actor, const std::string& skill) {
  // Area id 0 counts as one cell too. An outcome with no record or several gives an empty line.
  if (!(action.skill.area == kSingleArea || action.skill.area == 0) || !action.outcome ||
      action.outcome->responses.size() != 1)
    return {};
  // A target that has gone locks to null: it can't match the actor, and its name is left empty.
  const std::shared_ptr<unit_t> target = action.outcome->responses[0].target.lock();
  // Tested before the requital case, so an action on the actor itself gets the self text even when
  // it is a requital.
  if (target.get() == &actor) return bt_text_line(kOnSelfText, {actor.colored_name().c_str(), skill.c_str()});
  const std::string target_name = target ? target->colored_name() : std::string();
  if (action.requital) return bt_text_line(kCounterText, {target_name.c_str(), actor.colored_name().c_str()});
  return bt_text_line(kOnOtherText, {actor.colored_name().c_str(), target_name.c_str(), skill.c_str()});
}

}  // namespace

std::string bt_text_line(std::int32_t number, std::initializer_list<format_value_t> values) {
  return format_checked(get_bt_text(number).c_str(), values);
}

std::string action_log_line(const action_t& action, std::int32_t first_enemy_column) {
  const std::shared_ptr<unit_t> actor = action.actor.lock();
  if (!actor) return {};
  const std::uint32_t flags = action.skill.flags_b;
  const std::string skill = display_name(action.skill).c_str();
  const std::string name = actor->colored_name();
  const bool own_side = (flags & kOwnSide) != 0;
  if (!(own_side && (flags & kNotSelf))) {
    // A requital tries this wording before the aimed cell; other actions reach it only after the
    // aimed text is ruled out.
    if (action.requital) {
      std::string line = single_target_line(action, *actor, skill);
      if (!line.empty()) return line;
    }
    // The aimed cell counted on the enemies' side; a cell before its first column (none the
    // player can aim at) is not named by a number: the unit's name or the skill says it.
    const std::int32_t column = action.target.cell.x - first_enemy_column + 1;
    // The sides differ when a party actor's skill lacks the own-side bit or an enemy's has it.
    // With the first enemy column at 5, cell (6, 0) is shown as 2 and 1.
    if (actor->is_party() != own_side && column >= 1)
      return bt_text_line(kAimedText, {skill.c_str(), name.c_str(), column, action.target.cell.y + 1});
    std::string line = single_target_line(action, *actor, skill);
    if (!line.empty()) return line;
  }
  const std::int32_t id = action.skill.id;
  if (id >= 0x6010000 && id <= 0x6010002) return bt_text_line(kAttackText, {name.c_str()});
  if (id == 0x6200005) return bt_text_line(kSpecialText, {name.c_str()});
  return bt_text_line(kSkillText, {name.c_str(), skill.c_str()});
}

std::int32_t upgrade_effect_code(std::int32_t code, std::uint32_t flags, bool close_up) {
  if (!(flags & (kStrongHit | kStrongerHit)) && !close_up) return code;
  const bool base = code == 100 || code == 110 || code == 120 || code == 130;
  const bool raised = code == 101 || code == 111 || code == 121 || code == 131;
  // Code 110 becomes 112 with 0x2000000 and 111 otherwise; a raised 111 becomes 112 either way.
  if (base) return code + ((flags & kStrongerHit) ? 2 : 1);
  if (raised) return code + 1;
  return code;
}

hit_share_t hit_share(std::int32_t amount, std::int32_t left) {
  // The division's remainder moves to the later hits: 100 over 3 hits shows 33, 33 and 34. A count
  // of 0 or less shows the whole amount at once.
  const std::int32_t share = left > 0 ? amount / left : amount;
  return {share, std::max(amount - share, 0)};
}

D3DXVECTOR3 action_t::party_position(const responses_t* outcome, const unit_t& unit) {
  if (outcome && outcome->party_positions) {
    for (const auto& [member, position] : *outcome->party_positions)
      if (member.get() == &unit) return position;
  }
  return unit.display_position();
}

double action_t::party_walk_time(const responses_t* outcome, const unit_t& unit) {
  // Zero is returned only when no walk applies. A party unit already in place gets the smallest
  // positive double instead, so the two cases stay distinct.
  if (!outcome || outcome->column_shift == 0 || !unit.is_party()) return 0.0;
  const D3DXVECTOR3 way = party_position(outcome, unit) - unit.position;
  const double cells = D3DXVec3Length(&way) / geometry::party_cell_x;
  constexpr double kSmallest = std::numeric_limits<double>::min();
  // Two cells of way take 0.4; a way of 0.1 cell or less counts as no movement.
  if (cells > 0.1) return std::max(0.1 * cells + 0.2, kSmallest);
  return kSmallest;
}

}  // namespace velmora::battle
