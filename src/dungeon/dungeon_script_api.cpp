// The DUN_ family of the script API: the dungeon process, the units on its floor and the
// dungeon state kept between scenes.
#include "script/script_api_families.h"
#include "dungeon/dun_main.h"
#include "dungeon/dungeon_script_apis.h"
#include "dungeon/dungeon_state.h"
#include "scenario/scenario_items.h"
#include "script/script_binding.h"

namespace {

// An index argument: a number whose truncated value lies in 0 .. N-1; any other raises the
// function's argument error.
template <int N>
struct IndexBelow {
  // The truncated index. It is in range only because Check has run before Read.
  int value;
};

}  // namespace

template <int N>
struct script_binding::Param<IndexBelow<N>> {
  // Tests the value after truncation: with N = 12, 11.9 passes as 11 and 12 is refused. The
  // functions below use the index without a test of their own, so this is what keeps them inside
  // their arrays.
  static bool Check(lua_State* L, int i, int def, tolua_Error* e) {
    if (!tolua_isnumber(L, i, def, e)) return false;
    const int v = script_binding::TruncateToInt32(tolua_tonumber(L, i, 0));
    if (v >= 0 && v < N) return true;
    e->index = i;
    e->array = 0;
    e->type = "index in range";
    return false;
  }
  static IndexBelow<N> Read(lua_State* L, int i) { return {script_binding::TruncateToInt32(tolua_tonumber(L, i, 0))}; }
};

namespace {

using ParamIndex = IndexBelow<8>;
using UserIndex = IndexBelow<kDunUserParamCount>;

// A missing name gives false without touching the current dungeon.
bool Load(const char* name, int point, bool restore) { return name && LoadDungeon(name, point, restore); }
bool IsValid() { return DunMainInstance != nullptr; }
int GetResult() { return DunMainInstance ? DunMainInstance->result : 0; }
void SetResult(int value) {
  if (DunMainInstance) DunMainInstance->result = value;
}
// Params are filled by the event and encounter checks of the walking step, so a script reads them
// after seeing the result. Without a dungeon the answer is 0.
int GetParam(ParamIndex index) { return DunMainInstance ? DunMainInstance->params[index.value] : 0; }
void SetParam(ParamIndex index, int value) {
  if (DunMainInstance) DunMainInstance->params[index.value] = value;
}
// The pointer belongs to the dungeon's title and holds only while that string is unchanged;
// without a dungeon the name is empty.
const char* GetFullName() { return DunMainInstance ? DunMainInstance->title.c_str() : ""; }
void SetInputWait(bool flag) {
  if (DunMainInstance) DunMainInstance->inputWait = flag ? 1 : 0;
}

// Forgets doors, pushed blocks and arrival flags, but keeps the opened boxes and, unlike
// ClearDungeonState, the leader's saved place.
void Init() {
  DungeonState& state = DunState();
  state.DoorFlags.clear();
  state.MoverTable.clear();
  state.ArriveByFall = state.ArriveByWarp = 0;
}
// Only the places of pushed blocks are dropped; opened doors remain open.
void AreaChangeInit() { DunState().MoverTable.clear(); }
void Capture() {
  if (!DunMainInstance) return;
  // A step of 0 updates the dungeon without passing any time to it, and it comes before Draw so
  // that the captured picture shows the updated state.
  DunMainInstance->Update(0.0);
  DunMainInstance->Draw();
  CaptureToLayer("Dungeon", nullptr, 1.0, 1);
}
// While this is off, steps are not counted either; the count already reached is kept and goes on
// when it is switched back on.
void SetEncountEnable(bool flag) {
  if (DunMainInstance) DunMainInstance->encountEnable = flag ? 1 : 0;
}
void ResetEncount() {
  if (DunMainInstance) DunMainInstance->ResetEncount();
}
// Wraps the state function to drop its count, so scripts get no return value.
void SetPoint(int selector, int x, int y) { SetUnitPoint(selector, x, y); }
void CloseSpecialDoor() {}
// This is the model clock's own factor. At 0 moving floors stop carrying the leader, and
// ShowSwitchUnits picks the off motion.
void SetGlobalTimeSpeed(double speed) { GlobalTimeSpeed() = speed; }
double GetGlobalTimeSpeed() { return GlobalTimeSpeed(); }
// These values live outside the dungeon process, so they can be set and read with no dungeon
// loaded.
void SetUserParam(UserIndex index, int value) { DunUserParams()[index.value] = value; }
int GetUserParam(UserIndex index) { return DunUserParams()[index.value]; }


// Binds each script name to its function. The strings are what scripts call, so changing one
// breaks its callers. Argument conversion follows the C++ signature: a parameter of type
// ParamIndex or UserIndex brings in the range check above.
constexpr ScriptApiEntry kEntries[] = {
    Function<"DUN_Init", &Init>(),
    Function<"DUN_AreaChangeInit", &AreaChangeInit>(),
    Function<"DUN_Load", &Load>(),
    Function<"DUN_Begin", &BeginDungeon>(),
    Function<"DUN_Release", &ReleaseDungeon>(),
    Function<"DUN_IsValid", &IsValid>(),
    Function<"DUN_SetEnable", &SetDungeonEnable>(),
    Function<"DUN_Capture", &Capture>(),
    Function<"DUN_GetResult", &GetResult>(),
    Function<"DUN_GetParam", &GetParam>(),
    Function<"DUN_SetResult", &SetResult>(),
    Function<"DUN_SetParam", &SetParam>(),
    Function<"DUN_GetFullName", &GetFullName>(),
    Function<"DUN_SetInputWait", &SetInputWait>(),
    Function<"DUN_SetEncountEnable", &SetEncountEnable>(),
    Function<"DUN_ResetEncount", &ResetEncount>(),
    Function<"DUN_SetUnit", &AddDungeonUnits>(),
    Function<"DUN_SetPoint", &SetPoint>(),
    Function<"DUN_MovePoint", &MoveUnitPoint>(),
    Function<"DUN_SetPassing", &SetUnitPassing>(),
    Function<"DUN_SetBoxFlag", &AddBoxFlag>(),
    Function<"DUN_IsBoxFlag", &IsBoxFlag>(),
    Function<"DUN_CheckBox", &CheckBoxUnits>(),
    Function<"DUN_SetDoorFlag", &AddDoorFlag>(),
    Function<"DUN_IsDoorFlag", &IsDoorFlag>(),
    Function<"DUN_CheckDoor", &CheckDoorUnits>(),
    Function<"DUN_CloseSpecialDoor", &CloseSpecialDoor>(),
    Function<"DUN_CheckMover", &RestoreMovers>(),
    Function<"DUN_SetGlobalTimeSpeed", &SetGlobalTimeSpeed>(),
    Function<"DUN_GetGlobalTimeSpeed", &GetGlobalTimeSpeed>(),
    Function<"DUN_CheckSwitch", &ShowSwitchUnits>(),
    Function<"DUN_SetUserParam", &SetUserParam>(),
    Function<"DUN_GetUserParam", &GetUserParam>(),
};

}  // namespace

ScriptApiList DungeonApi() { return kEntries; }
