// The information windows of the town menus: the title plate ("Title"), the party status
// beside the menus ("EasyStatus"), a member's full status ("Status") in a ring with its list
// of attacks and spells ("SkillList"), the equipment preview ("EmuStatus"), the materials of a
// synthesis ("AlcMaterials"), and the shop lists' line texts. They show the party record;
// only "Status" and "SkillList" take input. Every update looks its window up by name and does
// nothing when it is not open.
#pragma once

#include <cstdint>
#include <string>

#include "dungeon/town/menu_window.h"

// The item id of the lapis fragments that the trade counts in.
constexpr std::int32_t kFragmentItem = 0x4F00001;

void OpenTitleWindow(const char* text);
void OpenEasyStatus(bool showTotal, bool selling);
void UpdateEasyStatus(bool showTotal, std::int32_t amount, bool selling, std::int32_t item);

// Items 30 (the weapon) and 31-38 (a line per lapis hole, information lines past the holes)
// of the member's equipment, as the status and equipment windows show it.
void UpdateEquipmentLines(CMenuWindow* window, std::uint32_t unit);
void OpenStatusWindow(CMenuWindow* parent, std::int32_t x, std::uint32_t unit);
void UpdateStatusWindow();
std::int32_t StatusWindowHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);
CMenuWindow* OpenSkillList(std::int32_t x, std::int32_t y, std::int32_t layer, std::uint32_t unit);
std::int32_t SkillListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// slot -1 compares weapons, 0-7 the lapis of that slot; unit 0 is the previewed weapon's owner.
CMenuWindow* OpenEmuStatus(CMenuWindow* parent, std::int32_t x, std::int32_t y, std::int32_t slot, std::uint32_t unit);
void UpdateEmuStatus(std::uint32_t item);

void OpenAlcMaterials(std::int32_t x);
void UpdateAlcMaterials(std::int32_t recipe);

// One line of a shop list (the buy or sell price) and of the trade list (the fragments asked).
std::string FormatShopItemLine(std::uint32_t item, bool selling);
std::string FormatTradeItemLine(std::uint32_t item);

// The party index of a member (0 for unit 10 … 5 for unit 60), -1 for anyone else.
std::int32_t MemberPartyIndex(std::uint32_t unit);
// The title of the dungeon floor being shown ("" without a dungeon).
std::string CurrentDungeonTitle();
