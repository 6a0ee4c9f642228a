// A party member's growth, condition and equipment.
#include "gamedata/unit_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gamedata/bt_tables.h"
#include "gamedata/heal_amount.h"
#include "gamedata/user_data_store.h"

namespace velmora {

namespace {

constexpr std::int32_t kMaxLevel = 99;
// A chain of skills that leads back to itself ends here.
constexpr int kMaxChain = 64;

// A level without a row, or with a total below 1, gives 0, which clamp_exp reads as having no
// total.
std::int32_t exp_total_or_zero(std::int32_t level) {
  const exp_row_t* row = find_exp_row(level);
  return row && row->total >= 1 ? row->total : 0;
}

}  // namespace

// Starts the member with the race's own equipment and full HP and MP, then lets saved data replace
// that. The race row is kept by pointer, so it has to outlive the member.
unit_data_t::unit_data_t(std::shared_ptr<user_data_t> store, const std::shared_ptr<unit_storage_t>& storage,
                         const race_row_t& race)
    : has_user_data_t(std::move(store)), race_(&race), id_(static_cast<std::uint32_t>(race.id)), storage_(storage) {
  auto& items = this->store().items();
  weapon_ = static_cast<std::uint32_t>(race.equip.weapon);
  if (weapon_ != 0) items[static_cast<std::int32_t>(weapon_)].collected = true;
  const weapon_row_t* weapon = id_kind(weapon_) == kKindWeapon ? find_weapon_row(race.equip.weapon) : nullptr;
  // The hole count is held to 0 to 256 before it sizes the list; without a weapon row there are no
  // holes.
  lapis_.assign(weapon ? static_cast<std::size_t>(std::clamp(weapon->holes, 0, 256)) : 0, 0);
  // Only the first eight holes are filled from the race row; further ones stay 0, which means
  // empty.
  for (std::size_t i = 0; i < lapis_.size() && i < 8; ++i) {
    lapis_[i] = static_cast<std::uint32_t>(race.equip.lapis[i]);
    if (lapis_[i] != 0) items[race.equip.lapis[i]].collected = true;
  }
  clamp_exp();
  // The maxima depend on level, weapon and lapis, so they can be worked out only once all three
  // are set.
  const max_hp_mp_t max = max_hp_mp();
  hp_ = max.hp;
  mp_ = max.mp;
  if (storage && !storage->bytes.empty()) {
    binary_value::document_t document;
    binary_value::parse(document, storage->bytes);
    // Empty storage or a document that is not an object leaves the starting values as they are.
    if (document.is_object()) read_saved(document);
  }
}

unit_data_t::~unit_data_t() {
  // The member writes itself back when it goes. The storage is held weakly, so if its owner is
  // already gone nothing is written.
  if (auto storage = storage_.lock()) storage->bytes = saved_bytes();
}

// Counts the weapon and every hole that holds the id. For id 0 it counts the empty holes, plus one
// for a bare weapon slot.
std::int32_t unit_data_t::equip_count(std::uint32_t id) const {
  std::int32_t count = weapon_ == id ? 1 : 0;
  for (std::uint32_t slot : lapis_) count += slot == id ? 1 : 0;
  return count;
}

party_values_t unit_data_t::party() const {
  return {store().GetMoney(), store().GetAlmighty()};
}

max_hp_mp_t unit_data_t::max_hp_mp() const { return compute_max_hp_mp(level_, weapon_, lapis_, *race_); }

unit_status_t unit_data_t::get_status() const {
  return compute_unit_status(*race_, level_, exp_, weapon_, lapis_, hp_, mp_, party());
}

std::map<std::int32_t, float> unit_data_t::collect_bonus_map() const { return compute_bonus_map(weapon_, lapis_); }

// Records how full HP and MP are, so that a change of level or equipment keeps the proportion. It
// must run before the change and apply_ratios after it: 50 of 200 HP is 0.25, and a new maximum of
// 300 gives 75. A value below 1 counts as 0, and a maximum of 0 counts as full.
unit_data_t::ratios_t unit_data_t::take_ratios() const {
  const max_hp_mp_t max = max_hp_mp();
  auto ratio = [](float value, float maximum) -> double {
    if (maximum == 0.0f) return 1.0;
    return value >= 1.0f ? static_cast<double>(value) / maximum : 0.0;
  };
  return {ratio(hp_, max.hp), ratio(mp_, max.mp)};
}

void unit_data_t::apply_ratios(const ratios_t& ratios) {
  const max_hp_mp_t max = max_hp_mp();
  // Exactly 0 stays 0, so a fallen member is not revived by a change of equipment. Any other ratio
  // gives at least 1: 1 of 1000 HP under a new maximum of 500 would be 0.5 and becomes 1.
  hp_ = ratios.hp == 0.0 ? 0.0f : std::max(static_cast<float>(max.hp * ratios.hp), 1.0f);
  mp_ = ratios.mp == 0.0 ? 0.0f : std::max(static_cast<float>(max.mp * ratios.mp), 1.0f);
}

// Shows the status the member would have with another weapon. It really switches the members,
// reads the status and puts everything back, so nothing may return between the switch and the
// restore. Owning the weapon is not required, only being able to equip it; otherwise the current
// status comes back.
unit_status_t unit_data_t::status_with_weapon(std::uint32_t weapon) {
  if (!can_equip(weapon)) return get_status();
  const float hp = hp_, mp = mp_;
  const std::uint32_t old_weapon = weapon_;
  const lapis_list_t old_lapis = lapis_;
  const ratios_t ratios = take_ratios();
  weapon_ = weapon;
  // The stock stays untouched, because the lapis dropped here return with old_lapis.
  fit_lapis(weapon, false);
  apply_ratios(ratios);
  const unit_status_t status = get_status();
  hp_ = hp, mp_ = mp, weapon_ = old_weapon, lapis_ = old_lapis;
  return status;
}

unit_status_t unit_data_t::status_with_lapis(std::uint32_t slot, std::uint32_t id) {
  if (slot >= lapis_.size() || !can_equip(id)) return get_status();
  const float hp = hp_, mp = mp_;
  // One slot is enough to remember, since changing a lapis does not resize the list.
  const std::uint32_t old = lapis_[slot];
  const ratios_t ratios = take_ratios();
  lapis_[slot] = id;
  apply_ratios(ratios);
  const unit_status_t status = get_status();
  hp_ = hp, mp_ = mp, lapis_[slot] = old;
  return status;
}

// Pulls the experience into the range of the current level. If level 5 starts at 100 and level 6
// at 180, a member of level 5 is held to 100 to 179.
void unit_data_t::clamp_exp() {
  const std::int32_t level = std::clamp(level_, 1, kMaxLevel);
  const std::int32_t lo = exp_total_or_zero(level);
  // The last level has no next total: its range is open above, so a member set to it
  // gets at least its total rather than keeping an experience of a lower level.
  const std::int32_t next = exp_total_or_zero(level + 1);
  const std::int32_t hi = next > 0 ? next - 1 : INT32_MAX;
  // When the totals leave no range, as with a table whose totals do not rise, the experience is
  // left alone.
  if (lo < hi) {
    if (exp_ > hi) exp_ = hi;
    if (exp_ < lo) exp_ = lo;
  }
}

std::int32_t unit_data_t::set_level(std::int32_t level) {
  const std::int32_t n = std::clamp(level, 1, kMaxLevel);
  if (n == level_) return 0;
  const std::int32_t old = level_;
  const ratios_t ratios = take_ratios();
  level_ = n;
  apply_ratios(ratios);
  // Follows the level change because the range is read from level_. The return value is the signed
  // number of levels moved.
  clamp_exp();
  return n - old;
}

std::int32_t unit_data_t::add_exp(std::int32_t delta) {
  if (delta == 0) return 0;
  // At the level cap gains are refused, but losses still go through.
  if (delta > 0 && level_ >= get_level_cap()) return 0;
  const exp_row_t* top = find_exp_row(kMaxLevel);
  const std::int64_t ceiling = top ? top->total : INT32_MAX;
  // The sum is formed in 64 bits and held between 0 and the last level's total, so neither a large
  // gain nor a large loss can wrap.
  exp_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(exp_) + delta, 0,
                                                            std::max<std::int64_t>(ceiling, 0)));
  const std::int32_t level = exp_ < 1 ? 1 : std::clamp(level_for_exp(exp_), 1, kMaxLevel);
  if (level == level_) return 0;
  const std::int32_t old = level_;
  const ratios_t ratios = take_ratios();
  level_ = level;
  apply_ratios(ratios);
  return level - old;
}

