// What the window's File menu uses of the save slots: re-reading the 110 slot headers,
// whether a quick save exists, and rewriting the slot items of the menu with their times.
// The save and load files come with the scenario player (later); until then no slot holds
// a game.
#pragma once

#include <cstdint>

#include "platform/menu/menu.h"

// Set by ReadSaveSlotHeaders when the quick-save slot holds a game.
extern std::uint8_t g_quickSaveExists;

void ReadSaveSlotHeaders();
// Re-reads the headers and rewrites every save and load slot item under the menu.
void UpdateSaveSlotMenu(HMENU popup);
// Shift+PrintScreen: a text dump of the game state in the log.
void WriteStateDump();
