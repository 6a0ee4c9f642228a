// Skills and items through the party record: their records for menus, the heal and cure
// tests, and using them on the party.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

// Answers questions about skills and items and applies them to party members. An id and a level
// select a skill row; kOwnerLevel is first replaced by the level of the skill's owner, while calls
// that name a member use that member's level. The heal, cure and icon queries for items pass the
// item id on as a skill id at level 1. An area up to kOneTarget works on one named member, a
// higher one on the party through walk_units. Applying checks neither cost nor stock; can_skill
// and can_item do.
constexpr std::int32_t kOneTarget = 0x11000001;
// A chain of skills that leads back to itself is followed this far.
constexpr int kMaxChain = 64;

// strncpy leaves the buffer unterminated when the text fills it, so the last byte is set by hand:
// a 32-byte buffer keeps at most 31 bytes of text. size must be at least 1.
void copy_text(char* out, std::size_t size, const char* text) {
  std::strncpy(out, text ? text : "", size - 1);
  out[size - 1] = '\0';
}

}  // namespace

// Looks the row up by id alone, because the level is what is being asked for. Level 1 stands in
// for a missing row, a skill without an owner or an owner who is not found.
std::int32_t user_data_t::get_skill_owner_level(std::int32_t skill) {
  const skill_row_t* row = find_skill_row(skill);
  if (!row || row->owner == 0) return 1;
  auto owner = find_player(static_cast<std::uint32_t>(row->owner));
  return owner ? owner->level() : 1;
}

const skill_row_t* user_data_t::skill_for_level(std::int32_t skill, std::int32_t level) {
  if (level == gamedata::kOwnerLevel) level = get_skill_owner_level(skill);
  return find_skill_row_for_level(skill, level);
}

// Answers true at the first row of the chain that passes the test. Only the starting row has to
// carry the value 4 in flags_b; the rows it leads to are not asked for it.
bool user_data_t::chain_has(std::int32_t skill, std::int32_t level,
                            const std::function<bool(const skill_row_t&)>& test) {
  if (level == gamedata::kOwnerLevel) level = get_skill_owner_level(skill);
  const skill_row_t* row = find_skill_row_for_level(skill, level);
  if (!row || !(row->flags_b & 4u)) return false;
  for (int step = 0; row && step < kMaxChain; ++step) {
    if (test(*row)) return true;
    if (row->chain == 0) break;
    // The level never falls along the chain: asked at 1, a row of level 3 makes the next lookup
    // use 3, and a later row of level 2 leaves it at 3.
    level = std::max(level, row->level);
    row = find_skill_row_for_level(row->chain, level);
  }
  return false;
}

gamedata::skill_info_t& user_data_t::GetSkillInfo(gamedata::skill_info_t& out, std::int32_t skill,
                                                  std::int32_t level) {
  out = gamedata::skill_info_t{};
  const skill_row_t* row = skill_for_level(skill, level);
  if (!row) return out;
  out.id = static_cast<std::uint32_t>(row->id);
  out.flags = row->flags_a;
  if (row->area <= kOneTarget) out.flags |= 8u;
  if (row->effect == 203) out.flags |= 16u;
  if (row->effect == 205 || row->effect == 307 || row->effect == 357) out.flags |= 32u;
  copy_text(out.name, sizeof out.name, display_name(*row).c_str());
  const std::int32_t text = skill_text_id(*row);
  copy_text(out.note, sizeof out.note, get_bt_text_line(1, text, 3).c_str());
  out.level = std::max(row->level, 1);
  out.hp_cost = std::trunc(row->hp_cost);
  out.mp_cost = std::trunc(row->mp_cost);
  out.power = std::max(row->power, 0);
  // The effects tested below are the ones that set 16 and 32 in the flags above, so a change to
  // these codes belongs in both places.
  int entry = -1;
  if (row->effect == 203) entry = 2;
  if (row->effect == 205 || row->effect == 307 || row->effect == 357) entry = 4;
  if (entry >= 0) {
    out.parameters[entry] = row->value;
    // The row stores its factor as an offset from 1: 0.2 becomes 1.2 in the record.
    out.factors[entry] = row->factor + 1.0;
  }
  out.rate = 1.0;
  copy_text(out.description, sizeof out.description, get_bt_text_line(1, text, 1).c_str());
  return out;
}

gamedata::skill_info_t& user_data_t::GetPlayerSkillInfo(gamedata::skill_info_t& out, std::uint32_t unit,
                                                        std::int32_t skill) {
  auto member = find_player(unit);
  return GetSkillInfo(out, skill, member ? member->level() : 1);
}

