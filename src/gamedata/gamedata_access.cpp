// The party-record forwards and the few functions that combine several operations.
#include "gamedata/gamedata_access.h"

#include <algorithm>
#include <functional>

#include "gamedata/unit_status.h"

namespace gamedata {

std::int32_t CheckPlayerIndex(std::uint32_t index) { return GetUserData()->CheckPlayerIndex(index); }
std::string IdToName(std::int32_t id) { return GetUserData()->IdToName(id); }
double GetEncountRatio() { return GetUserData()->GetEncountRatio(); }
std::int32_t GetMaxMoney() { return GetUserData()->GetMaxMoney(); }
std::int32_t GetMoney() { return GetUserData()->GetMoney(); }
std::int32_t SetMoney(std::int32_t amount) { return GetUserData()->SetMoney(amount); }
std::int32_t AddMoney(std::int32_t delta) { return GetUserData()->AddMoney(delta); }
bool IsMoneyOverflow(std::int32_t delta) { return GetUserData()->IsMoneyOverflow(delta); }
std::int32_t GetPlayerNum() { return GetUserData()->GetPlayerNum(); }
std::uint32_t GetPlayerID(std::int32_t index) { return GetUserData()->GetPlayerID(index); }
std::int32_t GetNextExp(std::uint32_t unit) { return GetUserData()->GetNextExp(unit, true); }
unit_status_t& GetStatus(unit_status_t& out, std::uint32_t unit) { return GetUserData()->GetStatus(out, unit); }
unit_status_t& GetStatusWithLapis(unit_status_t& out, std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis) { return GetUserData()->GetStatusWithLapis(out, unit, slot, lapis); }
unit_status_t& GetStatusWithWeapon(unit_status_t& out, std::uint32_t unit, std::uint32_t weapon) { return GetUserData()->GetStatusWithWeapon(out, unit, weapon); }
bool IsPoison(std::uint32_t unit) { return GetUserData()->IsPoison(unit); }
void ResetStatus() { GetUserData()->ResetStatus(0, true); }
std::int32_t GetMaxLevel() { return GetUserData()->GetMaxLevel(); }
std::int32_t GetLevelCap() { return GetUserData()->GetLevelCap(); }
// This forward and the three skill queries after it fix the level argument to kOwnerLevel, so
// callers here cannot ask about another level.
skill_info_t& GetSkillInfo(skill_info_t& out, std::int32_t skill) { return GetUserData()->GetSkillInfo(out, skill, kOwnerLevel); }
bool IsHealSkill(std::int32_t skill) { return GetUserData()->IsHealSkill(skill, kOwnerLevel); }
bool IsCureSkill(std::int32_t skill) { return GetUserData()->IsCureSkill(skill, kOwnerLevel); }
std::int32_t GetSkillIcon(std::int32_t skill) { return GetUserData()->GetSkillIcon(skill, kOwnerLevel); }
bool ConsumeSkill(std::uint32_t caster, std::int32_t skill) { return GetUserData()->ConsumeSkill(caster, skill); }
item_info_t& GetItemInfo(item_info_t& out, std::uint32_t id) { return GetUserData()->GetItemInfo(out, id); }
std::int32_t GetItemSkill(std::uint32_t id) { return GetUserData()->GetItemSkill(id); }
std::int32_t GetItems(std::vector<std::uint32_t>& out, std::int32_t flags) { return GetUserData()->GetItems(out, flags); }
bool IsItemCollect(std::uint32_t id) { return GetUserData()->IsItemCollect(id); }
std::int32_t GetItemCount(std::uint32_t id) { return GetUserData()->GetItemCount(id, false); }
std::int32_t AddItemCount(std::uint32_t id, std::int32_t delta) { return GetUserData()->AddItemCount(id, delta); }
bool IsItemOverflow(std::uint32_t id, std::int32_t delta) { return GetUserData()->IsItemOverflow(id, delta); }
bool IsHealItem(std::uint32_t id) { return GetUserData()->IsHealItem(id); }
bool IsCureItem(std::uint32_t id) { return GetUserData()->IsCureItem(id); }
std::uint32_t GetWeaponOwner(std::uint32_t weapon) { return GetUserData()->GetWeaponOwner(weapon); }
std::int32_t GetLapisHoleCount(std::uint32_t weapon) { return GetUserData()->GetLapisHoleCount(weapon); }
std::int32_t GetEquipCount(std::uint32_t unit, std::uint32_t id) { return GetUserData()->GetEquipCount(unit, id); }
bool HasWeapon(std::uint32_t unit) { return GetUserData()->HasWeapon(unit); }
bool CanEquipItem(std::uint32_t unit, std::uint32_t id) { return GetUserData()->CanEquipItem(unit, id); }
bool HasLapis(std::uint32_t unit, std::uint32_t slot) { return GetUserData()->HasLapis(unit, slot); }
std::uint32_t GetWeapon(std::uint32_t unit) { return GetUserData()->GetWeapon(unit); }
std::uint32_t GetLapis(std::uint32_t unit, std::uint32_t slot) { return GetUserData()->GetLapis(unit, slot); }
bool SetWeapon(std::uint32_t unit, std::uint32_t weapon) { return GetUserData()->SetWeapon(unit, weapon); }
bool SetLapis(std::uint32_t unit, std::uint32_t slot, std::uint32_t lapis) { return GetUserData()->SetLapis(unit, slot, lapis); }
std::int32_t GetHuntCount(std::int32_t race) { return GetUserData()->GetHuntCount(race); }
std::int32_t GetBattleCount() { return GetUserData()->GetBattleCount(); }
std::int32_t GetWinCount() { return GetUserData()->GetWinCount(); }
std::int32_t GetLoseCount() { return GetUserData()->GetLoseCount(); }
std::int32_t GetEscapeCount() { return GetUserData()->GetEscapeCount(); }
std::int32_t GetShinAiCount() { return GetUserData()->GetShinAiCount(); }
std::int32_t GetMaxHitCount() { return GetUserData()->GetMaxHitCount(); }
std::int32_t GetMaxKillCount() { return GetUserData()->GetMaxKillCount(); }
std::int32_t GetMaxDamage() { return GetUserData()->GetMaxDamage(); }
std::int32_t GetMaxTotalDamage() { return GetUserData()->GetMaxTotalDamage(); }
std::int32_t GetMaxShinAiPower() { return GetUserData()->GetMaxShinAiPower(); }

// One reference is held across both steps, so the listing and the equip test ask the same record.
// The result counts what is left after filtering, not what GetItems reported, and the survivors
// keep their order.
std::int32_t GetEquipableItems(std::vector<std::uint32_t>& out, std::int32_t flags, std::uint32_t unit) {
  std::shared_ptr<CUserData> data = GetUserData();
  data->GetItems(out, flags);
  std::erase_if(out, [&](std::uint32_t id) { return !data->CanEquipItem(unit, id); });
  return static_cast<std::int32_t>(out.size());
}

// The second parameter is unnamed because nothing reads it; the record gets the unit and a fixed
// third argument instead.
std::int32_t GetMasterSkill(std::vector<std::int32_t>& out, std::int32_t, std::uint32_t unit) {
  return GetUserData()->GetMasterSkill(out, unit, 3);
}

// Fills out through GetMasterSkill, then removes the skills whose flags lack the mask value 4.
// Flags of 6 (binary 110) stay, flags of 3 (binary 011) go. The returned count is the one after
// removal.
std::int32_t GetUsableMasterSkills(std::vector<std::int32_t>& out, std::int32_t unused, std::uint32_t unit) {
  GetMasterSkill(out, unused, unit);
  std::shared_ptr<CUserData> data = GetUserData();
  std::erase_if(out, [&](std::int32_t skill) {
    // A fresh, zeroed info for each skill keeps values from the previous one out of the test.
    skill_info_t info{};
    return (data->GetSkillInfo(info, skill, kOwnerLevel).flags & 4u) == 0;
  });
  return static_cast<std::int32_t>(out.size());
}

namespace {

// Calls f with the id of every present unit.
void each_present(CUserData& data, const std::function<void(std::uint32_t)>& f) {
  // The count is read once, before the first call of f, so f must not add or remove party members:
  // a later index could then miss a member or name one that is gone.
  const std::int32_t n = data.GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i) f(data.GetPlayerID(i));
}

// Runs use and tells whether some present unit's HP or MP is now higher than before.
bool raises_hp_or_mp(CUserData& data, const std::function<bool()>& use) {
  // The values before the use are kept in party order, without ids. The second pass walks the
  // party the same way and compares by position, so the use must leave the order of members
  // unchanged.
  std::vector<std::pair<float, float>> before;
  each_present(data, [&](std::uint32_t id) {
    unit_status_t s{};
    data.GetStatus(s, id);
    before.emplace_back(s.hp, s.mp);
  });
  // The order of the two tests matters: use() runs even when the party is empty, and its effect
  // stands although the answer is then false. A refused use returns here without a second look at
  // the party.
  if (!use() || before.empty()) return false;
  std::size_t i = 0;
  bool raised = false;
  each_present(data, [&](std::uint32_t id) {
    unit_status_t s{};
    data.GetStatus(s, id);
    // One rise in one member is enough, and a fall elsewhere does not cancel it: going from HP
    // 100, MP 30 to HP 80, MP 40 counts as raised. Equal values do not count. The bound on i
    // protects the snapshot should the second pass visit more members than the first.
    if (i < before.size() && (s.hp > before[i].first || s.mp > before[i].second)) raised = true;
    ++i;
  });
  return raised;
}

}  // namespace

