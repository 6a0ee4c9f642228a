// The party record store: the one implementation of gamedata::CUserData. At most one
// store is live; it is made on first demand and, when its last holder lets go, its
// sections go into a pending payload that the next store reads, so the party survives.
// It holds the common static information, so the game-data tables stay loaded meanwhile.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "gamedata/static_info.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data.h"
#include "script/lua_userdata.h"

namespace velmora {

struct stock_entry_t {
  std::int32_t count = 0;
  bool collected = false;
};

// The battle records; "most enemy rows" is the largest number of enemy rows met, which
// the battle set-up raises and the area drawer reads (3 in a fresh store).
struct battle_records_t {
  std::map<std::int32_t, std::int32_t> hunt;
  std::int32_t battle = 0, win = 0, lose = 0, escape = 0, shinai = 0;
  std::int32_t max_hit = 0, max_kill = 0, max_damage = 0, max_total_damage = 0, max_shinai_power = 0;
  std::int32_t max_enemy_rows = 3;
};

// The user-data lock: the holder, the pending payload, making and ending stores and units.
std::recursive_mutex& user_data_lock();

// The level cap: 99 at start and after every reset.
std::int32_t get_level_cap();
void set_level_cap(std::int32_t level);  // clamped to 1..99

// Scripts handle the store as an object with 44 methods (user_data_lua.cpp).
class user_data_t : public lua::full_userdata_t,
                    public gamedata::CUserData,
                    private static_info_preloader_t<common_static_info_t> {
 public:
  user_data_t();
  ~user_data_t() override;

  void register_methods(lua_State* state, const lua::stack_index_t& methods, const lua::stack_index_t& metatable,
                        int methods_index) override;
  std::shared_ptr<user_data_t> shared_self() {
    return std::static_pointer_cast<user_data_t>(full_userdata_t::shared_from_this());
  }

  std::map<std::int32_t, stock_entry_t>& items() { return items_; }
  battle_records_t& records() { return records_; }
  const std::map<std::int32_t, std::shared_ptr<unit_storage_t>>& units() const { return units_; }

  std::shared_ptr<unit_data_t> find_player(std::uint32_t unit);
  std::shared_ptr<unit_data_t> find_or_create_player(std::uint32_t unit);
  // The recorded units (only the existing ones when asked) in ascending id.
  std::vector<std::shared_ptr<unit_data_t>> recorded_units(bool existing_only);
  // Stores the units into the table on top of the Lua stack under the keys 1, 2, ...
  void push_units(lua_State* state, bool existing_only);
  void for_each_existing_unit(const std::function<void(unit_data_t&)>& f);
  // Experience and money rates of field-bonus equipment of the existing units, added to the pair.
  void sum_party_equip_bonus(std::pair<double, double>& rates);
  std::int32_t get_item_max_count(std::uint32_t id);
  std::int32_t get_usable_items(std::vector<const item_row_t*>& out);
  std::int32_t get_skill_owner_level(std::int32_t skill);
  std::int32_t can_skill(std::uint32_t unit, std::int32_t skill);
  std::int32_t can_item(std::uint32_t item);
  // Resets money, quest, almighty and records (reset_user_data).
  void reset_values();
  void detach() { loaded_ = false; }

  // The sections of the save blob and of the pending payload.
  void write_sections(binary_value::writer_t& writer);
  void read_sections(const binary_value::document_t& root);

  // gamedata::CUserData
  std::int32_t CheckPlayerIndex(std::uint32_t index) override;
  std::string IdToName(std::int32_t id) override;
  std::string IdToComment(std::int32_t id) override;
  std::int32_t GetQuest() override { return quest_; }
  void SetQuest(std::int32_t quest) override { quest_ = quest; }
  double GetEncountRatio() override;
  std::int32_t GetMaxMoney() override;
  std::int32_t GetMoney() override { return money_; }
  std::int32_t SetMoney(std::int32_t amount) override;
  std::int32_t AddMoney(std::int32_t delta) override;
  bool IsMoneyOverflow(std::int32_t delta) override;
  std::int32_t GetAlmighty() override { return almighty_; }
  void reset_almighty() { almighty_ = 0; }
  std::int32_t SetAlmighty() override;
  bool IsExistPlayer(std::uint32_t unit) override;
  bool SetExistPlayer(std::uint32_t unit, bool exist) override;
  std::int32_t GetPlayerNum() override;
  std::uint32_t GetPlayerID(std::int32_t index) override;
  std::int32_t GetNextExp(std::uint32_t unit, bool remaining) override;
  unit_status_t& GetStatus(unit_status_t& out, std::uint32_t unit) override;
  unit_status_t& GetStatusWithLapis(unit_status_t& out, std::uint32_t unit, std::uint32_t slot,
                                    std::uint32_t lapis) override;
  unit_status_t& GetStatusWithWeapon(unit_status_t& out, std::uint32_t unit, std::uint32_t weapon) override;
  bool IsPoison(std::uint32_t unit) override;
  double SetPoisonDamage(std::uint32_t unit, double rate) override;
  void ResetBad(std::uint32_t unit) override;
  void ResetStatus(std::uint32_t unit, bool also_bad) override;
  std::int32_t GetMaxLevel() override { return 99; }
  std::int32_t GetLevelCap() override { return get_level_cap(); }
  gamedata::skill_info_t& GetPlayerSkillInfo(gamedata::skill_info_t& out, std::uint32_t unit,
                                             std::int32_t skill) override;
  gamedata::skill_info_t& GetSkillInfo(gamedata::skill_info_t& out, std::int32_t skill, std::int32_t level) override;
  bool IsHealSkill(std::int32_t skill, std::int32_t level) override;
  bool IsCureSkill(std::int32_t skill, std::int32_t level) override;
  bool IsCurePoisonSkill(std::int32_t skill, std::int32_t level) override;
  std::int32_t GetSkillIcon(std::int32_t skill, std::int32_t level) override;
  std::int32_t GetMasterSkill(std::vector<std::int32_t>& out, std::uint32_t unit, std::int32_t flags) override;
  bool ApplySkill(std::uint32_t target, std::uint32_t caster, std::int32_t skill) override;
  bool ConsumeSkill(std::uint32_t caster, std::int32_t skill) override;
  std::string& GetSkillName(std::string& out, std::int32_t skill, std::int32_t level) override;
  gamedata::item_info_t& GetItemInfo(gamedata::item_info_t& out, std::uint32_t id) override;
  std::int32_t GetItemIcon(std::uint32_t id) override;
  std::int32_t GetItemSkill(std::uint32_t id) override;
  std::int32_t GetItems(std::vector<std::uint32_t>& out, std::int32_t flags) override;
  bool IsItemCollect(std::uint32_t id) override;
  std::int32_t GetItemCount(std::uint32_t id, bool with_equipped) override;
  std::int32_t SetItemCount(std::uint32_t id, std::int32_t count) override;
  std::int32_t AddItemCount(std::uint32_t id, std::int32_t delta) override;
  bool IsItemOverflow(std::uint32_t id, std::int32_t delta) override;
  bool IsHealItem(std::uint32_t id) override;
  bool IsCureItem(std::uint32_t id) override;
  bool IsCurePoisonItem(std::uint32_t id) override;
  bool ApplyItem(std::uint32_t target, std::uint32_t item) override;
  bool CanEquipItem(std::uint32_t unit, std::uint32_t id) override;
  std::uint32_t GetWeaponOwner(std::uint32_t weapon) override;
  std::int32_t GetLapisHoleCount(std::uint32_t weapon) override;
  std::int32_t GetEquipCount(std::uint32_t unit, std::uint32_t id) override;
  bool HasWeapon(std::uint32_t unit) override;
  bool HasLapis(std::uint32_t unit, std::uint32_t slot) override;
  std::uint32_t GetWeapon(std::uint32_t unit) override;
  std::uint32_t GetLapis(std::uint32_t unit, std::uint32_t slot) override;
  bool SetWeapon(std::uint32_t unit, std::uint32_t weapon) override;
  bool SetLapis(std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis) override;
  std::int32_t GetHuntCount(std::int32_t race) override;
  std::int32_t GetBattleCount() override { return records_.battle; }
  std::int32_t GetWinCount() override { return records_.win; }
  std::int32_t GetLoseCount() override { return records_.lose; }
  std::int32_t GetEscapeCount() override { return records_.escape; }
  std::int32_t GetShinAiCount() override { return records_.shinai; }
  std::int32_t GetMaxHitCount() override { return records_.max_hit; }
  std::int32_t GetMaxKillCount() override { return records_.max_kill; }
  std::int32_t GetMaxDamage() override { return records_.max_damage; }
  std::int32_t GetMaxTotalDamage() override { return records_.max_total_damage; }
  std::int32_t GetMaxShinAiPower() override { return records_.max_shinai_power; }

 private:
  party_values_t party() const { return {money_, almighty_}; }
  // Calls f with every recorded unit (existing only when asked), ascending id.
  void walk_units(bool existing_only, const std::function<void(unit_data_t&)>& f);
  const skill_row_t* skill_for_level(std::int32_t skill, std::int32_t level);
  bool chain_has(std::int32_t skill, std::int32_t level, const std::function<bool(const skill_row_t&)>& test);

  std::map<std::int32_t, std::shared_ptr<unit_storage_t>> units_;
  std::map<std::int32_t, stock_entry_t> items_;
  std::int32_t money_ = 0;
  std::int32_t quest_ = 0;
  std::int32_t almighty_ = 0;
  battle_records_t records_;
  bool loaded_ = false;
};

namespace lua {
// A script object as the store or as a member, sharing ownership; empty for another class.
std::shared_ptr<user_data_t> cast_user_data(const std::shared_ptr<full_userdata_t>& object);
std::shared_ptr<unit_data_t> cast_unit_data(const std::shared_ptr<full_userdata_t>& object);
}  // namespace lua

// The live store, made when none lives.
std::shared_ptr<user_data_t> get_user_data();
// Detaches the live store after clearing its values, drops the pending payload and sets
// the level cap back to 99 (a new game, every scenario reset, every save load).
void reset_user_data();
// The live store without making one (null when none lives).
std::shared_ptr<user_data_t> live_user_data();
// The pending payload that the next store reads, and setting it (under the user-data lock).
std::vector<std::uint8_t> pending_user_data();
void set_pending_user_data(std::vector<std::uint8_t> payload);
// Clears the exist flag of every recorded unit (the data carry-over).
void clear_players_exist();

}  // namespace velmora
