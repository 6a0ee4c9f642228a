// The BTL_ family of the script API (game data and party state). The party's money, stock,
// members, skills and records answer from the party record; the dungeon tables, quests,
// feats and the lottery are not built yet: those bindings check their arguments and answer
// as for empty tables: 0, false, nil for a record that does not exist, -1 from an empty
// lottery.
//
// BTL_GetHuntCount and BTL_GetBattleCount are declared twice: the second registration
// replaces the first in the globals table and hands a call it rejects to the first, which
// raises the error.
#include <optional>

#include <string>
#include <utility>
#include <vector>

#include "gamedata/user_data.h"
#include "script/script_api_families.h"
#include "gamedata/gamedata_script_api.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using OptionalInt = std::optional<int>;

using gamedata::GetUserData;
using Text = std::string;
using OptionalText = std::optional<std::string>;
using U = std::uint32_t;

S NoRecordText(int) { return nullptr; }
int EmptyLottery() { return -1; }

int MaxLevel() { return GetUserData()->GetMaxLevel(); }
int LevelCap() { return GetUserData()->GetLevelCap(); }
int MaxMoney() { return GetUserData()->GetMaxMoney(); }
int HuntCount(int race) { return GetUserData()->GetHuntCount(race); }
int BattleCount() { return GetUserData()->GetBattleCount(); }
int WinCount() { return GetUserData()->GetWinCount(); }
int LoseCount() { return GetUserData()->GetLoseCount(); }
int EscapeCount() { return GetUserData()->GetEscapeCount(); }
int MaxHitCount() { return GetUserData()->GetMaxHitCount(); }
int MaxKillCount() { return GetUserData()->GetMaxKillCount(); }
int MaxDamage() { return GetUserData()->GetMaxDamage(); }
int MaxTotalDamage() { return GetUserData()->GetMaxTotalDamage(); }
int MaxShinAiPower() { return GetUserData()->GetMaxShinAiPower(); }
int ShinAiCount() { return GetUserData()->GetShinAiCount(); }

