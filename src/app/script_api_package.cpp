// The registration table of the script API package. A subsystem's family lives in its own
// folder (its stubs first, their bodies as the subsystem is built) and takes its place here.
#include "app/script_api_package.h"

#include "battle/battle_script_api.h"
#include "dungeon/dungeon_script_apis.h"
#include "framework/effect/scene_script_api.h"
#include "field/field_script_apis.h"
#include "frontend/sysmenu/save_menu_script_api.h"
#include "frontend/system_query_script_api.h"
#include "frontend/online/online_script_api.h"
#include "frontend/title/title_script_api.h"
#include "gamedata/gamedata_script_api.h"
#include "menu2/menu_script_api.h"
#include "scenario/scenario_script_api.h"
#include "script/script_api_families.h"

#include <cstring>
#include <deque>
#include <vector>

namespace {

// A family of script/ whose bodies a subsystem above it builds: each entry of `bodies`
// replaces the stub of the same name in place, so that the order stays.
ScriptApiList WithBodies(ScriptApiList family, ScriptApiList bodies) {
  static std::deque<std::vector<ScriptApiEntry>> kept;  // called once per family
  std::vector<ScriptApiEntry>& entries = kept.emplace_back(family.begin(), family.end());
  for (ScriptApiEntry& entry : entries)
    for (const ScriptApiEntry& body : bodies)
      if (entry.kind == body.kind && std::strcmp(entry.name, body.name) == 0) entry = body;
  return entries;
}

}  // namespace

std::vector<ScriptApiList> GameScriptApiPackage() {
  static const ScriptApiList scenarioCommands = WithBodies(
      WithBodies(WithBodies(WithBodies(ScenarioCommandApi(), ScenarioCommandBodies()), ScenarioVoiceBodies()),
                 ScenarioPictureBodies()),
      ScenarioChoiceBodies());
  static const ScriptApiList systemText = WithBodies(
      WithBodies(WithBodies(WithBodies(SystemTextApi(), ScenarioSystemBodies()), MenuApi()), ScenarioPictureBodies()),
      ScenarioMessageBoxBodies());
  static const ScriptApiList systemTextWithMenus = WithBodies(systemText, SaveMenuBodies());
  static const ScriptApiList title = WithBodies(TitleApi(), TitleBodies());
  static const ScriptApiList sceneQueries = WithBodies(
      WithBodies(WithBodies(SceneQueryApi(), SceneScriptBodies()), SystemQueryBodies()), OnlineScriptBodies());
  return {
      ScriptVariableApi(),      // 1
      scenarioCommands,         // 2
      systemTextWithMenus,      // 3
      TimerApi(),               // 4
      UserIconClassApi(),       // 5
      title,                    // 6
      sceneQueries,             // 7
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
