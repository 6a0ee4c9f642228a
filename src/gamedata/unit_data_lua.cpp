// The 36 Lua methods of a party member, in registration order. Figures come from a status
// record computed afresh for each call; the changes are the member's own operations.
#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"
#include "script/lua_method.h"

namespace velmora {

namespace {

using namespace velmora::lua;
using U = unit_data_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// The member's own id doubles as its race: read_saved looks up the party race row with the same
// value.
u32 GetRace(U& u) { return u.id(); }
bool IsExist(U& u) { return u.exist(); }
void SetExist(U& u, Flag<false> exist) { u.set_exist(exist.value); }
i32 GetLevel(U& u) { return u.level(); }
i32 SetLevel(U& u, Integer level) { return u.set_level(level.value); }
i32 GetExp(U& u) { return u.exp(); }
// Unlike set_level, the figure that add_exp returns is dropped here, so a script gets nothing back
// and has to ask get_exp for the outcome.
void AddExp(U& u, Integer delta) { u.add_exp(delta.value); }
i32 GetNextExp(U& u, Flag<false> remaining) { return u.next_exp(remaining.value); }
// The status record takes this from the race row's flags2, so equipment and level have no effect
// on it.
u32 GetFlag(U& u) { return u.get_status().race_flags; }
i32 GetElement(U& u) { return u.get_status().element; }
// The element is a signed index straight from the script. element_at answers 0 outside 0..5, so no
// range check is needed here.
double GetElementOffense(U& u, Integer e) { return element_at(u.get_status().element_offense, e.value); }
double GetElementDefense(U& u, Integer e) { return element_at(u.get_status().element_defense, e.value); }
// This is the figure for display, not the stored float: shown_gauge caps it at the maximum and
// cuts it to a whole number. A stored 0.7 reads as 0, and 35.8 under a maximum of 120.49 reads as
// 35.
i32 GetHp(U& u) { return u.get_status().hp; }
i32 GetMp(U& u) { return u.get_status().mp; }
double GetMaxHp(U& u) { return u.get_status().max_hp; }
double GetMaxMp(U& u) { return u.get_status().max_mp; }
bool SetHp(U& u, Number hp) { return u.set_hp(static_cast<float>(hp.value)); }
bool SetMp(U& u, Number mp) { return u.set_mp(static_cast<float>(mp.value)); }
void ResetStatus(U& u, Flag<true> also_bad) { u.reset_status(also_bad.value); }
bool IsPoison(U& u) { return u.is_poison(); }
void AdministerPoison(U& u) { u.administer_poison(); }
// Scripts speak in percent and the member in fractions: 25 becomes a rate of 0.25. The result of
// set_poison_damage goes back to the script unchanged.
double SetPoisonDamage(U& u, OptNumber<1> percent) { return u.set_poison_damage(percent.value / 100.0); }
void ResetBad(U& u) { u.reset_bad(); }
double GetAttack(U& u) { return u.get_status().attack; }
double GetGuard(U& u) { return u.get_status().guard; }
double GetMagic(U& u) { return u.get_status().magic; }
double GetShield(U& u) { return u.get_status().shield; }
// The flags pass through as bits, with the meanings listed at the skill methods of unit_data_t.
// The ids are gathered into a fresh list for each call, so a script cannot alter the member
// through it.
std::vector<i32> GetMasterSkill(U& u, FlagSet<3> flags) {
  std::vector<i32> ids;
  u.collect_skill_ids(ids, static_cast<u32>(flags.value));
  return ids;
}
std::vector<u32> GetLapisSlots(U& u) { return u.lapis(); }
// Empty slots count too, because the slot list keeps a 0 for each hole without a lapis.
i32 GetLapisHoleCount(U& u) { return static_cast<i32>(u.lapis().size()); }
i32 GetEquipCount(U& u, Integer id) { return u.equip_count(static_cast<u32>(id.value)); }
u32 GetWeapon(U& u) { return u.weapon(); }
// Slots count from 0. A negative slot turns into a huge unsigned number, which lapis_at finds
// beyond the list and answers with 0.
u32 GetLapis(U& u, Integer slot) { return u.lapis_at(static_cast<u32>(slot.value)); }
bool CanEquip(U& u, Integer id) { return u.can_equip(static_cast<u32>(id.value)); }
bool SetWeapon(U& u, Integer id) { return u.set_weapon(static_cast<u32>(id.value)); }
bool SetLapis(U& u, Integer slot, Integer id) {
  return u.set_lapis(static_cast<u32>(slot.value), static_cast<u32>(id.value));
}

// Every method takes its receiver through the class's own cast.
template <auto Fn>
constexpr lua_CFunction M = Method<U, Fn, &cast_unit_data>;

// Scripts find a method by the string, so renaming one breaks its callers, while the C++ function
// behind it can be renamed freely.
constexpr method_entry_t kMethods[] = {
    {"get_race", M<&GetRace>},
    {"is_exist", M<&IsExist>},
    {"set_exist", M<&SetExist>},
    {"get_level", M<&GetLevel>},
    {"set_level", M<&SetLevel>},
    {"get_exp", M<&GetExp>},
    {"add_exp", M<&AddExp>},
    {"get_next_exp", M<&GetNextExp>},
    {"get_flag", M<&GetFlag>},
    {"get_element", M<&GetElement>},
    {"get_element_offense", M<&GetElementOffense>},
    {"get_element_defense", M<&GetElementDefense>},
    {"get_hp", M<&GetHp>},
    {"get_mp", M<&GetMp>},
    {"get_max_hp", M<&GetMaxHp>},
    {"get_max_mp", M<&GetMaxMp>},
    {"set_hp", M<&SetHp>},
    {"set_mp", M<&SetMp>},
    {"reset_status", M<&ResetStatus>},
    {"is_poison", M<&IsPoison>},
    {"administer_poison", M<&AdministerPoison>},
    {"set_poison_damage", M<&SetPoisonDamage>},
    {"reset_bad", M<&ResetBad>},
    {"get_attack", M<&GetAttack>},
    {"get_guard", M<&GetGuard>},
    {"get_magic", M<&GetMagic>},
    {"get_shield", M<&GetShield>},
    {"get_master_skill", M<&GetMasterSkill>},
    {"get_lapis_slots", M<&GetLapisSlots>},
    {"get_lapis_hole_count", M<&GetLapisHoleCount>},
    {"get_equip_count", M<&GetEquipCount>},
    {"get_weapon", M<&GetWeapon>},
    {"get_lapis", M<&GetLapis>},
    {"can_equip", M<&CanEquip>},
    {"set_weapon", M<&SetWeapon>},
    {"set_lapis", M<&SetLapis>},
};
// Adding or removing a method has to change this count as well, or the build stops.
static_assert(std::size(kMethods) == 36);

}  // namespace

// Only the methods table is filled, so the other two stack positions stay unnamed.
void unit_data_t::register_methods(lua_State* state, const lua::stack_index_t&, const lua::stack_index_t&,
                                   int methods_index) {
  lua::register_method_table(state, methods_index, kMethods);
}

}  // namespace velmora
