// Using items and spells from the party's command menu: the item lists ("UseItem") of
// consumables, weapons, lapis and materials, a member's spell list ("UseSkill"), the target
// selection ("DefSelect") and the hand-over to the scenario script. The menus change nothing
// in the party record: they put what is to be used into "Result", "Code" and "Target" (and,
// with a dungeon, into its result and parameters), suspend themselves and let the script
// apply it; the script then refreshes the lines and chooses the menu to return to.
#pragma once

#include <cstdint>

#include "dungeon/town/menu_window.h"

// Item-kind masks of the item lists.
enum : std::int32_t { kItemKindWeapon = 1, kItemKindLapis = 4, kItemKindMaterial = 8, kItemKindConsumable = 16 };

// What "Result" asks of the script; kMenuResultClosed: the player closed the command window
// itself (every menu is gone), so a town script waiting on its menus goes on.
enum : std::int32_t {
  kMenuResultUseItem = 3,
  kMenuResultUseSpell = 4,
  kMenuResultTutorial = 7,
  kMenuResultClosed = 8
};

CMenuWindow* OpenItemList(CMenuWindow* parent, std::int32_t x, std::int32_t kind, bool useMode);
std::int32_t UseItemHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

void OpenDefSelectForItem(CMenuWindow* itemList);
void OpenDefSelectForSpell(CMenuWindow* spellList);
// The open "DefSelect" window's member lines: HP and MP with their colours, poison.
void UpdateDefSelect();

CMenuWindow* OpenUseSkill(CMenuWindow* parent, std::int32_t x, std::uint32_t unit);
std::int32_t UseSkillHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// The last used item's line in the open "UseItem" window shows its stock count.
void UpdateUseItemLine();
// Back to the target selection while the used item is left (else to the item list), or from
// a spell back to the target selection or the spell list; the menus stay suspended until
// the script gives them back.
void ResetUseItemMenu();
void ResetUseSkillMenu();

// Hands a use to the script: "Result", the target's unit in "Target" (0 for none) and, with a
// dungeon, its result and the target's unit in its parameter 1; then the menus are suspended.
void HandUseToScript(std::int32_t result, std::uint32_t target);

// The item and spell used last (0 at start) and the list row of the last choice.
std::uint32_t LastUsedItem();
std::int32_t LastUsedSpell();
// For tests: forgets the last item and spell.
void ForgetLastUsed();
