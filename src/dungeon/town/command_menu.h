// The party's command menu ("Command") and its sub-lists of labels or members. The status
// branch is here: "ステータス" lists the present members, a member opens its status with its
// skill list, and "システム" opens the system menu; cancelling the command window releases
// every menu window. The item, spell, equipment, title and record branches are not built
// yet: choosing one is refused with "se003".
#pragma once

#include <cstdint>
#include <vector>

#include "dungeon/town/menu_window.h"

// Sub-list modes (the window's param).
enum : std::int32_t {
  kSubListPlain = 0, kSubListItemTarget = 1, kSubListSpellTarget = 2, kSubListSpells = 3, kSubListEquipment = 4,
  kSubListStatus = 5,
};

CMenuWindow* OpenCommandMenu(CMenuWindow* parent, bool withTutorial);
// A sub-list at (parent x + dx, parent y + dy), `width` cells (negative: fit), one line per id.
CMenuWindow* OpenSubList(CMenuWindow* parent, std::int32_t dx, std::int32_t dy, std::int32_t width,
                         const std::vector<std::int32_t>& ids, std::int32_t mode, MenuWindowHandler handler,
                         const char* name);
std::int32_t CommandMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);
