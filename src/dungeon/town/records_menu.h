// The titles the party has earned and its battle records, both opened from the member list
// of "ステータス" in the party's command menu.
#pragma once

#include <cstdint>
#include <string>

#include "dungeon/town/menu_window.h"

CMenuWindow* OpenTitlesWindow(CMenuWindow* parent, std::int32_t x);
std::int32_t TitlesHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

CMenuWindow* OpenRecordsWindow(CMenuWindow* parent, std::int32_t x);
std::int32_t RecordsHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// The four record lines (battles won, best hit chain, best kill chain, highest damage), each
// value held to its cap.
std::string RecordLine(std::int32_t line, std::int32_t value);
