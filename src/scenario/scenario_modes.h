// What the window's menu and keys use of the scenario player's modes: skip mode, auto
// mode, the backlog view and whether the system menu may open. The scenario player
// (later) fills in the conditions; until then the modes switch their flags only.
#pragma once

#include <cstdint>

// Skip mode (menu command 41021, F3) and auto mode (41022, F4); the menu checks them.
extern std::int32_t SkipModeFlag;
extern std::int32_t AutoModeFlag;
// Command 41024 does nothing while this is 0.
extern std::uint8_t SystemMenuAllowed;

void ToggleSkipMode();
void ToggleAutoMode();
// Opens the backlog view; false when it cannot open now.
bool OpenBacklog();

// The enabling conditions of 41022, 41021 and 41023: the "Script" process on top, no
// system menu open, the mode not blocked by a system flag.
bool CanToggleAutoMode();
bool CanToggleSkipMode();
bool CanOpenBacklog();