bool user_data_t::IsHealSkill(std::int32_t skill, std::int32_t level) {
  return chain_has(skill, level, [](const skill_row_t& r) { return r.effect >= 300 && r.effect <= 399; });
}

// The value 1 alone in param is not enough here: param 1 fails but passes IsCurePoisonSkill, while
// 3 passes both.
bool user_data_t::IsCureSkill(std::int32_t skill, std::int32_t level) {
  return chain_has(skill, level, [](const skill_row_t& r) { return r.effect == 401 && (r.param & ~1u) != 0; });
}

bool user_data_t::IsCurePoisonSkill(std::int32_t skill, std::int32_t level) {
  return chain_has(skill, level, [](const skill_row_t& r) { return r.effect == 401 && r.param != 0; });
}

// An icon number of 0 counts as none and answers -1, like a missing row.
std::int32_t user_data_t::GetSkillIcon(std::int32_t skill, std::int32_t level) {
  const skill_row_t* row = skill_for_level(skill, level);
  return row && row->icon != 0 ? row->icon : -1;
}

std::int32_t user_data_t::GetMasterSkill(std::vector<std::int32_t>& out, std::uint32_t unit, std::int32_t flags) {
  std::vector<const skill_row_t*> rows;
  const auto f = static_cast<std::uint32_t>(flags);
  if (unit != 0) {
    if (auto member = find_player(unit)) member->collect_skills(rows, f, false, false);
  } else {
    walk_units(true, [&](unit_data_t& u) { u.collect_skills(rows, f, true, false); });
  }
  // Sorting fixes the order of the answer and also brings copies of one row, gathered from several
  // members, side by side, which std::unique needs to remove them.
  std::sort(rows.begin(), rows.end(),
            [](const skill_row_t* a, const skill_row_t* b) { return a->file_position < b->file_position; });
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  out.clear();
  for (const skill_row_t* row : rows) out.push_back(row->id);
  return static_cast<std::int32_t>(out.size());
}

bool user_data_t::ApplySkill(std::uint32_t target, std::uint32_t caster, std::int32_t skill) {
  if (caster == 0 || skill == 0) return false;
  auto from = find_player(caster);
  if (!from) return false;
  const skill_row_t* row = find_skill_row_for_level(skill, from->level());
  if (!row) return false;
  if (row->area > kOneTarget) {
    bool took = false;
    // With |= the effect is tried on each member walked; a short-circuiting || would stop at the
    // first success and leave the rest without it.
    walk_units(true, [&](unit_data_t& u) { took |= u.apply_skill_effect(*from, *row); });
    return took;
  }
  auto to = find_player(target);
  return to && to->apply_skill_effect(*from, *row);
}

bool user_data_t::ConsumeSkill(std::uint32_t caster, std::int32_t skill) {
  auto from = find_player(caster);
  if (!from) return false;
  const skill_row_t* row = find_skill_row_for_level(skill, from->level());
  if (!row) return false;
  // The full costs are subtracted, without the cut made in GetSkillInfo, and nothing here compares
  // them with what the caster has.
  from->set_hp_mp(from->hp() - row->hp_cost, from->mp() - row->mp_cost);
  return true;
}

std::string& user_data_t::GetSkillName(std::string& out, std::int32_t skill, std::int32_t level) {
  const skill_row_t* row = skill_for_level(skill, level);
  out = row ? display_name(*row).c_str() : "";
  return out;
}

std::int32_t user_data_t::can_skill(std::uint32_t unit, std::int32_t skill) {
  if (unit == 0 || skill == 0) return 0;
  auto member = find_player(unit);
  if (!member) return 0;
  const skill_row_t* row = find_skill_row_for_level(skill, member->level());
  if (!row || (row->flags_a & 1u) || !(row->flags_a & 4u)) return 0;
  // A cost equal to what the member has is allowed: 10 MP pays for a cost of 10.
  if (row->hp_cost > member->hp() || row->mp_cost > member->mp()) return 0;
  // 1 calls for a single target and 2 covers the whole party. The bound is kOneTarget plus 1, so
  // the split matches the one in ApplySkill.
  return row->area < 0x11000002 ? 1 : 2;
}

