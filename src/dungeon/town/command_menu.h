// The party's command menu ("Command") and its sub-lists of labels or members: "アイテム"
// leads to the item lists, "まほう", "そうび" and "ステータス" to a member list whose member
// opens that member's spells, equipment or status ("ステータス" also offers the titles and
// the records), "説明" hands the menus to the script for the tutorial and "システム" opens
// the system menu. The target selection of an item or a spell is a member list too: its
// member is handed to the script. Cancelling the command window releases every menu window.
#pragma once

#include <cstdint>
#include <vector>

#include "dungeon/town/menu_window.h"

// Sub-list modes (the window's param).
enum : std::int32_t {
  kSubListPlain = 0, kSubListItemTarget = 1, kSubListSpellTarget = 2, kSubListSpells = 3, kSubListEquipment = 4,
  kSubListStatus = 5,
};

// The present members in party order as menu ids 52-57 (members without a menu place left out).
std::vector<std::int32_t> PresentMemberMenuIds();
CMenuWindow* OpenCommandMenu(CMenuWindow* parent, bool withTutorial);
// A sub-list at (parent x + dx, parent y + dy), `width` cells (negative: fit), one line per id.
CMenuWindow* OpenSubList(CMenuWindow* parent, std::int32_t dx, std::int32_t dy, std::int32_t width,
                         const std::vector<std::int32_t>& ids, std::int32_t mode, MenuWindowHandler handler,
                         const char* name);
std::int32_t CommandMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);
