// The 44 Lua methods of the party record, in registration order. Nearly all forward to one
// operation of the party record interface; members are handed out as their own objects.
#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "gamedata/bt_tables.h"
#include "gamedata/user_data_store.h"
#include "script/lua_method.h"

namespace velmora {

namespace {

using namespace velmora::lua;
using D = user_data_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

u32 Id(const Integer& n) { return static_cast<u32>(n.value); }

i32 GetQuest(D& d) { return d.GetQuest(); }
void SetQuest(D& d, Integer quest) { d.SetQuest(quest.value); }
double GetEncountRatio(D& d) { return d.GetEncountRatio(); }
i32 GetMaxMoney(D& d) { return d.GetMaxMoney(); }
i32 GetMoney(D& d) { return d.GetMoney(); }
bool IsMoneyOverflow(D& d, Integer delta) { return d.IsMoneyOverflow(delta.value); }
i32 SetMoney(D& d, Integer amount) { return d.SetMoney(amount.value); }
i32 AddMoney(D& d, Integer delta) { return d.AddMoney(delta.value); }
i32 GetAlmighty(D& d) { return d.GetAlmighty(); }
void SetAlmighty(D& d) { d.SetAlmighty(); }
void ResetAlmighty(D& d) { d.reset_almighty(); }
std::shared_ptr<unit_data_t> GetPlayer(D& d, Integer unit) { return d.find_or_create_player(Id(unit)); }
bool IsExistPlayer(D& d, Integer unit) { return d.IsExistPlayer(Id(unit)); }
bool SetExistPlayer(D& d, Integer unit, Flag<false> exist) { return d.SetExistPlayer(Id(unit), exist.value); }
i32 GetNextExp(D& d, Integer unit, Flag<false> remaining) { return d.GetNextExp(Id(unit), remaining.value); }
std::vector<std::shared_ptr<unit_data_t>> GetPlayers(D& d, Flag<true> existing_only) {
  return d.recorded_units(existing_only.value);
}
void ResetStatus(D& d, OptInteger<0> unit, Flag<true> also_bad) {
  d.ResetStatus(static_cast<u32>(unit.value), also_bad.value);
}
double SetPoisonDamage(D& d, OptInteger<0> unit, OptNumber<1> percent) {
  return d.SetPoisonDamage(static_cast<u32>(unit.value), percent.value / 100.0);
}
void ResetBad(D& d, OptInteger<0> unit) { d.ResetBad(static_cast<u32>(unit.value)); }
bool IsHealSkill(D& d, Integer skill) { return d.IsHealSkill(skill.value, 1); }
bool IsCureSkill(D& d, Integer skill) { return d.IsCureSkill(skill.value, 1); }
bool IsCurePoisonSkill(D& d, Integer skill) { return d.IsCurePoisonSkill(skill.value, 1); }
i32 GetSkillIcon(D& d, Integer skill) { return d.GetSkillIcon(skill.value, 1); }
std::vector<i32> GetMasterSkill(D& d, FlagSet<3> flags) {
  std::vector<i32> ids;
  d.GetMasterSkill(ids, 0, flags.value);
  return ids;
}
i32 CanSkill(D& d, Integer unit, Integer skill) { return d.can_skill(Id(unit), skill.value); }
bool ApplySkill(D& d, Integer target, Integer caster, Integer skill) {
  return d.ApplySkill(Id(target), Id(caster), skill.value);
}
bool ConsumeSkill(D& d, Integer caster, Integer skill) { return d.ConsumeSkill(Id(caster), skill.value); }
Costs ComputeConsumeSkill(D& d, Integer unit, Integer skill) {
  const skill_row_t* row = find_skill_row(skill.value);
  if (!row || !d.units().count(unit.value)) return {};
  return {true, row->hp_cost, row->mp_cost};
}
std::vector<u32> GetItems(D& d, FlagSet<0x11F> flags) {
  std::vector<u32> ids;
  d.GetItems(ids, flags.value);
  return ids;
}
bool IsHealItem(D& d, Integer item) { return d.IsHealItem(Id(item)); }
bool IsCureItem(D& d, Integer item) { return d.IsCureItem(Id(item)); }
bool IsCurePoisonItem(D& d, Integer item) { return d.IsCurePoisonItem(Id(item)); }
i32 GetItemIcon(D& d, Integer item) { return d.GetItemIcon(Id(item)); }
bool IsItemCollect(D& d, Integer item) { return d.IsItemCollect(Id(item)); }
i32 GetItemCount(D& d, Integer item, Flag<false> with_equipped) {
  return d.GetItemCount(Id(item), with_equipped.value);
}
i32 SetItemCount(D& d, Integer item, Integer count) { return d.SetItemCount(Id(item), count.value); }
i32 AddItemCount(D& d, Integer item, Integer delta) { return d.AddItemCount(Id(item), delta.value); }
bool IsItemOverflow(D& d, Integer item, Integer delta) { return d.IsItemOverflow(Id(item), delta.value); }
i32 GetItemMaxCount(D& d, Integer item) {
  gamedata::item_info_t info;
  return d.GetItemInfo(info, Id(item)).values[2];
}
i32 GetLapisHoleCount(D& d, Integer weapon) { return d.GetLapisHoleCount(Id(weapon)); }
bool CanEquipItem(D& d, Integer unit, Integer item) { return d.CanEquipItem(Id(unit), Id(item)); }
i32 CanItem(D& d, Integer item) { return d.can_item(Id(item)); }
bool ApplyItem(D& d, Integer target, Integer item) { return d.ApplyItem(Id(target), Id(item)); }
bool ConsumeItem(D& d, Integer item) {
  if (item.value == 0) return false;
  d.AddItemCount(Id(item), -1);
  return true;
}

constexpr method_entry_t kMethods[] = {
    {"get_quest", Method<D, &GetQuest>},
    {"set_quest", Method<D, &SetQuest>},
    {"get_encount_ratio", Method<D, &GetEncountRatio>},
    {"get_max_money", Method<D, &GetMaxMoney>},
    {"get_money", Method<D, &GetMoney>},
    {"is_money_overflow", Method<D, &IsMoneyOverflow>},
    {"set_money", Method<D, &SetMoney>},
    {"add_money", Method<D, &AddMoney>},
    {"get_almighty", Method<D, &GetAlmighty>},
    {"set_almighty", Method<D, &SetAlmighty>},
    {"reset_almighty", Method<D, &ResetAlmighty>},
    {"get_player", Method<D, &GetPlayer>},
    {"is_exist_player", Method<D, &IsExistPlayer>},
    {"set_exist_player", Method<D, &SetExistPlayer>},
    {"get_next_exp", Method<D, &GetNextExp>},
    {"get_players", Method<D, &GetPlayers>},
    {"reset_status", Method<D, &ResetStatus>},
    {"set_poison_damage", Method<D, &SetPoisonDamage>},
    {"reset_bad", Method<D, &ResetBad>},
    {"is_heal_skill", Method<D, &IsHealSkill>},
    {"is_cure_skill", Method<D, &IsCureSkill>},
    {"is_cure_poison_skill", Method<D, &IsCurePoisonSkill>},
    {"get_skill_icon", Method<D, &GetSkillIcon>},
    {"get_master_skill", Method<D, &GetMasterSkill>},
    {"can_skill", Method<D, &CanSkill>},
    {"apply_skill", Method<D, &ApplySkill>},
    {"consume_skill", Method<D, &ConsumeSkill>},
    {"compute_consume_skill", Method<D, &ComputeConsumeSkill>},
    {"get_items", Method<D, &GetItems>},
    {"is_heal_item", Method<D, &IsHealItem>},
    {"is_cure_item", Method<D, &IsCureItem>},
    {"is_cure_poison_item", Method<D, &IsCurePoisonItem>},
    {"get_item_icon", Method<D, &GetItemIcon>},
    {"is_item_collect", Method<D, &IsItemCollect>},
    {"get_item_count", Method<D, &GetItemCount>},
    {"set_item_count", Method<D, &SetItemCount>},
    {"add_item_count", Method<D, &AddItemCount>},
    {"is_item_overflow", Method<D, &IsItemOverflow>},
    {"get_item_max_count", Method<D, &GetItemMaxCount>},
    {"get_lapis_hole_count", Method<D, &GetLapisHoleCount>},
    {"can_equip_item", Method<D, &CanEquipItem>},
    {"can_item", Method<D, &CanItem>},
    {"apply_item", Method<D, &ApplyItem>},
    {"consume_item", Method<D, &ConsumeItem>},
};
static_assert(std::size(kMethods) == 44);

}  // namespace

void user_data_t::register_methods(lua_State* state, const lua::stack_index_t&, const lua::stack_index_t&,
                                   int methods_index) {
  lua::register_method_table(state, methods_index, kMethods);
}

}  // namespace velmora