gamedata::item_info_t& user_data_t::GetItemInfo(gamedata::item_info_t& out, std::uint32_t id) {
  out = gamedata::item_info_t{};
  const auto key = static_cast<std::int32_t>(id);
  const equip_head_t* head = find_equip_head(id);
  const item_row_t* item = (id_kind(id) == kKindItem || id_kind(id) == kKindUsableItem) ? find_item_row(key) : nullptr;
  if (!head && !item) return out;
  out.id = id;
  if (item) {
    out.flags = item->flags;
    out.values[0] = item->value1, out.values[1] = item->value2, out.values[2] = item->stock_limit;
    if (id_kind(id) == kKindUsableItem)
      if (const skill_row_t* skill = find_item_skill_row(*item); skill && skill->area <= kOneTarget) out.flags |= 8u;
  } else {
    out.flags = head->flags;
    out.values[0] = head->value1, out.values[1] = head->value2, out.values[2] = head->stock_limit;
    if (id_kind(id) == kKindWeapon) {
      const weapon_row_t* weapon = find_weapon_row(key);
      for (int e = 0; e < 6; ++e) {
        out.element_offense[e] += weapon->element_offense[e];
        out.element_defense[e] += weapon->element_defense[e];
      }
    }
    // The type decides what the bonus array means. Type 1 spreads four numbers over addends and
    // rates 0 and 1; type 2 spreads eight over slots 2 to 5, so bonus[5] lands in stat_rates[3].
    switch (head->bonus_type) {
      case 1:
        out.stat_addends[0] = head->bonus[0], out.stat_addends[1] = head->bonus[1];
        out.stat_rates[0] = head->bonus[2], out.stat_rates[1] = head->bonus[3];
        break;
      case 2:
        for (int i = 0; i < 4; ++i) out.stat_addends[2 + i] = head->bonus[i], out.stat_rates[2 + i] = head->bonus[4 + i];
        break;
      case 3:
        // Replaces the defense copied from a weapon row above and does not add to it.
        for (int e = 0; e < 6; ++e) out.element_defense[e] = head->bonus[e];
        break;
      default: break;
    }
  }
  copy_text(out.name, sizeof out.name, get_bt_name(key).c_str());
  copy_text(out.note, sizeof out.note, get_bt_text_line(1, key, 3).c_str());
  copy_text(out.description, sizeof out.description, get_bt_text_line(1, key, 1).c_str());
  return out;
}

std::int32_t user_data_t::GetItemIcon(std::uint32_t id) { return GetSkillIcon(static_cast<std::int32_t>(id), 1); }

// A lapis names its skill in its own row, whereas a usable item shares its id with the skill;
// other kinds answer 0.
std::int32_t user_data_t::GetItemSkill(std::uint32_t id) {
  const auto key = static_cast<std::int32_t>(id);
  if (id_kind(id) == kKindLapis) {
    const lapis_row_t* row = find_lapis_row(key);
    return row ? row->skill : 0;
  }
  if (id_kind(id) == kKindUsableItem && find_skill_row(key)) return key;
  return 0;
}

bool user_data_t::IsHealItem(std::uint32_t id) { return IsHealSkill(static_cast<std::int32_t>(id), 1); }
bool user_data_t::IsCureItem(std::uint32_t id) { return IsCureSkill(static_cast<std::int32_t>(id), 1); }
bool user_data_t::IsCurePoisonItem(std::uint32_t id) { return IsCurePoisonSkill(static_cast<std::int32_t>(id), 1); }

std::int32_t user_data_t::can_item(std::uint32_t item) {
  const item_row_t* row = find_item_row(static_cast<std::int32_t>(item));
  if (!row || !(row->flags & 1u) || GetItemCount(item, false) < 1) return 0;
  const skill_row_t* skill = find_item_skill_row(*row);
  // Without a skill row there is no target to pick, so the answer is the same 2 as for a
  // whole-party effect.
  if (!skill) return 2;
  if (!(skill->flags_a & 4u)) return 0;
  return skill->area < 0x11000002 ? 1 : 2;
}

bool user_data_t::ApplyItem(std::uint32_t target, std::uint32_t item) {
  const item_row_t* row = find_item_row(static_cast<std::int32_t>(item));
  if (!row || !(row->flags & 1u)) return false;
  const skill_row_t* skill = find_item_skill_row(*row);
  // An item without a skill row counts as applied although no member changes.
  if (!skill) return true;
  if (skill->area > kOneTarget) {
    bool took = false;
    // No caster is given for an item, so each member is passed as its own.
    walk_units(true, [&](unit_data_t& u) { took |= u.apply_skill_effect(u, *skill); });
    return took;
  }
  auto to = find_player(target);
  return to && to->apply_skill_effect(*to, *skill);
}

}  // namespace velmora
