// The 36 Lua methods of a party member, in registration order. Figures come from a status
// record computed afresh for each call; the changes are the member's own operations.
#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "gamedata/unit_data.h"
#include "script/lua_method.h"

namespace velmora {

namespace {

using namespace velmora::lua;
using U = unit_data_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

u32 GetRace(U& u) { return u.id(); }
bool IsExist(U& u) { return u.exist(); }
void SetExist(U& u, Flag<false> exist) { u.set_exist(exist.value); }
i32 GetLevel(U& u) { return u.level(); }
i32 SetLevel(U& u, Integer level) { return u.set_level(level.value); }
i32 GetExp(U& u) { return u.exp(); }
void AddExp(U& u, Integer delta) { u.add_exp(delta.value); }
i32 GetNextExp(U& u, Flag<false> remaining) { return u.next_exp(remaining.value); }
u32 GetFlag(U& u) { return u.get_status().race_flags; }
i32 GetElement(U& u) { return u.get_status().element; }
double GetElementOffense(U& u, Integer e) { return element_at(u.get_status().element_offense, e.value); }
double GetElementDefense(U& u, Integer e) { return element_at(u.get_status().element_defense, e.value); }
i32 GetHp(U& u) { return u.get_status().hp; }
i32 GetMp(U& u) { return u.get_status().mp; }
double GetMaxHp(U& u) { return u.get_status().max_hp; }
double GetMaxMp(U& u) { return u.get_status().max_mp; }
bool SetHp(U& u, Number hp) { return u.set_hp(static_cast<float>(hp.value)); }
bool SetMp(U& u, Number mp) { return u.set_mp(static_cast<float>(mp.value)); }
void ResetStatus(U& u, Flag<true> also_bad) { u.reset_status(also_bad.value); }
bool IsPoison(U& u) { return u.is_poison(); }
void AdministerPoison(U& u) { u.administer_poison(); }
double SetPoisonDamage(U& u, OptNumber<1> percent) { return u.set_poison_damage(percent.value / 100.0); }
void ResetBad(U& u) { u.reset_bad(); }
double GetAttack(U& u) { return u.get_status().attack; }
double GetGuard(U& u) { return u.get_status().guard; }
double GetMagic(U& u) { return u.get_status().magic; }
double GetShield(U& u) { return u.get_status().shield; }
std::vector<i32> GetMasterSkill(U& u, FlagSet<3> flags) {
  std::vector<i32> ids;
  u.collect_skill_ids(ids, static_cast<u32>(flags.value));
  return ids;
}
std::vector<u32> GetLapisSlots(U& u) { return u.lapis(); }
i32 GetLapisHoleCount(U& u) { return static_cast<i32>(u.lapis().size()); }
i32 GetEquipCount(U& u, Integer id) { return u.equip_count(static_cast<u32>(id.value)); }
u32 GetWeapon(U& u) { return u.weapon(); }
u32 GetLapis(U& u, Integer slot) { return u.lapis_at(static_cast<u32>(slot.value)); }
bool CanEquip(U& u, Integer id) { return u.can_equip(static_cast<u32>(id.value)); }
bool SetWeapon(U& u, Integer id) { return u.set_weapon(static_cast<u32>(id.value)); }
bool SetLapis(U& u, Integer slot, Integer id) {
  return u.set_lapis(static_cast<u32>(slot.value), static_cast<u32>(id.value));
}

constexpr method_entry_t kMethods[] = {
    {"get_race", Method<U, &GetRace>},
    {"is_exist", Method<U, &IsExist>},
    {"set_exist", Method<U, &SetExist>},
    {"get_level", Method<U, &GetLevel>},
    {"set_level", Method<U, &SetLevel>},
    {"get_exp", Method<U, &GetExp>},
    {"add_exp", Method<U, &AddExp>},
    {"get_next_exp", Method<U, &GetNextExp>},
    {"get_flag", Method<U, &GetFlag>},
    {"get_element", Method<U, &GetElement>},
    {"get_element_offense", Method<U, &GetElementOffense>},
    {"get_element_defense", Method<U, &GetElementDefense>},
    {"get_hp", Method<U, &GetHp>},
    {"get_mp", Method<U, &GetMp>},
    {"get_max_hp", Method<U, &GetMaxHp>},
    {"get_max_mp", Method<U, &GetMaxMp>},
    {"set_hp", Method<U, &SetHp>},
    {"set_mp", Method<U, &SetMp>},
    {"reset_status", Method<U, &ResetStatus>},
    {"is_poison", Method<U, &IsPoison>},
    {"administer_poison", Method<U, &AdministerPoison>},
    {"set_poison_damage", Method<U, &SetPoisonDamage>},
    {"reset_bad", Method<U, &ResetBad>},
    {"get_attack", Method<U, &GetAttack>},
    {"get_guard", Method<U, &GetGuard>},
    {"get_magic", Method<U, &GetMagic>},
    {"get_shield", Method<U, &GetShield>},
    {"get_master_skill", Method<U, &GetMasterSkill>},
    {"get_lapis_slots", Method<U, &GetLapisSlots>},
    {"get_lapis_hole_count", Method<U, &GetLapisHoleCount>},
    {"get_equip_count", Method<U, &GetEquipCount>},
    {"get_weapon", Method<U, &GetWeapon>},
    {"get_lapis", Method<U, &GetLapis>},
    {"can_equip", Method<U, &CanEquip>},
    {"set_weapon", Method<U, &SetWeapon>},
    {"set_lapis", Method<U, &SetLapis>},
};
static_assert(std::size(kMethods) == 36);

}  // namespace

void unit_data_t::register_methods(lua_State* state, const lua::stack_index_t&, const lua::stack_index_t&,
                                   int methods_index) {
  lua::register_method_table(state, methods_index, kMethods);
}

}  // namespace velmora