B IsItemOverflow(int id, int count) { return GetUserData()->IsItemOverflow(U(id), count); }
int AddItem(int id, int count) { return GetUserData()->AddItemCount(U(id), count); }
B IsItemCollect(int id) { return GetUserData()->IsItemCollect(U(id)); }
int ItemCount(int id) { return GetUserData()->GetItemCount(U(id), false); }
Text ItemName(int id) {
  gamedata::item_info_t info;
  return GetUserData()->GetItemInfo(info, U(id)).name;
}
B IsHealItem(int id) { return GetUserData()->IsHealItem(U(id)); }
B IsCureItem(int id) { return GetUserData()->IsCureItem(U(id)); }
void ResetStatus() { GetUserData()->ResetStatus(0, true); }
int PlayerID(int index) { return static_cast<int>(GetUserData()->GetPlayerID(index)); }
int PlayerNum() { return GetUserData()->GetPlayerNum(); }
OptionalText PlayerName(int unit) {
  Text name = GetUserData()->IdToName(unit);
  return name.empty() ? std::nullopt : OptionalText(std::move(name));
}
int Level(int unit) {
  gamedata::unit_status_t status;
  return GetUserData()->GetStatus(status, U(unit)).level;
}
B IsMoneyOverflow(int amount) { return GetUserData()->IsMoneyOverflow(amount); }
int AddMoney(int amount) { return GetUserData()->AddMoney(amount); }
void SetMoney(int amount) { GetUserData()->SetMoney(amount); }
int Money() { return GetUserData()->GetMoney(); }
int StatusHp(int unit) {
  gamedata::unit_status_t status;
  return GetUserData()->GetStatus(status, U(unit)).hp;
}
int StatusMp(int unit) {
  gamedata::unit_status_t status;
  return GetUserData()->GetStatus(status, U(unit)).mp;
}
B IsPoison(int unit) { return GetUserData()->IsPoison(U(unit)); }
void ConsumeSkillCost(int caster, int skill) { GetUserData()->ConsumeSkill(U(caster), skill); }
gamedata::skill_info_t OwnerSkillInfo(int skill) {
  gamedata::skill_info_t info;
  return GetUserData()->GetSkillInfo(info, skill, gamedata::kOwnerLevel);
}
int SkillCostHp(int skill) { return static_cast<int>(OwnerSkillInfo(skill).hp_cost); }
int SkillCostMp(int skill) { return static_cast<int>(OwnerSkillInfo(skill).mp_cost); }
Text SkillName(int skill) { return OwnerSkillInfo(skill).name; }
// The HP and MP of every present member, to tell whether a use raised any of them.
std::vector<std::pair<int, int>> PartyGauges() {
  auto party = GetUserData();
  std::vector<std::pair<int, int>> gauges;
  for (int i = 0; i < party->GetPlayerNum(); ++i) {
    gamedata::unit_status_t status;
    party->GetStatus(status, party->GetPlayerID(i));
    gauges.emplace_back(status.hp, status.mp);
  }
  return gauges;
}
bool AnyRaised(const std::vector<std::pair<int, int>>& before) {
  const auto after = PartyGauges();
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (after[i].first > before[i].first || after[i].second > before[i].second) return true;
  return false;
}
B ApplySkill(int target, int caster, int skill) {
  const auto before = PartyGauges();
  return GetUserData()->ApplySkill(U(target), U(caster), skill) && AnyRaised(before);
}
B ApplyItem(int unit, int item) {
  const auto before = PartyGauges();
  return GetUserData()->ApplyItem(U(unit), U(item)) && AnyRaised(before);
}
B IsHealSkill(int skill) { return GetUserData()->IsHealSkill(skill, gamedata::kOwnerLevel); }
B IsCureSkill(int skill) { return GetUserData()->IsCureSkill(skill, gamedata::kOwnerLevel); }

