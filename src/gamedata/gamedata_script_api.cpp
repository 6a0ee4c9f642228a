// The BTL_ family of the script API (game data and party state). The party's money, stock,
// members, skills and records answer from the party record, the quests' and feats' records
// from the dungeon tables, and the quest and feat progress and the lottery from the quest
// state, the dungeon's object ranges from the id alone, feats' help texts from help_texts.h.
//
// BTL_GetHuntCount and BTL_GetBattleCount are declared twice: the second registration
// replaces the first in the globals table and hands a call it rejects to the first, which
// raises the error.
#include <cstring>
#include <optional>

#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "gamedata/quest_state.h"
#include "script/script_api_families.h"
#include "gamedata/gamedata_script_api.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using OptionalInt = std::optional<int>;

using Text = std::string;
using OptionalText = std::optional<std::string>;
using U = std::uint32_t;
// Number arguments saturate to the 32-bit range and NaN reads as 0.
using N = script_binding::SaturatedInt;

// The dungeon's object ids: 0x20 in the top byte, then the number's own range.
template <U Base, U Span>
B IsObjectIn(N id) {
  // The tests below rely on unsigned wrap-around, so one comparison checks both ends of a range.
  // With base 0x20000065 and span 9, 0x2000006E gives 9 and passes, 0x2000006F gives 10 and fails,
  // and 0x20000064 wraps to 0xFFFFFFFF and fails. The span is therefore the last accepted offset,
  // one less than the number of ids.
  const U v = U(id.value);
  return v - 0x20000000u <= 0xFFFFFFu && v - Base <= Span;
}
// Does nothing when a script calls BTL_ReleaseCache: the dungeon tables stay loaded, and row
// addresses held elsewhere remain usable.
void ReleaseCache() {}

// The dungeon tables' records, loaded on first use; nil for an id without one.
template <std::size_t N>
OptionalText FieldText(const char (&field)[N]) {
  // The length search stops at the field's size, so a field filled to its last byte without a
  // terminator is still read within bounds. An empty field gives an empty text, not nil.
  return Text(field, strnlen(field, N));
}
// The result is dropped, so a script is not told of a failed load; it notices through lookups that
// give nil. Tables that already hold rows are not read again.
void LoadCache() { gamedata::LoadDunTables(false); }
// Loading on each call costs little once the tables have rows, since each load() then returns at
// once. Because loading stops at the first failure, a missing dunFeat or dunUnit can also keep
// dunQuest from being read, and the quest getters then answer nil.
const gamedata::dun_quest_row_t* Quest(N id) {
  gamedata::LoadDunTables(false);
  return gamedata::FindQuest(id);
}
OptionalText QuestScript(N id) { auto q = Quest(id); return q ? FieldText(q->script) : std::nullopt; }
OptionalText QuestName(N id) { auto q = Quest(id); return q ? FieldText(q->name) : std::nullopt; }
OptionalText QuestClient(N id) { auto q = Quest(id); return q ? FieldText(q->client) : std::nullopt; }
OptionalInt QuestMap(N id) { auto q = Quest(id); return q ? OptionalInt(q->map) : std::nullopt; }
OptionalInt QuestLevel(N id) { auto q = Quest(id); return q ? OptionalInt(q->level) : std::nullopt; }
// The reward given to scripts is the row's money amount; the row's separate reward text is not
// used here.
OptionalInt QuestReward(N id) { auto q = Quest(id); return q ? OptionalInt(q->money) : std::nullopt; }
// A missing argument counts as false, and the same flag goes to both resets so that quest and
// dungeon state are treated alike.
void TransferData(std::optional<B> all) {
  gamedata::ResetQuestState(all.value_or(false));
  gamedata::ClearDungeonStateKept(all.value_or(false));
}
int QuestDataCount() {
  gamedata::LoadDunTables(false);
  return static_cast<int>(gamedata::quest_rows().size());
}
// Indices start at 0, and one outside the table gives 0 instead of an error. With 12 quests, 0 to
// 11 give ids, while 12 and -1 give 0. The sign is tested before the cast, which would turn a
// negative index into a huge one.
int QuestDataID(N index) {
  gamedata::LoadDunTables(false);
  const auto rows = gamedata::quest_rows();
  return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? rows[static_cast<std::size_t>(index)].id : 0;
}
B IsClearQuest(N id) { return gamedata::IsClearQuest(id); }
void SetClearQuest(N id) { gamedata::SetClearQuest(id); }
// A refused index is logged and the script carries on; no script error is raised and nothing is
// returned to tell it.
void SetQuestParam(N index, N value) {
  if (!gamedata::SetQuestParam(index, value))
    LogPrint("BTL_SetQuestParam: index %d refused (0 to %d).", static_cast<int>(index), gamedata::kMaxQuestParamIndex);
}
int GetQuestParam(N index) { return gamedata::GetQuestParam(index); }
S GetQuestScript() { return gamedata::QuestState().script; }
// Calling it without a name passes a null pointer on to the quest state.
void SetQuestScript(std::optional<S> name) { gamedata::SetQuestScript(name.value_or(nullptr)); }
// Counts the feats held in the quest state, not the records in dunFeat.
int AwardFeatTotal() { return static_cast<int>(gamedata::QuestState().feats.size()); }
// Tries to load the tables before awarding, whereas revoking and testing a feat go straight to the
// quest state. A failed load does not stop the award call.
void SetAwardFeat(N id) {
  gamedata::LoadDunTables(false);
  gamedata::AwardFeat(id);
}
void DeleteAwardFeat(N id) { gamedata::RevokeFeat(id); }
B IsAwardFeat(N id) { return gamedata::IsAwardFeat(id); }
void AddLots(N weight, N value) { gamedata::AddLot(weight, value); }

