// The party's stock and equipment: counts within the free limit, listings in table order,
// and the members' weapons and lapis.
#include <algorithm>

#include "gamedata/bt_tables.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

// SetItemCount clamps to this value as well, so even an id without a limit of its own stops at
// 99999999.
constexpr std::int32_t kNoLimit = 99999999;

// Gives the row's position in its table file, or -1 for another kind of id or an id without a row.
// GetItems relies on the negative value to put such ids at the end.
std::int32_t file_position_of(std::uint32_t id) {
  const auto key = static_cast<std::int32_t>(id);
  switch (id_kind(id)) {
    case kKindWeapon: if (auto r = find_weapon_row(key)) return r->file_position; break;
    case kKindLapis: if (auto r = find_lapis_row(key)) return r->file_position; break;
    case kKindItem: case kKindUsableItem: if (auto r = find_item_row(key)) return r->file_position; break;
    default: break;
  }
  return -1;
}

}  // namespace

// For weapons and lapis the result is the room left for unequipped copies: a stock limit of 10
// with 3 worn by existing members gives 7. It drops below 0 when more are worn than the limit
// allows, so callers must accept a negative value.
std::int32_t user_data_t::get_item_max_count(std::uint32_t id) {
  if (id == 0) return 0;
  if (id < 0x01000000u || id > 0x05FFFFFFu || id_kind(id) == 0x02) return kNoLimit;
  const auto key = static_cast<std::int32_t>(id);
  if (id_kind(id) == kKindWeapon || id_kind(id) == kKindLapis) {
    const equip_head_t* head = find_equip_head(id);
    return (head ? head->stock_limit : kNoLimit) - GetEquipCount(0, id);
  }
  const item_row_t* row = find_item_row(key);
  return row ? row->stock_limit : kNoLimit;
}

bool user_data_t::IsItemCollect(std::uint32_t id) {
  auto it = items_.find(static_cast<std::int32_t>(id));
  return it != items_.end() && it->second.collected;
}

// Looks the id up without inserting, so asking about an unknown item leaves no entry behind. The
// equipped copies added here are those of existing members only.
std::int32_t user_data_t::GetItemCount(std::uint32_t id, bool with_equipped) {
  auto it = items_.find(static_cast<std::int32_t>(id));
  std::int32_t count = it == items_.end() ? 0 : it->second.count;
  if (with_equipped && (id_kind(id) == kKindWeapon || id_kind(id) == kKindLapis)) count += GetEquipCount(0, id);
  return count;
}

// Returns the change really made, not the new count: with 95 in stock and a limit of 99, asking
// for 105 stores 99 and returns 4. The collected flag is raised here and stays set when the count
// goes back to 0.
std::int32_t user_data_t::SetItemCount(std::uint32_t id, std::int32_t count) {
  if (id == 0) return 0;
  const std::int32_t limit = get_item_max_count(id);
  stock_entry_t& entry = items_[static_cast<std::int32_t>(id)];
  const std::int32_t old = entry.count;
  // The limit is applied before the floor of 0, so a negative limit ends as 0. std::clamp would be
  // undefined with an upper bound below the lower one.
  entry.count = std::max(0, std::min(count, limit));
  if (entry.count > 0) entry.collected = true;
  return entry.count - old;
}

// The sum is made in 64 bits so that it cannot wrap before SetItemCount applies the limits. With 3
// in stock, a delta of -5 asks for -2, stores 0 and returns -3.
std::int32_t user_data_t::AddItemCount(std::uint32_t id, std::int32_t delta) {
  if (id == 0 || delta == 0) return 0;
  const std::int64_t wanted = static_cast<std::int64_t>(GetItemCount(id, false)) + delta;
  return SetItemCount(id, static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, INT32_MIN, INT32_MAX)));
}

// Uses the same limit as SetItemCount. With a limit of 10, 3 worn and 6 in stock, one more fits in
// the 7 allowed and two more overflow. Id 0 has no room at all.
bool user_data_t::IsItemOverflow(std::uint32_t id, std::int32_t delta) {
  if (id == 0) return delta > 0;
  return get_item_max_count(id) < static_cast<std::int64_t>(GetItemCount(id, false)) + delta;
}

