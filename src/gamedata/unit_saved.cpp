// A party member's saved form: a binary value object that its storage keeps between uses
// and the save blob carries.
#include <algorithm>
#include <cmath>

#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "gamedata/bt_tables.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

// More slots than any weapon has holes would only come from a damaged save.
constexpr std::size_t kMaxSlots = 256;

}  // namespace

// Each value follows its key, and read_saved finds it by that key. A key changed on one side only
// would make the member silently keep its starting value on loading.
void unit_data_t::write_saved(binary_value::writer_t& w) const {
  w.write_string("exist");
  w.write_bool(exist_);
  w.write_string("lv");
  w.write_int(level_);
  w.write_string("exp");
  w.write_int(exp_);
  w.write_string("hp");
  w.write_float(hp_);
  w.write_string("mp");
  w.write_float(mp_);
  w.write_string("weapon");
  w.write_int(static_cast<std::int32_t>(weapon_));
  // A healthy member leaves both keys out, and read_saved then keeps the values the member already
  // has, which are zero on a fresh one.
  if (poison_turns_ != 0) {
    w.write_string("poison");
    w.write_float(poison_rate_);
    w.write_string("remain");
    w.write_uint(static_cast<std::uint32_t>(poison_turns_));
  }
  // The position in the array is the slot number, so empty slots are written as 0 to keep later
  // lapis in place.
  binary_value::writer_t slots = w.begin_member_array("lapis");
  for (std::uint32_t id : lapis_) slots.write_int(static_cast<std::int32_t>(id));
}

std::vector<std::uint8_t> unit_data_t::saved_bytes() const {
  binary_value::writer_t w;
  write_saved(w);
  return w.finish();
}

// A missing key keeps the member's present value. The order matters: the weapon fixes the number
// of slots, and level, weapon and lapis must all be settled before HP and MP can be held to their
// maximum.
void unit_data_t::read_saved(const binary_value::document_t& o) {
  using binary_value::float_or;
  using binary_value::to_bool_or;
  using binary_value::to_int_or;
  exist_ = to_bool_or(o.find("exist"), exist_);
  level_ = to_int_or(o.find("lv"), level_);
  exp_ = to_int_or(o.find("exp"), exp_);
  const float hp = float_or(o.find("hp"), hp_);
  const float mp = float_or(o.find("mp"), mp_);
  // The clamp at the end would not catch a NaN, so values that are not finite are refused here.
  if (std::isfinite(hp)) hp_ = hp;
  if (std::isfinite(mp)) mp_ = mp;
  weapon_ = static_cast<std::uint32_t>(to_int_or(o.find("weapon"), static_cast<std::int32_t>(weapon_)));
  if (const float rate = float_or(o.find("poison"), poison_rate_); std::isfinite(rate)) poison_rate_ = rate;
  poison_turns_ = to_int_or(o.find("remain"), poison_turns_);
  auto& items = store().items();
  if (weapon_ != 0) items[static_cast<std::int32_t>(weapon_)].collected = true;
  const weapon_row_t* row = id_kind(weapon_) == kKindWeapon ? find_weapon_row(static_cast<std::int32_t>(weapon_)) : nullptr;
  // All slots start empty. A member without a known weapon gets none, and a negative hole count is
  // taken as 0.
  lapis_.assign(row ? std::min<std::size_t>(static_cast<std::size_t>(std::max(row->holes, 0)), kMaxSlots) : 0, 0);
  if (const binary_value::document_t* saved = o.find("lapis"); saved && saved->as_array()) {
    // Lapis in slots the weapon does not have go back to the stock.
    for (std::size_t i = 0; i < saved->size(); ++i) {
      const auto id = static_cast<std::uint32_t>(to_int_or(saved->at(i), 0));
      if (id == 0) continue;
      stock_entry_t& entry = items[static_cast<std::int32_t>(id)];
      entry.collected = true;
      // With two holes, a saved list of A, 0, B puts A in slot 0 and returns B to the stock, whose
      // count stops at 99999999.
      if (i < lapis_.size()) lapis_[i] = id;
      else entry.count = std::min(entry.count, 99999998) + 1;
    }
  }
  level_ = std::clamp(level_, 1, 99);
  clamp_exp();
  // A saved HP of 500 under a maximum of 320.49 becomes 320.49. Without a party race row there is
  // no maximum to compute, and the values stay as read.
  if (const race_row_t* race = find_party_race_row(static_cast<std::int32_t>(id_))) {
    const max_hp_mp_t top = compute_max_hp_mp(level_, weapon_, lapis_, *race);
    hp_ = std::clamp(hp_, 0.0f, top.hp);
    mp_ = std::clamp(mp_, 0.0f, top.mp);
  }
}

}  // namespace velmora