// The comment goes through FormatFeatText and not straight from the field as the name does, so the
// script receives the finished text.
OptionalText FeatComment(N id) {
  gamedata::LoadDunTables(false);
  auto f = gamedata::FindFeat(id);
  return f ? OptionalText(gamedata::FormatFeatText(*f)) : std::nullopt;
}

OptionalText FeatName(N id) {
  gamedata::LoadDunTables(false);
  auto f = gamedata::FindFeat(id);
  return f ? FieldText(f->name) : std::nullopt;
}

int MaxLevel() { return gamedata::GetMaxLevel(); }
int LevelCap() { return gamedata::GetLevelCap(); }
int MaxMoney() { return gamedata::GetMaxMoney(); }
int HuntCount(N race) { return gamedata::GetHuntCount(race); }
int BattleCount() { return gamedata::GetBattleCount(); }
int WinCount() { return gamedata::GetWinCount(); }
int LoseCount() { return gamedata::GetLoseCount(); }
int EscapeCount() { return gamedata::GetEscapeCount(); }
int MaxHitCount() { return gamedata::GetMaxHitCount(); }
int MaxKillCount() { return gamedata::GetMaxKillCount(); }
int MaxDamage() { return gamedata::GetMaxDamage(); }
int MaxTotalDamage() { return gamedata::GetMaxTotalDamage(); }
int MaxShinAiPower() { return gamedata::GetMaxShinAiPower(); }
int ShinAiCount() { return gamedata::GetShinAiCount(); }

// Ids come in as saturated signed numbers and are passed on as unsigned. An id such as 0x04F00001
// lies below the limit and is unchanged, but a script number above 0x7FFFFFFF arrives as
// 0x7FFFFFFF.
B IsItemOverflow(N id, N count) { return gamedata::IsItemOverflow(U(id), count); }
// A negative count is passed on as it is; ConsumeAlchemyMaterials uses the same call with negative
// counts to take pieces out of the stock.
int AddItem(N id, N count) { return gamedata::AddItemCount(U(id), count); }
B IsItemCollect(N id) { return gamedata::IsItemCollect(U(id)); }
int ItemCount(N id) { return gamedata::GetItemCount(U(id)); }
// The name is copied into the returned Text, so it does not depend on info, which ends with this
// call.
Text ItemName(N id) {
  gamedata::item_info_t info;
  return gamedata::GetItemInfo(info, U(id)).name;
}
B IsHealItem(N id) { return gamedata::IsHealItem(U(id)); }
B IsCureItem(N id) { return gamedata::IsCureItem(U(id)); }
void ResetStatus() { gamedata::ResetStatus(); }
int PlayerID(N index) { return static_cast<int>(gamedata::GetPlayerID(index)); }
int PlayerNum() { return gamedata::GetPlayerNum(); }
// An empty name becomes nil, so a script can test for an unknown unit directly. ItemName and
// SkillName pass an empty text through instead.
OptionalText PlayerName(N unit) {
  Text name = gamedata::IdToName(unit);
  return name.empty() ? std::nullopt : OptionalText(std::move(name));
}
int Level(N unit) {
  gamedata::unit_status_t status;
  return gamedata::GetStatus(status, U(unit)).level;
}
B IsMoneyOverflow(N amount) { return gamedata::IsMoneyOverflow(amount); }
int AddMoney(N amount) { return gamedata::AddMoney(amount); }
void SetMoney(N amount) { gamedata::SetMoney(amount); }
int Money() { return gamedata::GetMoney(); }
// The return type is int, so any fraction in the status value is cut off: 12.7 would read as 12.
// StatusMp converts the same way.
int StatusHp(N unit) {
  gamedata::unit_status_t status;
  return gamedata::GetStatus(status, U(unit)).hp;
}
int StatusMp(N unit) {
  gamedata::unit_status_t status;
  return gamedata::GetStatus(status, U(unit)).mp;
}
B IsPoison(N unit) { return gamedata::IsPoison(U(unit)); }
// The record's yes or no is dropped, so a script that must know whether the cost was paid has to
// compare HP or MP itself.
void ConsumeSkillCost(N caster, N skill) { gamedata::ConsumeSkill(U(caster), skill); }
// Returned by value because info is local. The cost and name getters below share it, so they
// describe the skill at the same owner level that IsHealSkill and IsCureSkill use.
gamedata::skill_info_t OwnerSkillInfo(N skill) {
  gamedata::skill_info_t info;
  return gamedata::GetSkillInfo(info, skill);
}
int SkillCostHp(N skill) { return static_cast<int>(OwnerSkillInfo(skill).hp_cost); }
int SkillCostMp(N skill) { return static_cast<int>(OwnerSkillInfo(skill).mp_cost); }
Text SkillName(N skill) { return OwnerSkillInfo(skill).name; }
// False does not mean that the skill was refused: it also covers an accepted use after which no
// present member has more HP or MP than before. ApplyItem answers in the same way.
B ApplySkill(N target, N caster, N skill) { return gamedata::ApplySkill(U(target), U(caster), skill); }
B ApplyItem(N unit, N item) { return gamedata::ApplyItem(U(unit), U(item)); }
B IsHealSkill(N skill) { return gamedata::IsHealSkill(skill); }
B IsCureSkill(N skill) { return gamedata::IsCureSkill(skill); }