constexpr lua_CFunction kFirstHuntCount = script_binding::Binding<"BTL_GetHuntCount", &HuntCount>;
constexpr lua_CFunction kFirstBattleCount = script_binding::Binding<"BTL_GetBattleCount", &BattleCount>;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"BTL_InitData", void()>(),
    Stub<"_BTL_TransferData", void(std::optional<B>)>(),
    Stub<"BTL_LoadCache", void()>(),
    Stub<"BTL_ReleaseCache", void()>(),
    Stub<"BTL_IsAreaChange", B(int)>(),
    Stub<"BTL_IsExit", B(int)>(),
    Stub<"BTL_IsUpDown", B(int)>(),
    Stub<"BTL_IsHole", B(int)>(),
    Stub<"BTL_IsDoor", B(int)>(),
    Stub<"BTL_IsBox", B(int)>(),
    Stub<"BTL_GetQuestDataCount", int()>(),
    Stub<"BTL_GetQuestDataID", int(int)>(),
    Stub<"BTL_IsClearQuest", B(int)>(),
    Stub<"BTL_SetClearQuest", void(int)>(),
    Stub<"BTL_InitQuestParam", void()>(),
    Stub<"BTL_SetQuestParam", void(int, int)>(),
    Stub<"BTL_GetQuestParam", int(int)>(),
    Stub<"BTL_GetQuestScript", S()>(),
    Stub<"BTL_SetQuestScript", void(std::optional<S>)>(),
    Function<"BTL_GetQuestScriptFilename", &NoRecordText>(),
    Function<"BTL_GetQuestName", &NoRecordText>(),
    Stub<"BTL_GetQuestMapNo", OptionalInt(int)>(),
    Stub<"BTL_GetQuestLevel", OptionalInt(int)>(),
    Stub<"BTL_GetQuestReward", OptionalInt(int)>(),
    Function<"BTL_GetQuestClient", &NoRecordText>(),
    Stub<"BTL_GetAwardFeatTotal", int()>(),
    Stub<"BTL_SetAwardFeat", void(int)>(),
    Stub<"BTL_DeleteAwardFeat", void(int)>(),
    Stub<"BTL_IsAwardFeat", B(int)>(),
    Function<"BTL_GetAwardFeatName", &NoRecordText>(),
    Function<"BTL_GetAwardFeatComment", &NoRecordText>(),
    Function<"BTL_IsItemOverflow", &IsItemOverflow>(),
    Function<"BTL_AddItem", &AddItem>(),
    Function<"BTL_IsItemCollect", &IsItemCollect>(),
    Function<"BTL_GetItemCount", &ItemCount>(),
    Function<"BTL_GetItemName", &ItemName>(),
    Function<"BTL_ApplyItem", &ApplyItem>(),
    Function<"BTL_IsHealItem", &IsHealItem>(),
    Function<"BTL_IsCureItem", &IsCureItem>(),
    Function<"BTL_ResetStatus", &ResetStatus>(),
    Function<"BTL_GetPlayerID", &PlayerID>(),
    Function<"BTL_GetPlayerNum", &PlayerNum>(),
    Function<"BTL_GetPlayerName", &PlayerName>(),
    Function<"BTL_GetLevel", &Level>(),
    Function<"BTL_GetMaxLevel", &MaxLevel>(),
    Function<"BTL_GetLevelCap", &LevelCap>(),
    Function<"BTL_IsMoneyOverflow", &IsMoneyOverflow>(),
    Function<"BTL_AddMoney", &AddMoney>(),
    Function<"BTL_SetMoney", &SetMoney>(),
    Function<"BTL_GetMoney", &Money>(),
    Function<"BTL_MaxMoney", &MaxMoney>(),
    Function<"BTL_GetStatusHp", &StatusHp>(),
    Function<"BTL_GetStatusMp", &StatusMp>(),
    Function<"BTL_IsPoison", &IsPoison>(),
    Function<"BTL_ApplySkill", &ApplySkill>(),
    Function<"BTL_ConsumeSkillCost", &ConsumeSkillCost>(),
    Function<"BTL_GetSkillCostHp", &SkillCostHp>(),
    Function<"BTL_GetSkillCostMp", &SkillCostMp>(),
    Function<"BTL_GetSkillName", &SkillName>(),
    Function<"BTL_IsHealSkill", &IsHealSkill>(),
    Function<"BTL_IsCureSkill", &IsCureSkill>(),
    ScriptApiEntry::MakeFunction("BTL_GetHuntCount", kFirstHuntCount),
    Overload<"BTL_GetHuntCount", &HuntCount, kFirstHuntCount>(),
    ScriptApiEntry::MakeFunction("BTL_GetBattleCount", kFirstBattleCount),
    Overload<"BTL_GetBattleCount", &BattleCount, kFirstBattleCount>(),
    Function<"BTL_GetWinCount", &WinCount>(),
    Function<"BTL_GetLoseCount", &LoseCount>(),
    Function<"BTL_GetEscapeCount", &EscapeCount>(),
    Function<"BTL_GetMaxHitCount", &MaxHitCount>(),
    Function<"BTL_GetMaxKillCount", &MaxKillCount>(),
    Function<"BTL_GetMaxDamage", &MaxDamage>(),
    Function<"BTL_GetMaxTotalDamage", &MaxTotalDamage>(),
    Function<"BTL_GetMaxShinAiPower", &MaxShinAiPower>(),
    Function<"BTL_GetShinAiCount", &ShinAiCount>(),
    Stub<"BTL_InitLots", void()>(),
    Stub<"_BTL_AddLots", void(int, int)>(),
    Stub<"BTL_GetTotalLots", int()>(),
    Function<"BTL_GetLots", &EmptyLottery>(),
};

}  // namespace

ScriptApiList GameDataApi() { return kEntries; }
