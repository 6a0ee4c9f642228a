// The quest board: the town's quests with their levels (raised by the town's level offset)
// and separators; taking a quest closes every menu window with the quest's id in "Result",
// leaving the board sets "Result" to 0.
#pragma once

#include <cstdint>
#include <string>

#include "dungeon/town/menu_window.h"

CMenuWindow* OpenQuestBoard(std::int32_t levelOffset);
CMenuWindow* OpenQuestConfirm(CMenuWindow* board, std::int32_t x, std::int32_t y, std::int32_t quest);
// "Lv%2d 『%s』".
std::string QuestLine(std::int32_t level, const char* name);
