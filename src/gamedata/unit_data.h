// One party member while somebody uses it: its level, experience, HP and MP, poison,
// weapon and lapis slots. Its derived figures come from unit_status.h; the store
// (user_data_t) keeps its saved form in a storage between uses, and the member writes its
// state back there when the last holder lets go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/value/binary_value_document.h"
#include "core/value/binary_value_parse.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/unit_status.h"
#include "script/lua_userdata.h"

namespace velmora {

class unit_data_t;
class user_data_t;

namespace detail {

// The store's record of a member: its saved form and the live object, if any.
template <class T>
struct strage_t {
  std::vector<std::uint8_t> bytes;
  std::weak_ptr<T> live;
};

}  // namespace detail

using unit_storage_t = detail::strage_t<unit_data_t>;

// Keeps the store alive as long as any of its members.
class has_user_data_t {
 public:
  explicit has_user_data_t(std::shared_ptr<user_data_t> store) : store_(std::move(store)) {}
  user_data_t& store() const { return *store_; }

 private:
  std::shared_ptr<user_data_t> store_;
};

// Scripts handle a member as an object with 36 methods (unit_data_lua.cpp).
class unit_data_t : public lua::full_userdata_t, public has_user_data_t {
 public:
  // A fresh member of the race (default equipment, level 1, full HP and MP), with the
  // storage's saved form read over it when there is one.
  unit_data_t(std::shared_ptr<user_data_t> store, const std::shared_ptr<unit_storage_t>& storage,
              const race_row_t& race);
  ~unit_data_t() override;
  void register_methods(lua_State* state, const lua::stack_index_t& methods, const lua::stack_index_t& metatable,
                        int methods_index) override;
  unit_data_t(const unit_data_t&) = delete;
  unit_data_t& operator=(const unit_data_t&) = delete;

  const race_row_t& race() const { return *race_; }
  std::uint32_t id() const { return id_; }
  bool exist() const { return exist_; }
  void set_exist(bool exist) { exist_ = exist; }
  std::int32_t level() const { return level_; }
  std::int32_t exp() const { return exp_; }
  float hp() const { return hp_; }
  float mp() const { return mp_; }
  float poison_rate() const { return poison_rate_; }
  std::int32_t poison_turns() const { return poison_turns_; }
  bool is_poison() const { return poison_turns_ != 0; }
  std::uint32_t weapon() const { return weapon_; }
  const lapis_list_t& lapis() const { return lapis_; }
  std::uint32_t lapis_at(std::uint32_t slot) const { return slot < lapis_.size() ? lapis_[slot] : 0; }
  std::int32_t equip_count(std::uint32_t id) const;

  // Figures (unit_status.h).
  max_hp_mp_t max_hp_mp() const;
  unit_status_t get_status() const;
  unit_status_t status_with_weapon(std::uint32_t weapon);
  unit_status_t status_with_lapis(std::uint32_t slot, std::uint32_t id);
  std::map<std::int32_t, float> collect_bonus_map() const;

  // Growth.
  void clamp_exp();
  std::int32_t set_level(std::int32_t level);
  std::int32_t add_exp(std::int32_t delta);
  std::int32_t next_exp(bool remaining) const;

  // HP, MP and condition.
  bool set_hp(float hp);
  bool set_mp(float mp);
  bool set_hp_mp(float hp, float mp);
  void reset_status(bool also_bad);
  void administer_poison();
  // The poison a battle hands back: its rate and remaining turns as they stand.
  void set_poison(float rate, std::int32_t turns);
  void reset_bad();
  double set_poison_damage(double rate);

  // Equipment: pieces move between the member and the party's stock.
  bool can_equip(std::uint32_t id) const;
  bool set_weapon(std::uint32_t weapon);
  bool set_lapis(std::uint32_t slot, std::uint32_t id);

  // Skills: flag bit 0 own skills, bit 1 lapis skills, bit 28 own skills of every rank.
  void collect_skills(std::vector<const skill_row_t*>& out, std::uint32_t flags, bool append, bool sorted) const;
  void collect_skill_ids(std::vector<std::int32_t>& out, std::uint32_t flags) const;
  bool apply_skill_effect(const unit_data_t& caster, const skill_row_t& row);

  // The saved form: a binary value object ("exist", "lv", "exp", "hp", "mp", "weapon",
  // "poison"/"remain" while poisoned, "lapis").
  void write_saved(binary_value::writer_t& writer) const;
  void read_saved(const binary_value::document_t& object);
  std::vector<std::uint8_t> saved_bytes() const;

 private:
  struct ratios_t {
    double hp, mp;
  };
  ratios_t take_ratios() const;
  void apply_ratios(const ratios_t& ratios);
  void fit_lapis(std::uint32_t weapon, bool move_stock);
  party_values_t party() const;

  const race_row_t* race_;
  std::uint32_t id_;
  bool exist_ = false;
  std::int32_t level_ = 1;
  std::int32_t exp_ = 0;
  float hp_ = 0.0f;
  float mp_ = 0.0f;
  float poison_rate_ = 0.0f;
  std::int32_t poison_turns_ = 0;
  std::uint32_t weapon_ = 0;
  lapis_list_t lapis_;
  std::weak_ptr<unit_storage_t> storage_;
};

}  // namespace velmora
