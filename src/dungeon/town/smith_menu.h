// The smith: a top menu over the synthesis list, the weapon buy list and the sell lists of
// the shop. A synthesis makes a weapon from a weapon and materials for money, and may put it
// on the member who wore the weapon it was made from. Leaving the top menu removes every
// menu window and sets "Result" to 0.
#pragma once

#include <cstdint>
#include <string>

#include "dungeon/town/menu_window.h"

bool OpenSmithMenu(bool synthesis);
CMenuWindow* OpenSynthesisList(CMenuWindow* parent);
// " %s%-20s %5d    %3d /%3d": grey while the money or the materials (a worn first weapon
// counted) fall short; the name, the price, the stock and the pieces worn.
std::string FormatRecipeLine(std::int32_t recipe);
CMenuWindow* OpenSynthesisConfirm(CMenuWindow* list, std::int32_t x, std::int32_t y, std::int32_t recipe,
                                  bool equipped);
