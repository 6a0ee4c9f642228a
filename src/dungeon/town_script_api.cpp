// The GM_ family of the script API (the town facilities and their lists). The party's
// command menu opens; the shop, smith and quest board bindings check their arguments and
// open nothing until the town builds them.
#include <string>

#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/status_windows.h"
#include "gamedata/dun_tables.h"
#include "script/script_binding.h"
#include "script/script_vars.h"

namespace {

// What every facility does first: "Result" 0, every menu window released, the dungeon tables
// loaded, the title plate (when there is a title) and the party status.
void PrepareFacility(const std::string& title) {
  SetScriptVar("Result", 0);
  ReleaseTownMenus();
  gamedata::LoadDunTables(false);
  if (!title.empty()) OpenTitleWindow(title.c_str());
  OpenEasyStatus(false, false);
}

bool Command(const char* title, bool withTutorial) {
  PrepareFacility(title && *title ? std::string(title) : CurrentDungeonTitle());
  return OpenCommandMenu(nullptr, withTutorial) != nullptr;
}

using S = const char*;
using B = bool;

constexpr ScriptApiEntry kEntries[] = {
    Function<"GM_Command", &Command>(),
    Stub<"GM_ClearItemList", void()>(),
    Stub<"GM_AddItemList", void(int)>(),
    Stub<"GM_ClearTradeList", void()>(),
    Stub<"GM_AddTradeList", void(int)>(),
    Stub<"GM_Store", B(S, B)>(),
    Stub<"GM_ClearAlchemyList", void()>(),
    Stub<"GM_AddAlchemyList", void(int)>(),
    Stub<"GM_Smith", B(S, B)>(),
    Stub<"GM_ClearQuestList", void()>(),
    Stub<"GM_AddQuestList", void(int)>(),
    Stub<"GM_Quest", B(S, int)>(),
};

}  // namespace

ScriptApiList TownApi() { return kEntries; }