bool IsAnyPlayerPoisoned() {
  std::shared_ptr<CUserData> data = GetUserData();
  bool any = false;
  // The walk has no early exit, but once any is true the short circuit skips further IsPoison
  // calls.
  each_present(*data, [&](std::uint32_t id) { any = any || data->IsPoison(id); });
  return any;
}

double ApplyPoisonDamage(double rate) {
  std::shared_ptr<CUserData> data = GetUserData();
  double taken = 0.0;
  each_present(*data, [&](std::uint32_t id) {
    // Members who are not poisoned are passed over before any damage is applied. The returned
    // amounts are summed, so 3.5 from one member and 2 from another give 5.5.
    if (data->IsPoison(id)) taken += data->SetPoisonDamage(id, rate);
  });
  return taken;
}

// The answer differs from the record's own ApplyItem result: a use that the record accepts but
// that raises no HP or MP gives false here. The whole party is compared, not just the target, so a
// rise in another member counts as well.
bool ApplyItem(std::uint32_t target, std::uint32_t item) {
  std::shared_ptr<CUserData> data = GetUserData();
  // Capturing by reference is sound because raises_hp_or_mp calls the lambda before it returns,
  // while data and the arguments are still alive.
  return raises_hp_or_mp(*data, [&] { return data->ApplyItem(target, item); });
}

// Follows the same path as ApplyItem. If the caster's own MP drops during the use, that does not
// hide a gain of the target, because falls are ignored in the comparison.
bool ApplySkill(std::uint32_t target, std::uint32_t caster, std::int32_t skill) {
  std::shared_ptr<CUserData> data = GetUserData();
  return raises_hp_or_mp(*data, [&] { return data->ApplySkill(target, caster, skill); });
}

}  // namespace gamedata
