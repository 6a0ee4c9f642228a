// The GM_ family of the script API: the town facilities (the party's command menu, the
// shop, the smith and the quest board) and the four lists the facilities show.
#include <string>
#include <vector>

#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "core/log.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/quest_board.h"
#include "dungeon/town/shop_menu.h"
#include "dungeon/town/smith_menu.h"
#include "dungeon/town/status_windows.h"
#include "gamedata/dun_tables.h"
#include "platform/cp932.h"
#include "script/script_binding.h"
#include "script/script_vars.h"

namespace {

// A title plate is one line ten columns wide: a longer title is cut to what could show (whole
// characters kept), so that no frame lays out more of a script's text than that.
constexpr std::size_t kMaxFacilityTitleBytes = 64;

// What every facility does first: "Result" 0, every menu window released, the dungeon tables
// loaded, the title plate (when there is a title) and the party status.
void PrepareFacility(const char* call, std::string title) {
  if (title.size() > kMaxFacilityTitleBytes) {
    const std::size_t kept = Cp932FitLength(title, kMaxFacilityTitleBytes);
    LogPrint("%s: a title of %zu bytes is cut to its first %zu.", call, title.size(), kept);
    title.resize(kept);
  }
  SetScriptVar("Result", 0);
  ReleaseTownMenus();
  // The facilities show what they can without a table; the missing one is told once a call.
  if (!gamedata::LoadDunTables(false)) LogPrint("town: a dungeon table could not be loaded");
  if (!title.empty()) OpenTitleWindow(title.c_str());
  OpenEasyStatus(false, false);
}

bool Command(const char* title, bool withTutorial) {
  PrepareFacility("GM_Command", title && *title ? std::string(title) : CurrentDungeonTitle());
  return OpenCommandMenu(nullptr, withTutorial) != nullptr;
}

bool Store(const char* title, bool trade) {
  PrepareFacility("GM_Store", title ? title : "");
  return OpenShopMenu(trade);
}

bool Smith(const char* title, bool synthesis) {
  PrepareFacility("GM_Smith", title ? title : "");
  return OpenSmithMenu(synthesis);
}

bool Quest(const char* title, int levelOffset) {
  PrepareFacility("GM_Quest", title ? title : "");
  SetScriptVar("Result", 0);
  return OpenQuestBoard(levelOffset) != nullptr;
}

template <std::vector<std::int32_t>& (*List)()>
void ClearList() {
  List().clear();
}

template <std::vector<std::int32_t>& (*List)()>
void AddToList(int id) {
  List().push_back(id);
}

constexpr ScriptApiEntry kEntries[] = {
    Function<"GM_Command", &Command>(),
    Function<"GM_ClearItemList", &ClearList<ShopItemList>>(),
    Function<"GM_AddItemList", &AddToList<ShopItemList>>(),
    Function<"GM_ClearTradeList", &ClearList<ShopTradeList>>(),
    Function<"GM_AddTradeList", &AddToList<ShopTradeList>>(),
    Function<"GM_Store", &Store>(),
    Function<"GM_ClearAlchemyList", &ClearList<AlchemyList>>(),
    Function<"GM_AddAlchemyList", &AddToList<AlchemyList>>(),
    Function<"GM_Smith", &Smith>(),
    Function<"GM_ClearQuestList", &ClearList<QuestList>>(),
    Function<"GM_AddQuestList", &AddToList<QuestList>>(),
    Function<"GM_Quest", &Quest>(),
};

}  // namespace

ScriptApiList TownApi() { return kEntries; }
