/*
 * Starts, resets and enters scripts on the one script stack. The reset and both entries call
 * InitScript first, because the lines after it use the stack directly. A reset runs the hook
 * before touching any script state and ends with the script's own hook; the two entries differ
 * only in whether the stack executes or calls the target.
 */
#include "scenario/game_state.h"

#include <string>

#include "scenario/reader_keys.h"
#include "scenario/save/game_save.h"
#include "scenario/scenario_state.h"
#include "script/script_files.h"
#include "script/script_system.h"
#include "script/script_vars.h"

namespace {

GameResetHook g_gameResetHook = nullptr;

void CollectGarbage() {
  if (ScriptStack* stack = GetScriptStack())
    if (lua_State* L = stack->lua.State()) lua_gc(L, LUA_GCCOLLECT, 0);
}

// The named script, or the running script's own file when no name is given.
std::string TargetScript(const char* script) {
  if (script && *script) return script;
  const char* current = GetCurrentScriptName();
  return ScriptResourcePath(current ? current : "");
}

}  // namespace

void SetGameResetHook(GameResetHook hook) { g_gameResetHook = hook; }

void InitGameState(bool new_game) {
  if (g_gameResetHook) g_gameResetHook(new_game);
  InitScript();
  ClearScriptVars();
  // Comes after the variables are emptied, so that the clearing cannot undo anything the load puts
  // back.
  save::LoadGlobalFlags();
  CollectGarbage();
  const ScriptValues args{ScriptValue::FromBool(new_game)};
  GetScriptStack()->lua.CallHook("initialized", &args);
  CollectGarbage();
}

bool ExecScript(const char* script, const char* label) {
  InitScript();
  Scenario().wheelAccumulator = WheelResidual();
  return GetScriptStack()->Exec(TargetScript(script), label ? label : "");
}

bool CallScript(const char* script, const char* label) {
  InitScript();
  Scenario().wheelAccumulator = WheelResidual();
  return GetScriptStack()->Call(TargetScript(script), label ? label : "");
}
