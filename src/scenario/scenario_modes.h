// The reader's modes: skip mode (fast reading), auto mode (pages advance by themselves),
// the skip input of the frame, the wheel advance, and the page wait that the page command
// starts. The window's menu and keys toggle the modes through here (F3 and F4).
#pragma once

#include <cstdint>

// Skip mode (menu command 41021, F3, system flag 23) and auto mode (41022, F4, flag 3).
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

// The skip input of this frame: skip mode, a held Control (unless blocked or latched),
// the skip key newly pressed or the skip pad button held.
bool IsSkipHeld();
// The wheel turned toward the reader by more than half a notch while it may advance.
bool IsWheelAdvance();
// Skip mode off when input is locked or skipping is forbidden (auto mode too for the lock).
void ApplyModeLocks();

// The end of a page: the waits cleared, the page wait set, the enter cursor shown.
void StartPageWait();
// The timed wait of a page just ended by the page command (after StartPageWait), from its
// display time `seconds` (0: none) and the typing time of its text.
void SetPageTiming(double seconds);
