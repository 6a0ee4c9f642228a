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

// Binds the party operations to Lua. Each small function takes the store and typed script
// arguments, and Id turns a signed script number into the unsigned id that the operations expect.
// Method builds a lua_CFunction from such a function at compile time, with cast_user_data finding
// the receiver, and the table pairs the result with its script name. register_methods then hands
// that table over for registration. No state is kept here, so the effects of a call land in the
// store it was given.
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
// The number that the interface returns is dropped, so scripts get no result from set_almighty.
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
// Scripts give a percentage and the store takes a fraction: 5 becomes 0.05.
double SetPoisonDamage(D& d, OptInteger<0> unit, OptNumber<1> percent) {
  return d.SetPoisonDamage(static_cast<u32>(unit.value), percent.value / 100.0);
}
void ResetBad(D& d, OptInteger<0> unit) { d.ResetBad(static_cast<u32>(unit.value)); }
// Scripts cannot choose a level here: the test starts from the row for level 1, and so do the
// cure, poison and icon queries below.
bool IsHealSkill(D& d, Integer skill) { return d.IsHealSkill(skill.value, 1); }
bool IsCureSkill(D& d, Integer skill) { return d.IsCureSkill(skill.value, 1); }
bool IsCurePoisonSkill(D& d, Integer skill) { return d.IsCurePoisonSkill(skill.value, 1); }
i32 GetSkillIcon(D& d, Integer skill) { return d.GetSkillIcon(skill.value, 1); }
// Passing 0 as the unit gathers the skills of the party as a whole, with a row shared by several
// members listed once.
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
// Reports the costs without taking them, and uncut, as 12.5 and not 12. The row is looked up by id
// alone, with no regard to the member's level.
Costs ComputeConsumeSkill(D& d, Integer unit, Integer skill) {
  const skill_row_t* row = find_skill_row(skill.value);
  // The unit only needs a record in the store; whether it counts as an existing party member is
  // not asked here. A unit or skill that is not found gives an empty Costs.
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
  // values[2] is the stock limit. GetItemInfo zeroes the record first, so an id without a row
  // answers 0.
  return d.GetItemInfo(info, Id(item)).values[2];
}
i32 GetLapisHoleCount(D& d, Integer weapon) { return d.GetLapisHoleCount(Id(weapon)); }
bool CanEquipItem(D& d, Integer unit, Integer item) { return d.CanEquipItem(Id(unit), Id(item)); }
i32 CanItem(D& d, Integer item) { return d.can_item(Id(item)); }
bool ApplyItem(D& d, Integer target, Integer item) { return d.ApplyItem(Id(target), Id(item)); }
// ApplyItem leaves the stock alone, so a script that uses up an item calls this as well. True says
// that the id was not 0, not that the count went down.
bool ConsumeItem(D& d, Integer item) {
  if (item.value == 0) return false;
  d.AddItemCount(Id(item), -1);
  return true;
}

// Every method takes its receiver through the class's own cast.
template <auto Fn>
constexpr lua_CFunction M = Method<D, Fn, &cast_user_data>;

// Scripts find the functions by these names, so renaming an entry breaks them, while the C++ name
// is free to change. Each function must have a single overload, because an auto template parameter
// cannot choose between several.
constexpr method_entry_t kMethods[] = {
    {"get_quest", M<&GetQuest>},
    {"set_quest", M<&SetQuest>},
    {"get_encount_ratio", M<&GetEncountRatio>},
    {"get_max_money", M<&GetMaxMoney>},
    {"get_money", M<&GetMoney>},
    {"is_money_overflow", M<&IsMoneyOverflow>},
    {"set_money", M<&SetMoney>},
    {"add_money", M<&AddMoney>},
    {"get_almighty", M<&GetAlmighty>},
    {"set_almighty", M<&SetAlmighty>},
    {"reset_almighty", M<&ResetAlmighty>},
    {"get_player", M<&GetPlayer>},
    {"is_exist_player", M<&IsExistPlayer>},
    {"set_exist_player", M<&SetExistPlayer>},
    {"get_next_exp", M<&GetNextExp>},
    {"get_players", M<&GetPlayers>},
    {"reset_status", M<&ResetStatus>},
    {"set_poison_damage", M<&SetPoisonDamage>},
    {"reset_bad", M<&ResetBad>},
    {"is_heal_skill", M<&IsHealSkill>},
    {"is_cure_skill", M<&IsCureSkill>},
    {"is_cure_poison_skill", M<&IsCurePoisonSkill>},
    {"get_skill_icon", M<&GetSkillIcon>},
    {"get_master_skill", M<&GetMasterSkill>},
    {"can_skill", M<&CanSkill>},
    {"apply_skill", M<&ApplySkill>},
    {"consume_skill", M<&ConsumeSkill>},
    {"compute_consume_skill", M<&ComputeConsumeSkill>},
    {"get_items", M<&GetItems>},
    {"is_heal_item", M<&IsHealItem>},
    {"is_cure_item", M<&IsCureItem>},
    {"is_cure_poison_item", M<&IsCurePoisonItem>},
    {"get_item_icon", M<&GetItemIcon>},
    {"is_item_collect", M<&IsItemCollect>},
    {"get_item_count", M<&GetItemCount>},
    {"set_item_count", M<&SetItemCount>},
    {"add_item_count", M<&AddItemCount>},
    {"is_item_overflow", M<&IsItemOverflow>},
    {"get_item_max_count", M<&GetItemMaxCount>},
    {"get_lapis_hole_count", M<&GetLapisHoleCount>},
    {"can_equip_item", M<&CanEquipItem>},
    {"can_item", M<&CanItem>},
    {"apply_item", M<&ApplyItem>},
    {"consume_item", M<&ConsumeItem>},
};
// Stops the build when an entry is added or lost without changing the number; a name paired with
// the wrong function would still pass.
static_assert(std::size(kMethods) == 44);

}  // namespace

// The two unnamed stack positions are not used; only the method table at methods_index is passed
// on.
void user_data_t::register_methods(lua_State* state, const lua::stack_index_t&, const lua::stack_index_t&,
                                   int methods_index) {
  lua::register_method_table(state, methods_index, kMethods);
}

}  // namespace velmora
