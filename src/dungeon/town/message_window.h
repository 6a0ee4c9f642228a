// The shops' small notice window ("お金が足りません" and the like): a centred window of
// message lines under a menu window, closed by a click, Enter or a pad button, which gives
// the input back to that menu.
#pragma once

#include <cstdint>

#include "dungeon/town/menu_window.h"

// One line per piece of the text between CR, LF and "/" (empty pieces dropped); null when
// there is no piece.
CMenuWindow* OpenMessageWindow(CMenuWindow* parent, std::int32_t y, const char* text);
std::int32_t MessageWindowHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);