// Flag 1 selects weapons, 4 lapis, 8 items and 16 usable items; 0x100 drops entries with nothing
// left, and bit 28 lists the tables instead of the stock. The result holds weapons, then lapis,
// then both item kinds mixed, each group by file position.
std::int32_t user_data_t::GetItems(std::vector<std::uint32_t>& out, std::int32_t flags) {
  out.clear();
  const auto f = static_cast<std::uint32_t>(flags);
  auto selected = [&](std::uint32_t id) {
    switch (id_kind(id)) {
      case kKindWeapon: return (f & 1u) != 0;
      case kKindLapis: return (f & 4u) != 0;
      case kKindItem: return (f & 8u) != 0;
      case kKindUsableItem: return (f & 16u) != 0;
      default: return false;
    }
  };
  std::vector<std::pair<std::int32_t, std::uint32_t>> groups[3];
  std::vector<std::uint32_t> without_row;
  auto add = [&](std::uint32_t id) {
    const std::int32_t position = file_position_of(id);
    if (position < 0) return without_row.push_back(id);
    const int group = id_kind(id) == kKindWeapon ? 0 : id_kind(id) == kKindLapis ? 1 : 2;
    groups[group].emplace_back(position, id);
  };
  // This branch never looks at items_, so ids the party has not met are listed too and flag 0x100
  // has no effect.
  if (f & (1u << 28)) {
    if (f & 1u)
      for (const weapon_row_t& row : weapon_rows())
        if (selected(static_cast<std::uint32_t>(row.head.id))) add(static_cast<std::uint32_t>(row.head.id));
    if (f & 4u)
      for (const lapis_row_t& row : lapis_rows())
        if (selected(static_cast<std::uint32_t>(row.head.id))) add(static_cast<std::uint32_t>(row.head.id));
    // 24 is 8 and 16 together, because both item kinds share one table; selected() then keeps only
    // the kinds asked for.
    if (f & 24u)
      for (const item_row_t& row : item_rows())
        if (selected(static_cast<std::uint32_t>(row.id))) add(static_cast<std::uint32_t>(row.id));
  } else {
    for (const auto& [key, entry] : items_) {
      const auto id = static_cast<std::uint32_t>(key);
      // An entry can exist with a count of 0 and never have been collected, since SetItemCount
      // creates it even when nothing is stored. Those are skipped.
      if (id == 0 || !(entry.count > 0 || entry.collected) || !selected(id)) continue;
      // A weapon or lapis with none in stock still counts as owned while an existing member wears
      // it.
      if ((f & 0x100u) && entry.count < 1) {
        const bool equippable = id_kind(id) == kKindWeapon || id_kind(id) == kKindLapis;
        if (!equippable || GetEquipCount(0, id) == 0) continue;
      }
      add(id);
    }
  }
  for (auto& group : groups) {
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, id] : group) out.push_back(id);
  }
  out.insert(out.end(), without_row.begin(), without_row.end());
  return static_cast<std::int32_t>(out.size());
}

// 0x110 is the usable-item flag 16 plus 0x100, so only items with at least one in stock come back.
// Ids without a table row are dropped, which can make the result shorter than the id list.
std::int32_t user_data_t::get_usable_items(std::vector<const item_row_t*>& out) {
  std::vector<std::uint32_t> ids;
  GetItems(ids, 0x110);
  out.clear();
  for (std::uint32_t id : ids)
    if (const item_row_t* row = find_item_row(static_cast<std::int32_t>(id))) out.push_back(row);
  return static_cast<std::int32_t>(out.size());
}

// Id 0 stands for an empty place and suits every unit. A weapon needs flag bit 2 and an owner that
// is 0 (free for all) or this unit; a lapis needs only the flag bit. Stock is not checked here.
bool user_data_t::CanEquipItem(std::uint32_t unit, std::uint32_t id) {
  if (id == 0) return true;
  const auto key = static_cast<std::int32_t>(id);
  if (id_kind(id) == kKindWeapon) {
    const weapon_row_t* row = find_weapon_row(key);
    return row && (row->head.flags & 2u) && (row->owner == 0 || static_cast<std::uint32_t>(row->owner) == unit);
  }
  if (id_kind(id) == kKindLapis) {
    const lapis_row_t* row = find_lapis_row(key);
    return row && (row->head.flags & 2u);
  }
  return false;
}

// A result of 0 can mean a weapon without an owner, an id of another kind or a missing row, so it
// does not prove that the weapon exists.
std::uint32_t user_data_t::GetWeaponOwner(std::uint32_t weapon) {
  const weapon_row_t* row = id_kind(weapon) == kKindWeapon ? find_weapon_row(static_cast<std::int32_t>(weapon)) : nullptr;
  return row ? static_cast<std::uint32_t>(row->owner) : 0;
}

std::int32_t user_data_t::GetLapisHoleCount(std::uint32_t weapon) {
  const weapon_row_t* row = id_kind(weapon) == kKindWeapon ? find_weapon_row(static_cast<std::int32_t>(weapon)) : nullptr;
  return row ? row->holes : 0;
}

// Unit 0 totals the existing members. A named unit is counted even when its exist flag is off, so
// the sum over named units can be larger than the total for 0.
std::int32_t user_data_t::GetEquipCount(std::uint32_t unit, std::uint32_t id) {
  if (unit != 0) {
    auto member = find_player(unit);
    return member ? member->equip_count(id) : 0;
  }
  std::int32_t count = 0;
  walk_units(true, [&](unit_data_t& u) { count += u.equip_count(id); });
  return count;
}

bool user_data_t::HasWeapon(std::uint32_t unit) { return GetWeapon(unit) != 0; }
bool user_data_t::HasLapis(std::uint32_t unit, std::uint32_t slot) { return GetLapis(unit, slot) != 0; }

// A party race without a record answers with the weapon of its race row. Reading never creates a
// record, while SetWeapon and SetLapis do.
std::uint32_t user_data_t::GetWeapon(std::uint32_t unit) {
  if (auto member = find_player(unit)) return member->weapon();
  const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit));
  return race ? static_cast<std::uint32_t>(race->equip.weapon) : 0;
}

std::uint32_t user_data_t::GetLapis(std::uint32_t unit, std::uint32_t slot) {
  if (auto member = find_player(unit)) return member->lapis_at(slot);
  const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(unit));
  // The slot test guards the race row's array; for a recorded member the slot goes to lapis_at
  // instead.
  return race && slot < 8 ? static_cast<std::uint32_t>(race->equip.lapis[slot]) : 0;
}

bool user_data_t::SetWeapon(std::uint32_t unit, std::uint32_t weapon) {
  auto member = find_or_create_player(unit);
  return member && member->set_weapon(weapon);
}

bool user_data_t::SetLapis(std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis) {
  auto member = find_or_create_player(unit);
  return member && member->set_lapis(slot, lapis);
}

}  // namespace velmora
