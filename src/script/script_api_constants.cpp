// The numbers the script API package sets in the globals table. The easing and direction
// sets each come twice, and the two direction sets number differently: the eight-way set
// (DIR_East 2) and the four-way set (DIR_EAST 1).
#include "script/script_api_families.h"

namespace {

// The largest signed 32-bit integer, which a double holds exactly. The SIZE names below carry it,
// so none of them tells how many entries its set has, and a script cannot use one as a loop bound.
constexpr double kEnumSize = 2147483647;

constexpr ScriptApiEntry kMlua[] = {Constant("MLUA_H", 1)};

// Each T_R value is its plain partner plus 11, in both spellings: T_Sin 2 and T_RSin 13, T_POW4 11
// and T_RPOW4 22. Lua compares names exactly, so T_PowW2 and T_POW2 are separate globals that both
// hold 9.
constexpr ScriptApiEntry kEasing[] = {
    Constant("T_SIZE", kEnumSize), Constant("T_None", 0),    Constant("T_Lerp", 1),
    Constant("T_Sin", 2),          Constant("T_Cos", 3),     Constant("T_Sqrt", 4),
    Constant("T_Sqrt2", 5),        Constant("T_Sqrt3", 6),   Constant("T_Sqrt4", 7),
    Constant("T_Pow", 8),          Constant("T_PowW2", 9),   Constant("T_Pow3", 10),
    Constant("T_Pow4", 11),        Constant("T_RLerp", 12),  Constant("T_RSin", 13),
    Constant("T_RCos", 14),        Constant("T_RSqrt", 15),  Constant("T_RSqrt2", 16),
    Constant("T_RSqrt3", 17),      Constant("T_RSqrt4", 18), Constant("T_RPow", 19),
    Constant("T_RPow2", 20),       Constant("T_RPow3", 21),  Constant("T_RPow4", 22),
    Constant("T_Pi", 23),          Constant("T_Pi2", 24),    Constant("T_Pi3", 25),
    Constant("T_Pi4", 26),
    // The upper-case set has no Pi entries.
    Constant("T_NONE", 0),         Constant("T_LERP", 1),    Constant("T_SIN", 2),
    Constant("T_COS", 3),          Constant("T_SQRT", 4),    Constant("T_SQRT2", 5),
    Constant("T_SQRT3", 6),        Constant("T_SQRT4", 7),   Constant("T_POW", 8),
    Constant("T_POW2", 9),         Constant("T_POW3", 10),   Constant("T_POW4", 11),
    Constant("T_RLERP", 12),       Constant("T_RSIN", 13),   Constant("T_RCOS", 14),
    Constant("T_RSQRT", 15),       Constant("T_RSQRT2", 16), Constant("T_RSQRT3", 17),
    Constant("T_RSQRT4", 18),      Constant("T_RPOW", 19),   Constant("T_RPOW2", 20),
    Constant("T_RPOW3", 21),       Constant("T_RPOW4", 22),
};

// The eight-way values run clockwise from north, so the opposite is (d + 4) % 8: DIR_NE 1 gives
// DIR_SW 5. Doubling a four-way value gives the eight-way one, DIR_WEST 3 to DIR_West 6. The -1
// for no direction must be tested before such arithmetic.
constexpr ScriptApiEntry kDirections[] = {
    Constant("DIRID_SIZE", kEnumSize), Constant("DIR_None", -1), Constant("DIR_North", 0),
    Constant("DIR_NE", 1),             Constant("DIR_East", 2),  Constant("DIR_SE", 3),
    Constant("DIR_South", 4),          Constant("DIR_SW", 5),    Constant("DIR_West", 6),
    Constant("DIR_NW", 7),             Constant("DIR_N", 0),     Constant("DIR_E", 2),
    Constant("DIR_S", 4),              Constant("DIR_W", 6),     Constant("DIR_U", 0),
    Constant("DIR_R", 2),              Constant("DIR_D", 4),     Constant("DIR_L", 6),
    // The four-way set.
    Constant("DIR_NONE", -1),          Constant("DIR_NORTH", 0), Constant("DIR_EAST", 1),
    Constant("DIR_SOUTH", 2),          Constant("DIR_WEST", 3),
};

// Zero counts as true in Lua, so a script has to compare with EFFRSL_NONE rather than test the
// value alone.
constexpr ScriptApiEntry kEffectTest[] = {
    Constant("EFFTEST_H", 1),    Constant("EFFRSL_NONE", 0), Constant("EFFRSL_MENU", 1),
    Constant("EFFRSL_EVENT", 2), Constant("EFFRSL_DEBUG", 99), Constant("TAG_Map", -1),
    Constant("TAG_Player", -10), Constant("TAG_Camera", -20),
};

// The sign splits the set: Error, None and Lose are below zero, Escape and Win are not.
// Renumbering would change scripts that compare by order.
constexpr ScriptApiEntry kBattleResults[] = {
    Constant("BTL_RSL_SIZE_", kEnumSize), Constant("BTL_RSL_Error", -3), Constant("BTL_RSL_None", -2),
    Constant("BTL_RSL_Lose", -1),         Constant("BTL_RSL_Escape", 0), Constant("BTL_RSL_Win", 1),
};

// Values are unique only within their own family: PLAYER_ID, TAG_Map and DIR_None are all -1.
constexpr ScriptApiEntry kGameIds[] = {
    Constant("FEAT_SIZE", kEnumSize),    Constant("NONE_ID", 0),    Constant("TARGET_ID", -2),
    Constant("PLAYER_ID", -1),           Constant("QUESTID_SIZE", kEnumSize),
    Constant("QUEST_NONE", 0),           Constant("VOICEID_SIZE", kEnumSize),
    Constant("VOICE_NONE", 0),
};

constexpr ScriptApiEntry kDungeonResults[] = {
    Constant("DUNRSL_SIZE", kEnumSize), Constant("DUNRSL_NONE", 0),     Constant("DUNRSL_EVENT", 1),
    Constant("DUNRSL_ENCOUNT", 2),      Constant("DUNRSL_ITEM", 3),     Constant("DUNRSL_SKILL", 4),
    Constant("DUNRSL_RESET", 5),        Constant("DUNRSL_MENU", 6),     Constant("DUNRSL_TUTORIAL", 7),
};

}  // namespace

// Each list is a view of a constant array with static storage, so it stays valid for the whole run
// and copying it copies no entries.
ScriptApiList MluaConstants() { return kMlua; }
ScriptApiList EasingConstants() { return kEasing; }
ScriptApiList DirectionConstants() { return kDirections; }
ScriptApiList EffectTestConstants() { return kEffectTest; }
ScriptApiList BattleResultConstants() { return kBattleResults; }
ScriptApiList GameIdConstants() { return kGameIds; }
ScriptApiList DungeonResultConstants() { return kDungeonResults; }
