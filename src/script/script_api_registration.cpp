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
      tolua_cclass(L, e.name, e.name, "", e.function);
      tolua_beginmodule(L, e.name);
      break;
    case ScriptApiEntry::kClassEnd: tolua_endmodule(L); break;
  }
}

}  // namespace

std::vector<ScriptApiList> ScriptApiPackage() {
  return {
      ScriptVariableApi(),      // 1
      ScenarioCommandApi(),     // 2
      SystemTextApi(),          // 3
      TimerApi(),               // 4
      UserIconClassApi(),       // 5
      TitleApi(),               // 6
      SceneQueryApi(),          // 7
      MluaConstants(),          // 8
      NaNApi(),
      EasingConstants(),        // 9
      DirectionConstants(),     // 10
      FieldObjectApi(),         // 11
      SceneDirectionApi(),      // 12
      EffectTestConstants(),    // 13
      EffectTestApi(),          // 14
      QuietNaNApi(),
      BattleResultConstants(),  // 15
      BattlePortApi(),          // 16
      GameIdConstants(),        // 17
      GameDataApi(),            // 18
      FieldCameraApi(),         // 19
      FieldUnitApi(),           // 20
      DungeonResultConstants(), // 21
      DungeonApi(),             // 22
      TownApi(),                // 23
      TownMenuApi(),            // 24
  };
}

void RegisterScriptApi(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "BOOL");
  tolua_usertype(L, "USERICONINF");
  tolua_module(L, nullptr, 1);
  tolua_beginmodule(L, nullptr);
  for (const ScriptApiList& family : ScriptApiPackage())
    for (const ScriptApiEntry& entry : family) Register(L, entry);
  tolua_endmodule(L);
}
