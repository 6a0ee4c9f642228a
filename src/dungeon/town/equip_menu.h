// A member's equipment from the party's command menu: the equipment window ("Equip") with
// the weapon and a line per lapis hole, the list of candidate weapons or lapis for a slot
// with " はずす" first, and the preview that compares the member's strength with the piece
// under the cursor. Choosing a candidate is the one place where the menus themselves change
// the party record.
#pragma once

#include <cstdint>

#include "dungeon/town/menu_window.h"

CMenuWindow* OpenEquipWindow(CMenuWindow* parent, std::int32_t x, std::uint32_t unit);
// The open "Equip" window's lines for its member, the line the candidates were opened from
// marked again; nothing when none is open.
void UpdateEquipWindow();
std::int32_t EquipWindowHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// slot -1 is the weapon, 0-7 the lapis holes.
CMenuWindow* OpenEquipCandidates(CMenuWindow* parent, std::int32_t x, std::int32_t slot, std::uint32_t unit);
std::int32_t EquipCandidateHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// The id of the candidate list's " はずす" line.
constexpr std::int32_t kTakeOffLine = -1;