// Gives the experience for the next level, or 0 at the cap. With 180 needed and 170 held,
// remaining gives 10 and the plain form 180; the difference never goes below 0.
std::int32_t unit_data_t::next_exp(bool remaining) const {
  std::int32_t e = level_ < get_level_cap() ? get_exp_for_level(level_ + 1) : 0;
  if (e != 0 && remaining) e = std::max(e - exp_, 0);
  return e;
}

bool unit_data_t::set_hp(float hp) {
  const float old = hp_;
  // The lower bound is 1, so this setter cannot make a member fall; set_hp_mp can, as it allows 0.
  // The inner max keeps the bounds in order when the maximum is below 1, since clamp needs low not
  // above high.
  hp_ = std::clamp(hp, 1.0f, std::max(max_hp_mp().hp, 1.0f));
  return hp_ != old;
}

bool unit_data_t::set_mp(float mp) {
  const float old = mp_;
  mp_ = std::clamp(mp, 0.0f, max_hp_mp().mp);
  return mp_ != old;
}

bool unit_data_t::set_hp_mp(float hp, float mp) {
  const max_hp_mp_t max = max_hp_mp();
  const float old_hp = hp_, old_mp = mp_;
  hp_ = std::clamp(hp, 0.0f, max.hp);
  mp_ = std::clamp(mp, 0.0f, max.mp);
  return hp_ != old_hp || mp_ != old_mp;
}