// These are constants because the Overload entries below take the first registration's function as
// a template argument, which must be known at compile time.
constexpr lua_CFunction kFirstHuntCount = script_binding::Binding<"BTL_GetHuntCount", &HuntCount>;
constexpr lua_CFunction kFirstBattleCount = script_binding::Binding<"BTL_GetBattleCount", &BattleCount>;

// For the two doubled names, the MakeFunction entry must stay ahead of its Overload, or the plain
// binding would end up as the one in force. The object ranges overlap on purpose of their numbers:
// area change covers 0x20000065 to 0x200000C8 and so contains the exit, up/down and hole ranges.
// An id of 0x20000070 is both an area change and an up/down. Doors follow from 0x200000C9 to
// 0x2000012C and boxes from 0x2000012D to 0x20000190, with no gap or overlap.
constexpr ScriptApiEntry kEntries[] = {
    Function<"BTL_InitData", &gamedata::InitData>(),
    Function<"_BTL_TransferData", &TransferData>(),
    Function<"BTL_LoadCache", &LoadCache>(),
    Function<"BTL_ReleaseCache", &ReleaseCache>(),
    Function<"BTL_IsAreaChange", &IsObjectIn<0x20000065u, 99>>(),
    Function<"BTL_IsExit", &IsObjectIn<0x20000065u, 9>>(),
    Function<"BTL_IsUpDown", &IsObjectIn<0x2000006Fu, 9>>(),
    Function<"BTL_IsHole", &IsObjectIn<0x20000079u, 9>>(),
    Function<"BTL_IsDoor", &IsObjectIn<0x200000C9u, 99>>(),
    Function<"BTL_IsBox", &IsObjectIn<0x2000012Du, 99>>(),
    Function<"BTL_GetQuestDataCount", &QuestDataCount>(),
    Function<"BTL_GetQuestDataID", &QuestDataID>(),
    Function<"BTL_IsClearQuest", &IsClearQuest>(),
    Function<"BTL_SetClearQuest", &SetClearQuest>(),
    Function<"BTL_InitQuestParam", &gamedata::InitQuestParam>(),
    Function<"BTL_SetQuestParam", &SetQuestParam>(),
    Function<"BTL_GetQuestParam", &GetQuestParam>(),
    Function<"BTL_GetQuestScript", &GetQuestScript>(),
    Function<"BTL_SetQuestScript", &SetQuestScript>(),
    Function<"BTL_GetQuestScriptFilename", &QuestScript>(),
    Function<"BTL_GetQuestName", &QuestName>(),
    Function<"BTL_GetQuestMapNo", &QuestMap>(),
    Function<"BTL_GetQuestLevel", &QuestLevel>(),
    Function<"BTL_GetQuestReward", &QuestReward>(),
    Function<"BTL_GetQuestClient", &QuestClient>(),
    Function<"BTL_GetAwardFeatTotal", &AwardFeatTotal>(),
    Function<"BTL_SetAwardFeat", &SetAwardFeat>(),
    Function<"BTL_DeleteAwardFeat", &DeleteAwardFeat>(),
    Function<"BTL_IsAwardFeat", &IsAwardFeat>(),
    Function<"BTL_GetAwardFeatName", &FeatName>(),
    Function<"BTL_GetAwardFeatComment", &FeatComment>(),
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
    Function<"BTL_InitLots", &gamedata::InitLots>(),
    Function<"_BTL_AddLots", &AddLots>(),
    Function<"BTL_GetTotalLots", &gamedata::GetTotalLots>(),
    Function<"BTL_GetLots", &gamedata::DrawLot>(),
};

}  // namespace

// The entries have static storage, so a list that refers to them stays valid after the return.
ScriptApiList GameDataApi() { return kEntries; }
