// The store's sections: "unit", "item", "record" and "general", written into the pending
// payload and the save blob and read back from them.
#include <algorithm>
#include <iterator>

#include "core/value/binary_value_convert.h"
#include "gamedata/bt_tables.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

using binary_value::document_t;
using binary_value::to_int_or;

// Turns the party store into four named arrays and back. Reading relies on the positions that
// writing used, so an element can be added at the end of a section but not moved. A section that
// is absent leaves its part of the store as it was, and stock, money, quest and almighty values
// are forced into range. Units and hunt counts are merged into what the store has, whereas an item
// section replaces the whole stock.
const binary_value::array_t* array_member(const document_t& root, const char* key) {
  const document_t* member = root.find(key);
  return member ? member->as_array() : nullptr;
}

const document_t* element(const binary_value::array_t& array, std::size_t i) {
  return i < array.size() ? &array[i] : nullptr;
}

// A stock count held to what the stock can hold of that id.
std::int32_t stock_count(std::int32_t id, std::int32_t count) {
  // Stands when the id is of none of the four kinds below or has no row.
  std::int32_t limit = 99999999;
  const auto key = static_cast<std::uint32_t>(id);
  if (id_kind(key) == kKindWeapon || id_kind(key) == kKindLapis) {
    if (const equip_head_t* head = find_equip_head(key)) limit = head->stock_limit;
  } else if (id_kind(key) == kKindItem || id_kind(key) == kKindUsableItem) {
    if (const item_row_t* row = find_item_row(id)) limit = row->stock_limit;
  }
  // Raising the limit to at least 0 keeps the bounds in order, which std::clamp requires. With a
  // limit of 99, a count of 120 becomes 99 and -3 becomes 0.
  return std::clamp(count, 0, std::max(limit, 0));
}

}  // namespace

// Nested writers sit in their own blocks, so each is destroyed before the next value is written to
// the same parent.
void user_data_t::write_sections(binary_value::writer_t& w) {
  {
    binary_value::writer_t units = w.begin_member_array("unit");
    for (const auto& [id, storage] : units_) {
      units.write_int(id);
      // While a member object is alive, its own state is what gets saved; the stored bytes serve
      // only when there is none.
      if (auto live = storage->live.lock()) {
        const std::vector<std::uint8_t> bytes = live->saved_bytes();
        units.write_binary(bytes.data(), bytes.size());
      } else {
        units.write_binary(storage->bytes.data(), storage->bytes.size());
      }
    }
  }
  {
    binary_value::writer_t item = w.begin_member_array("item");
    {
      binary_value::writer_t counts = item.begin_array();
      for (const auto& [id, entry] : items_)
        if (entry.count != 0) counts.write_int(id), counts.write_int(entry.count);
    }
    binary_value::writer_t collected = item.begin_array();
    // An id with a positive count is left out, since reading that count marks it collected. Item 7
    // with count 3 and a collected item 9 with count 0 give [7, 3] and [9].
    for (const auto& [id, entry] : items_)
      if (entry.count <= 0 && entry.collected) collected.write_int(id);
  }
  {
    binary_value::writer_t record = w.begin_member_array("record");
    {
      binary_value::writer_t hunt = record.begin_array();
      for (const auto& [race, count] : records_.hunt) hunt.write_int(race), hunt.write_int(count);
    }
    const battle_records_t& r = records_;
    // read_sections fills its values array in this same order, so change both together. The hunt
    // list takes position 0, these eleven take 1 to 11 and the level cap takes 12.
    for (std::int32_t v : {r.battle, r.win, r.lose, r.escape, r.max_hit, r.max_damage, r.max_total_damage,
                           r.max_enemy_rows, r.max_kill, r.max_shinai_power, r.shinai})
      record.write_int(v);
    // The level cap travels with the records, so a loaded game keeps the cap it had.
    record.write_int(get_level_cap());
  }
  binary_value::writer_t general = w.begin_member_array("general");
  general.write_int(money_);
  general.write_int(quest_);
  general.write_bool(almighty_ != 0);
  // The flag written before this tells only zero from nonzero; the exact number lets a 2 come back
  // as 2 and not as 1.
  general.write_int(almighty_);
}

void user_data_t::read_sections(const document_t& root) {
  if (const binary_value::array_t* units = array_member(root, "unit")) {
    for (std::size_t i = 0; i + 1 < units->size(); i += 2) {
      const std::int32_t id = to_int_or(&(*units)[i], 0);
      const binary_value::byte_range_t bytes = binary_value::binary_range((*units)[i + 1]);
      // A member already in the store wins over the payload, as does the first of two equal ids;
      // ids without a party race row are dropped.
      if (units_.count(id) || !find_party_race_row(id)) continue;
      auto storage = std::make_shared<unit_storage_t>();
      if (bytes.valid) storage->bytes.assign(bytes.begin, bytes.end);
      units_[id] = storage;
    }
  }
  if (const binary_value::array_t* item = array_member(root, "item")) {
    items_.clear();
    if (const document_t* first = element(*item, 0); first && first->as_array()) {
      const binary_value::array_t& counts = *first->as_array();
      for (std::size_t i = 0; i < counts.size(); i += 2) {
        const std::int32_t id = to_int_or(&counts[i], 0);
        const std::int32_t count = to_int_or(element(counts, i + 1), 1);
        // For a repeated id, emplace keeps the first entry. collected is judged from the raw
        // count, so a count of 5 held to a limit of 0 still marks the item as collected.
        if (id != 0) items_.emplace(id, stock_entry_t{stock_count(id, count), count > 0});
      }
    }
    if (const document_t* second = element(*item, 1); second && second->as_array())
      for (const document_t& id : *second->as_array()) items_[to_int_or(&id, 0)].collected = true;
  }
  if (const binary_value::array_t* record = array_member(root, "record")) {
    if (const document_t* first = element(*record, 0); first && first->as_array()) {
      const binary_value::array_t& hunt = *first->as_array();
      for (std::size_t i = 0; i < hunt.size(); i += 2) {
        const std::int32_t race = to_int_or(&hunt[i], 0);
        if (race != 0) records_.hunt.emplace(race, to_int_or(element(hunt, i + 1), 0));
      }
    }
    battle_records_t& r = records_;
    std::int32_t* values[] = {&r.battle,           &r.win,            &r.lose,     &r.escape,
                              &r.max_hit,          &r.max_damage,     &r.max_total_damage,
                              &r.max_enemy_rows,   &r.max_kill,       &r.max_shinai_power, &r.shinai};
    // Position 0 is the hunt list, hence i + 1. A counter missing from a short array becomes 0,
    // while a missing level cap leaves the present one in place.
    for (std::size_t i = 0; i < std::size(values); ++i) *values[i] = to_int_or(element(*record, i + 1), 0);
    if (const document_t* cap = element(*record, 12)) set_level_cap(to_int_or(cap, get_level_cap()));
  }
  if (const binary_value::array_t* general = array_member(root, "general")) {
    // The present value is the fallback, so a short array leaves money and quest unchanged unless
    // they are out of range.
    money_ = std::clamp(to_int_or(element(*general, 0), money_), 0, GetMaxMoney());
    quest_ = std::max(to_int_or(element(*general, 1), quest_), 0);
    if (const document_t* flag = element(*general, 2)) almighty_ = binary_value::to_bool_or(flag, almighty_ != 0) ? 1 : 0;
    if (const document_t* exact = element(*general, 3)) almighty_ = std::clamp(to_int_or(exact, almighty_), 0, 2);
  }
}

}  // namespace velmora