void unit_data_t::reset_status(bool also_bad) {
  const max_hp_mp_t max = max_hp_mp();
  hp_ = max.hp;
  mp_ = max.mp;
  if (also_bad) reset_bad();
}

void unit_data_t::administer_poison() {
  poison_rate_ = 0.05f;
  poison_turns_ = 10;
}

void unit_data_t::set_poison(float rate, std::int32_t turns) {
  poison_rate_ = rate;
  poison_turns_ = turns;
}

void unit_data_t::reset_bad() {
  poison_rate_ = 0.0f;
  poison_turns_ = 0;
}

// Takes a share of the maximum HP and returns what was really lost. At rate 0.05 and a maximum of
// 220 the damage is 11; HP 8.6 counts as 8, drops only to 1, and 7 is returned. The damage is at
// least 1, but the HP left is too.
double unit_data_t::set_poison_damage(double rate) {
  const float max_hp = max_hp_mp().hp;
  const float damage = std::nearbyint(static_cast<float>(rate) * max_hp);
  const float h = std::floor(hp_);
  const float next = std::max(h - std::max(damage, 1.0f), 1.0f);
  hp_ = next;
  return static_cast<double>(h - next);
}

bool unit_data_t::can_equip(std::uint32_t id) const { return store().CanEquipItem(id_, id); }

// Makes the lapis list match the holes of the given weapon. With move_stock, each lapis that loses
// its place goes back to the store; without it the list alone changes, as the preview needs. An id
// with no weapon row empties the list.
void unit_data_t::fit_lapis(std::uint32_t weapon, bool move_stock) {
  auto give_back = [&](std::uint32_t id) {
    if (move_stock && id != 0) store().AddItemCount(id, +1);
  };
  const weapon_row_t* row = id_kind(weapon) == kKindWeapon ? find_weapon_row(static_cast<std::int32_t>(weapon)) : nullptr;
  if (!row) {
    for (std::uint32_t id : lapis_) give_back(id);
    lapis_.clear();
    return;
  }
  const std::size_t holes = static_cast<std::size_t>(std::clamp(row->holes, 0, 256));
  // Empty holes go first, from the end, so that no lapis is lost while there is spare room: A, 0,
  // B, 0 cut to two holes becomes A, B with the order kept.
  while (lapis_.size() > holes) {
    auto empty = std::find(lapis_.rbegin(), lapis_.rend(), 0u);
    if (empty == lapis_.rend()) break;
    // A reverse iterator's base points one element further on, so stepping once before base()
    // names the empty hole itself.
    lapis_.erase(std::next(empty).base());
  }
  // Still too long means no empty hole is left, so lapis are taken off the end: A, B, C cut to two
  // holes gives C back.
  while (lapis_.size() > holes) {
    give_back(lapis_.back());
    lapis_.pop_back();
  }
  lapis_.resize(holes, 0);
}

bool unit_data_t::set_weapon(std::uint32_t weapon) {
  if (weapon == weapon_) return true;
  // Refusals all come before the first change. Weapon 0 takes the weapon off and needs neither
  // check.
  if (weapon != 0 && (!can_equip(weapon) || store().GetItemCount(weapon, false) < 1)) return false;
  const ratios_t ratios = take_ratios();
  // The old weapon goes into stock and the new one comes out, so what is worn is not counted in
  // stock.
  if (weapon_ != 0) store().AddItemCount(weapon_, +1);
  weapon_ = weapon;
  if (weapon != 0) store().AddItemCount(weapon, -1);
  fit_lapis(weapon, true);
  apply_ratios(ratios);
  return true;
}

bool unit_data_t::set_lapis(std::uint32_t slot, std::uint32_t id) {
  if (slot >= lapis_.size()) return false;
  // This comes before the stock check, because the lapis already in the slot may be the last one
  // and have a stock of 0.
  if (lapis_[slot] == id) return true;
  if (id != 0 && (!can_equip(id) || store().GetItemCount(id, false) < 1)) return false;
  const ratios_t ratios = take_ratios();
  if (lapis_[slot] != 0) store().AddItemCount(lapis_[slot], +1);
  lapis_[slot] = id;
  if (id != 0) store().AddItemCount(id, -1);
  apply_ratios(ratios);
  return true;
}

