// The BTL_ family of the script API (game data and party state). The game-data subsystem
// builds the bodies; until then each binding checks its arguments and answers as for an
// empty party and empty tables: 0, false, an empty text, nil for a record that does not
// exist, the fixed maxima, and -1 from an empty lottery.
//
// BTL_GetHuntCount and BTL_GetBattleCount are declared twice: the second registration
// replaces the first in the globals table and hands a call it rejects to the first, which
// raises the error.
#include <optional>

#include "script/script_api_families.h"
#include "gamedata/gamedata_script_api.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using OptionalInt = std::optional<int>;

S NoRecordText(int) { return nullptr; }
int MaxLevel() { return 99; }
int LevelCap() { return 99; }
int MaxMoney() { return 99999999; }
int EmptyLottery() { return -1; }
int HuntCount(int) { return 0; }
int BattleCount() { return 0; }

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
    Stub<"BTL_IsItemOverflow", B(int, int)>(),
    Stub<"BTL_AddItem", int(int, int)>(),
    Stub<"BTL_IsItemCollect", B(int)>(),
    Stub<"BTL_GetItemCount", int(int)>(),
    Stub<"BTL_GetItemName", S(int)>(),
    Stub<"BTL_ApplyItem", B(int, int)>(),
    Stub<"BTL_IsHealItem", B(int)>(),
    Stub<"BTL_IsCureItem", B(int)>(),
    Stub<"BTL_ResetStatus", void()>(),
    Stub<"BTL_GetPlayerID", int(int)>(),
    Stub<"BTL_GetPlayerNum", int()>(),
    Function<"BTL_GetPlayerName", &NoRecordText>(),
    Stub<"BTL_GetLevel", int(int)>(),
    Function<"BTL_GetMaxLevel", &MaxLevel>(),
    Function<"BTL_GetLevelCap", &LevelCap>(),
    Stub<"BTL_IsMoneyOverflow", B(int)>(),
    Stub<"BTL_AddMoney", int(int)>(),
    Stub<"BTL_SetMoney", void(int)>(),
    Stub<"BTL_GetMoney", int()>(),
    Function<"BTL_MaxMoney", &MaxMoney>(),
    Stub<"BTL_GetStatusHp", int(int)>(),
    Stub<"BTL_GetStatusMp", int(int)>(),
    Stub<"BTL_IsPoison", B(int)>(),
    Stub<"BTL_ApplySkill", B(int, int, int)>(),
    Stub<"BTL_ConsumeSkillCost", void(int, int)>(),
    Stub<"BTL_GetSkillCostHp", int(int)>(),
    Stub<"BTL_GetSkillCostMp", int(int)>(),
    Stub<"BTL_GetSkillName", S(int)>(),
    Stub<"BTL_IsHealSkill", B(int)>(),
    Stub<"BTL_IsCureSkill", B(int)>(),
    ScriptApiEntry::MakeFunction("BTL_GetHuntCount", kFirstHuntCount),
    Overload<"BTL_GetHuntCount", &HuntCount, kFirstHuntCount>(),
    ScriptApiEntry::MakeFunction("BTL_GetBattleCount", kFirstBattleCount),
    Overload<"BTL_GetBattleCount", &BattleCount, kFirstBattleCount>(),
    Stub<"BTL_GetWinCount", int()>(),
    Stub<"BTL_GetLoseCount", int()>(),
    Stub<"BTL_GetEscapeCount", int()>(),
    Stub<"BTL_GetMaxHitCount", int()>(),
    Stub<"BTL_GetMaxKillCount", int()>(),
    Stub<"BTL_GetMaxDamage", int()>(),
    Stub<"BTL_GetMaxTotalDamage", int()>(),
    Stub<"BTL_GetMaxShinAiPower", int()>(),
    Stub<"BTL_GetShinAiCount", int()>(),
    Stub<"BTL_InitLots", void()>(),
    Stub<"_BTL_AddLots", void(int, int)>(),
    Stub<"BTL_GetTotalLots", int()>(),
    Function<"BTL_GetLots", &EmptyLottery>(),
};

}  // namespace

ScriptApiList GameDataApi() { return kEntries; }
