/*
 * Registers the script API in a Lua state by walking an ordered list of families and handing each
 * entry to the matching tolua++ call. The list comes from an installed source or, without one,
 * from the script system's own families.
 */
#include "script/script_api_registration.h"

#include <tolua++.h>

#include "script/script_api_families.h"

namespace {

void Register(lua_State* L, const ScriptApiEntry& e) {
  switch (e.kind) {
    case ScriptApiEntry::kFunction: tolua_function(L, e.name, e.function); break;
    case ScriptApiEntry::kConstant: tolua_constant(L, e.name, e.value); break;
    case ScriptApiEntry::kVariable:
    case ScriptApiEntry::kClassVariable: tolua_variable(L, e.name, e.function, e.setter); break;
    case ScriptApiEntry::kClass:
      // The class's module stays open after this entry, so the variables that follow land in the
      // class until kClassEnd closes it. Entry order therefore matters.
      tolua_cclass(L, e.name, e.name, "", e.function);
      tolua_beginmodule(L, e.name);
      break;
    case ScriptApiEntry::kClassEnd: tolua_endmodule(L); break;
  }
}

}  // namespace

namespace {
ScriptApiPackageSource g_packageSource = nullptr;
}  // namespace

// Has to be called before RegisterScriptApi to affect that state.
void SetScriptApiPackage(ScriptApiPackageSource source) { g_packageSource = source; }

std::vector<ScriptApiList> ScriptApiPackage() {
  return g_packageSource ? g_packageSource() : ScriptSystemApiFamilies();
}

std::vector<ScriptApiList> ScriptSystemApiFamilies() {
  return {
      ScriptVariableApi(),      ScenarioCommandApi(), SystemTextApi(),          TimerApi(),
      UserIconClassApi(),       TitleApi(),           SceneQueryApi(),          MluaConstants(),
      NaNApi(),                 EasingConstants(),    DirectionConstants(),     EffectTestConstants(),
      QuietNaNApi(),            BattleResultConstants(), GameIdConstants(),     DungeonResultConstants(),
  };
}

void RegisterScriptApi(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "BOOL");
  tolua_usertype(L, "USERICONINF");
  // The 1 declares that the global module has variables, which the kVariable entries need.
  tolua_module(L, nullptr, 1);
  tolua_beginmodule(L, nullptr);
  for (const ScriptApiList& family : ScriptApiPackage())
    for (const ScriptApiEntry& entry : family) Register(L, entry);
  tolua_endmodule(L);
}