// Gathers skill rows by flag: bit 0 takes the member's own skills, bit 1 those of the set lapis,
// and bit 28 lifts the level limit on the own skills. Rows with bit 0 of flags_b are left out of
// both.
void unit_data_t::collect_skills(std::vector<const skill_row_t*>& out, std::uint32_t flags, bool append,
                                 bool sorted) const {
  if (!append) out.clear();
  if (flags & 1u) {
    for (const skill_row_t& row : skill_rows()) {
      if (static_cast<std::uint32_t>(row.owner) != id_ || (row.flags_a & 2u) || (row.flags_b & 1u)) continue;
      if (!(flags & (1u << 28)) && row.level > level_) continue;
      // Neighbouring rows of one id replace each other, so the last one within reach stays. With
      // rows for levels 1, 5 and 10 in that order, a member of level 7 gets the row for level 5.
      if (!out.empty() && out.back()->id == row.id) {
        out.back() = &row;
      } else {
        out.push_back(&row);
      }
    }
  }
  if (flags & 2u) {
    for (std::uint32_t id : lapis_) {
      if (id == 0) continue;
      const lapis_row_t* lapis = id_kind(id) == kKindLapis ? find_lapis_row(static_cast<std::int32_t>(id)) : nullptr;
      if (!lapis || lapis->skill == 0) continue;
      const skill_row_t* row = find_skill_row_for_level(lapis->skill, level_);
      // Bit 1 of flags_a is required here and excluded in the pass above, so a row can enter
      // through one of the two passes only.
      if (row && (row->flags_a & 2u) && !(row->flags_b & 1u)) out.push_back(row);
    }
  }
  if (sorted) {
    std::sort(out.begin(), out.end(),
              [](const skill_row_t* a, const skill_row_t* b) { return a->file_position < b->file_position; });
    // Two lapis may grant the same row. Sorting by file position brings equal pointers together,
    // which unique needs to drop the repeats.
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

void unit_data_t::collect_skill_ids(std::vector<std::int32_t>& out, std::uint32_t flags) const {
  std::vector<const skill_row_t*> rows;
  collect_skills(rows, flags, false, true);
  out.clear();
  for (const skill_row_t* row : rows) out.push_back(row->id);
}

// Applies a skill outside battle to this member, walking from the first row along its chain.
// Strength comes from the caster, while the maxima and the fallen state are the member's own. It
// returns true once a row of a handled kind was met, even if that row restored nothing.
bool unit_data_t::apply_skill_effect(const unit_data_t& caster, const skill_row_t& first) {
  const auto base = compute_combat_base(caster.race(), caster.level());
  const auto bonus = compute_combat_bonus(caster.lapis(), caster.weapon());
  const max_hp_mp_t max = max_hp_mp();
  // Taken once before the chain starts, so a row that revives the member does not open the way for
  // later rows lacking the revive bit.
  const bool fallen = hp_ < 1.0f;
  // Chained rows are looked up at the higher of the first row's level and this member's level.
  const std::int32_t chain_level = std::max(first.level, level_);
  bool took = false;
  const skill_row_t* row = &first;
  for (int step = 0; row && step < kMaxChain; ++step) {
    switch (row->effect) {
      case 300: case 301: case 307: case 350: case 357: case 359: case 360: {
        // Outside battle there are no conditions, dear bonus or variation; kind 301 restores
        // a share of the member's own maximum HP.
        const float max_hp = max.hp;
        struct {
          std::int32_t amount = 0, gauge = -1;
        } heal;
        // The previous amount is passed as 0 for each row, so kind 360 comes down to the row's
        // value alone.
        heal.amount = battle::compute_heal_amount(*row, heal.gauge, {base.data(), bonus.data(), nullptr},
                                                  row->hp_cost, row->mp_cost, &max_hp, 0.0f, 0, 0.0f);
        // A fallen member recovers only through rows with bit 1 of flags_b; for others the amount
        // becomes 0 and both gauges keep their values within range.
        if (fallen && !(row->flags_b & 2u)) heal.amount = 0;
        float hp = hp_, mp = mp_;
        // The gauge picks which value grows, and the sum stops at the maximum: 180 HP plus 50 with
        // a maximum of 200 gives 200.
        if (heal.gauge == 0) hp = std::min(std::max(hp, 0.0f) + static_cast<float>(heal.amount), max.hp);
        if (heal.gauge == 1) mp = std::min(std::max(mp, 0.0f) + static_cast<float>(heal.amount), max.mp);
        set_hp_mp(hp, mp);
        took = true;
        break;
      }
      case 401:
        if (row->param != 0) reset_bad();
        took = true;
        break;
      default: break;
    }
    if (row->chain == 0) break;
    // A chained id without a row gives null, which ends the loop just as a chain of 0 does.
    row = find_skill_row_for_level(row->chain, chain_level);
  }
  return took;
}

}  // namespace velmora
