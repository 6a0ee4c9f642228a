// One answer from the party record for code that does not hold it: each function takes a
// shared reference through GetUserData for the length of the call and drops it after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/user_data.h"

namespace gamedata {

std::int32_t CheckPlayerIndex(std::uint32_t index);
std::string IdToName(std::int32_t id);
double GetEncountRatio();
std::int32_t GetMaxMoney();
std::int32_t GetMoney();
std::int32_t SetMoney(std::int32_t amount);
std::int32_t AddMoney(std::int32_t delta);
bool IsMoneyOverflow(std::int32_t delta);
std::int32_t GetPlayerNum();
std::uint32_t GetPlayerID(std::int32_t index);
std::int32_t GetNextExp(std::uint32_t unit);
unit_status_t& GetStatus(unit_status_t& out, std::uint32_t unit);
unit_status_t& GetStatusWithLapis(unit_status_t& out, std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis);
unit_status_t& GetStatusWithWeapon(unit_status_t& out, std::uint32_t unit, std::uint32_t weapon);
bool IsPoison(std::uint32_t unit);
void ResetStatus();
std::int32_t GetMaxLevel();
std::int32_t GetLevelCap();
skill_info_t& GetSkillInfo(skill_info_t& out, std::int32_t skill);
bool IsHealSkill(std::int32_t skill);
bool IsCureSkill(std::int32_t skill);
std::int32_t GetSkillIcon(std::int32_t skill);
bool ConsumeSkill(std::uint32_t caster, std::int32_t skill);
item_info_t& GetItemInfo(item_info_t& out, std::uint32_t id);
std::int32_t GetItemSkill(std::uint32_t id);
std::int32_t GetItems(std::vector<std::uint32_t>& out, std::int32_t flags);
bool IsItemCollect(std::uint32_t id);
std::int32_t GetItemCount(std::uint32_t id);
std::int32_t AddItemCount(std::uint32_t id, std::int32_t delta);
bool IsItemOverflow(std::uint32_t id, std::int32_t delta);
bool IsHealItem(std::uint32_t id);
bool IsCureItem(std::uint32_t id);
std::uint32_t GetWeaponOwner(std::uint32_t weapon);
std::int32_t GetLapisHoleCount(std::uint32_t weapon);
std::int32_t GetEquipCount(std::uint32_t unit, std::uint32_t id);
bool HasWeapon(std::uint32_t unit);
bool CanEquipItem(std::uint32_t unit, std::uint32_t id);
bool HasLapis(std::uint32_t unit, std::uint32_t slot);
std::uint32_t GetWeapon(std::uint32_t unit);
std::uint32_t GetLapis(std::uint32_t unit, std::uint32_t slot);
bool SetWeapon(std::uint32_t unit, std::uint32_t weapon);
bool SetLapis(std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis);
std::int32_t GetHuntCount(std::int32_t race);
std::int32_t GetBattleCount();
std::int32_t GetWinCount();
std::int32_t GetLoseCount();
std::int32_t GetEscapeCount();
std::int32_t GetShinAiCount();
std::int32_t GetMaxHitCount();
std::int32_t GetMaxKillCount();
std::int32_t GetMaxDamage();
std::int32_t GetMaxTotalDamage();
std::int32_t GetMaxShinAiPower();

// The listed items (GetItems with the flags) that the unit may equip; the count kept.
std::int32_t GetEquipableItems(std::vector<std::uint32_t>& out, std::int32_t flags, std::uint32_t unit);
// The unit's mastered skills (unit 0: of every existing unit); the integer is not read.
std::int32_t GetMasterSkill(std::vector<std::int32_t>& out, std::int32_t unused, std::uint32_t unit);
// The mastered skills usable outside battle (flag bit 4 of the owner-level record).
std::int32_t GetUsableMasterSkills(std::vector<std::int32_t>& out, std::int32_t unused, std::uint32_t unit);
bool IsAnyPlayerPoisoned();
// Poison damage at the rate to every poisoned present unit; the HP taken in all.
double ApplyPoisonDamage(double rate);
// Use an item or a skill; true only when some present unit's HP or MP went up.
bool ApplyItem(std::uint32_t target, std::uint32_t item);
bool ApplySkill(std::uint32_t target, std::uint32_t caster, std::int32_t skill);

}  // namespace gamedata
